// The claim database's writer and the hand-over report the kind of what stopped them along with
// the sentence, so the claim-file run advises by the kind; the hand-over's cause comes without
// the failed file's name in front, its path saying whether it names the file.
#include "claim_output/SamDictionary.h"
#include "claim_output/SamFileSet.h"
#include "claim_output/clsEDICheongGu060.h"
#include "platform/BundledDatabases.h"
#include "platform/FileCause.h"
#include "platform/SqlUtil.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using Kind = FileCause::Kind;

namespace {

// Creates a named pipe readable and writable only by the owner; a failed ASSERT here returns only
// from this helper.
void makeFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

} // namespace

// ---- The claim database's writer ----

TEST(ClaimCauseKinds, TheWriterReportsTheKindOfWhatStoppedIt) {
    enum class Fault {
        FullDisk,
        FifoAtJournal,
        NoWorkingFile,
        TemplateMissing,
        FifoAtTemplate,
        FolderAtTemplate,
        TempHeld
    };
    // Each row pairs a fault with the kind the writer must report and a piece its error text must
    // contain.
    const struct {
        const char* name;
        Fault fault;
        Kind kind;
        const char* says;
    } cases[] = {
        {"a full disk", Fault::FullDisk, Kind::NoSpace, "디스크 공간이 부족합니다: "},
        {"a FIFO at the working file's journal", Fault::FifoAtJournal, Kind::Stranger,
         "에 모듈이 만들지 않은 FIFO가 있습니다."},
        {"a connection asked for before the copy", Fault::NoWorkingFile, Kind::Other,
         "청구 데이터베이스 파일이 없습니다"},
        {"no template", Fault::TemplateMissing, Kind::Missing,
         "템플릿 파일을 읽을 수 없습니다: 폴더 또는 파일이 없습니다: "},
        {"a FIFO at the template's name", Fault::FifoAtTemplate, Kind::NotAFile,
         "템플릿 파일을 읽을 수 없습니다: "},
        {"a folder at the template's name", Fault::FolderAtTemplate, Kind::NotAFile,
         "자리에 일반 파일이 아닌 것(폴더)이 있어"},
        {"the temporary claim database held by another program while it is copied", Fault::TempHeld,
         Kind::InUse, "database is locked"},
    };
    // Every row gets its own home, services and template, so one fault's leftovers cannot reach
    // the next row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        FakeServices services;
        QString error;
        ASSERT_TRUE(BundledDatabases::ensureTemplate(&error)) << error.toStdString();
        // The full-disk row needs a small mounted file system; where none can be mounted, the row
        // is reported as skipped and the loop moves on.
        SmallDisk disk(512 * 1024);
        if (c.fault == Fault::FullDisk) {
            if (!disk.mounted()) {
                std::printf("[ SKIPPED  ] row \"%s\": no small file system here\n", c.name);
                continue;
            }
            // The home's EDI_DATA_060 entry becomes a symbolic link to the small disk, so anything
            // written under that name lands there.
            ASSERT_TRUE(QFile::link(disk.path(), home.file(QStringLiteral("EDI_DATA_060"))));
            disk.fill(4096);
        }
        clsEDICheongGu060 writer;
        writer.EC_SetYearMonthSerial(2005, 3, 1, 0, 0);
        ASSERT_TRUE(writer.EC_SetDataBaseFileName());
        // The working file's name is derived from the claim database's name, and the journal and
        // cleanup checks below look at both.
        const QString working = clsEDICheongGu060::WorkingFileName(writer.EC_GetDataBaseFileName());
        const QString templatePath =
            home.file(QString::fromLatin1(BundledDatabases::kTemplateFile));
        bool ok = true;
        switch (c.fault) {
        case Fault::FullDisk:
            ok = writer.EC_CreateEDIDataBase();
            break;
        case Fault::FifoAtJournal:
            // A FIFO at the working file's journal name stands where SQLite's rollback journal
            // would go; the writer must report it as a stranger's object.
            makeFifo(working + QStringLiteral("-journal"));
            ok = writer.EC_CreateEDIDataBase();
            break;
        case Fault::NoWorkingFile:
            // No EC_CreateEDIDataBase came first, so no working file exists to connect to; this is
            // reported with kind Other.
            ok = writer.EC_CreateConnect();
            break;
        case Fault::TemplateMissing:
            ASSERT_TRUE(QFile::remove(templatePath));
            ok = writer.EC_CreateEDIDataBase();
            break;
        case Fault::FifoAtTemplate:
            ASSERT_TRUE(QFile::remove(templatePath));
            makeFifo(templatePath);
            ok = writer.EC_CreateEDIDataBase(); // never waits on the FIFO
            break;
        case Fault::FolderAtTemplate:
            ASSERT_TRUE(QFile::remove(templatePath));
            ASSERT_TRUE(QDir().mkpath(templatePath));
            ok = writer.EC_CreateEDIDataBase();
            break;
        // Two connections to the same temporary database: the writer reads through temp, while
        // other holds the file locked.
        case Fault::TempHeld: {
            // A temporary claim database another program holds in the middle of its write.
            const QString tempPath = home.file(QStringLiteral("EDITEMP.MDB"));
            QString error;
            ASSERT_TRUE(BundledDatabases::createFromScript(
                QString::fromLatin1(BundledDatabases::kTemplateScript), tempPath, &error))
                << error.toStdString();
            QSqlDatabase temp = SqlUtil::openSqlite(tempPath);
            QSqlDatabase other = SqlUtil::openSqlite(tempPath);
            ASSERT_TRUE(writer.EC_CreateEDIDataBase() && writer.EC_CreateConnect())
                << writer.EC_LastError().toStdString();
            // A busy timeout of 0 makes the writer's statements fail at once on a locked file
            // instead of retrying, so the copy returns "database is locked" without delay.
            ASSERT_TRUE(
                SqlUtil::exec(writer.Connection(), QStringLiteral("PRAGMA busy_timeout = 0")));
            // An exclusive transaction on the second connection locks the file for the whole copy;
            // it is rolled back and both connections are removed right after.
            ASSERT_TRUE(SqlUtil::exec(other, QStringLiteral("BEGIN EXCLUSIVE")));
            ok = writer.EC_CopyTemp2CheongGu(temp);
            SqlUtil::exec(other, QStringLiteral("ROLLBACK"));
            SqlUtil::closeAndRemove(other);
            SqlUtil::closeAndRemove(temp);
            break;
        }
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(writer.EC_LastErrorKind(), c.kind) << writer.EC_LastError().toStdString();
        EXPECT_TRUE(writer.EC_LastError().contains(QString::fromUtf8(c.says)))
            << writer.EC_LastError().toStdString();
        // For the two template faults, the object at the template's name is left in place, and the
        // error names the template's path.
        if (c.fault == Fault::FifoAtTemplate || c.fault == Fault::FolderAtTemplate) {
            EXPECT_EQ(FileCause::KindAt(templatePath), c.fault == Fault::FifoAtTemplate
                                                           ? QStringLiteral("FIFO")
                                                           : QStringLiteral("폴더"))
                << "what stands at the template's name stays";
            EXPECT_TRUE(writer.EC_LastError().contains(templatePath))
                << writer.EC_LastError().toStdString();
        }
        // Nothing half made is left under the claim database's names.
        if (c.fault != Fault::FullDisk) {
            EXPECT_FALSE(QFileInfo::exists(writer.EC_GetDataBaseFileName()));
            if (c.fault != Fault::FifoAtJournal && c.fault != Fault::TempHeld) {
                EXPECT_FALSE(QFileInfo::exists(working)) << working.toStdString();
            }
        }
        if (c.fault == Fault::FifoAtJournal) {
            EXPECT_EQ(FileCause::KindAt(working + QStringLiteral("-journal")),
                      QStringLiteral("FIFO"))
                << "a stranger's object stays where it stood";
        }
        // A later member that succeeds clears the kind with the text.
        if (c.fault == Fault::NoWorkingFile) {
            EXPECT_TRUE(writer.EC_SetDataBaseFileName());
            EXPECT_TRUE(writer.EC_LastError().isEmpty());
            EXPECT_EQ(writer.EC_LastErrorKind(), Kind::Other);
        }
    }
}

