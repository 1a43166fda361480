/*
 * Exercises clsEDICheongGu060, the writer that names a claim database, copies the component
 * template into a hidden working file in EDI_DATA_060, fills it from a temporary database, builds
 * the K010 sheet, stamps it, and publishes it under its final name. Tests call the steps in the
 * order the writer needs: EC_SetYearMonthSerial, EC_SetDataBaseFileName, EC_CreateEDIDataBase,
 * EC_CreateConnect, EC_CopyTemp2CheongGu, EC_MakeK010, EC_RefillWriteInfo, EC_PublishDataBase.
 * CopyFixture supplies a temporary database of four statements, two of them selected, and the copy
 * tests trace each of their rows into the claim database. Other tests plant links, folders, FIFOs
 * or renamed files at the names the writer uses and expect a refusal that names the step, the file
 * and the cause. The room tests check EC_DataBaseRoom's estimate against a measured peak on a disk
 * with only that much room left.
 */
#include "claim_output/clsEDICheongGu060.h"
#include "ClaimOutputFixture.h"
#include "claim_build/clsEDITemp060.h"
#include "claim_output/SamFileSet.h"
#include "claim_output/clsExtractEDIInformation.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "startup/clsDBCSCharSet.h"
#include "support/PlantedObjects.h"
#include "support/SmallDisk.h"

#include <cstdio>

#include <cstdio>

using namespace claimtest;

namespace {

// Records the values of the writer's progress events.
struct Progress {
    // The lambdas capture this, so each Progress is declared after its writer and is read only
    // while both are alive. Values are appended in the order they are emitted.
    explicit Progress(clsEDICheongGu060& writer) {
        // One entry per MaxInfo emission. The copy tests expect one entry for each table that has
        // rows to copy.
        QObject::connect(&writer, &clsEDICheongGu060::MaxInfo, [this](int n) { maxima << n; });
        QObject::connect(&writer, &clsEDICheongGu060::CurrentInfo, [this](int n) { reached << n; });
    }
    QList<int> maxima;
    QList<int> reached;
};

} // namespace

// The database name is the year, then the month as two digits, then the serial as four digits,
// then a suffix from the insurance kind and the claim kind, then ".MDB". For example, (2004, 11,
// 2) gives "2004110002".
TEST(clsEDICheongGu060, DataBaseNameForEverySuffix) {
    struct Case {
        int insu;
        int kind;
        const char* suffix;
    };
    // An insurance kind of 0 gives BOHUM and any other value gives BOHO. A claim kind of 0 to 3
    // gives WON, BO, CHU or NUWON, and any other value, -1 included, gives NUWON.
    const Case cases[] = {
        {0, 0, "BOHUMWON"},    {0, 1, "BOHUMBO"}, {0, 2, "BOHUMCHU"}, {0, 3, "BOHUMNUWON"},
        {1, 0, "BOHOWON"},     {1, 1, "BOHOBO"},  {1, 2, "BOHOCHU"},  {1, 3, "BOHONUWON"},
        {5, 9, "BOHONUWON"}, // any other insurance kind is BOHO, any other claim kind NUWON
        {0, -1, "BOHUMNUWON"},
    };
    // The streamed insu/kind pair names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(clsEDICheongGu060::DataBaseFileName(2004, 11, 2, c.insu, c.kind),
                  QStringLiteral("2004110002%1.MDB").arg(QLatin1String(c.suffix)))
            << c.insu << "/" << c.kind;
    // Month 1 is padded to "01" and serial 7 to "0007".
    EXPECT_EQ(clsEDICheongGu060::DataBaseFileName(2004, 1, 7, 0, 1), "2004010007BOHUMBO.MDB");
    // The claim number is the same ten-character prefix without any suffix: (2004, 11, 12) gives
    // "2004110012".
    EXPECT_EQ(clsEDICheongGu060::CheongGuNumber(2004, 11, 12), "2004110012");
}

TEST(clsEDICheongGu060, NamingMakesTheFolderAndCreationCopiesTheTemplate) {
    TempHome home;
    clsEDICheongGu060 writer;
    // Only stores the parts of the name. The file name stays empty until EC_SetDataBaseFileName is
    // called.
    writer.EC_SetYearMonthSerial(2004, 11, 2, 0, 1);
    EXPECT_EQ(writer.EC_GetDataBaseFileName(), QString());
    // Naming also creates EDI_DATA_060 under the component home, as checked two lines below.
    ASSERT_TRUE(writer.EC_SetDataBaseFileName());
    const QString path = home.file("EDI_DATA_060/2004110002BOHUMBO.MDB");
    EXPECT_EQ(writer.EC_GetDataBaseFileName(), path);
    EXPECT_TRUE(QFileInfo(home.file("EDI_DATA_060")).isDir());
    // A component folder written with a final separator (a filesystem root) gets no second one.
    qputenv("EDI060_HOME", (home.path() + "/").toLocal8Bit());
    EXPECT_EQ(clsEDICheongGu060::DataFolder(), home.path() + "/EDI_DATA_060");
    qputenv("EDI060_HOME", home.path().toLocal8Bit());

    // EC_CreateEDIDataBase copies EDISTRCT060.MDB from the component folder. Without that template
    // it fails and leaves nothing at the final path.
    EXPECT_FALSE(writer.EC_CreateEDIDataBase()) << "no template in the component folder";
    EXPECT_FALSE(QFileInfo::exists(path));
    // Connecting never makes an empty SQLite file in place of the missing database.
    EXPECT_FALSE(writer.EC_CreateConnect()) << "no database is made by connecting";
    EXPECT_FALSE(QFileInfo::exists(path));

    makeFromTemplate(home.file("EDISTRCT060.MDB"));
    ASSERT_TRUE(writer.EC_CreateEDIDataBase());
    ASSERT_TRUE(writer.EC_CreateConnect());
    // A row is put into the first published database to show that the second writer's database
    // does not carry it.
    ASSERT_TRUE(
        SqlUtil::exec(writer.Connection(), "INSERT INTO K0201 (수진자성명) VALUES ('old')"));
    // The connection is closed before publishing. The test at the end of this fixture shows that
    // EC_PublishDataBase refuses while a journal stands beside the working file.
    writer.EC_CloseConnect();
    ASSERT_TRUE(writer.EC_PublishDataBase()) << writer.EC_LastError().toStdString();

    // A file of the same name, with a journal left beside it, is replaced by a fresh template
    // when the new one is published.
    writeFile(path + "-journal", "stale");
    // A second writer with the same name. Its working file is a new copy of the template, not the
    // published file that already holds 'old'.
    clsEDICheongGu060 again;
    again.EC_SetYearMonthSerial(2004, 11, 2, 0, 1);
    ASSERT_TRUE(again.EC_SetDataBaseFileName());
    ASSERT_TRUE(again.EC_CreateEDIDataBase());
    ASSERT_TRUE(again.EC_CreateConnect());
    // Zero rows show the working file came from the template rather than from the existing
    // database of that name.
    EXPECT_EQ(SqlUtil::scalar(again.Connection(), "SELECT COUNT(*) FROM K0201").toInt(), 0);
    // T_Version comes with the template, so its presence shows the file is a full copy.
    EXPECT_TRUE(SqlUtil::tableExists(again.Connection(), "T_Version"));
    ASSERT_TRUE(again.EC_PublishDataBase()) << again.EC_LastError().toStdString();
    // Publishing removes the leftover journal at the final name. Otherwise SQLite could treat that
    // journal as belonging to the newly published file.
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
    // After publishing, connecting again opens the file at its final name, which still holds no
    // K0201 rows.
    ASSERT_TRUE(again.EC_CreateConnect());
    EXPECT_EQ(SqlUtil::scalar(again.Connection(), "SELECT COUNT(*) FROM K0201").toInt(), 0);
    // Closing twice succeeds both times: closing a writer that has no open connection is not an
    // error.
    EXPECT_TRUE(again.EC_CloseConnect());
    EXPECT_TRUE(again.EC_CloseConnect());
}

