// Special notes that the builder makes: at build time (MT998, JS009, JS010, JS011) and at every
// claim-file run (hidden MT001, MT002, MX999).

#include "CompletionTestFixture.h"
#include "claim_output/clsData2SAM.h"

namespace {

using Raw = CompletionFixture::RawLine;

// One K0204 row read back as text, with its fields in the order of the SELECT in notes(). The
// defaulted equality lets EXPECT_EQ compare whole lists of rows field by field.
struct Note {
    QString serial, level, line, code, content, isAuto, isHidden;
    bool operator==(const Note&) const = default;
};

// Google Test finds this overload by name, so a failing EXPECT_EQ prints each Note with its fields
// joined by '|'. This keeps a blank line number such as four spaces visible in the output.
void PrintTo(const Note& n, std::ostream* os) {
    *os << "{" << n.serial.toStdString() << "|" << n.level.toStdString() << "|"
        << n.line.toStdString() << "|" << n.code.toStdString() << "|" << n.content.toStdString()
        << "|" << n.isAuto.toStdString() << "|" << n.isHidden.toStdString() << "}";
}

// Builds a statement-level note: level "1", a line of four spaces, and ISAuto "1". For example,
// statementNote("00001", "MT001", "V", true) gives {"00001","1","    ","MT001","V","1","1"}.
Note statementNote(const QString& serial, const QString& code, const QString& content,
                   bool hidden) {
    return {serial,
            QStringLiteral("1"),
            QStringLiteral("    "),
            code,
            content,
            QStringLiteral("1"),
            hidden ? QStringLiteral("1") : QStringLiteral("0")};
}

// Builds a line-level note: level "2", the given final line number, ISAuto "1" and ISHidden always
// "0".
Note lineNote(const QString& serial, const QString& line, const QString& code,
              const QString& content) {
    return {
        serial, QStringLiteral("2"), line, code, content, QStringLiteral("1"), QStringLiteral("0")};
}

class NotesTest : public CompletionFixture {
protected:
    // Rows come back in K0204_PK order, so an expected list must follow the order in which the
    // builder inserted them. The where text is pasted into the SQL unchanged, and an empty one
    // returns every row.
    QList<Note> notes(const QString& where = QString()) {
        QList<Note> out;
        for (const QVariantList& r :
             rows(QStringLiteral(
                      "SELECT 명세서일련번호, 발생단위구분, 줄번호, 특정내역구분, 특정내역, "
                      "ISAuto, ISHidden FROM K0204 %1 ORDER BY K0204_PK")
                      .arg(where)))
            out << Note{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                        r[4].toString(), r[5].toString(), r[6].toString()};
        return out;
    }

    // Values are bound rather than pasted into the SQL, so a null QString goes in as NULL. Blank
    // strings go in as written.
    void addDiagnosis(const QString& serial, const QString& cause, const QString& symbol) {
        exec(QStringLiteral(
                 "INSERT INTO K0202 (명세서일련번호, 상해외인, 특정기호) VALUES (?, ?, ?)"),
             {serial, cause, symbol});
    }

    void addFinalLine(const QString& serial, const QString& line, const QString& junYong,
                      const QString& checkCode) {
        exec(QStringLiteral("INSERT INTO K0203 (명세서일련번호, 줄번호, 준용명, 확인코드) "
                            "VALUES (?, ?, ?, ?)"),
             {serial, line, junYong, checkCode});
    }

    // A null txTime is stored as an empty string, not NULL, so gamma rows without a time still
    // hold text in TxTime.
    void addGamma(qint32 customer, const QString& calcu, int treat, const QString& codeKind,
                  const QString& code, double dayTu, const QString& pxName, int txCount,
                  int boninPercent, const QString& txTime = QString()) {
        exec(QStringLiteral("INSERT INTO T_Gamma (Customer_PK, Calcu_Type, Treat_Type, 코드구분, "
                            "InsuCode, DAYTU, PxName, TxCount, BoninPercent, TxTime) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {customer, calcu, treat, codeKind, code, dayTu, pxName, txCount, boninPercent,
              txTime.isNull() ? QStringLiteral("") : txTime});
    }

