/*
 * Tests for clsData2SAM, which writes the rows of one database table as fixed-width cp949 records
 * whose fields follow a layout table of the same name in a dictionary database. The first test
 * drives the static FormatField through a table of cases. The rest build a data and a dictionary
 * database in a temporary folder through ConvertFixture, point a converter at them with the DSP_
 * setters, and check what DSW_Convert leaves on disk and in DSW_LastError. On failure, an earlier
 * claim file must be left as it was, and no part file may remain. Links, folders and FIFOs planted
 * at the claim file's name must never be written through.
 */
#include "claim_output/clsData2SAM.h"
#include "ClaimOutputFixture.h"
#include "platform/GuardedFolder.h"
#include "support/PlantedObjects.h"
#include "support/SmallDisk.h"

#include <QTemporaryDir>

using namespace claimtest;

namespace {

// One row of the table-driven test: when ok is false, FormatField must return false and append
// nothing.
struct FieldCase {
    const char* label;
    QVariant value;
    QString type;
    int width;
    bool ok;
    QByteArray expected; // cp949 bytes of the field
};

} // namespace

// cp949 takes two bytes per Hangul syllable, so 한의원 is 6 bytes. At width 5, 한의 fills 4 bytes, the
// third syllable does not fit in the byte left, and one blank pads the field.
TEST(clsData2SAM, FieldFormatterFollowsTypeWidthAndAlignment) {
    // A default QVariant is the Null that a database field without a value reads as: a text field
    // turns it into blanks, and a number field fails.
    const QVariant null;
    const QList<FieldCase> cases = {
        {"text left-aligned", "AB", "an", 5, true, "AB   "},
        {"text exactly its width", "ABC", "an", 3, true, "ABC"},
        {"text cut to its width", "ABCDEF", "an", 4, true, "ABCD"},
        {"number right-aligned", 123, "n", 5, true, "  123"},
        {"negative number", -50, "n", 5, true, "  -50"},
        {"number exactly its width", 12345, "n", 5, true, "12345"},
        {"Hangul padded to 10", QStringLiteral("한의원"), "an", 10, true,
         cp(QStringLiteral("한의원")) + "    "},
        {"Hangul cut to 4", QStringLiteral("한의원"), "an", 4, true, cp(QStringLiteral("한의"))},
        {"Hangul cut through a syllable", QStringLiteral("한의원"), "an", 5, true,
         cp(QStringLiteral("한의")) + " "},
        {"half syllable after one byte", QStringLiteral("A한"), "an", 2, true, "A "},
        {"Null text gives blanks", null, "an", 3, true, "   "},
        {"Null number fails", null, "n", 3, false, ""},
        {"AN is a number type", "12", "AN", 4, true, "  12"},
        {"AN with Null fails", null, "AN", 4, false, ""},
        {"'an ' is a number type", "x", "an ", 3, true, "  x"},
        {"'an ' with Null fails", null, "an ", 3, false, ""},
        {"number too wide fails", 123456, "n", 4, false, ""},
        {"text type holding a number", 12, "an", 4, true, "12  "},
        {"whole real without point", 2200.0, "n", 5, true, " 2200"},
        {"single keeps 7 digits", QVariant(static_cast<double>(15.000001f)), "n", 5, true, "   15"},
        {"stored float reads as computed", QVariant(static_cast<double>(1.1f)), "n", 5, true,
         "  1.1"},
        {"fraction of a double", 0.25, "n", 5, true, " 0.25"},
        {"line break becomes a blank", QStringLiteral("a\r\nb\nc"), "an", 6, true, "a b c "},
        {"empty text in a number field", "", "n", 3, true, "   "},
        {"width 0 text", "AB", "an", 0, true, ""},
    };
    // Each case starts from a buffer holding ">", so the test proves the field is appended after
    // earlier bytes, never written over them.
    for (const FieldCase& c : cases) {
        QByteArray out(">");
        // The "AN" and "an " cases show that only the exact type "an" is left-aligned text. Any
        // other type string is right-aligned like "n" and fails on Null.
        const bool ok = clsData2SAM::FormatField(c.value, c.type, c.width, out);
        EXPECT_EQ(ok, c.ok) << c.label;
        if (c.ok)
            EXPECT_EQ(out, QByteArray(">") + c.expected) << c.label;
        else
            EXPECT_EQ(out, QByteArray(">")) << c.label << ": a failed field adds nothing";
    }
}