// The claim database's own names in EDI_DATA_060 (the half-made file, the final name, a journal
// beside it): a link at a database's name is replaced as itself and never followed; a link at a
// journal's name (which SQLite would follow), a folder or a FIFO is a neighbour's and stops the
// writer, named, left as it stood.
TEST(clsEDICheongGu060, AStrangersObjectAtAClaimDataBaseNameIsNeverFollowed) {
    // The three names the writer owns for this claim: the hidden working file with the .making
    // suffix, the final name, and the journal beside the final name.
    const char* const places[] = {".2004110002BOHUMBO.MDB.making", "2004110002BOHUMBO.MDB",
                                  "2004110002BOHUMBO.MDB-journal"};
    for (const char* place : places) {
        // Each kind of object the planted support can put at a path, tried at each of the three
        // names, in a fresh home each time.
        for (const planted::Object object : planted::kObjects) {
            SCOPED_TRACE(std::string(place) + ": " + planted::nameOf(object));
            TempHome home;
            makeFromTemplate(home.file("EDISTRCT060.MDB"));
            // The data folder exists and is private before anything is planted, so
            // EC_SetDataBaseFileName finds it already made.
            ASSERT_TRUE(ComponentHome::makePrivateFolder(home.file("EDI_DATA_060")));
            const QString at = home.file("EDI_DATA_060/" + QString::fromLatin1(place));
            // The victim's state is taken before the run and compared at the end. Any write
            // reached through the planted object would show as a difference.
            const planted::Victim victim;
            ASSERT_TRUE(planted::plant(object, at, false, victim));
            const auto before = victim.state();
            // The kind of object at the name before the run, kept to show afterwards that a
            // refused object stands as it did.
            const GuardedFolder::Kind kind = GuardedFolder::KindAt(at);
            clsEDICheongGu060 writer;
            writer.EC_SetYearMonthSerial(2004, 11, 2, 0, 1);
            // The && chain stops at the first failing step, so made is true only when every step,
            // publishing included, succeeded.
            const bool made = writer.EC_SetDataBaseFileName() && writer.EC_CreateEDIDataBase() &&
                              writer.EC_CreateConnect() && writer.EC_CloseConnect() &&
                              writer.EC_PublishDataBase();
            const bool journal = QString::fromLatin1(place).endsWith(QLatin1String("-journal"));
            // Only a link at one of the database names is tolerated, and it is replaced as itself.
            // Every other object, and a link at the journal's name, stops the run.
            EXPECT_EQ(made, planted::isLink(object) && !journal)
                << writer.EC_LastError().toStdString();
            if (made) {
                // After success the final name holds a regular file, so the link at that name was
                // replaced rather than written through.
                EXPECT_EQ(GuardedFolder::KindAt(writer.EC_GetDataBaseFileName()),
                          GuardedFolder::Kind::File);
            } else {
                // Each refusal names the exact path it stopped at.
                EXPECT_TRUE(writer.EC_LastError().contains(at))
                    << writer.EC_LastError().toStdString();
                // A link at the journal is told as a link at a clinic database's journal is.
                if (planted::isLink(object)) {
                    // FileCause::NotAFile gives the wording for a link, the same wording used for
                    // a clinic database's journal.
                    EXPECT_TRUE(writer.EC_LastError().contains(
                        FileCause::NotAFile(at, QStringLiteral("심볼릭 링크"))))
                        << writer.EC_LastError().toStdString();
                }
                EXPECT_EQ(GuardedFolder::KindAt(at), kind) << "the object stays as it stood";
            }
            EXPECT_EQ(victim.state(), before);
        }
    }
}

namespace {

// A temporary claim database with four statements of which "00002" and "00004" are selected.
class CopyFixture : public ::testing::Test {
protected:
    // Builds the fixture's temporary database: the template in the component home, the private
    // EDI_DATA_060 folder, and EDITEMP.MDB copied into that folder and opened as temp.
    void SetUp() override {
        // This component-folder template is the one EC_CreateEDIDataBase copies for every claim
        // database in these tests.
        makeFromTemplate(home.file("EDISTRCT060.MDB"));
        ASSERT_TRUE(ComponentHome::makePrivateFolder(home.file("EDI_DATA_060")));
        tempPath = makeFromTemplate(home.file("EDI_DATA_060/EDITEMP.MDB"));
        temp = std::make_unique<Db>(tempPath);
        const Db& t = *temp;
        // Stored out of serial order on purpose.
        t.exec("INSERT INTO K0201 (명세서일련번호, 수진자성명, EDI_Customer_PK, EDI_Calcu_Type, "
               "Treat_Type, EDI_Select, 요양급여비용총액, 본인일부부담금, 청구액, 장애인의료비, "
               "정액정율구분) VALUES "
               "('00004', '넷째', 20, '2', 1, 1, 5000, 1500, 3500, 0, '0'), "
               "('00001', '첫째', 10, '1', 0, 0, 7000, 2100, 4900, 0, '9'), "
               "('00003', '셋째', 20, '2', 0, 0, 3000, 900, 2100, 0, '0'), "
               "('00002', '둘째', 20, '1', 0, 1, 12940, 3880, 9060, 100, '9')");
        // "00002" has two diagnoses, so its rows must stay together under its new serial.
        t.exec("INSERT INTO K0202 (명세서일련번호, 상병분류기호, DxName) VALUES "
               "('00002', 'M545', 'dx2a'), ('00001', 'M544', 'dx1'), ('00002', 'S335', 'dx2b'), "
               "('00004', 'M791', 'dx4'), ('00003', 'M792', 'dx3')");
        // "00002" has two statement lines and "00004" one. The line of unselected "00003" must not
        // be copied.
        t.exec("INSERT INTO K0203 (명세서일련번호, 줄번호, 코드, 금액) VALUES "
               "('00004', '0001', '40011', 300), ('00002', '0001', '10100', 10110), "
               "('00003', '0001', '40012', 400), ('00002', '0002', '40011', 2830)");
        // The 'X' line belongs to unselected "00001" and must be left out.
        t.exec("INSERT INTO K0203_C (명세서일련번호, 줄번호, 코드) VALUES "
               "('00002', '0001', '10100'), ('00004', '0001', '40011'), ('00001', '0001', 'X')");
        // "00002" has no special notes; "00004" has two.
        t.exec("INSERT INTO K0204 (명세서일련번호, 줄번호, 특정내역구분, 특정내역) VALUES "
               "('00001', '    ', 'MT998', 'n1'), ('00004', '0001', 'JS009', 'n4a'), "
               "('00004', '    ', 'MT998', 'n4b')");
        // Customer 10 belongs only to the unselected "00001"; customer 20 covers both selected
        // statements.
        t.exec("INSERT INTO T_Master (Customer_PK, name) VALUES (10, 'p10'), (20, 'p20')");
        // Three rows match a selected key: 11-02 and 11-09 for (20,'1',0), and 11-03 for
        // (20,'2',1). The row of 11-04 is (20,'2',0), the key of unselected "00003", and 11-05
        // belongs to customer 10.
        t.exec("INSERT INTO T_Alpha (Customer_PK, Calcu_Type, Treat_Type, TxDate) VALUES "
               "(20, '1', 0, '2004-11-02'), (20, '1', 0, '2004-11-09'), (20, '2', 1, "
               "'2004-11-03'), (20, '2', 0, '2004-11-04'), (10, '1', 0, '2004-11-05')");
        t.exec("INSERT INTO T_Beta (Customer_PK, Calcu_Type, Treat_Type, DxName) VALUES "
               "(20, '1', 0, 'dx2a'), (10, '1', 0, 'dx1')");
        // Only (20,'2',1) matches a selected statement ("00004"). The (20,'2',0) row follows
        // unselected "00003".
        t.exec("INSERT INTO T_Gamma (Customer_PK, Calcu_Type, Treat_Type, InsuCode) VALUES "
               "(20, '2', 1, '40011'), (20, '2', 0, '40012')");
    }

    // Names, creates, connects: the claim database of serial 12, November 2004.
    void prepare(clsEDICheongGu060& writer, int insu = 0, int kind = 0, int year = 2004,
                 int month = 11) {
        // Serial 12 is fixed. The defaults insu 0 and kind 0 give the name 2004110012BOHUMWON.MDB.
        // An ASSERT failing here returns only from this helper, so the test then sees the writer
        // in whatever state it was left.
        writer.EC_SetYearMonthSerial(year, month, 12, insu, kind);
        ASSERT_TRUE(writer.EC_SetDataBaseFileName());
        ASSERT_TRUE(writer.EC_CreateEDIDataBase());
        ASSERT_TRUE(writer.EC_CreateConnect());
    }

    // Returns the first column of each result row as text. A failed select is reported as a
    // non-fatal failure and gives an empty list.
    QStringList column(const clsEDICheongGu060& writer, const QString& sql) const {
        QStringList out;
        QSqlQuery q(writer.Connection());
        EXPECT_TRUE(SqlUtil::select(q, sql)) << sql.toStdString();
        while (q.next())
            out << SqlUtil::text(q.value(0));
        return out;
    }

    // Row count of one table on the writer's connection. The table name is placed into the SQL
    // unquoted.
    int count(const clsEDICheongGu060& writer, const QString& table) const {
        return SqlUtil::scalar(writer.Connection(),
                               QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))
            .toInt();
    }

    TempHome home;
    // Records the messages the code under test shows. The sheet tests read it to check when a
    // message box is, or is not, raised.
    FakeServices services;
    QString tempPath;
    // Kept open for the whole test, as the copy's source and for checking afterwards that it was
    // only read.
    std::unique_ptr<Db> temp;
};

} // namespace

