// The review views of the claim builder on a small temporary claim database.

#include "claim_build/clsEDITemp060.h"
#include "platform/BundledDatabases.h"
#include "platform/SqlRecordset.h"
#include "platform/SqlUtil.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ReviewRecordsetsTest : public ::testing::Test {
private:
    // Declared before builder and view, so it is built first and destroyed last (members go in
    // reverse order); the database file's directory therefore outlives both, and each test gets a
    // fresh, empty directory.
    QTemporaryDir m_dir;

protected:
    clsEDITemp060 builder;
    SqlRecordset view;

    // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs without
    // the template tables or an open connection.
    void SetUp() override {
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("EDITEMP.MDB"));
        QString error;
        ASSERT_TRUE(BundledDatabases::createFromScript(
            QString::fromLatin1(BundledDatabases::kTemplateScript), path, &error))
            << error.toStdString();
        // The builder's review methods read m_cnEDI, so the tests set it directly to the file just
        // created from the template script.
        builder.m_cnEDI = SqlUtil::openSqlite(path, &error);
        ASSERT_TRUE(builder.m_cnEDI.isValid());
    }
    // The ASSERT_TRUE returns from this helper only: a failing statement is reported, but the
    // calling test goes on.
    void exec(const QString& sql, const QVariantList& binds = {}) {
        QString error;
        ASSERT_TRUE(SqlUtil::exec(builder.m_cnEDI, sql, binds, &error)) << error.toStdString();
    }
    // Returns whatever SqlUtil::scalar gives, with no error check; callers compare the result with
    // toInt, toString or toLongLong.
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        return SqlUtil::scalar(builder.m_cnEDI, sql, binds);
    }
    // Gathers one field's text down all rows in view order, so a whole ordering can be checked
    // with one QStringList comparison.
    QStringList column(const SqlRecordset& rs, const QString& field) {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << SqlUtil::text(rs.value(r, field));
        return out;
    }
    // Inserts one K0204 row with 발생단위구분 '1', 특정내역 'x' and ISAuto '1'; the tests pass a line of
    // four spaces for statement-level notes and a line number for line-level ones.
    void addNote(const QString& serial, const QString& line, const QString& code,
                 const QString& hidden = "0") {
        exec(
            QStringLiteral("INSERT INTO K0204 (명세서일련번호, 발생단위구분, 줄번호, 특정내역구분, "
                           "특정내역, ISAuto, ISHidden) VALUES (?, '1', ?, ?, 'x', '1', ?)"),
            {serial, line, code, hidden});
    }
};

// The rows go in as 00003, 00001, 00002, so any view that did not sort by serial would fail the
// order check.
TEST_F(ReviewRecordsetsTest, StatementsComeInSerialOrderAndEditsAreWrittenAtOnce) {
    for (const char* serial : {"00003", "00001", "00002"})
        exec(QStringLiteral("INSERT INTO K0201 (명세서일련번호, 수진자성명) VALUES (?, 'n')"),
             {QString::fromLatin1(serial)});
    ASSERT_TRUE(builder.ERS_MakeK0201(view));
    EXPECT_TRUE(view.isOpen());
    EXPECT_EQ(column(view, QStringLiteral("명세서일련번호")),
              QStringList({"00001", "00002", "00003"}));
    EXPECT_EQ(view.currentRow(), 0);
    // Every column of the table, the row key not among them.
    EXPECT_EQ(view.fieldIndex(QStringLiteral("__rowid")), -1);
    // Found under lower case although the column is written as EDI_Select below, so field names
    // are matched whatever their case.
    EXPECT_GE(view.fieldIndex(QStringLiteral("edi_select")), 0);

    // After sorting, row 1 is statement 00002, which is why the checks below read that serial
    // back.
    ASSERT_TRUE(view.setValue(1, QStringLiteral("EDI_Select"), 0));
    // The single quote checks that the value is stored as it stands.
    ASSERT_TRUE(view.setValue(1, QStringLiteral("청구구분접수번호"), QStringLiteral("O'12")));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT EDI_Select FROM K0201 WHERE 명세서일련번호='00002'")).toInt(),
        0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT 청구구분접수번호 FROM K0201 WHERE 명세서일련번호='00002'"))
            .toString(),
        QStringLiteral("O'12"));
    // The other rows are untouched.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE EDI_Select<>0")).toInt(), 2);
}