    // The claim-file run of the hidden notes.
    void makeHiddenNotes() {
        // Hidden notes are deleted before the injury and remark notes are appended again.
        // MakingTheClaimFilesTwiceLeavesOneHiddenSet depends on this order to end with a single
        // hidden set.
        EXPECT_TRUE(builder.EW_DeleteHiddenTugJung());
        EXPECT_TRUE(builder.EW_AppendTugJung4SangHaeTugJung());
        EXPECT_TRUE(builder.EW_AppendTugJung4MyeongNote());
    }
};

// ---- Hidden notes ----

TEST_F(NotesTest, InjuryCauseBeforeSpecialSymbol) {
    // Statement 00002 is inserted first but its note comes last, so notes are grouped by serial.
    // The blank cause "  " gives no MT001. The empty and blank symbols give nothing. The null
    // cause with " V008 " still gives a trimmed MT002. Two identical MT002 notes stay separate,
    // and MT001 comes before MT002.
    addDiagnosis(QStringLiteral("00002"), QStringLiteral("  "), QStringLiteral("V008"));
    addDiagnosis(QStringLiteral("00001"), QStringLiteral("V"), QStringLiteral("V008"));
    addDiagnosis(QStringLiteral("00001"), QStringLiteral(""), QStringLiteral(""));
    addDiagnosis(QStringLiteral("00001"), QStringLiteral(" "), QStringLiteral("  "));
    addDiagnosis(QStringLiteral("00001"), QString(), QStringLiteral(" V008 "));
    ASSERT_TRUE(builder.EW_AppendTugJung4SangHaeTugJung());
    const QString s1 = QStringLiteral("00001");
    EXPECT_EQ(notes(),
              (QList<Note>{statementNote(s1, QStringLiteral("MT001"), QStringLiteral("V"), true),
                           statementNote(s1, QStringLiteral("MT002"), QStringLiteral("V008"), true),
                           statementNote(s1, QStringLiteral("MT002"), QStringLiteral("V008"), true),
                           statementNote(QStringLiteral("00002"), QStringLiteral("MT002"),
                                         QStringLiteral("V008"), true)}));
}

// The case names count each 가 as two bytes. So 351 of them make 702 bytes and split into 350 and
// 1. "A" plus 350 가 is 701 bytes, and its first piece stops at 699 bytes instead of cutting a
// character in half.
TEST_F(NotesTest, RemarksInPiecesOf700Bytes) {
    struct RemarkCase {
        const char* name;
        QString remarks;
        QStringList pieces;
    };
    const QString ga = QStringLiteral("가");
    const QList<RemarkCase> cases = {
        {"702 bytes", ga.repeated(351), {ga.repeated(350), ga}},
        {"701 bytes",
         QStringLiteral("A") + ga.repeated(350),
         {QStringLiteral("A") + ga.repeated(349), ga}},
        {"700 bytes", ga.repeated(350), {ga.repeated(350)}},
        {"trimmed first", QStringLiteral("  메모  "), {QStringLiteral("메모")}},
        {"blanks only", QStringLiteral("    "), {}},
    };
    for (const RemarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied for each case, so one case's notes or statement never carry into
        // the next.
        exec(QStringLiteral("DELETE FROM K0201"));
        exec(QStringLiteral("DELETE FROM K0204"));
        addStatement(QStringLiteral("00001"), 1, QStringLiteral("1"));
        exec(QStringLiteral("UPDATE K0201 SET 참조란 = ?"), {c.remarks});
        ASSERT_TRUE(builder.EW_AppendTugJung4MyeongNote());
        QList<Note> expected;
        for (const QString& piece : c.pieces)
            expected << statementNote(QStringLiteral("00001"), QStringLiteral("MX999"), piece,
                                      true);
        EXPECT_EQ(notes(), expected);
    }
}

// The statement remark, the V cause and the V008 symbol give one each of MX999, MT001 and MT002,
// which makes three hidden notes. The typed MT005 note is not hidden and survives both runs.
TEST_F(NotesTest, MakingTheClaimFilesTwiceLeavesOneHiddenSet) {
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("1"));
    exec(QStringLiteral("UPDATE K0201 SET 참조란 = '비고'"));
    addDiagnosis(QStringLiteral("00001"), QStringLiteral("V"), QStringLiteral("V008"));
    exec(QStringLiteral("INSERT INTO K0204 (명세서일련번호, 발생단위구분, 줄번호, 특정내역구분, "
                        "특정내역, ISAuto, ISHidden) VALUES ('00001', '1', '    ', 'MT005', "
                        "'typed', '0', '0')"));
    // Keys are not reused after the delete. The typed note is key 1, the first run takes 2–4, and
    // the second run starts at 5, which the last check asserts.
    makeHiddenNotes();
    makeHiddenNotes();
    const QList<Note> hidden = notes(QStringLiteral("WHERE ISHidden = '1'"));
    EXPECT_EQ(hidden.size(), 3);
    EXPECT_EQ(notes(QStringLiteral("WHERE ISHidden = '0'")).size(), 1);
    // The newest run carries the newest keys, after the typed note.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT MIN(K0204_PK) FROM K0204 WHERE ISHidden = '1'")).toInt(), 5);
}