TEST_F(CopyFixture, CopiesSelectedStatementsRenumberedWithTheirRows) {
    clsEDICheongGu060 writer;
    prepare(writer);
    // Attached after prepare, so only the copy's progress signals are recorded.
    Progress progress(writer);
    ASSERT_TRUE(writer.EC_CopyTemp2CheongGu(temp->db()));

    // Renumbering follows serial order, not storage order: "00002" becomes "00001" and "00004"
    // becomes "00002".
    EXPECT_EQ(
        column(writer, "SELECT 명세서일련번호 || ':' || 수진자성명 FROM K0201 ORDER BY rowid"),
        (QStringList{"00001:둘째", "00002:넷째"}));
    // Each diagnosis follows its statement to its new serial. Both of old "00002"'s diagnoses are
    // now "00001".
    EXPECT_EQ(column(writer, "SELECT 명세서일련번호 || ':' || DxName FROM K0202 ORDER BY rowid"),
              (QStringList{"00001:dx2a", "00001:dx2b", "00002:dx4"}));
    EXPECT_EQ(column(writer, "SELECT 명세서일련번호 || ':' || 코드 || ':' || 금액 FROM K0203 "
                             "ORDER BY rowid"),
              (QStringList{"00001:10100:10110", "00001:40011:2830", "00002:40011:300"}));
    // The unselected statement's 'X' line is gone, and the two lines that remain carry the new
    // serials.
    EXPECT_EQ(column(writer, "SELECT 명세서일련번호 || ':' || 코드 FROM K0203_C ORDER BY rowid"),
              (QStringList{"00001:10100", "00002:40011"}));
    // The statement without notes adds none; the next one still carries the next serial.
    EXPECT_EQ(column(writer, "SELECT 명세서일련번호 || ':' || 특정내역 FROM K0204 ORDER BY rowid"),
              (QStringList{"00002:n4a", "00002:n4b"}));
    // A patient with two selected statements is there twice.
    EXPECT_EQ(column(writer, "SELECT name FROM T_Master"), (QStringList{"p20", "p20"}));
    // 11-04 is left out: it has customer 20 but the key (20,'2',0) of unselected "00003", so the
    // match uses all three key columns, not the customer alone.
    EXPECT_EQ(column(writer, "SELECT TxDate FROM T_Alpha ORDER BY TxDate"),
              (QStringList{"2004-11-02", "2004-11-03", "2004-11-09"}));
    EXPECT_EQ(column(writer, "SELECT DxName FROM T_Beta"), (QStringList{"dx2a"}));
    EXPECT_EQ(column(writer, "SELECT InsuCode FROM T_Gamma"), (QStringList{"40011"}));
    // The copy does not write the K010 sheet; EC_MakeK010 does.
    EXPECT_EQ(count(writer, "K010"), 0);
    // Other columns carry the temporary database's values.
    EXPECT_EQ(column(writer, "SELECT EDI_Customer_PK || EDI_Calcu_Type || Treat_Type || "
                             "EDI_Select || ':' || 청구액 FROM K0201 ORDER BY rowid"),
              (QStringList{"20101:9060", "20211:3500"}));

    // One MaxInfo per table with rows, its count including a selected statement without rows
    // in a statement table; CurrentInfo reaches the same count.
    EXPECT_EQ(progress.maxima, (QList<int>{2, 3, 1, 1, 3, 3, 2, 3, 2}));
    // The two lists being equal means each table gave exactly one CurrentInfo, and it carried that
    // table's maximum.
    EXPECT_EQ(progress.reached, progress.maxima);

    // The copy attaches the temporary database to the writer's connection under the name
    // edi060_src and detaches it before returning.
    EXPECT_FALSE(column(writer, "SELECT name FROM pragma_database_list").contains("edi060_src"))
        << "the temporary database is detached again";
    // The temporary database is only read.
    EXPECT_EQ(temp->scalar("SELECT COUNT(*) FROM K0201").toInt(), 4);
    // The temporary database's own connection has only main, and it still holds all four
    // statements.
    EXPECT_EQ(temp->column("SELECT name FROM pragma_database_list"), (QStringList{"main"}));
}

// The check before recording counts the copy's progress steps with the room; the copy after
// recording raises those counts and does not count again. Without them it counts itself.
TEST_F(CopyFixture, TheCopyRaisesTheProgressCountsTheRoomCounted) {
    // Nine counts, one for each table copy. They are the same values the copy raises when it
    // counts for itself in the test above.
    const QList<int> expected{2, 3, 1, 1, 3, 3, 2, 3, 2};
    qint64 room = 0;
    QString cause;
    // Prefilled with a wrong value to show that EC_DataBaseRoom replaces the list rather than
    // appending to it.
    QList<int> counts{7};
    ASSERT_TRUE(clsEDICheongGu060::EC_DataBaseRoom(temp->db(), room, &cause, &counts))
        << cause.toStdString();
    EXPECT_EQ(counts, expected);
    // Counts given are the ones raised: nothing counted anew.
    QList<int> given;
    // The values 10 to 18 cannot arise from this data, so seeing them in the signals proves the
    // copy used the given counts without counting again.
    for (int i = 0; i < counts.size(); ++i)
        given << 10 + i;
    {
        clsEDICheongGu060 writer;
        prepare(writer);
        Progress progress(writer);
        ASSERT_TRUE(writer.EC_CopyTemp2CheongGu(temp->db(), given));
        EXPECT_EQ(progress.maxima, given);
        EXPECT_EQ(progress.reached, given);
        // The given counts only change the progress figures. The same two statements are copied.
        EXPECT_EQ(count(writer, "K0201"), 2);
    }
    // A list that is not the nine copies' counts is no count at all.
    clsEDICheongGu060 writer;
    prepare(writer);
    Progress progress(writer);
    // A list of two counts is not nine, so it is ignored and the copy counts for itself.
    ASSERT_TRUE(writer.EC_CopyTemp2CheongGu(temp->db(), {5, 5}));
    EXPECT_EQ(progress.maxima, expected);
    // A room that cannot be told gives no counts either.
    temp->exec("DROP TABLE T_Gamma");
    EXPECT_FALSE(clsEDICheongGu060::EC_DataBaseRoom(temp->db(), room, &cause, &counts));
    // On failure the counts are cleared, so a later copy given this list counts for itself.
    EXPECT_TRUE(counts.isEmpty());
    EXPECT_TRUE(cause.contains("T_Gamma")) << cause.toStdString();
}

TEST_F(CopyFixture, NothingSelectedCopiesNothingAndRaisesNoEvent) {
    // No statement is selected, so every dependent table has nothing to follow either.
    temp->exec("UPDATE K0201 SET EDI_Select = 0");
    clsEDICheongGu060 writer;
    prepare(writer);
    Progress progress(writer);
    ASSERT_TRUE(writer.EC_CopyTemp2CheongGu(temp->db()));
    for (const char* table : {"K0201", "K0202", "K0203", "K0203_C", "K0204", "T_Master", "T_Alpha",
                              "T_Beta", "T_Gamma"})
        EXPECT_EQ(count(writer, table), 0) << table;
    // No table has rows, so neither signal is emitted, not even with a count of zero.
    EXPECT_TRUE(progress.maxima.isEmpty());
    EXPECT_TRUE(progress.reached.isEmpty());
}