TEST_F(ReviewRecordsetsTest, ReopeningKeepsTheObjectAndShowsTheDatabaseAsItStands) {
    exec(QStringLiteral("INSERT INTO K0202 (명세서일련번호, 상병분류기호, 특정기호) VALUES "
                        "('00001', 'A01', ''), ('00001', 'B02', ''), ('00002', 'C03', '')"));
    ASSERT_TRUE(builder.ERS_MakeK0202(view, QStringLiteral("00001")));
    EXPECT_EQ(column(view, QStringLiteral("상병분류기호")), QStringList({"A01", "B02"}));
    EXPECT_EQ(view.fieldNames(), QStringList({"상병분류기호", "요양개시일", "진료과목", "상해외인",
                                              "특정기호", "DxName"}));
    ASSERT_TRUE(view.setValue(1, QStringLiteral("특정기호"), QStringLiteral("V001")));
    // Reopening into the same object must show the value already written to the table, not a
    // cached one.
    ASSERT_TRUE(builder.ERS_MakeK0202(view, QStringLiteral("00001")));
    EXPECT_EQ(SqlUtil::text(view.value(1, QStringLiteral("특정기호"))), QStringLiteral("V001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM K0202 WHERE 특정기호='V001'")).toInt(),
              1);

    // A serial without rows (the placeholder among them): an open, empty view.
    for (const char* serial : {"00000", "99999"}) {
        EXPECT_TRUE(builder.ERS_MakeK0202(view, QString::fromLatin1(serial)));
        EXPECT_TRUE(view.isOpen());
        EXPECT_EQ(view.rowCount(), 0);
        EXPECT_FALSE(view.hasCurrent());
    }
}

TEST_F(ReviewRecordsetsTest, TreatmentLinesShowTheWorkedOutColumnsReadOnly) {
    exec(QStringLiteral(
        "INSERT INTO K0203 (명세서일련번호, 줄번호, 코드구분, 코드, PxName, 단가, "
        "투여횟수, 실시횟수, 금액, ContentsName, 확인코드) VALUES "
        "('00001', '0001', '1', '40011', '침술', 12345, 150, 3, 1000, '합곡', 'LI4'),"
        "('00001', '0002', '3', 'A1', NULL, 100, 100, 1, 10, NULL, NULL)"));
    // Worked example for row 0: 분류계산 joins 코드구분, 코드 and PxName as "1"+"40011"+"침술" = "140011침술";
    // 단가 12345 reads 123.45 and 투여횟수 150 reads 1.5, each divided by 100.
    ASSERT_TRUE(builder.ERS_MakeK0203(view, QStringLiteral("00001")));
    EXPECT_EQ(view.fieldNames(),
              QStringList({"분류계산", "단가계산", "투여횟수계산", "타입12구분", "항번호", "목번호",
                           "줄번호", "실시횟수", "금액", "확인코드계산"}));
    EXPECT_EQ(SqlUtil::text(view.value(0, QStringLiteral("분류계산"))),
              QStringLiteral("140011침술"));
    EXPECT_DOUBLE_EQ(view.value(0, QStringLiteral("단가계산")).toDouble(), 123.45);
    EXPECT_DOUBLE_EQ(view.value(0, QStringLiteral("투여횟수계산")).toDouble(), 1.5);
    EXPECT_EQ(SqlUtil::text(view.value(0, QStringLiteral("확인코드계산"))),
              QStringLiteral("합곡LI4"));
    // A missing value adds nothing to a joined column.
    EXPECT_EQ(SqlUtil::text(view.value(1, QStringLiteral("분류계산"))), QStringLiteral("3A1"));
    EXPECT_EQ(SqlUtil::text(view.value(1, QStringLiteral("확인코드계산"))), QString());

    // Worked-out columns cannot be written back, so setValue on them fails; 줄번호 is a plain table
    // column and stays writable.
    EXPECT_FALSE(view.isWritable(view.fieldIndex(QStringLiteral("단가계산"))));
    EXPECT_FALSE(view.setValue(0, QStringLiteral("분류계산"), QStringLiteral("x")));
    EXPECT_TRUE(view.isWritable(view.fieldIndex(QStringLiteral("줄번호"))));
}