// With RAISE(IGNORE), the 'keep' row is skipped silently while the statement itself still
// succeeds. The false result therefore shows that the builder checks that the hidden rows are
// really gone.
TEST_F(NotesTest, DeletingFailsWhileAHiddenNoteStays) {
    exec(QStringLiteral("INSERT INTO K0204 (명세서일련번호, 특정내역, ISAuto, ISHidden) "
                        "VALUES ('00001', 'keep', '1', '1')"));
    exec(QStringLiteral("INSERT INTO K0204 (명세서일련번호, 특정내역, ISAuto, ISHidden) "
                        "VALUES ('00001', 'gone', '1', '1')"));
    exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON K0204 WHEN old.특정내역 = 'keep' "
                        "BEGIN SELECT RAISE(IGNORE); END"));
    EXPECT_FALSE(builder.EW_DeleteHiddenTugJung());
    exec(QStringLiteral("DROP TRIGGER keep"));
    EXPECT_TRUE(builder.EW_DeleteHiddenTugJung());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM K0204")).toInt(), 0);
    exec(QStringLiteral("DROP TABLE K0204"));
    // A missing table also makes the delete return false. Neither failure here raises a message to
    // the user.
    EXPECT_FALSE(builder.EW_DeleteHiddenTugJung());
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// ---- Build-time notes ----

TEST_F(NotesTest, PaidInFullItems) {
    // The fourth argument to addStatement pairs each statement with the gamma rows of that
    // Treat_Type: 0 goes to 00001 and 1 goes to 00002.
    addStatement(QStringLiteral("00001"), 7, QStringLiteral("1"), 0);
    addStatement(QStringLiteral("00002"), 7, QStringLiteral("1"), 1);
    addGamma(7, QStringLiteral("1"), 0, QStringLiteral("A"), QStringLiteral("40011"), 1,
             QStringLiteral("침술"), 1, 100);
    addGamma(7, QStringLiteral("1"), 0, QStringLiteral("A"), QStringLiteral("40011"), 1,
             QStringLiteral("침술"), 2, 100);
    addGamma(7, QStringLiteral("1"), 1, QStringLiteral(" C "), QStringLiteral("B12345678901"), 2.25,
             QStringLiteral(" 약 "), 1234, 100);
    addGamma(7, QStringLiteral("1"), 1, QStringLiteral("C"), QStringLiteral("B1"), 0.5,
             QStringLiteral("약"), 2, 100);
    addGamma(7, QStringLiteral("1"), 0, QStringLiteral("A"), QStringLiteral("40012"), 1,
             QStringLiteral("침술"), 5, 30); // not paid in full
    addGamma(7, QStringLiteral("2"), 0, QStringLiteral("A"), QStringLiteral("40011"), 1,
             QStringLiteral("침술"), 5, 100); // no statement of that payer category
    // The two 40011 rows, with counts 1 and 2, merge into one note with count 3. The content is
    // kind/code/dose/count/name, padded to widths of 10, 5 and 3 but never cut: B12345678901 and
    // 1234 stay whole. " C " and " 약 " are trimmed.
    ASSERT_TRUE(builder.EW_AppendTugJung4Bonin100());
    EXPECT_EQ(notes(),
              (QList<Note>{statementNote(QStringLiteral("00001"), QStringLiteral("MT998"),
                                         QStringLiteral("A/40011    /    1/  3/침술"), false),
                           statementNote(QStringLiteral("00002"), QStringLiteral("MT998"),
                                         QStringLiteral("C/B12345678901/ 2.25/1234/약"), false),
                           statementNote(QStringLiteral("00002"), QStringLiteral("MT998"),
                                         QStringLiteral("C/B1       /  0.5/  2/약"), false)}));
}