TEST_F(CopyFixture, ARowThatCannotBeCopiedLeavesTheClaimDatabaseEmpty) {
    clsEDICheongGu060 writer;
    prepare(writer);
    // The note table of the claim database refuses one note: the eighth of nine copies fails.
    ASSERT_TRUE(SqlUtil::exec(writer.Connection(),
                              "CREATE TRIGGER refuse BEFORE INSERT ON K0204 WHEN NEW.특정내역 = "
                              "'n4b' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The refusal comes late, after the earlier tables were already filled.
    EXPECT_FALSE(writer.EC_CopyTemp2CheongGu(temp->db()));
    // All nine tables are empty, including those copied before the failure, so the copy is undone
    // as a whole.
    for (const char* table : {"K0201", "K0202", "K0203", "K0203_C", "K0204", "T_Master", "T_Alpha",
                              "T_Beta", "T_Gamma"})
        EXPECT_EQ(count(writer, table), 0) << table;
    // The connection is usable afterwards and the copy can be run again once the cause is gone.
    ASSERT_TRUE(SqlUtil::exec(writer.Connection(), "DROP TRIGGER refuse"));
    // A second run succeeds, so the failed run left the connection able to copy again.
    EXPECT_TRUE(writer.EC_CopyTemp2CheongGu(temp->db()));
    EXPECT_EQ(count(writer, "K0201"), 2);
}

TEST_F(CopyFixture, CopyNeedsBothConnections) {
    clsEDICheongGu060 writer;
    // A writer that was never prepared has no connection to copy into.
    EXPECT_FALSE(writer.EC_CopyTemp2CheongGu(temp->db())) << "not connected";
    prepare(writer);
    // A default QSqlDatabase is not valid as the source.
    EXPECT_FALSE(writer.EC_CopyTemp2CheongGu(QSqlDatabase()));
}

TEST_F(CopyFixture, ClaimSheetCountsTheSelectedStatementsOnly) {
    clsEDICheongGu060 writer;
    // Insurance kind 1 and claim kind 2 are the source of the sheet's 보험자종별구분 "1" and 청구구분 "2"
    // checked below.
    prepare(writer, 1, 2, 2004, 11);
    ASSERT_TRUE(writer.EC_CopyTemp2CheongGu(temp->db()));
    ASSERT_TRUE(writer.EC_MakeK010());
    QSqlQuery q(writer.Connection());
    ASSERT_TRUE(SqlUtil::select(q, "SELECT 건수, 요양급여비용총액, 본인일부부담금, 청구액, "
                                   "장애인의료비, 건수계, 청구액계, 진료년월, 서식번호, "
                                   "보험자종별구분, 청구구분 FROM K010"));
    ASSERT_TRUE(q.next());
    // Only the two selected statements: for example 요양급여비용총액 = 12940 + 5000 = 17940, 본인일부부담금 =
    // 3880 + 1500 = 5380, and 청구액 = 9060 + 3500 = 12560.
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toInt(), 17940);
    EXPECT_EQ(q.value(2).toInt(), 5380);
    EXPECT_EQ(q.value(3).toInt(), 12560);
    // 장애인의료비 = 100 + 0. The unselected statements' amounts never reached the claim database.
    EXPECT_EQ(q.value(4).toInt(), 100);
    EXPECT_EQ(q.value(5).toInt(), 2);
    EXPECT_EQ(q.value(6).toInt(), 12560);
    // 진료년월 is the year and two-digit month given to EC_SetYearMonthSerial.
    EXPECT_EQ(q.value(7).toString(), "200411");
    EXPECT_EQ(q.value(8).toString(), "H011");
    EXPECT_EQ(q.value(9).toString(), "1");
    EXPECT_EQ(q.value(10).toString(), "2");
    EXPECT_FALSE(q.next());
    // A successful sheet raises no message.
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

TEST_F(CopyFixture, ClaimSheetFailures) {
    clsEDICheongGu060 writer;
    // No connection, so there is nothing to build the sheet from.
    EXPECT_FALSE(writer.EC_MakeK010()) << "not connected";
    prepare(writer);
    ASSERT_TRUE(SqlUtil::exec(writer.Connection(), "DROP TABLE K0201"));
    // Without K0201 the totals cannot be read and no sheet is made.
    EXPECT_FALSE(writer.EC_MakeK010());
    // Across the two failures so far, exactly one message was shown, with this title and text.
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, "보험 청구 작업");
    EXPECT_EQ(services.messages().shown().at(0).text,
              "데이터베이스 접속에 문제가 발생했습니다. 네트워크를 확인하세요.");
    EXPECT_EQ(count(writer, "K010"), 0);

    services.messages().clear();
    ASSERT_TRUE(SqlUtil::exec(writer.Connection(), "DROP TABLE K010"));
    // A missing K010 table fails too, but without a message box.
    EXPECT_FALSE(writer.EC_MakeK010());
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// A total beyond its field of the sheet is never cut to fit: the clerk is told which figure it
// is, with no database words, and no sheet is written.
TEST_F(CopyFixture, AClaimSheetTotalBeyondItsFieldNamesTheFigure) {
    clsEDICheongGu060 writer;
    prepare(writer);
    ASSERT_TRUE(writer.EC_CopyTemp2CheongGu(temp->db()));
    // Both rows now hold 2,000,000,000, so the summed 청구액 is 4,000,000,000.
    ASSERT_TRUE(SqlUtil::exec(writer.Connection(), "UPDATE K0201 SET 청구액 = 2000000000"));
    EXPECT_FALSE(writer.EC_MakeK010());
    const QString error = writer.EC_LastError();
    EXPECT_TRUE(error.contains(QStringLiteral("청구서(K010) 행을 저장할 수 없습니다: ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("청구서에 적을 수 있는 범위를 넘습니다")))
        << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("알 수 없는 오류"))) << error.toStdString();
    // An overflowing total counts as an Other failure, not a file or place problem.
    EXPECT_EQ(writer.EC_LastErrorKind(), FileCause::Kind::Other);
    EXPECT_EQ(count(writer, "K010"), 0);
    // The cause goes to EC_LastError only; no message box is raised.
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

namespace {

struct Stamp {
    QString claimNumber, yoyang, date, person, writer, ssn, note, days, doctors, jisu, chadung,
        approval, agency;
};

// Reads the first K010 row's thirteen columns as text into a Stamp. A missing row is reported as a
// non-fatal failure.
Stamp readStamp(QSqlDatabase db) {
    QSqlQuery q(db);
    EXPECT_TRUE(SqlUtil::select(q,
                                "SELECT 청구번호, 요양기관기호, 청구일자, 청구인성명, "
                                "작성자성명, 작성자주민등록번호, 참조란, 진료일수, 진료의사수, "
                                "차등지수, 차등수가청구액, 검사승인번호, 대행청구단체 FROM K010"));
    EXPECT_TRUE(q.next());
    Stamp s;
    // The order of these pointers must match the column order of the SELECT above, one for one.
    QString* fields[] = {&s.claimNumber, &s.yoyang,   &s.date,  &s.person,  &s.writer,
                         &s.ssn,         &s.note,     &s.days,  &s.doctors, &s.jisu,
                         &s.chadung,     &s.approval, &s.agency};
    for (int i = 0; i < 13; ++i)
        *fields[i] = SqlUtil::text(q.value(i));
    return s;
}

} // namespace

TEST_F(CopyFixture, StampWritesClaimNumberAndWriterData) {
    clsEDICheongGu060 writer;
    prepare(writer, 0, 0, 2004, 7);
    ASSERT_TRUE(writer.EC_CopyTemp2CheongGu(temp->db()));
    ASSERT_TRUE(writer.EC_MakeK010());
    // The quotes in "O'Kim" and the note show the values reach the database intact. The first
    // argument, 12, is the serial used in the claim number.
    ASSERT_TRUE(writer.EC_RefillWriteInfo(12, "12345678", "O'Kim", "김작성", "650101-1234567",
                                          QDate(2004, 8, 5), 22, 3, 0.9523810, 1234560, "SW-01",
                                          "D1234", "야간 'note'"));
    const Stamp s = readStamp(writer.Connection());
    EXPECT_EQ(s.claimNumber, "2004070012");
    EXPECT_EQ(s.yoyang, "12345678");
    // The date is written as yyyyMMdd, and the resident number is stored without its dash.
    EXPECT_EQ(s.date, "20040805");
    EXPECT_EQ(s.person, "O'Kim");
    EXPECT_EQ(s.writer, "김작성");
    EXPECT_EQ(s.ssn, "6501011234567");
    EXPECT_EQ(s.note, "야간 'note'");
    // The figures are stored scaled: 22 days become "2200", 3 doctors become "300", and the index
    // 0.9523810 becomes "9523810" (times 10,000,000). 차등수가청구액 is stored as given.
    EXPECT_EQ(s.days, "2200");
    EXPECT_EQ(s.doctors, "300");
    EXPECT_EQ(s.jisu, "9523810");
    EXPECT_EQ(s.chadung, "1234560");
    EXPECT_EQ(s.approval, "SW-01");
    EXPECT_EQ(s.agency, "D1234");
    // The claim number is stamped into every statement table. K0203_C is left out and stays "", as
    // the last check shows.
    for (const char* table : {"K0201", "K0202", "K0203", "K0204"})
        EXPECT_EQ(column(writer, QStringLiteral("SELECT DISTINCT 청구번호 FROM %1").arg(table)),
                  (QStringList{"2004070012"}))
            << table;
    EXPECT_EQ(column(writer, "SELECT DISTINCT 요양기관기호 FROM K0201"), (QStringList{"12345678"}));
    EXPECT_EQ(column(writer, "SELECT DISTINCT 청구번호 FROM K0203_C"), (QStringList{""}));

    // Counts beyond 16 bits fit the 32-bit figures.
    ASSERT_TRUE(writer.EC_RefillWriteInfo(12, "12345678", "a", "b", "650101-1234567",
                                          QDate(2004, 8, 5), 400, 500, 1.0, 0, "", "", ""));
    EXPECT_EQ(readStamp(writer.Connection()).days, "40000");
    EXPECT_EQ(readStamp(writer.Connection()).doctors, "50000");
    EXPECT_EQ(readStamp(writer.Connection()).jisu, "10000000");
}

TEST_F(CopyFixture, StampOfMedicalAidAndOfVersionZero) {
    {
        clsEDICheongGu060 writer;
        // Insurance kind 1: the four figures below come out "0" whatever is passed, while the
        // approval number and the agency are kept.
        prepare(writer, 1, 0, 2004, 7);
        ASSERT_TRUE(writer.EC_MakeK010());
        ASSERT_TRUE(writer.EC_RefillWriteInfo(1, "y", "c", "w", "650101-1234567", QDate(2004, 8, 5),
                                              22, 3, 0.9523810, 1234560, "SW-01", "D1234", ""));
        const Stamp s = readStamp(writer.Connection());
        EXPECT_EQ(s.days, "0");
        EXPECT_EQ(s.doctors, "0");
        EXPECT_EQ(s.jisu, "0");
        EXPECT_EQ(s.chadung, "0");
        EXPECT_EQ(s.approval, "SW-01");
        EXPECT_EQ(s.agency, "D1234");
    }
    {
        clsEDICheongGu060 writer;
        prepare(writer, 0, 0, 2001, 5);
        ASSERT_TRUE(writer.EC_MakeK010());
        // The claim number takes its serial from the first argument, 3, not the 12 that prepare
        // set. Its year and month come from the 2001/05 set by prepare.
        ASSERT_TRUE(writer.EC_RefillWriteInfo(3, "y", "c", "w", "650101-1234567", QDate(2001, 6, 1),
                                              22, 3, 0.9523810, 1234560, "SW-01", "D1234", "n"));
        const Stamp s = readStamp(writer.Connection());
        EXPECT_EQ(s.claimNumber, "2001050003");
        EXPECT_EQ(s.note, "n");
        // For this May 2001 claim the figures are zero and the approval and agency are empty. The
        // note is still written.
        EXPECT_EQ(s.days, "0");
        EXPECT_EQ(s.jisu, "0");
        EXPECT_EQ(s.approval, "");
        EXPECT_EQ(s.agency, "");
    }
}

TEST_F(CopyFixture, AFailedStampChangesNothing) {
    clsEDICheongGu060 writer;
    prepare(writer, 0, 0, 2004, 7);
    ASSERT_TRUE(writer.EC_CopyTemp2CheongGu(temp->db()));
    ASSERT_TRUE(writer.EC_MakeK010());
    // The last of the five updates fails.
    ASSERT_TRUE(SqlUtil::exec(writer.Connection(),
                              "CREATE TRIGGER refuse BEFORE UPDATE ON K0204 BEGIN "
                              "SELECT RAISE(ABORT, 'refused'); END"));
    // The other updates succeed before this one fails, yet nothing of the stamp remains, so the
    // five updates stand or fall together.
    EXPECT_FALSE(writer.EC_RefillWriteInfo(12, "12345678", "c", "w", "650101-1234567",
                                           QDate(2004, 8, 5), 22, 3, 0.5, 100, "a", "b", "n"));
    const Stamp s = readStamp(writer.Connection());
    EXPECT_EQ(s.claimNumber, "");
    EXPECT_EQ(s.person, "");
    EXPECT_EQ(s.days, "0");
    for (const char* table : {"K0201", "K0202", "K0203", "K0204"})
        EXPECT_EQ(column(writer, QStringLiteral("SELECT DISTINCT 청구번호 FROM %1").arg(table)),
                  (QStringList{""}))
            << table;

    // A figure beyond 32 bits is refused before anything is written.
    ASSERT_TRUE(SqlUtil::exec(writer.Connection(), "DROP TRIGGER refuse"));
    // 30,000,000 days times 100 is 3,000,000,000, above the 32-bit limit of 2,147,483,647. The
    // call is refused before any update is made.
    EXPECT_FALSE(writer.EC_RefillWriteInfo(12, "12345678", "c", "w", "650101-1234567",
                                           QDate(2004, 8, 5), 30000000, 3, 0.5, 100, "a", "b",
                                           "n"));
    EXPECT_EQ(readStamp(writer.Connection()).claimNumber, "");
}

TEST_F(CopyFixture, TheClaimDatabaseTakesItsNameOnlyWhenPublished) {
    clsEDICheongGu060 writer;
    prepare(writer);
    const QString path = writer.EC_GetDataBaseFileName();
    // The hidden working path derived from the final path. The files are created there until
    // EC_PublishDataBase renames them.
    const QString working = clsEDICheongGu060::WorkingFileName(path);
    const QString folder = home.file("EDI_DATA_060");
    // While it is made, the lists of earlier claims see nothing of it.
    auto offered = [&] { return QDir(folder).entryList({"*.MDB"}, QDir::Files, QDir::Name); };
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(working).isFile());
    EXPECT_EQ(offered(), QStringList{"EDITEMP.MDB"});
    QString number, insu, kind, dates, doctors, jisu, chadung;
    qint32 n1 = 0, n2 = 0, n3 = 0, n4 = 0;
    // clsExtractEDIInformation gives -1 for the working file, so an unfinished claim is not read
    // as a complete one.
    EXPECT_EQ(clsExtractEDIInformation().ExtractOldEDIInformation(
                  working, number, insu, kind, n1, n2, n3, n4, dates, doctors, jisu, chadung),
              -1);

    ASSERT_TRUE(writer.EC_CopyTemp2CheongGu(temp->db()));
    ASSERT_TRUE(writer.EC_MakeK010());
    ASSERT_TRUE(writer.EC_RefillWriteInfo(12, "12345678", "김원장", "김원장", "650101-1234567",
                                          QDate(2004, 12, 5), 22, 1, 1.0, 0, "", "", ""));
    // Even fully stamped, the database has no final name until it is published.
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(writer.EC_PublishDataBase()) << writer.EC_LastError().toStdString();
    EXPECT_TRUE(writer.EC_LastError().isEmpty());
    EXPECT_EQ(writer.EC_GetDataBaseFileName(), path);
    // The working file itself took the final name; no copy of it remains.
    EXPECT_FALSE(QFileInfo::exists(working));
    EXPECT_EQ(offered(), (QStringList{"2004110012BOHUMWON.MDB", "EDITEMP.MDB"}));
    // The published file is readable by its owner only: no group or other read or write bits.
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    EXPECT_TRUE(p & QFileDevice::ReadOwner);
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther));
    Db published(path);
    EXPECT_EQ(published.scalar("SELECT COUNT(*) FROM K0201").toInt(), 2);
    EXPECT_EQ(published.scalar("SELECT 청구번호 FROM K010").toString(), "2004110012");
}

TEST_F(CopyFixture, AHalfMadeClaimDatabaseNeverStaysBehind) {
    const QString folder = home.file("EDI_DATA_060");
    {
        // A run killed while it copied: its working file and hot journal stay on disk.
        clsEDICheongGu060 killed;
        prepare(killed, 0, 0, 2004, 10);
    }
    // The released writer's working file and any journal matching .making are gone.
    EXPECT_TRUE(QDir(folder).entryList({".*.making*"}, QDir::Files | QDir::Hidden).isEmpty())
        << "a writer that was released unpublished removes its file";
    // Stands in for a run killed mid-copy, leaving behind a working file and a hot journal for
    // October's claim.
    writeFile(folder + "/.2004100012BOHUMWON.MDB.making", "half a database");
    writeFile(folder + "/.2004100012BOHUMWON.MDB.making-journal", "hot journal");

    clsEDICheongGu060 next;
    prepare(next);
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Preparing the next writer removed the October leftovers. Only its own working file and
    // EDITEMP.MDB remain.
    EXPECT_EQ(left, (QStringList{".2004110012BOHUMWON.MDB.making", "EDITEMP.MDB"}));

    // A journal beside the working file is a copy that never finished: it is not published.
    next.EC_CloseConnect();
    // A journal beside the working file means a write that never finished. Publishing such a file
    // could give a database SQLite would roll back.
    writeFile(clsEDICheongGu060::WorkingFileName(next.EC_GetDataBaseFileName()) + "-journal",
              "hot");
    EXPECT_FALSE(next.EC_PublishDataBase());
    // The error names the step and the final file name, then the cause.
    EXPECT_TRUE(next.EC_LastError().startsWith("EC_PublishDataBase: 2004110012BOHUMWON.MDB: "))
        << next.EC_LastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(next.EC_GetDataBaseFileName()));
}

