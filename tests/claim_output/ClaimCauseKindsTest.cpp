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

void makeFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

} // namespace

// ---- The claim database's writer ----

TEST(ClaimCauseKinds, TheWriterReportsTheKindOfWhatStoppedIt) {
    enum class Fault { FullDisk, FifoAtJournal, NoWorkingFile };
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        FakeServices services;
        QString error;
        ASSERT_TRUE(BundledDatabases::ensureTemplate(&error)) << error.toStdString();
        SmallDisk disk(512 * 1024);
        if (c.fault == Fault::FullDisk) {
            if (!disk.mounted()) {
                std::printf("[ SKIPPED  ] row \"%s\": no small file system here\n", c.name);
                continue;
            }
            ASSERT_TRUE(QFile::link(disk.path(), home.file(QStringLiteral("EDI_DATA_060"))));
            disk.fill(4096);
        }
        clsEDICheongGu060 writer;
        writer.EC_SetYearMonthSerial(2005, 3, 1, 0, 0);
        ASSERT_TRUE(writer.EC_SetDataBaseFileName());
        const QString working = clsEDICheongGu060::WorkingFileName(writer.EC_GetDataBaseFileName());
        bool ok = true;
        switch (c.fault) {
        case Fault::FullDisk:
            ok = writer.EC_CreateEDIDataBase();
            break;
        case Fault::FifoAtJournal:
            makeFifo(working + QStringLiteral("-journal"));
            ok = writer.EC_CreateEDIDataBase();
            break;
        case Fault::NoWorkingFile:
            ok = writer.EC_CreateConnect();
            break;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(writer.EC_LastErrorKind(), c.kind) << writer.EC_LastError().toStdString();
        EXPECT_TRUE(writer.EC_LastError().contains(QString::fromUtf8(c.says)))
            << writer.EC_LastError().toStdString();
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QString::fromUtf8(c.file);
        // What is planted once the hand-over is held (the hand-over looks at its places when it
        // is taken).
        std::function<void()> plant = [] {};
        std::function<void()> undo = [] {};
        switch (c.fault) {
        case Fault::FifoAtClaimFile:
            plant = [&] { makeFifo(folder + QLatin1Char('/') + file); };
            undo = [&] { QFile::remove(folder + QLatin1Char('/') + file); };
            break;
        case Fault::RefusedConversion:
        case Fault::RefusedMove: {
            const QString step = (c.fault == Fault::RefusedConversion ? QStringLiteral("convert ")
                                                                      : QStringLiteral("move ")) +
                                 file;
            SamFileSet::TestHook() = [step](const QString& s) {
                return s == step ? SamFileSet::StepAction::Fail : SamFileSet::StepAction::Run;
            };
            undo = [] { SamFileSet::TestHook() = nullptr; };
            break;
        }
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
        EXPECT_EQ(cause.names(file), c.namesTheFile) << cause.text().toStdString();
        EXPECT_FALSE(cause.text().startsWith(file + QStringLiteral(": ")))
            << cause.text().toStdString();
        // The text form is the same cause, the file's name in front where it always stood.
        EXPECT_TRUE(text.endsWith(cause.text())) << text.toStdString();
        EXPECT_TRUE(text == cause.text() || text == file + QStringLiteral(": ") + cause.text())
            << text.toStdString();
        // Nothing was handed over.
        EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/H010")).isFile());
        undo();
    }
}