// The daily dose reads as the claim file writes the same single-precision value: 1/3 is
// 0.3333333, never the float's shortest form 0.33333334.
TEST_F(NotesTest, PaidInFullDoseReadsAsTheClaimFileWritesIt) {
    // Each dose is stored as a float and then widened to double for the T_Gamma column. The note
    // must still print it as the float's seven significant digits, not as the widened double.
    struct DoseCase {
        float dose;
        const char* field;
    };
    const QList<DoseCase> cases = {
        {1.0f, "    1"}, {0.5f, "  0.5"}, {2.25f, " 2.25"}, {1.0f / 3.0f, "0.3333333"}};
    for (const DoseCase& c : cases) {
        SCOPED_TRACE(c.field);
        exec(QStringLiteral("DELETE FROM K0201"));
        exec(QStringLiteral("DELETE FROM T_Gamma"));
        exec(QStringLiteral("DELETE FROM K0204"));
        addStatement(QStringLiteral("00001"), 7, QStringLiteral("1"), 0);
        addGamma(7, QStringLiteral("1"), 0, QStringLiteral("C"), QStringLiteral("B1"),
                 static_cast<double>(c.dose), QStringLiteral("약"), 2, 100);
        ASSERT_TRUE(builder.EW_AppendTugJung4Bonin100());
        const QString field = QString::fromLatin1(c.field);
        EXPECT_EQ(notes(), (QList<Note>{statementNote(
                               QStringLiteral("00001"), QStringLiteral("MT998"),
                               QStringLiteral("C/B1       /%1/  2/약").arg(field), false)}));
        // The claim file's own formatter must agree with the note once padding is trimmed, which
        // ties the two outputs to one format.
        EXPECT_EQ(clsData2SAM::PlainText(QVariant(c.dose)), field.trimmed());
    }
}

// The analogous name gives JS009 and the check code gives JS011, both trimmed. A name of 140
// blanks, an empty name and a blank check code give no note.
TEST_F(NotesTest, AnalogousNamesAndPointCodes) {
    const QString s = QStringLiteral("00001");
    addFinalLine(s, QStringLiteral("0002"), QStringLiteral("  준용 침술  "), QStringLiteral(""));
    addFinalLine(s, QStringLiteral("0001"), QString(140, QLatin1Char(' ')),
                 QStringLiteral(" A1B2 "));
    addFinalLine(s, QStringLiteral("0003"), QStringLiteral(""), QStringLiteral("   "));
    ASSERT_TRUE(builder.EW_AppendTugJung4JunYongOrDiscretion());
    ASSERT_TRUE(builder.EW_AppendTugJung4PointCode());
    // The line-0002 JS009 note comes before the line-0001 JS011 note, so notes follow the order in
    // which the writers are called, not line order.
    EXPECT_EQ(notes(), (QList<Note>{lineNote(s, QStringLiteral("0002"), QStringLiteral("JS009"),
                                             QStringLiteral("준용 침술")),
                                    lineNote(s, QStringLiteral("0001"), QStringLiteral("JS011"),
                                             QStringLiteral("A1B2"))}));
}