TEST_F(CopyFixture, EveryFailureSaysStepFileAndCause) {
    struct Case {
        const char* label;
        const char* trigger; // on the claim database
        const char* step;
        // False for EC_MakeK010, whose error is expected to lack the trigger's text.
        bool databaseText; // the sheet's row builder keeps its own error to itself
    };
    const Case cases[] = {
        {"a statement line is refused",
         "CREATE TRIGGER t BEFORE INSERT ON K0203 BEGIN SELECT RAISE(ABORT, 'disk full'); END",
         "EC_CopyTemp2CheongGu", true},
        {"the claim sheet is refused",
         "CREATE TRIGGER t BEFORE INSERT ON K010 BEGIN SELECT RAISE(ABORT, 'disk full'); END",
         "EC_MakeK010", false},
        {"the stamp of the notes is refused",
         "CREATE TRIGGER t BEFORE UPDATE ON K0204 BEGIN SELECT RAISE(ABORT, 'disk full'); END",
         "EC_RefillWriteInfo", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clsEDICheongGu060 writer;
        prepare(writer);
        ASSERT_TRUE(SqlUtil::exec(writer.Connection(), c.trigger));
        // The chain stops at the first refusal, so the error belongs to the step whose table
        // carries the trigger.
        const bool ok =
            writer.EC_CopyTemp2CheongGu(temp->db()) && writer.EC_MakeK010() &&
            writer.EC_RefillWriteInfo(12, "12345678", "김원장", "김원장", "650101-1234567",
                                      QDate(2004, 12, 5), 22, 1, 1.0, 0, "", "", "");
        EXPECT_FALSE(ok);
        const QString error = writer.EC_LastError();
        // Every error begins "step: final file name: ", whatever the step.
        EXPECT_TRUE(error.startsWith(QString(c.step) + ": 2004110012BOHUMWON.MDB: "))
            << error.toStdString();
        if (c.databaseText) {
            EXPECT_TRUE(error.contains("disk full")) << error.toStdString();
        }
    }
    clsEDICheongGu060 unnamed;
    // With no year, month or serial set there is no name, so creation fails and says which step
    // failed.
    EXPECT_FALSE(unnamed.EC_CreateEDIDataBase());
    EXPECT_TRUE(unnamed.EC_LastError().startsWith("EC_CreateEDIDataBase"));
    EXPECT_FALSE(unnamed.EC_PublishDataBase());
    EXPECT_FALSE(unnamed.EC_LastError().isEmpty());
}

TEST_F(CopyFixture, MoreStatementsThanFiveDigitsCanNumberAreRefused) {
    temp->exec("DELETE FROM K0201");
    // 100,000 selected statements with six-digit serials. Renumbered, they would need a serial of
    // 100000, which five digits cannot hold.
    temp->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
               "INSERT INTO K0201 (명세서일련번호, EDI_Select) SELECT printf('%06d', i), 1 FROM n");
    clsEDICheongGu060 writer;
    prepare(writer);
    EXPECT_FALSE(writer.EC_CopyTemp2CheongGu(temp->db()));
    // The refusal names the limit, 99999.
    EXPECT_TRUE(writer.EC_LastError().contains("99999")) << writer.EC_LastError().toStdString();
    EXPECT_EQ(count(writer, "K0201"), 0) << "never cut to five digits";

    // Unselecting one statement leaves exactly 99,999, the most five digits can number.
    temp->exec("UPDATE K0201 SET EDI_Select = 0 WHERE 명세서일련번호 = '000001'");
    ASSERT_TRUE(writer.EC_CopyTemp2CheongGu(temp->db())) << writer.EC_LastError().toStdString();
    EXPECT_EQ(count(writer, "K0201"), 99999);
    EXPECT_EQ(column(writer, "SELECT MAX(명세서일련번호) FROM K0201"), QStringList{"99999"});
}