// ---- The hand-over ----

class HandOverKinds : public ::testing::Test {
protected:
    // Each test works on a fresh claim database built from the template script, a new dictionary
    // and an empty GEN_IN input folder.
    void SetUp() override {
        database = dir.filePath(QStringLiteral("2005030001BOHUMWON.MDB"));
        dictionary = dir.filePath(QStringLiteral("EDIDICT060.MDB"));
        folder = dir.filePath(QStringLiteral("GEN_IN"));
        QString error;
        ASSERT_TRUE(BundledDatabases::createFromScript(
            QString::fromLatin1(BundledDatabases::kTemplateScript), database, &error))
            << error.toStdString();
        ASSERT_TRUE(SamDictionary::create(dictionary));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // TestHook() is a shared slot, so clearing it keeps one test's failing step from reaching the
    // next test.
    void TearDown() override { SamFileSet::TestHook() = nullptr; }

    QTemporaryDir dir;
    QString database;
    QString dictionary;
    QString folder;
};

TEST_F(HandOverKinds, TheCauseComesWithItsKindAndWithoutTheFileInFront) {
    enum class Fault { FifoAtClaimFile, RefusedConversion, RefusedMove, NoTable };
    const struct {
        const char* name;
        Fault fault;
        const char* file;
        Kind kind;
        bool namesTheFile; // the cause's own path is the file's
    } cases[] = {
        {"a FIFO put at a claim file's name once the hand-over is held", Fault::FifoAtClaimFile,
         "K020.2", Kind::Stranger, true},
        {"a conversion the system refuses", Fault::RefusedConversion, "K020.1", Kind::DeviceError,
         false},
        {"a move into the input folder the system refuses", Fault::RefusedMove, "K020.3",
         Kind::DeviceError, false},
        {"a claim file without its layout", Fault::NoTable, "K020.4", Kind::Other, false},
    };
    // Every fault is checked twice: first through the text overload of WriteSet, then through the
    // value overload, and the two results are compared at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QString::fromUtf8(c.file);
        // What is planted once the hand-over is held (the hand-over looks at its places when it
        // is taken).
        std::function<void()> plant = [] {};
        std::function<void()> undo = [] {};
        switch (c.fault) {
        case Fault::FifoAtClaimFile:
            // The FIFO is planted only after Take, because the hand-over checks its places when it
            // is taken.
            plant = [&] { makeFifo(folder + QLatin1Char('/') + file); };
            undo = [&] { QFile::remove(folder + QLatin1Char('/') + file); };
            break;
        case Fault::RefusedConversion:
        case Fault::RefusedMove: {
            // The step text is "convert " or "move " followed by the file, e.g. "convert K020.1";
            // the hook fails that one step and lets every other step run.
            const QString step = (c.fault == Fault::RefusedConversion ? QStringLiteral("convert ")
                                                                      : QStringLiteral("move ")) +
                                 file;
            SamFileSet::TestHook() = [step](const QString& s) {
                return s == step ? SamFileSet::StepAction::Fail : SamFileSet::StepAction::Run;
            };
            undo = [] { SamFileSet::TestHook() = nullptr; };
            break;
        }
        // With the dictionary's K0204 table renamed, writing the set is expected to fail at
        // K020.4, with kind Other; undo renames it back.
        case Fault::NoTable: {
            QSqlDatabase db = SqlUtil::openSqlite(dictionary);
            ASSERT_TRUE(SqlUtil::exec(db, QStringLiteral("ALTER TABLE K0204 RENAME TO Gone")));
            SqlUtil::closeAndRemove(db);
            undo = [&] {
                QSqlDatabase back = SqlUtil::openSqlite(dictionary);
                SqlUtil::exec(back, QStringLiteral("ALTER TABLE Gone RENAME TO K0204"));
                SqlUtil::closeAndRemove(back);
            };
            break;
        }
        }

        // The text form, as the callers that keep a text are given it, and the value.
        QString textFile;
        QString text;
        QString failedFile;
        FileCause::Cause cause;
        // Only the FIFO is removed after each pass, so the second Take finds the place free and
        // plant sets it up again; the hook and the renamed table stay for both passes.
        for (const bool asValue : {false, true}) {
            SamFileSet::HandOver handOver;
            QString takeCause;
            ASSERT_TRUE(handOver.Take(folder, QString(), &takeCause)) << takeCause.toStdString();
            plant();
            if (asValue)
                EXPECT_FALSE(handOver.WriteSet(database, dictionary, {}, {}, failedFile, cause));
            else
                EXPECT_FALSE(handOver.WriteSet(database, dictionary, {}, {}, &textFile, &text));
            handOver.Release();
            if (c.fault == Fault::FifoAtClaimFile)
                undo();
        }

        EXPECT_EQ(failedFile, file);
        EXPECT_EQ(textFile, file);
        EXPECT_EQ(cause.kind, c.kind) << cause.text().toStdString();
        // Only the FIFO row's cause carries the claim file's own path.
        EXPECT_EQ(cause.names(file), c.namesTheFile) << cause.text().toStdString();
        EXPECT_FALSE(cause.text().startsWith(file + QStringLiteral(": ")))
            << cause.text().toStdString();
        // The text form is the same cause, the file's name in front where it always stood.
        EXPECT_TRUE(text.endsWith(cause.text())) << text.toStdString();
        // The text form is either the bare cause or the same cause with "file: " in front.
        EXPECT_TRUE(text == cause.text() || text == file + QStringLiteral(": ") + cause.text())
            << text.toStdString();
        // Nothing was handed over.
        EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/H010")).isFile());
        undo();
    }
}