TEST_F(ReviewRecordsetsTest, NoteViewsShowOnlyTheShownNotesOfTheirLevelInKeyOrder) {
    addNote("00001", "    ", "MT998");
    addNote("00001", "    ", "MT001", "1"); // hidden
    addNote("00001", "0001", "JS011");
    addNote("00001", "0002", "JS010");
    addNote("00002", "    ", "MT999");
    addNote("00001", "    ", "MT005");
    addNote("00001", "0001", "JS009", "1"); // hidden

    ASSERT_TRUE(builder.ERS_MakeK0204_M(view, QStringLiteral("00001")));
    // MT998 comes before MT005 because the rows are in key (insertion) order, not code order;
    // MT001 is hidden and MT999 belongs to statement 00002.
    EXPECT_EQ(column(view, QStringLiteral("특정내역구분")), QStringList({"MT998", "MT005"}));
    EXPECT_GE(view.fieldIndex(QStringLiteral("K0204_PK")), 0);

    SqlRecordset lines;
    ASSERT_TRUE(builder.ERS_MakeK0204_J(lines, QStringLiteral("00001"), QStringLiteral("0001")));
    EXPECT_EQ(column(lines, QStringLiteral("특정내역구분")), QStringList({"JS011"}));
    ASSERT_TRUE(builder.ERS_MakeK0204_J(lines, QStringLiteral("00000"), QStringLiteral("0000")));
    EXPECT_EQ(lines.rowCount(), 0);
}

TEST_F(ReviewRecordsetsTest, ASerialWithAQuoteIsOnlyAValue) {
    addNote("00'01", "    ", "MT999");
    ASSERT_TRUE(builder.ERS_MakeK0204_M(view, QStringLiteral("00'01")));
    EXPECT_EQ(view.rowCount(), 1);
    // The serial is bound as a value, so this string matches no row instead of widening the query.
    ASSERT_TRUE(builder.ERS_MakeK0204_M(view, QStringLiteral("x' OR '1'='1")));
    EXPECT_EQ(view.rowCount(), 0);
}

TEST_F(ReviewRecordsetsTest, RowsAppendedAndDeletedThroughANoteViewReachTheTable) {
    addNote("00001", "    ", "MT998");
    ASSERT_TRUE(builder.ERS_MakeK0204_M(view, QStringLiteral("00001")));
    // appendRow returns true only after the row is in the table; the view then grows by one and
    // makes the new row current.
    ASSERT_TRUE(view.appendRow({{QStringLiteral("명세서일련번호"), QStringLiteral("00001")},
                                {QStringLiteral("발생단위구분"), QStringLiteral("1")},
                                {QStringLiteral("줄번호"), QStringLiteral("    ")},
                                {QStringLiteral("특정내역구분"), QStringLiteral("MT999")},
                                {QStringLiteral("특정내역"), QStringLiteral("메모")},
                                {QStringLiteral("ISAuto"), QStringLiteral("0")},
                                {QStringLiteral("ISHidden"), QStringLiteral("0")}}));
    EXPECT_EQ(view.rowCount(), 2);
    EXPECT_EQ(view.currentRow(), 1);
    // The key the database gave is in the view.
    EXPECT_EQ(view.value(1, QStringLiteral("K0204_PK")).toLongLong(),
              scalar(QStringLiteral("SELECT MAX(K0204_PK) FROM K0204")).toLongLong());
    // A fresh open reads the appended note back from the table.
    ASSERT_TRUE(builder.ERS_MakeK0204_M(view, QStringLiteral("00001")));
    EXPECT_EQ(column(view, QStringLiteral("특정내역구분")), QStringList({"MT998", "MT999"}));

    // Deleting row 0 (MT998) removes it from the table as well, and the current row stays at 0,
    // now MT999.
    ASSERT_TRUE(view.deleteRow(0));
    EXPECT_EQ(view.rowCount(), 1);
    EXPECT_EQ(view.currentRow(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM K0204")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 특정내역구분 FROM K0204")).toString(),
              QStringLiteral("MT999"));
    // Deleting the last row leaves nothing to be current.
    ASSERT_TRUE(view.deleteRow(0));
    EXPECT_FALSE(view.hasCurrent());
}