// ---- A database swapped for a link or another file after the module made it ----

namespace {

// The moment another account swaps a link in, and at which name.
enum class Swapped {
    Nothing,                // the run as it should be: a whole set of the new claim
    TemporaryAtItsMaking,   // EDITEMP.MDB, right after the build made it
    TemporaryBeforeTheCopy, // EDITEMP.MDB, before the claim-file run reads it again by name
    WorkingAtItsMaking,     // the claim database's working file, right after it was made
    PublishedAtItsPublish,  // the claim database, right after it took its name
};
// What takes the name: a link, or a file of the same disk renamed over it (another inode, no
// link to see).
enum class LinkTo { EarlierClaim, OutsideFile, RenamedFile };

// One row of the swap table: a label for the trace, when the swap happens, and what takes the
// name.
struct SwapCase {
    const char* name;
    Swapped when;
    LinkTo to;
};

// Twelve cases: the untouched run, and the four moments crossed with a link to the earlier claim,
// a link to a file elsewhere, or a renamed file. Before-the-copy has no link-elsewhere case.
const SwapCase kSwapCases[] = {
    {"nothing swapped", Swapped::Nothing, LinkTo::EarlierClaim},
    {"EDITEMP.MDB at its making, to the earlier claim", Swapped::TemporaryAtItsMaking,
     LinkTo::EarlierClaim},
    {"EDITEMP.MDB at its making, to a file elsewhere", Swapped::TemporaryAtItsMaking,
     LinkTo::OutsideFile},
    {"EDITEMP.MDB before the copy, to the earlier claim", Swapped::TemporaryBeforeTheCopy,
     LinkTo::EarlierClaim},
    {"working file at its making, to the earlier claim", Swapped::WorkingAtItsMaking,
     LinkTo::EarlierClaim},
    {"working file at its making, to a file elsewhere", Swapped::WorkingAtItsMaking,
     LinkTo::OutsideFile},
    {"claim database at its publish, to the earlier claim", Swapped::PublishedAtItsPublish,
     LinkTo::EarlierClaim},
    {"claim database at its publish, to a file elsewhere", Swapped::PublishedAtItsPublish,
     LinkTo::OutsideFile},
    {"EDITEMP.MDB at its making, another file renamed over it", Swapped::TemporaryAtItsMaking,
     LinkTo::RenamedFile},
    {"EDITEMP.MDB before the copy, another file renamed over it", Swapped::TemporaryBeforeTheCopy,
     LinkTo::RenamedFile},
    {"working file at its making, another file renamed over it", Swapped::WorkingAtItsMaking,
     LinkTo::RenamedFile},
    {"claim database at its publish, another file renamed over it", Swapped::PublishedAtItsPublish,
     LinkTo::RenamedFile},
};

// The five files SamFileSet::WriteSet hands over for a complete claim, in directory-listing order.
const QStringList kClaimFiles = {"H010", "K020.1", "K020.2", "K020.3", "K020.4"};

// Removes the made-file hook whatever the test's end.
struct MadeHook {
    // The hook is called with the path of each file SqlUtil reports it made. The swap test uses it
    // to act right after a file is made.
    explicit MadeHook(std::function<void(const QString&)> hook) {
        SqlUtil::setMadeHook(std::move(hook));
    }
    // Clearing the hook in the destructor keeps a failed ASSERT inside the loop from leaving it
    // active for later cases or tests.
    ~MadeHook() { SqlUtil::setMadeHook(nullptr); }
};

} // namespace

TEST_F(CopyFixture, ADatabaseSwappedForALinkOrAnotherFileAfterTheModuleMadeItIsNeverUsed) {
    QString error;
    // SamFileSet::WriteSet needs the dictionary file in the home.
    ASSERT_TRUE(SamDictionary::create(home.file(SamDictionary::kDictionaryFile), &error))
        << error.toStdString();
    const QString folder = home.file("EDI_DATA_060");
    const QString earlier = folder + "/2004100003BOHUMWON.MDB";
    const QString outside = home.file("outside.db");
    const QString claim = folder + "/2004110012BOHUMWON.MDB";
    const QString input = home.file("ktedi-input");
    for (const SwapCase& c : kSwapCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from scratch: no earlier claim, no outside file, no published claim,
        // and an empty input folder.
        for (const QString& path : {earlier, outside, claim})
            QFile::remove(path);
        QDir(input).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(input));
        // The earlier claim holds 46 statements; the file elsewhere is a clerk's database.
        makeFromTemplate(earlier);
        makeFromTemplate(outside);
        {
            Db e(earlier);
            for (int i = 1; i <= 46; ++i)
                e.exec(QStringLiteral("INSERT INTO K0201 (명세서일련번호, EDI_Select) VALUES "
                                      "('%1', 1)")
                           .arg(i, 5, 10, QLatin1Char('0')));
        }
        // Kept to prove that neither file was written through a link.
        const QByteArray earlierBefore = readFile(earlier);
        const QByteArray outsideBefore = readFile(outside);
        const QString target = c.to == LinkTo::EarlierClaim ? earlier : outside;
        // The file renamed over the name: a copy of the earlier claim, made beside it.
        const QString planted = folder + "/planted.MDB";
        QFile::remove(planted);
        // A renamed file copies the earlier claim beside the target, then renames the copy over
        // the path: a new inode with no link to detect. Otherwise the path is removed and replaced
        // by a symbolic link to the target. An ASSERT here returns only from this lambda.
        const auto swap = [&](const QString& path) {
            if (c.to == LinkTo::RenamedFile) {
                ASSERT_TRUE(QFile::copy(earlier, planted));
                ASSERT_EQ(std::rename(QFile::encodeName(planted).constData(),
                                      QFile::encodeName(path).constData()),
                          0);
                return;
            }
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::link(target, path));
        };
        // Nothing and TemporaryBeforeTheCopy leave this empty, so the hook does nothing in those
        // cases.
        QString swappedName;
        switch (c.when) {
        case Swapped::TemporaryAtItsMaking:
            swappedName = "EDITEMP.MDB";
            break;
        case Swapped::WorkingAtItsMaking:
            swappedName = ".2004110012BOHUMWON.MDB.making";
            break;
        case Swapped::PublishedAtItsPublish:
            swappedName = "2004110012BOHUMWON.MDB";
            break;
        default:
            break;
        }
        // The hook compares file names only, so it swaps whichever file of that name was just
        // made.
        MadeHook hook([&](const QString& path) {
            if (!swappedName.isEmpty() && QFileInfo(path).fileName() == swappedName)
                swap(path);
        });

        // The build's copy of the template with two selected statements, then the claim-file run.
        QString cause;
        bool made = false;
        {
            clsEDITemp060 builder;
            builder.EP_SetTempDataBaseFileName();
            clsEDICheongGu060 writer;
            writer.EC_SetYearMonthSerial(2004, 11, 12, 0, 0);
            // If EDITEMP.MDB is refused at its making, the builder's failure is the cause and the
            // writer never runs.
            if (!builder.EW_CopyEDITempDataBase() || !builder.EW_CreateConnect()) {
                cause = builder.EW_LastFailure().strCause;
            } else {
                // Inserted through the builder's open connection, which was opened before any swap
                // before the copy.
                ASSERT_TRUE(SqlUtil::exec(builder.m_cnEDI,
                                          "INSERT INTO K0201 (명세서일련번호, EDI_Select) VALUES "
                                          "('00001', 1), ('00002', 1)"));
                // EDITEMP.MDB is swapped while the builder holds it open, before the writer reads
                // it again by name.
                if (c.when == Swapped::TemporaryBeforeTheCopy)
                    swap(builder.EP_GetTempDataBaseFileName());
                made =
                    writer.EC_SetDataBaseFileName() && writer.EC_CreateEDIDataBase() &&
                    writer.EC_CreateConnect() && writer.EC_CopyTemp2CheongGu(builder.m_cnEDI) &&
                    writer.EC_MakeK010() &&
                    writer.EC_RefillWriteInfo(12, "12345678", "김원장", "김원장", "650101-1234567",
                                              QDate(2004, 12, 5), 22, 1, 1.0, 0, "", "", "") &&
                    writer.EC_PublishDataBase();
                cause = writer.EC_LastError();
            }
            builder.EW_CloseConnect();
        }
        // The claim files are written only from a published claim database, and WriteSet's failure
        // is reported through cause.
        if (made) {
            QString failed;
            made = SamFileSet::WriteSet(claim, home.file(SamDictionary::kDictionaryFile), input, {},
                                        {}, &failed, &cause);
        }

        // Unchanged bytes in both files show nothing was written to or through the swapped-in
        // object.
        EXPECT_EQ(readFile(earlier), earlierBefore);
        EXPECT_EQ(readFile(outside), outsideBefore);
        QStringList handed = QDir(input).entryList(QDir::Files);
        // The untouched run: a full set of files and a published claim with its own two statements
        // and claim number.
        if (c.when == Swapped::Nothing) {
            // The whole set of the new claim: its two statements, under its claim number.
            ASSERT_TRUE(made) << cause.toStdString();
            EXPECT_EQ(handed, kClaimFiles);
            Db published(claim);
            EXPECT_EQ(published.scalar("SELECT COUNT(*) FROM K0201").toInt(), 2);
            EXPECT_EQ(published.scalar("SELECT 청구번호 FROM K010").toString(), "2004110012");
            continue;
        }
        // Every swap stops the run with no claim files handed over, and the cause is a place
        // problem.
        EXPECT_FALSE(made);
        EXPECT_TRUE(handed.isEmpty()) << handed.join(' ').toStdString();
        EXPECT_TRUE(cause.contains(QStringLiteral("모듈이 만든 파일과 다릅니다")))
            << cause.toStdString();
        EXPECT_TRUE(FileCause::IsPlaceProblem(cause));
        // What was put there is still there, never written to or through (the working file
        // goes with the writer).
        const QString at =
            folder + '/' + (swappedName.isEmpty() ? QStringLiteral("EDITEMP.MDB") : swappedName);
        if (c.when == Swapped::WorkingAtItsMaking)
            continue;
        // The renamed-over file is still a plain file with the earlier claim's bytes. A link is
        // still a link.
        if (c.to == LinkTo::RenamedFile) {
            EXPECT_FALSE(QFileInfo(at).isSymLink());
            EXPECT_EQ(readFile(at), earlierBefore);
        } else {
            EXPECT_TRUE(QFileInfo(at).isSymLink());
        }
    }
}