namespace {

// A data database with table T and a dictionary with a layout for T.
class ConvertFixture : public ::testing::Test {
protected:
    // The layout gives widths 2, 6 and 4, so each record is 12 bytes plus CR LF. The column line
    // has no dictionary row and is never written. The dictionary names AMOUNT while the table has
    // amount, and the conversions that succeed show the two still match.
    void SetUp() override {
        dataPath = dir.filePath("data.db");
        dictPath = dir.filePath("dict.db");
        samPath = dir.filePath("OUT");
        Db data(dataPath);
        data.exec("CREATE TABLE T (k TEXT, line TEXT, name TEXT, amount INTEGER)");
        Db dict(dictPath);
        dict.exec("CREATE TABLE T (FD_Order INTEGER, FD_Name TEXT, FD_Type TEXT, "
                  "FD_Length INTEGER)");
        // Dictionary rows out of order: FD_Order decides.
        dict.exec("INSERT INTO T VALUES (3, 'AMOUNT', 'n', 4)");
        dict.exec("INSERT INTO T VALUES (1, 'k', 'an', 2)");
        dict.exec("INSERT INTO T VALUES (2, 'name', 'an', 6)");
    }

    // EXPECT_TRUE, unlike ASSERT, records a failed setter but still returns the converter, so the
    // test goes on and reports its own checks too.
    clsData2SAM converter(const QStringList& order = {"k"}) const {
        clsData2SAM c;
        EXPECT_TRUE(c.DSP_SetDataBase(dataPath));
        EXPECT_TRUE(c.DSP_SetDictionary(dictPath));
        c.DSP_SetTableName("T");
        c.DSP_SetSamFile(samPath);
        c.DSP_SetOrder(order);
        return c;
    }

    // All three paths lie inside this folder, which QTemporaryDir removes with everything in it
    // when the fixture ends.
    QTemporaryDir dir;
    QString dataPath;
    QString dictPath;
    QString samPath;
};

} // namespace

TEST_F(ConvertFixture, EmptyTableGivesEmptyFile) {
    // The old content proves an empty table still replaces the file, with zero bytes rather than
    // leaving it as it was.
    writeFile(samPath, "old content\r\n");
    clsData2SAM c = converter();
    EXPECT_TRUE(c.DSW_Convert());
    EXPECT_TRUE(QFileInfo::exists(samPath));
    EXPECT_EQ(readFile(samPath), QByteArray());
}

TEST_F(ConvertFixture, RowsInSortOrderEachLineEndedByCrLf) {
    {
        Db data(dataPath);
        // The third field is 한의원, exactly 6 cp949 bytes, so it fills the name field with no
        // padding.
        data.exec("INSERT INTO T VALUES ('B', '1', '한의원', 7)");
        data.exec("INSERT INTO T VALUES ('A', '2', 'x', 12)");
        data.exec("INSERT INTO T VALUES ('A', '1', 'y', 3)");
    }
    // Sorting on k alone puts 'A','2','x' before 'A','1','y' because that is the order they were
    // inserted: the line column plays no part.
    clsData2SAM c = converter({"k"});
    ASSERT_TRUE(c.DSW_Convert());
    // Rows equal in the sort column keep the order in which they were stored.
    EXPECT_EQ(readFile(samPath), QByteArray("A x       12\r\n"
                                            "A y        3\r\n"
                                            "B ") +
                                     cp(QStringLiteral("한의원")) + "   7\r\n");
}

TEST_F(ConvertFixture, MissingDictionaryTableLeavesEarlierFileUntouched) {
    writeFile(samPath, "earlier run\r\n");
    clsData2SAM c = converter();
    c.DSP_SetTableName("NoSuchTable");
    // The dictionary lookup fails before the output is opened, so the file of the earlier run
    // survives.
    EXPECT_FALSE(c.DSW_Convert());
    EXPECT_EQ(readFile(samPath), QByteArray("earlier run\r\n"));
}

TEST_F(ConvertFixture, FailedRecordLeavesNoHalfFileUnderTheName) {
    {
        Db data(dataPath);
        data.exec("INSERT INTO T VALUES ('A', '1', 'x', 1)");
        // A Null AMOUNT fails in the second record, after one record has already been formatted.
        data.exec("INSERT INTO T VALUES ('B', '1', 'y', NULL)"); // Null in a number field
    }
    writeFile(samPath, "earlier run\r\n");
    clsData2SAM c = converter();
    EXPECT_FALSE(c.DSW_Convert());
    EXPECT_EQ(readFile(samPath), QByteArray("earlier run\r\n"));
    // Nothing else is left in the folder either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);

    QFile::remove(samPath);
    // With no earlier file to keep, a failure must not create one.
    EXPECT_FALSE(c.DSW_Convert());
    EXPECT_FALSE(QFileInfo::exists(samPath));
}