TEST_F(ReviewRecordsetsTest, AFailedOpenLeavesTheViewClosedAndEmpty) {
    exec(QStringLiteral("INSERT INTO K0201 (명세서일련번호) VALUES ('00001')"));
    ASSERT_TRUE(builder.ERS_MakeK0201(view));
    ASSERT_EQ(view.rowCount(), 1);
    // With the connection closed, the next open fails, and the view must drop the row it had
    // instead of keeping stale data.
    builder.EW_CloseConnect();
    EXPECT_FALSE(builder.ERS_MakeK0201(view));
    EXPECT_FALSE(view.isOpen());
    EXPECT_EQ(view.rowCount(), 0);
    EXPECT_FALSE(view.hasCurrent());
}

TEST_F(ReviewRecordsetsTest, AWriteToARowGoneFromTheTableFailsAndKeepsTheView) {
    exec(QStringLiteral("INSERT INTO K0201 (명세서일련번호, 참조란) VALUES ('00001', 'old')"));
    ASSERT_TRUE(builder.ERS_MakeK0201(view));
    // The view still holds the old row, but the table no longer has it.
    exec(QStringLiteral("DELETE FROM K0201"));
    int failed = 0;
    QObject::connect(&view, &SqlRecordset::writeFailed, [&failed] { ++failed; });
    // setData returns false, emits writeFailed once, and leaves the cell at "old" rather than
    // showing a value that was never stored.
    EXPECT_FALSE(view.setData(view.index(0, view.fieldIndex(QStringLiteral("참조란"))),
                              QStringLiteral("new")));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(SqlUtil::text(view.value(0, QStringLiteral("참조란"))), QStringLiteral("old"));
}

TEST_F(ReviewRecordsetsTest, RequeryReturnsToTheSameStatement) {
    for (const char* serial : {"00001", "00002", "00003"})
        exec(QStringLiteral("INSERT INTO K0201 (명세서일련번호, 수진자성명) VALUES (?, 'a')"),
             {QString::fromLatin1(serial)});
    ASSERT_TRUE(builder.ERS_MakeK0201(view));
    view.setCurrentRow(2);
    // The bookmark is taken before requery so it can be compared after it.
    const qint64 mark = view.bookmark(2);
    exec(QStringLiteral("UPDATE K0201 SET 수진자성명='b'"));
    // After requery the current row stays on the same statement (row 2, same bookmark) and shows
    // the name updated to 'b'.
    ASSERT_TRUE(view.requery());
    EXPECT_EQ(view.currentRow(), 2);
    EXPECT_EQ(view.bookmark(view.currentRow()), mark);
    EXPECT_EQ(SqlUtil::text(view.currentValue(QStringLiteral("수진자성명"))), QStringLiteral("b"));
}

} // namespace

// A view whose rows cannot all be read stays closed instead of showing the rows read so far.
TEST(SqlRecordsetRead, AReadThatBreaksOffHalfWayLeavesTheViewClosed) {
    QTemporaryDir dir;
    QString error;
    QSqlDatabase db =
        SqlUtil::openSqlite(QDir(dir.path()).filePath(QStringLiteral("v.db")), &error);
    ASSERT_TRUE(db.isValid()) << error.toStdString();
    ASSERT_TRUE(
        SqlUtil::exec(db, QStringLiteral("CREATE TABLE T (id INTEGER PRIMARY KEY, v INTEGER)")));
    ASSERT_TRUE(SqlUtil::exec(db, QStringLiteral("INSERT INTO T (v) VALUES (1), (2), (3)")));
    SqlRecordset view;
    // abs() of the smallest 64-bit integer is an error that SQLite raises only when it reaches
    // the second row.
    EXPECT_FALSE(
        view.open(db, QStringLiteral("SELECT id, CASE WHEN id=2 THEN abs(-9223372036854775807-1) "
                                     "ELSE v END AS w FROM T ORDER BY id")));
    EXPECT_FALSE(view.isOpen());
    EXPECT_EQ(view.rowCount(), 0);
    EXPECT_FALSE(view.lastError().isEmpty());
    // The same object opens cleanly after the failed read, with all three rows.
    EXPECT_TRUE(view.open(db, QStringLiteral("SELECT id, v FROM T ORDER BY id")));
    EXPECT_EQ(view.rowCount(), 3);
    view.close();
    // The view is closed first, so nothing still uses the connection when it is closed and its
    // file removed.
    SqlUtil::closeAndRemove(db);
}