namespace {

// The bytes a claim database's making takes at its height, measured on the making itself: the
// file as the copy leaves it with the journal of the template's pages the copy changed, or the
// finished file with the journal of every page the stamping changes (the pages the stamped tables
// held before it, page 1 and its header).
struct MakingPeak {
    // Bytes of the claim database right after the copy: page_count times page_size on the writer's
    // connection.
    qint64 afterCopy = 0;
    // Pages of K010 and the four statement tables before stamping, counted from SQLite's dbstat
    // table.
    qint64 stampedPages = 0;
    // Whole pages in the template file, the most the copy's journal can hold.
    qint64 templatePages = 0;
    qint64 pageSize = 4096;

    // Called right after the copy. It reads the page size from the claim database and measures the
    // template file in those pages.
    void copied(const clsEDICheongGu060& writer, const QString& templatePath) {
        const QSqlDatabase db = writer.Connection();
        pageSize = SqlUtil::scalar(db, "PRAGMA page_size").toLongLong();
        afterCopy = SqlUtil::scalar(db, "PRAGMA page_count").toLongLong() * pageSize;
        templatePages = QFileInfo(templatePath).size() / pageSize;
    }
    void beforeStamping(const clsEDICheongGu060& writer) {
        stampedPages = SqlUtil::scalar(writer.Connection(),
                                       "SELECT COUNT(*) FROM dbstat WHERE name IN ('K010', "
                                       "'K0201', 'K0202', 'K0203', 'K0204')")
                           .toLongLong();
    }
    // Each journal has a header of 4,096 bytes plus one page size + 8 bytes per page. For example,
    // with 4,096-byte pages and a 10-page template, the copy journal is 4,096 + 10 × 4,104 =
    // 45,136. The result is the larger of the two moments.
    qint64 bytes(qint64 published) const {
        const qint64 header = 4096;
        const qint64 copyJournal = header + templatePages * (pageSize + 8);
        // The +1 is page 1, which the stamping's journal also holds.
        const qint64 stampJournal = header + (stampedPages + 1) * (pageSize + 8);
        return std::max(afterCopy + copyJournal, published + stampJournal);
    }
};

} // namespace