TEST_F(ConvertFixture, NumberWiderThanItsFieldFails) {
    {
        Db data(dataPath);
        // 123456 has six digits, which cannot fit in AMOUNT's width of 4.
        data.exec("INSERT INTO T VALUES ('A', '1', 'x', 123456)");
    }
    clsData2SAM c = converter();
    EXPECT_FALSE(c.DSW_Convert());
    EXPECT_FALSE(QFileInfo::exists(samPath));
}

TEST_F(ConvertFixture, DictionaryColumnMissingFromTheTable) {
    {
        Db dict(dictPath);
        dict.exec("INSERT INTO T VALUES (4, 'NoSuchColumn', 'an', 1)");
    }
    clsData2SAM c = converter();
    // Column names from the dictionary are only looked up while a row is written, so an empty
    // table succeeds.
    EXPECT_TRUE(c.DSW_Convert()) << "a table without rows never looks the column up";
    EXPECT_EQ(readFile(samPath), QByteArray());
    {
        Db data(dataPath);
        data.exec("INSERT INTO T VALUES ('A', '1', 'x', 1)");
    }
    QFile::remove(samPath);
    EXPECT_FALSE(c.DSW_Convert());
    EXPECT_FALSE(QFileInfo::exists(samPath));
}

TEST_F(ConvertFixture, BadWidthInTheDictionaryFails) {
    {
        Db dict(dictPath);
        // The run must fail on a width of 40000, and again below on a Null width, and neither run
        // may leave a file.
        dict.exec("UPDATE T SET FD_Length = 40000 WHERE FD_Order = 2");
    }
    clsData2SAM c = converter();
    EXPECT_FALSE(c.DSW_Convert());
    {
        Db dict(dictPath);
        dict.exec("UPDATE T SET FD_Length = NULL WHERE FD_Order = 2");
    }
    EXPECT_FALSE(c.DSW_Convert());
    EXPECT_FALSE(QFileInfo::exists(samPath));
}

TEST_F(ConvertFixture, SettersRefuseMissingFilesAndMissingDatabaseFails) {
    clsData2SAM c;
    EXPECT_FALSE(c.DSP_SetDataBase(dir.filePath("missing.MDB")));
    EXPECT_FALSE(c.DSP_SetDictionary(dir.filePath("missing.MDB")));
    // A path that exists but is a folder is refused, just like a missing file.
    EXPECT_FALSE(c.DSP_SetDataBase(dir.path())) << "a folder is not a database";
    EXPECT_TRUE(c.DSP_SetDictionary(dictPath));
    c.DSP_SetTableName("T");
    c.DSP_SetSamFile(samPath);
    // This overload takes the sort columns as a QVariantList instead of a QStringList.
    c.DSP_SetOrder(QVariantList{"k"});
    // With no database set, the conversion fails before the claim file is written.
    EXPECT_FALSE(c.DSW_Convert());
    EXPECT_FALSE(QFileInfo::exists(samPath));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.MDB"))) << "no database is made";

    // A refused path leaves the one stored before.
    EXPECT_TRUE(c.DSP_SetDataBase(dataPath));
    // After a good path is stored, a refused one does not clear it, so the conversion that follows
    // runs against dataPath.
    EXPECT_FALSE(c.DSP_SetDataBase(dir.filePath("missing.MDB")));
    EXPECT_TRUE(c.DSW_Convert());
}