TEST_F(NotesTest, NightTimesStandOnTheFinalLineNumbers) {
    openReferenceDatabases();
    // Serial 3 is defined with three rows of the same extract; C0003 is among the raw lines.
    insuPx->exec(QStringLiteral(
        "INSERT INTO InsuYakEx (ExCode, ExName, ExDanga) VALUES ('EX001', '추출A', 10);"));
    insuUsPx->exec(QStringLiteral(
        "INSERT INTO UsPxMaster (UsPxSerial, UsPxName, Gubun, BasePxCode) VALUES (3, 'p', '2', "
        "'');\n"
        "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ILTu, SortOrder) VALUES (3, 'EX001', 1, 1);\n"
        "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ILTu, SortOrder) VALUES (3, 'EX001', 2, 2);\n"
        "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ILTu, SortOrder) VALUES (3, 'EX001', 3, 3);\n"));
    const QString s = QStringLiteral("00001");
    addStatement(s, 7, QStringLiteral("1"), 0);
    addStatement(QStringLiteral("00002"), 8, QStringLiteral("1"), 0);
    for (const auto& [line, code] :
         QList<QPair<QString, QString>>{{QStringLiteral("0001"), QStringLiteral("10100")},
                                        {QStringLiteral("0002"), QStringLiteral("C0003")},
                                        {QStringLiteral("0003"), QStringLiteral("40011")}}) {
        Raw r;
        r.serial = s;
        r.line = line;
        r.code = code;
        addRawLine(r);
    }
    Raw other;
    other.serial = QStringLiteral("00002");
    other.line = QStringLiteral("0001");
    other.code = QStringLiteral("40011");
    addRawLine(other);
    ASSERT_TRUE(builder.EW_MakeK0203FromK0203_C());

    // The two 22:30 rows give a single "2230". 06:10 gives "0610" and is listed first. The 12:00
    // row and the row with no time give no note. " 23:00 " is trimmed to "2300" on statement
    // 00002.
    addGamma(7, QStringLiteral("1"), 0, QStringLiteral("A"), QStringLiteral("40011"), 1, {}, 1, 0,
             QStringLiteral("22:30"));
    addGamma(7, QStringLiteral("1"), 0, QStringLiteral("A"), QStringLiteral("40011"), 1, {}, 1, 0,
             QStringLiteral("22:30"));
    addGamma(7, QStringLiteral("1"), 0, QStringLiteral("A"), QStringLiteral("40011"), 1, {}, 1, 0,
             QStringLiteral("06:10"));
    addGamma(7, QStringLiteral("1"), 0, QStringLiteral("A"), QStringLiteral("10100"), 1, {}, 1, 0,
             QStringLiteral("12:00"));
    addGamma(7, QStringLiteral("1"), 0, QStringLiteral("A"), QStringLiteral("10100"), 1, {}, 1, 0,
             QString());
    addGamma(8, QStringLiteral("1"), 0, QStringLiteral("A"), QStringLiteral("40011"), 1, {}, 1, 0,
             QStringLiteral(" 23:00 "));
    ASSERT_TRUE(builder.EW_AppendTugJung4Yagan());
    EXPECT_EQ(notes(), (QList<Note>{lineNote(s, QStringLiteral("0006"), QStringLiteral("JS010"),
                                             QStringLiteral("0610")),
                                    lineNote(s, QStringLiteral("0006"), QStringLiteral("JS010"),
                                             QStringLiteral("2230")),
                                    lineNote(QStringLiteral("00002"), QStringLiteral("0001"),
                                             QStringLiteral("JS010"), QStringLiteral("2300"))}));
}

// The night-time writer adds nothing here, because the gamma row has no TxTime. The keys then show
// MT998, JS009 and JS011 in call order.
TEST_F(NotesTest, BuildTimeWritersInTheirOrder) {
    const QString s = QStringLiteral("00001");
    addStatement(s, 7, QStringLiteral("1"), 0);
    addGamma(7, QStringLiteral("1"), 0, QStringLiteral("A"), QStringLiteral("40011"), 1,
             QStringLiteral("침술"), 1, 100);
    addFinalLine(s, QStringLiteral("0001"), QStringLiteral("준용"), QStringLiteral("P1"));
    ASSERT_TRUE(builder.EW_AppendTugJung4Bonin100());
    ASSERT_TRUE(builder.EW_AppendTugJung4JunYongOrDiscretion());
    ASSERT_TRUE(builder.EW_AppendTugJung4Yagan());
    ASSERT_TRUE(builder.EW_AppendTugJung4PointCode());
    const auto codes = rows(QStringLiteral("SELECT 특정내역구분 FROM K0204 ORDER BY K0204_PK"));
    EXPECT_EQ(codes, (QList<QVariantList>{{QStringLiteral("MT998")},
                                          {QStringLiteral("JS009")},
                                          {QStringLiteral("JS011")}}));
}

// With K0204 gone, every one of the six writers returns false, and none of them raises a message.
TEST_F(NotesTest, WritersFailWithoutTheirTables) {
    exec(QStringLiteral("DROP TABLE K0204"));
    EXPECT_FALSE(builder.EW_AppendTugJung4Bonin100());
    EXPECT_FALSE(builder.EW_AppendTugJung4JunYongOrDiscretion());
    EXPECT_FALSE(builder.EW_AppendTugJung4Yagan());
    EXPECT_FALSE(builder.EW_AppendTugJung4PointCode());
    EXPECT_FALSE(builder.EW_AppendTugJung4SangHaeTugJung());
    EXPECT_FALSE(builder.EW_AppendTugJung4MyeongNote());
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

} // namespace