// The room asked for the claim database before the claim is recorded is never less than making it
// takes: with EDI_DATA_060 on a disk that has only that room left, the whole claim database is made
// and published (its working file, the journal while it is filled and stamped). Without a small
// disk (root only) the estimate is held against the published file's size alone. Whatever the
// records' sizes (a remark of 660 to 700 Korean characters makes statement records of about 2 KB,
// one to a page, and two special-note lines of about 1 KB each), the room asked for stays within
// about twice what the making took.
TEST(clsEDICheongGu060, TheRoomAskedForTheClaimDataBaseIsEnoughToMakeIt) {
    const struct {
        const char* name;
        int statements;        // every other one selected, or all with remarks
        int lines;             // K0203, K0203_C and T_Gamma rows of each statement
        int noteLength;        // characters of each special note (0: none)
        int remarkChars;       // Korean characters of each statement's remark (0: none), 660 to 700
        int remarkSpread;      // and the more of them, from 0 to remarkSpread - 1
        double maxRatio;       // the room asked for over what the making took (0: not held)
        bool rowByRow = false; // with an SQLite that cannot tell the stored payloads
    } cases[] = {
        {"a few statements", 3, 2, 4, 0, 1, 2.0},
        {"many statements with many lines", 400, 12, 8, 0, 1, 2.0},
        {"long notes in Korean", 60, 3, 600, 0, 1, 2.0},
        {"400 statements with long remarks", 400, 3, 8, 660, 41, 2.0},
        {"1,000 statements with long remarks", 1000, 3, 8, 660, 41, 2.0},
        {"1,000 statements with long remarks and no lines", 1000, 0, 8, 660, 41, 2.0},
        {"1,000 statements with nothing but remarks of 660 characters", 1000, 0, 0, 660, 1, 2.0},
        {"400 statements with nothing but remarks of 660 characters", 400, 0, 0, 660, 1, 2.0},
        {"many statements with many lines, measured row by row", 400, 12, 8, 0, 1, 2.0, true},
        {"1,000 statements with nothing but remarks of 660 characters, measured row by row", 1000,
         0, 0, 660, 1, 2.0, true},
    };
    // Each case starts a fresh home with its own temporary database and services.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        FakeServices services;
        // Puts the bundled template in place, which EC_DataBaseRoom and EC_CreateEDIDataBase both
        // need.
        installComponentFiles(home);
        const QString tempPath = makeFromTemplate(home.file("EDITEMP.MDB"));
        {
            Db t(tempPath);
            const bool remarks = c.remarkChars > 0;
            // Both placeholders are bound in order: the statement count, then whether remarks are
            // written. With remarks every statement is selected; without them only odd serials
            // are, (n + 1) / 2 of n.
            t.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO K0201 (명세서일련번호, 수진자성명, 수진자주민등록번호, "
                   "EDI_Customer_PK, EDI_Calcu_Type, Treat_Type, EDI_Select, 요양급여비용총액, "
                   "본인일부부담금, 청구액, 장애인의료비, 정액정율구분, 당월요양일수) "
                   "SELECT printf('%05d', i), '홍길순' || i, '7001012345678', i, '1', 0, "
                   "CASE WHEN ? THEN 1 ELSE i % 2 END, 12940 * (1 + i % 100), 3880, "
                   "9060 * (1 + i % 100), 0, '9', 3 FROM n",
                   {c.statements, remarks});
            t.exec("INSERT INTO K0202 (명세서일련번호, 상병분류기호, 요양개시일, DxName) "
                   "SELECT 명세서일련번호, 'M545', '20041102', '요통' FROM K0201");
            const QString lines =
                QStringLiteral("WITH RECURSIVE l(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM l "
                               "WHERE j < %1) ")
                    .arg(c.lines);
            // Both line tables get c.lines rows per statement. For example, 400 statements × 12
            // lines is 4,800 rows in each.
            for (const char* table : {"K0203", "K0203_C"})
                t.exec(lines + QStringLiteral("INSERT INTO %1 (명세서일련번호, 항번호, 목번호, "
                                              "줄번호, 코드, 준용명, 투여횟수, 실시횟수, 단가, "
                                              "금액, PxName) SELECT k.명세서일련번호, '01', '1', "
                                              "printf('%04d', l.j), '40011', '침술(경혈)', 1.5, "
                                              "1, 2830.25, 2830 * l.j, '체침' FROM K0201 AS k, l "
                                              "WHERE l.j <= %2")
                                   .arg(QLatin1String(table))
                                   .arg(c.lines));
            // zeroblob(n) in hex is n "00" pairs, each replaced by four characters, then cut by
            // substr to exactly noteLength characters.
            if (c.noteLength > 0)
                t.exec(
                    "INSERT INTO K0204 (명세서일련번호, 줄번호, 특정내역구분, 특정내역, ISHidden) "
                    "SELECT 명세서일련번호, '    ', 'MT998', substr(replace(hex(zeroblob(?)), "
                    "'00', '야간진료'), 1, ?), '0' FROM K0201",
                    {c.noteLength, c.noteLength});
            if (remarks) {
                // Each remark as the clerk wrote it, and its 700-byte pieces as the build adds
                // them to the special notes, after every other note.
                t.exec("BEGIN");
                const QString syllables = QStringLiteral("한방진료참조내용침구치료요통경과");
                for (int i = 1; i <= c.statements; ++i) {
                    QString remark;
                    // With remarkSpread 41 the length runs from 660 to 700; with a spread of 1 it
                    // is always 660.
                    const int length = c.remarkChars + i % c.remarkSpread;
                    for (int k = 0; k < length; ++k)
                        remark += syllables.at((i + k) % syllables.size());
                    const QString serial = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
                    t.exec("UPDATE K0201 SET 참조란 = ? WHERE 명세서일련번호 = ?",
                           {remark, serial});
                    QStringList pieces;
                    // The ASSERT holds every remark length in these cases to exactly two pieces,
                    // so each statement gets two extra notes.
                    const int count = clsDBCSCharSet().SplitDBCS(remark, 700, pieces);
                    ASSERT_EQ(count, 2);
                    for (const QString& piece : pieces)
                        t.exec("INSERT INTO K0204 (명세서일련번호, 발생단위구분, 줄번호, "
                               "특정내역구분, 특정내역, ISAuto, ISHidden) VALUES (?, '1', '    ', "
                               "'MX999', ?, '1', '1')",
                               {serial, piece});
                }
                t.exec("COMMIT");
            }
            // One patient, one T_Alpha and one T_Beta row per statement, keyed by the statement's
            // customer number.
            t.exec("INSERT INTO T_Master (Customer_PK, name, ssn1, ssn2, insu_no) "
                   "SELECT EDI_Customer_PK, 수진자성명, '700101', '2345678', '12345678901' "
                   "FROM K0201");
            t.exec("INSERT INTO T_Alpha (Customer_PK, Calcu_Type, Treat_Type, TxDate, "
                   "Bonin_Money, CheongGu_Money) SELECT EDI_Customer_PK, '1', 0, '2004-11-02', "
                   "3880, 9060 FROM K0201");
            t.exec("INSERT INTO T_Beta (Customer_PK, Calcu_Type, Treat_Type, DxName, DxCode) "
                   "SELECT EDI_Customer_PK, '1', 0, '요통', 'M545' FROM K0201");
            // T_Gamma gets c.lines rows per statement, like the line tables.
            t.exec(lines + QStringLiteral("INSERT INTO T_Gamma (Customer_PK, Calcu_Type, "
                                          "Treat_Type, TxDate, InsuCode, PxName, TxMoney, DAYTU) "
                                          "SELECT k.EDI_Customer_PK, '1', 0, '2004-11-02', "
                                          "'40011', '체침', 2830, 1.0 FROM K0201 AS k, l "
                                          "WHERE l.j <= %1")
                               .arg(c.lines));
        }
        // EDI_DATA_060 on a small disk of its own, as an administrator's link.
        SmallDisk disk(48 * 1024 * 1024);
        if (disk.mounted()) {
            ASSERT_TRUE(QDir().mkpath(disk.file("data")));
            ASSERT_TRUE(QFile::link(disk.file("data"), home.file("EDI_DATA_060")));
        }

        Db temp(tempPath);
        // A table of that name hides SQLite's own page statistics.
        if (c.rowByRow)
            temp.exec("CREATE TABLE dbstat (name TEXT)");
        qint64 room = 0;
        QString cause;
        // The room is asked for before any claim database exists, as it would be before the claim
        // is recorded.
        ASSERT_TRUE(clsEDICheongGu060::EC_DataBaseRoom(temp.db(), room, &cause))
            << cause.toStdString();
        // Filling the disk leaves exactly room bytes free, so any underestimate makes a step below
        // fail.
        if (disk.mounted())
            disk.fill(room);
        else
            std::printf("[ SKIPPED  ] \"%s\" on a disk with that room only: no small file "
                        "system here\n",
                        c.name);

        clsEDICheongGu060 writer;
        writer.EC_SetYearMonthSerial(2004, 11, 12, 0, 0);
        MakingPeak peak;
        // The comma expressions take the peak measurements between steps without breaking the &&
        // chain.
        const bool made =
            writer.EC_SetDataBaseFileName() && writer.EC_CreateEDIDataBase() &&
            writer.EC_CreateConnect() && writer.EC_CopyTemp2CheongGu(temp.db()) &&
            (peak.copied(writer, home.file(BundledDatabases::kTemplateFile)), true) &&
            writer.EC_MakeK010() && (peak.beforeStamping(writer), true) &&
            writer.EC_RefillWriteInfo(12, "12345678", "김원장", "김원장", "650101-1234567",
                                      QDate(2004, 12, 5), 22, 1, 1.0, 0, "", "", "") &&
            writer.EC_PublishDataBase();
        ASSERT_TRUE(made) << "asked for " << room
                          << " bytes: " << writer.EC_LastError().toStdString();
        const QString published = writer.EC_GetDataBaseFileName();
        writer.EC_CloseConnect();
        // Matches the selection at insertion: every statement with remarks, otherwise the odd
        // serials.
        const int selected = c.remarkChars > 0 ? c.statements : (c.statements + 1) / 2;
        {
            Db claim(published);
            EXPECT_EQ(claim.scalar("SELECT COUNT(*) FROM K0201").toInt(), selected);
            EXPECT_EQ(claim.scalar("SELECT COUNT(*) FROM K0203").toInt(), selected * c.lines);
        }
        // Held even without a small disk: the room is never less than the published file.
        EXPECT_GE(room, QFileInfo(published).size());
        const qint64 took = peak.bytes(QFileInfo(published).size());
        // For example, asking 2,000,000 bytes for a making that took 1,250,000 gives 1.60, within
        // the 2.0 allowed.
        const double ratio = static_cast<double>(room) / static_cast<double>(took);
        std::printf("[   ROOM   ] %-82s asked %10lld, took %10lld: %.2f\n", c.name,
                    static_cast<long long>(room), static_cast<long long>(took), ratio);
        if (c.maxRatio > 0) {
            EXPECT_LE(ratio, c.maxRatio) << "asked " << room << ", took " << took;
        }
    }
}

TEST(clsEDICheongGu060, TheRoomOfAClaimDataBaseNeedsTheTemplateAndTheTables) {
    TempHome home;
    const QString tempPath = makeFromTemplate(home.file("EDITEMP.MDB"));
    Db temp(tempPath);
    // Starts at 1 to show that a failed estimate resets the room to 0.
    qint64 room = 1;
    QString cause;
    // No template in the component folder: nothing to make the claim database from.
    EXPECT_FALSE(clsEDICheongGu060::EC_DataBaseRoom(temp.db(), room, &cause));
    EXPECT_EQ(room, 0);
    EXPECT_TRUE(cause.contains(QString::fromLatin1(BundledDatabases::kTemplateFile)))
        << cause.toStdString();
    installComponentFiles(home);
    EXPECT_TRUE(clsEDICheongGu060::EC_DataBaseRoom(temp.db(), room, &cause));
    // The room covers at least the template copy that every claim database starts as.
    EXPECT_GE(room, QFileInfo(home.file(BundledDatabases::kTemplateFile)).size());
    // A missing source table makes the estimate fail, and the cause names the table.
    temp.exec("DROP TABLE T_Beta");
    EXPECT_FALSE(clsEDICheongGu060::EC_DataBaseRoom(temp.db(), room, &cause));
    EXPECT_TRUE(cause.contains("T_Beta")) << cause.toStdString();
}