// A tab, a form feed or any other control character inside a text would shift every field after
// it in the EDI client's reading: each is written as one blank, a CR LF pair as one blank too.
TEST_F(ConvertFixture, ControlCharactersInTextAreWrittenAsBlanks) {
    {
        Db data(dataPath);
        data.exec("INSERT INTO T VALUES ('A', '1', ?, 1)", {QStringLiteral("a\tb\fc")});
        // Traced: \x01, x, \x7f, the C1 control U+0085, the CR LF pair and y become " x   y",
        // exactly the 6 bytes of the name field.
        data.exec("INSERT INTO T VALUES ('B', '1', ?, 2)",
                  {QString::fromUtf8("\x01x\x7f") + QChar(0x85) + QStringLiteral("\r\ny")});
        // The tab between two syllables becomes one blank, so the field is 2 + 1 + 2 = 5 bytes,
        // padded with one blank to 6.
        data.exec("INSERT INTO T VALUES ('C', '1', ?, 3)", {QStringLiteral("한\t의")});
    }
    clsData2SAM c = converter();
    ASSERT_TRUE(c.DSW_Convert()) << c.DSW_LastError().toStdString();
    EXPECT_EQ(readFile(samPath), QByteArray("A a b c    1\r\n"
                                            "B  x   y   2\r\n"
                                            "C ") +
                                     cp(QStringLiteral("한 의")) + "    3\r\n");
}

TEST_F(ConvertFixture, TheFileIsReadableByTheUserAlone) {
    writeFile(samPath, "earlier file");
    // The earlier file is readable by group and others, and the new file must not take over those
    // bits.
    ASSERT_TRUE(QFile::setPermissions(samPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup |
                                                   QFileDevice::ReadOther));
    clsData2SAM c = converter();
    ASSERT_TRUE(c.DSW_Convert()) << c.DSW_LastError().toStdString();
    const QFileDevice::Permissions p = QFileInfo(samPath).permissions();
    EXPECT_TRUE(p & QFileDevice::ReadOwner);
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther));
}

TEST_F(ConvertFixture, AFailedConversionSaysWhereItStopped) {
    {
        Db data(dataPath);
        data.exec("INSERT INTO T VALUES ('A', '1', 'x', 12345)");
    }
    clsData2SAM c = converter();
    EXPECT_FALSE(c.DSW_Convert());
    // The message must name the field (AMOUNT) and its width (4), since 12345 has five digits.
    EXPECT_TRUE(c.DSW_LastError().contains("AMOUNT")) << c.DSW_LastError().toStdString();
    EXPECT_TRUE(c.DSW_LastError().contains("4")) << c.DSW_LastError().toStdString();

    c.DSP_SetTableName("NoSuchTable");
    EXPECT_FALSE(c.DSW_Convert());
    // The same converter can be reused: a later failure replaces the message with one naming the
    // missing table.
    EXPECT_TRUE(c.DSW_LastError().contains("NoSuchTable")) << c.DSW_LastError().toStdString();
}

// ---- Where the claim file lands ----

// A link at the claim file's name, which anyone who may write the folder can plant, is replaced
// as itself: what it leads to is never written. A folder or a FIFO there is a stranger's: the
// conversion fails naming it and leaves it. The same whether the file is given by its path or as
// a name in a folder held open.
TEST_F(ConvertFixture, AnObjectAtTheClaimFilesNameIsNeverFollowed) {
    {
        Db data(dataPath);
        data.exec("INSERT INTO T VALUES ('A', '1', 'x', 12)");
    }
    // Counter giving every object and mode its own folder, so no case sees what an earlier case
    // left behind.
    int n = 0;
    for (const bool held : {false, true}) {
        for (const planted::Object object : planted::kObjects) {
            SCOPED_TRACE(std::string(held ? "held folder: " : "path: ") + planted::nameOf(object));
            const QString folder = dir.filePath(QStringLiteral("place%1").arg(n++));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString at = QDir(folder).filePath("OUT");
            const planted::Victim victim;
            ASSERT_TRUE(planted::plant(object, at, false, victim));
            // Snapshot of the object a link points at, compared after the conversion to prove it
            // was never touched.
            const auto victimBefore = victim.state();
            // The kind is taken before the conversion, so a refused object can be checked to still
            // be the same kind of thing.
            const GuardedFolder::Kind kind = GuardedFolder::KindAt(at);

            const GuardedFolder heldFolder = GuardedFolder::Open(folder);
            clsData2SAM c = converter();
            if (held)
                c.DSP_SetSamFile(heldFolder, "OUT");
            else
                c.DSP_SetSamFile(at);
            // Only links are replaced. Anything else planted at the name must make the conversion
            // fail.
            const bool replaced = planted::isLink(object);
            EXPECT_EQ(c.DSW_Convert(), replaced) << c.DSW_LastError().toStdString();
            if (replaced) {
                EXPECT_EQ(GuardedFolder::KindAt(at), GuardedFolder::Kind::File);
                EXPECT_EQ(readFile(at), QByteArray("A x       12\r\n"));
                // In Qt's permission bits, 0x0070 covers the group and 0x0007 covers others, so
                // the mask must come out 0.
                EXPECT_EQ(QFileInfo(at).permissions().toInt() & 0x0077, 0)
                    << "readable by the user alone";
            } else {
                EXPECT_TRUE(c.DSW_LastError().contains(at)) << c.DSW_LastError().toStdString();
                EXPECT_EQ(GuardedFolder::KindAt(at), kind) << "the object stays as it stood";
            }
            // Only the one name OUT may remain in the folder, including hidden and system entries.
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                             QDir::Hidden | QDir::System),
                      QStringList{"OUT"})
                << "no part file is left";
            EXPECT_EQ(victim.state(), victimBefore) << "what a link leads to is never touched";
        }
    }
}

// The held folder is the one written into, wherever its path leads meanwhile: once the folder is
// moved away and a link to a neighbour's folder is put at its path, the file still lands in it.
TEST_F(ConvertFixture, TheHeldFolderIsWrittenIntoWhereverItsPathLeads) {
    {
        Db data(dataPath);
        data.exec("INSERT INTO T VALUES ('A', '1', 'x', 12)");
    }
    const QString folder = dir.filePath("GEN_IN");
    ASSERT_TRUE(QDir().mkpath(folder));
    const GuardedFolder held = GuardedFolder::Open(folder);
    ASSERT_TRUE(held.isOpen());
    // The folder is renamed while it is held open, and a link to another folder then takes its old
    // path.
    ASSERT_TRUE(QDir().rename(folder, dir.filePath("moved")));
    const planted::Victim victim;
    ASSERT_TRUE(planted::plant(planted::Object::LinkToFolder, folder, true, victim));
    const auto victimBefore = victim.state();

    clsData2SAM c = converter();
    c.DSP_SetSamFile(held, "OUT");
    ASSERT_TRUE(c.DSW_Convert()) << c.DSW_LastError().toStdString();
    // The file lands in the renamed folder through the held handle, not through the planted link.
    EXPECT_EQ(readFile(dir.filePath("moved/OUT")), QByteArray("A x       12\r\n"));
    EXPECT_EQ(victim.state(), victimBefore);
}

// A claim file that the disk takes only in part, wherever the part ends (within the first piece,
// or after a piece went through), is told as a full disk with its path, and nothing of it is left:
// the earlier file stands as it was and no part file remains.
TEST_F(ConvertFixture, AClaimFileTheDiskTakesOnlyInPartIsToldAsAFullDisk) {
    {
        // 40,000 lines of 14 bytes: more than the small disk holds, more than one piece.
        Db data(dataPath);
        // Each record is 12 bytes plus CR LF, 14 in all, and 40000 × 14 = 560000 bytes, more than
        // the 524288 of the disk. The value i % 1000 keeps every amount within AMOUNT's width of
        // 4.
        data.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                  "WHERE i < 40000) INSERT INTO T SELECT 'A', '1', 'x', i % 1000 FROM n");
    }
    // The three amounts given to fill vary how much room is left, and so where the write runs out.
    for (const qint64 left : {qint64(0), qint64(12 * 1024), qint64(300 * 1024)}) {
        SCOPED_TRACE(left);
        SmallDisk disk(512 * 1024);
        // Mounting a small file system may be impossible on the machine running the tests, and
        // then the test is skipped rather than failed.
        if (!disk.mounted())
            GTEST_SKIP() << "no small file system can be mounted here";
        const QString path = disk.file("OUT");
        writeFile(path, "earlier run\r\n");
        disk.fill(left);
        clsData2SAM c = converter();
        c.DSP_SetSamFile(path);
        EXPECT_FALSE(c.DSW_Convert());
        const QString error = c.DSW_LastError();
        // The message must be the Korean text for lack of disk space, name the path, and not fall
        // back to the "unknown" wording checked below.
        EXPECT_TRUE(error.contains(QStringLiteral("디스크 공간이 부족합니다")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("알 수 없는"))) << error.toStdString();
        EXPECT_EQ(readFile(path), QByteArray("earlier run\r\n"));
        // The part file is named after the claim file with a leading dot and a .part suffix, and
        // it must be gone after the failure.
        EXPECT_FALSE(QFileInfo::exists(disk.file(".OUT.part")));
    }
}
