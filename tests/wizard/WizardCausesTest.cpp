// What the clerk is told when the claim work fails for a reason of the machine: the work lock
// that cannot be taken, a full disk, a claim history that cannot be read or written, a template
// or dictionary another program holds, a differential-fee figure that cannot be read. Each
// message holds the real cause; nothing is set aside that is not damaged, and nothing is
// recorded that cannot be handed over.
#include "WizardTestFixture.h"
#include "platform/SqlUtil.h"

#include "claim_build/ClaimWorkLock.h"
#include "claim_output/clsEDICheongGu060.h"
#include "platform/FileCause.h"
#include "support/ImmutablePath.h"
#include "support/SmallDisk.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cstdio>
#include <memory>
#include <utility>

#include <sys/stat.h>

using namespace wizardtest;

namespace {

const QString kBuildTitle = QStringLiteral("보험 청구 작업");
const QString kRunTitle = QStringLiteral("청구용 파일 생성");
const QString kAskTheMaker = QStringLiteral("개발사로 문의하시기 바랍니다.");
const QString kInUse = QStringLiteral("다른 프로그램이 사용하고 있습니다");
const QString kChadungTitle = QStringLiteral("차등 청구 확인");
const QString kConnectProblem =
    QStringLiteral("데이터베이스 접속에 문제가 발생했습니다. 네트워크를 확인하세요.");
const QString kDone = QStringLiteral("청구용 파일 생성 작업을 완료했습니다.");

class WizardCauses : public WizardFixture {
protected:
    QString inputFolder() { return ktedi.filePath(QStringLiteral("tr/GEN_IN")); }
    QString dataFolder() { return clsEDICheongGu060::DataFolder(); }
    // The claim databases in EDI_DATA_060 (finished or half made).
    QStringList claimDatabases() {
        return QDir(dataFolder())
            .entryList({QStringLiteral("*BOHUM*"), QStringLiteral(".*BOHUM*")},
                       QDir::Files | QDir::Hidden);
    }
    QStringList inputFiles() { return QDir(inputFolder()).entryList(QDir::Files); }
    QStringList setAside() {
        return QDir(home.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
    }
    QString allShown() { return shownTexts().join(QStringLiteral(" | ")); }
    // EDI_DATA_060 moved onto disk through an administrator's link: the folder there, empty when
    // it cannot be put there.
    QString dataFolderOn(const SmallDisk& disk) {
        const QString onDisk = disk.file(QStringLiteral("EDI_DATA_060"));
        QDir(dataFolder()).removeRecursively();
        if (!QDir().mkpath(onDisk) || !QFile::link(onDisk, dataFolder()))
            return {};
        return onDisk;
    }
    // A built claim, ready for the claim-file run with a confirmed differential first claim.
    void readyToRun() {
        open();
        buildFirstClaim();
        selectCleanStatements();
        services.messages().clear();
        manInfo->answers = {{true, 1, 20, 0}};
        services.messages().scriptAnswers({true});
    }
    // The claim history's connection reopened after spoil changed its file, as the host opens
    // it at the next start.
    void reopenHistory(const std::function<void(const QString&)>& spoil) {
        const QString path = clinicFile(QStringLiteral("edihistory.db"));
        SqlUtil::closeAndRemove(ediHistory);
        spoil(path);
        ediHistory = SqlUtil::openSqlite(path);
        ASSERT_TRUE(ediHistory.isValid());
        modGlobal::cnEDIHistory = ediHistory;
    }
    // Another program's connection that holds a file locked with an open write transaction.
    QSqlDatabase holdLocked(const QString& path) {
        QSqlDatabase other = SqlUtil::openSqlite(path);
        EXPECT_TRUE(SqlUtil::exec(other, QStringLiteral("BEGIN EXCLUSIVE")));
        return other;
    }
    QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// ---- The work lock ----

enum class LockFault {
    LiveHolder,
    ReadOnlyFolder,
    FileInPlace,
    FolderAtLock,
    FifoAtLock,
    LinkAtLock
};

struct LockCase {
    const char* name;
    LockFault fault;
    const char* told; // what the message says of the cause; "" for the busy message alone
};

void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class WizardLockCauses : public WizardCauses, public ::testing::WithParamInterface<LockCase> {};

} // namespace

TEST_P(WizardLockCauses, TheBuildIsRefusedWithTheLocksOwnCause) {
    const LockCase& c = GetParam();
    const QString folder = dataFolder();
    const QString lockFile = folder + QStringLiteral("/EDITEMP.LCK");
    std::unique_ptr<ClaimWorkLock> other;
    std::unique_ptr<ImmutablePath> readOnly;
    if (c.fault != LockFault::FileInPlace) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    switch (c.fault) {
    case LockFault::LiveHolder:
        other = std::make_unique<ClaimWorkLock>(folder);
        ASSERT_TRUE(other->TryLock());
        break;
    case LockFault::ReadOnlyFolder:
        readOnly = std::make_unique<ImmutablePath>(folder);
        if (!readOnly->holds())
            GTEST_SKIP() << "this file system cannot make a folder that root cannot write";
        break;
    case LockFault::FileInPlace:
        home.write(QStringLiteral("EDI_DATA_060"), QByteArray("not a folder"));
        break;
    case LockFault::FolderAtLock:
        ASSERT_TRUE(QDir().mkpath(lockFile));
        break;
    case LockFault::FifoAtLock:
        ASSERT_EQ(::mkfifo(QFile::encodeName(lockFile).constData(), 0600), 0);
        break;
    case LockFault::LinkAtLock:
        ASSERT_TRUE(QFile::link(clinicFile(QStringLiteral("master.db")), lockFile));
        break;
    }
    const QByteArray masterBefore = bytesOf(clinicFile(QStringLiteral("master.db")));

    open();
    services.messages().clear();
    settings(0, 0, QStringLiteral("2005"), QStringLiteral("3"));
    press(QStringLiteral("cmdCreateEDI"));
    ASSERT_EQ(services.messages().shown().size(), 1) << allShown().toStdString();
    const QString text = services.messages().shown().at(0).text;
    if (c.fault == LockFault::LiveHolder) {
        EXPECT_EQ(text, ClaimWorkLock::BusyMessage());
    } else {
        // Waiting helps none of these: no other window is named.
        EXPECT_FALSE(text.contains(QStringLiteral("다른 창"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("EDI_DATA_060"))) << text.toStdString();
        EXPECT_FALSE(text.contains(kAskTheMaker));
    }
    EXPECT_TRUE(phaseTabsDisabled());
    readOnly.reset();

    // What stood there stands as it was.
    switch (c.fault) {
    case LockFault::FileInPlace:
        EXPECT_EQ(bytesOf(folder), QByteArray("not a folder"));
        break;
    case LockFault::FolderAtLock:
        EXPECT_TRUE(QFileInfo(lockFile).isDir());
        break;
    case LockFault::FifoAtLock:
        EXPECT_EQ(FileCause::KindAt(lockFile), QStringLiteral("FIFO"));
        break;
    case LockFault::LinkAtLock:
        EXPECT_TRUE(QFileInfo(lockFile).isSymLink());
        break;
    default:
        break;
    }
    EXPECT_EQ(bytesOf(clinicFile(QStringLiteral("master.db"))), masterBefore);
    EXPECT_EQ(historyRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, WizardLockCauses,
    ::testing::Values(
        LockCase{"LiveHolder", LockFault::LiveHolder, ""},
        LockCase{"ReadOnlyFolder", LockFault::ReadOnlyFolder, "권한이 없습니다"},
        LockCase{"FileInPlaceOfTheFolder", LockFault::FileInPlace, "모듈이 만들지 않은 파일"},
        LockCase{"FolderAtTheLockFile", LockFault::FolderAtLock, "모듈이 만들지 않은 폴더"},
        LockCase{"FifoAtTheLockFile", LockFault::FifoAtLock, "모듈이 만들지 않은 FIFO"},
        LockCase{"LinkAtTheLockFile", LockFault::LinkAtLock, "모듈이 만들지 않은 심볼릭 링크"}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// ---- The claim history ----

TEST_F(WizardCauses, ADamagedHistoryStopsTheRunWithItsCause) {
    readyToRun();
    reopenHistory([](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    });
    press(QStringLiteral("cmdMakeSAMFile"));
    const QString text = allShown();
    EXPECT_TRUE(text.contains(QStringLiteral("청구 이력을 읽는 도중 오류가 발생했습니다.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("edihistory.db: file is not a database")))
        << text.toStdString();
    EXPECT_TRUE(manInfo->calls.isEmpty());
    EXPECT_TRUE(claimDatabases().isEmpty());
    EXPECT_TRUE(inputFiles().isEmpty());
}

TEST_F(WizardCauses, AReadOnlyHistoryIsToldAsSuchWithoutATryAgainHint) {
    readyToRun();
    std::unique_ptr<ImmutablePath> readOnly;
    reopenHistory([&](const QString& path) { readOnly = std::make_unique<ImmutablePath>(path); });
    if (!readOnly->holds())
        GTEST_SKIP() << "this file system cannot make a file that root cannot write";
    press(QStringLiteral("cmdMakeSAMFile"));
    const QString text = services.messages().shown().last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("청구 이력을 기록하는 도중 오류가 발생했습니다.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("쓰기 또는 읽기 권한이 없습니다: ") +
                              clinicFile(QStringLiteral("edihistory.db"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("attempt to write a readonly database")));
    EXPECT_FALSE(text.contains(QStringLiteral("다시 진행하십시오")));
    EXPECT_TRUE(claimDatabases().isEmpty());
    EXPECT_TRUE(inputFiles().isEmpty());
    readOnly.reset();
    EXPECT_EQ(historyRows(), 0);
}

// Only a serial that another workstation took in the meantime is worth a second try.
TEST_F(WizardCauses, ASerialTakenMeanwhileAsksForAnotherTry) {
    readyToRun();
    // The other workstation's row goes in just before this run's, with the same serial.
    ASSERT_TRUE(SqlUtil::exec(
        ediHistory,
        QStringLiteral("CREATE TRIGGER other_workstation BEFORE INSERT ON EDIHistory "
                       "WHEN NOT EXISTS (SELECT 1 FROM EDIHistory WHERE YearNum=NEW.YearNum AND "
                       "MonthNum=NEW.MonthNum AND SerialKey=NEW.SerialKey) BEGIN "
                       "INSERT INTO EDIHistory (YearNum, MonthNum, SerialKey, InsuType, "
                       "CheongGuType, BalSong, JeobSu, SimKyeol) VALUES (NEW.YearNum, "
                       "NEW.MonthNum, NEW.SerialKey, 1, 0, 0, 0, 0); END")));
    press(QStringLiteral("cmdMakeSAMFile"));
    const QString text = services.messages().shown().last().text;
    EXPECT_TRUE(text.contains(QStringLiteral("일련번호 1을(를) 먼저 사용했습니다")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("청구용 파일 생성 작업을 다시 진행하십시오.")));
    EXPECT_TRUE(text.contains(QStringLiteral("edihistory.db: UNIQUE constraint failed")))
        << text.toStdString();
    EXPECT_TRUE(claimDatabases().isEmpty());
    EXPECT_TRUE(inputFiles().isEmpty());
}

// ---- A full disk ----

// The hand-over tries the disk (a block written and removed, the set's size against the room
// left) before the claim is recorded: a full one stops the run with nothing recorded, told with
// the room the run needs there against the room the disk had, and who looks at it.
TEST_F(WizardCauses, AFullDiskUnderTheInputFolderIsToldAsAFullDisk) {
    SmallDisk disk(4 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    // The EDI client installed on the small disk.
    qputenv(clsKTEDIClient::kRootVariable, disk.path().toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(disk.file(QStringLiteral("tr/GEN_IN"))));
    readyToRun();
    disk.fill(4096);
    press(QStringLiteral("cmdMakeSAMFile"));
    const QString text = services.messages().shown().last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("청구 파일을 KTEDI 입력 폴더로 넘길 수 없어 작업을 "
                                               "중단합니다. 아무것도 기록하지 않았습니다.")))
        << text.toStdString();
    EXPECT_TRUE(claimDatabases().isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("디스크 공간이 부족합니다: 청구 파일에 약 ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("KB만 남아 있습니다: ") +
                              disk.file(QStringLiteral("tr/GEN_IN")) + QStringLiteral(" (")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("병원 전산 담당자가 이 폴더가 있는 디스크의 빈 공간을 확인하십시오.")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("알 수 없는 오류")));
    EXPECT_FALSE(text.contains(QStringLiteral("Unknown error")));
    EXPECT_FALSE(text.contains(kAskTheMaker));
    EXPECT_TRUE(QDir(disk.file(QStringLiteral("tr/GEN_IN"))).entryList(QDir::Files).isEmpty());
}

// The build on an EDI_DATA_060 (an administrator's link to a small disk) too full for the
// temporary claim database: refused with the room it needs there against what the disk has, and
// who looks at it; nothing of it is left there, and the later tabs stay closed. Given exactly the
// difference, the same build is whole.
TEST_F(WizardCauses, ABuildOnAFullDataFolderTellsTheRoomItNeedsAndLeavesNothing) {
    SmallDisk disk(2 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QString onDisk = dataFolderOn(disk);
    ASSERT_FALSE(onDisk.isEmpty());
    open();
    services.messages().clear();
    // Room for the lock file and the template's copy, not for the month's statements: the build
    // is refused in the middle of its steps, with its database on the disk.
    disk.fill(QFileInfo(home.file(QStringLiteral("EDISTRCT060.MDB"))).size() + 8 * 1024);
    settings(0, 0, QStringLiteral("2005"), QStringLiteral("3"));
    press(QStringLiteral("cmdCreateEDI"));
    const QString text = allShown();
    static const QRegularExpression told(QStringLiteral(
        "디스크 공간이 부족합니다: 임시 청구 데이터베이스에 약 ([0-9]+) KB가 "
        "필요하지만 ([0-9]+) KB만 남아 있습니다: (.+) \\(.+\\) 병원 전산 담당자가 이 "
        "폴더가 있는 디스크의 빈 공간을 확인하십시오\\."));
    const QRegularExpressionMatch m = told.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    EXPECT_EQ(QDir(m.captured(3)).canonicalPath(), QDir(onDisk).canonicalPath());
    EXPECT_FALSE(text.contains(kAskTheMaker));
    // Nothing about a connection or a network: the disk is what is short.
    EXPECT_FALSE(text.contains(kConnectProblem)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("파일 항목"))) << text.toStdString();
    EXPECT_TRUE(phaseTabsDisabled());
    // The lock file of the window's run alone: no database, journal or part file.
    EXPECT_EQ(QDir(onDisk)
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .join(u' ')
                  .toStdString(),
              "EDITEMP.LCK");
    const qint64 needed = m.captured(1).toLongLong();
    const qint64 left = m.captured(2).toLongLong();
    ASSERT_GT(needed, left);

    disk.releaseBytes((needed - left) * 1024);
    services.messages().clear();
    press(QStringLiteral("cmdCreateEDI"));
    EXPECT_TRUE(phaseTabsEnabled()) << allShown().toStdString();
    EXPECT_TRUE(QFileInfo(onDisk + QStringLiteral("/EDITEMP.MDB")).isFile());
    // The build kept its journal in memory; the clerk's corrections have it on the disk again.
    EXPECT_EQ(SqlUtil::scalar(temp(), QStringLiteral("PRAGMA journal_mode")).toString(),
              QStringLiteral("delete"));

    // The room freed is enough for the clerk's corrections too, each journalled on that disk:
    // the claim sheet's note saved, a statement corrected through its grid.
    services.messages().clear();
    child<QPlainTextEdit>(QStringLiteral("txtCheongGuNote"))->setPlainText(QStringLiteral("참고"));
    press(QStringLiteral("cmdSaveCheongGuNote"));
    EXPECT_EQ(SqlUtil::scalar(temp(), QStringLiteral("SELECT 참조란 FROM K010")).toString(),
              QStringLiteral("참고"));
    const int remark = statements()->fieldIndex(QStringLiteral("참조란"));
    ASSERT_GE(remark, 0);
    EXPECT_TRUE(statements()->setData(statements()->index(0, remark), QStringLiteral("고침")));
    EXPECT_EQ(statements()->value(0, remark).toString(), QStringLiteral("고침"));
    EXPECT_TRUE(services.messages().shown().isEmpty()) << allShown().toStdString();

    // Then the claim files: the claim database needs its own room on that disk, told once with
    // its figures; freeing exactly that difference gives a whole set.
    selectCleanStatements();
    const auto runOnce = [&] {
        services.messages().clear();
        manInfo->answers = {{true, 1, 20, 0}};
        manInfo->calls.clear();
        services.messages().scriptAnswers({true});
        press(QStringLiteral("cmdMakeSAMFile"));
        return allShown();
    };
    QString run = runOnce();
    if (!run.contains(kDone)) {
        static const QRegularExpression claimTold(
            QStringLiteral("청구 데이터베이스에 약 ([0-9]+) KB가 필요하지만 ([0-9]+) KB만"));
        const QRegularExpressionMatch c = claimTold.match(run);
        ASSERT_TRUE(c.hasMatch()) << run.toStdString();
        EXPECT_EQ(historyRows(), 0);
        EXPECT_TRUE(claimDatabases().isEmpty());
        disk.releaseBytes((c.captured(1).toLongLong() - c.captured(2).toLongLong()) * 1024);
        run = runOnce();
    }
    EXPECT_TRUE(run.contains(kDone)) << run.toStdString();
    EXPECT_EQ(historyRows(), 1);
}

// A disk short of bytes and of file entries at once (a small disk of few entries): the build is
// refused once naming both, each with its figures and who looks at it; freeing both differences
// once gives a whole build.
TEST_F(WizardCauses, ABuildOnADataFolderShortOfBytesAndEntriesTellsBoth) {
    SmallDisk disk(2 * 1024 * 1024, 64);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QString onDisk = dataFolderOn(disk);
    ASSERT_FALSE(onDisk.isEmpty());
    open();
    services.messages().clear();
    // The filler first, then the entries (the filler is a file of its own): room for the lock file
    // and the template's copy, not for the month's statements nor a correction's journal.
    disk.fill(QFileInfo(home.file(QStringLiteral("EDISTRCT060.MDB"))).size() + 8 * 1024);
    disk.fillEntries(2);
    settings(0, 0, QStringLiteral("2005"), QStringLiteral("3"));
    press(QStringLiteral("cmdCreateEDI"));
    const QString text = allShown();
    const QRegularExpressionMatch bytes =
        QRegularExpression(QStringLiteral("디스크 공간이 부족합니다: 임시 청구 데이터베이스에 약 "
                                          "([0-9]+) KB가 필요하지만 ([0-9]+) KB만"))
            .match(text);
    const QRegularExpressionMatch entries =
        QRegularExpression(
            QStringLiteral("디스크의 파일 항목이 부족합니다: 임시 청구 데이터베이스에 파일과 폴더 "
                           "([0-9]+)개를 만들어야 하지만 ([0-9]+)개만"))
            .match(text);
    ASSERT_TRUE(bytes.hasMatch()) << text.toStdString();
    ASSERT_TRUE(entries.hasMatch()) << text.toStdString();
    EXPECT_EQ(services.messages().shown().size(), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("이 폴더가 있는 디스크의 빈 공간을 확인하십시오.")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("이 폴더가 있는 디스크의 남은 파일 항목 수를 확인하십시오.")));
    EXPECT_FALSE(text.contains(kConnectProblem)) << text.toStdString();
    EXPECT_TRUE(phaseTabsDisabled());
    // The database and a correction's journal need two; the lock file holds one of the two the
    // disk had.
    EXPECT_EQ(entries.captured(1).toLongLong(), 2);
    EXPECT_EQ(entries.captured(2).toLongLong(), 1);
    EXPECT_EQ(QDir(onDisk)
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .join(u' ')
                  .toStdString(),
              "EDITEMP.LCK");

    disk.releaseBytes((bytes.captured(1).toLongLong() - bytes.captured(2).toLongLong()) * 1024);
    disk.releaseEntries(entries.captured(1).toLongLong() - entries.captured(2).toLongLong());
    services.messages().clear();
    press(QStringLiteral("cmdCreateEDI"));
    EXPECT_TRUE(phaseTabsEnabled()) << allShown().toStdString();
    // The correction after it finds its entry and its room.
    child<QPlainTextEdit>(QStringLiteral("txtCheongGuNote"))->setPlainText(QStringLiteral("참고"));
    press(QStringLiteral("cmdSaveCheongGuNote"));
    EXPECT_TRUE(services.messages().shown().isEmpty()) << allShown().toStdString();
}

// A correction the disk has no room left for (bytes, or an entry for its journal) is told with
// the disk's shortage, its figures and who looks at it, never as a connection to check; the
// database keeps what it had.
TEST_F(WizardCauses, ACorrectionWithoutRoomForItsJournalTellsTheDisksShortage) {
    SmallDisk disk(4 * 1024 * 1024, 64);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QString onDisk = dataFolderOn(disk);
    ASSERT_FALSE(onDisk.isEmpty());
    open();
    buildFirstClaim();
    const struct {
        const char* name;
        bool entries;
        const char* told;
    } cases[] = {
        {"no byte left", false,
         "디스크 공간이 부족합니다: 임시 청구 데이터베이스의 수정 기록에 약 "},
        {"no entry left", true,
         "디스크의 파일 항목이 부족합니다: 임시 청구 데이터베이스의 수정 기록에 파일과 폴더 "
         "1개를 만들어야 하지만 0개만"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        disk.release();
        if (c.entries)
            disk.fillEntries(0);
        else
            disk.fill(0);
        services.messages().clear();
        child<QPlainTextEdit>(QStringLiteral("txtCheongGuNote"))
            ->setPlainText(QStringLiteral("고친 참고"));
        press(QStringLiteral("cmdSaveCheongGuNote"));
        const int remark = statements()->fieldIndex(QStringLiteral("참조란"));
        ASSERT_GE(remark, 0);
        EXPECT_FALSE(statements()->setData(statements()->index(0, remark), QStringLiteral("고침")));
        const QStringList texts = shownTexts();
        ASSERT_EQ(texts.size(), 2) << allShown().toStdString();
        for (const QString& text : texts) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral(": ") + dataFolder() + QStringLiteral(" (")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("병원 전산 담당자가 이 폴더가 있는 디스크의")))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("데이터베이스 연결을 확인")))
                << text.toStdString();
        }
        EXPECT_NE(SqlUtil::scalar(temp(), QStringLiteral("SELECT 참조란 FROM K010")).toString(),
                  QStringLiteral("고친 참고"));
    }
    disk.release();
}

// ---- The template and the dictionary held by another program ----

TEST_F(WizardCauses, ATemplateHeldByAnotherProgramIsToldAsInUseAndKeptAsItIs) {
    open(); // the template and dictionary are made at the first entry
    frmEDIWork060::destroyInstance();
    const QString path = home.file(QStringLiteral("EDISTRCT060.MDB"));
    const QByteArray before = bytesOf(path);
    ASSERT_FALSE(before.isEmpty());
    QSqlDatabase other = holdLocked(path);
    services.messages().clear();
    open();
    settings(0, 0, QStringLiteral("2005"), QStringLiteral("3"));
    press(QStringLiteral("cmdCreateEDI"));
    const QString text = allShown();
    EXPECT_TRUE(text.contains(kInUse)) << text.toStdString();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("손상")));
    EXPECT_FALSE(phaseTabsEnabled());
    SqlUtil::exec(other, QStringLiteral("ROLLBACK"));
    SqlUtil::closeAndRemove(other);
    EXPECT_TRUE(setAside().isEmpty()) << setAside().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(bytesOf(path), before);
}

TEST_F(WizardCauses, ADictionaryHeldByAnotherProgramIsToldAsInUseAndKeptAsItIs) {
    open();
    buildFirstClaim();
    selectCleanStatements();
    const QString path = home.file(QStringLiteral("EDIDICT060.MDB"));
    const QByteArray before = bytesOf(path);
    QSqlDatabase other = holdLocked(path);
    services.messages().clear();
    manInfo->answers = {{true, 1, 20, 0}};
    services.messages().scriptAnswers({true});
    press(QStringLiteral("cmdMakeSAMFile"));
    const QString text = services.messages().shown().last().text;
    EXPECT_TRUE(text.contains(kInUse)) << text.toStdString();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    EXPECT_FALSE(text.contains(kAskTheMaker));
    SqlUtil::exec(other, QStringLiteral("ROLLBACK"));
    SqlUtil::closeAndRemove(other);
    // Told before anything is recorded: no question, no claim in the history, no claim database.
    EXPECT_TRUE(manInfo->calls.isEmpty());
    EXPECT_EQ(historyRows(), 0);
    EXPECT_TRUE(claimDatabases().isEmpty());
    EXPECT_TRUE(inputFiles().isEmpty());

    // At the next entry the dictionary is checked again: in use, it is not made anew.
    other = holdLocked(path);
    services.messages().clear();
    frmEDIWork060::destroyInstance();
    open();
    SqlUtil::exec(other, QStringLiteral("ROLLBACK"));
    SqlUtil::closeAndRemove(other);
    EXPECT_TRUE(setAside().isEmpty()) << setAside().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_FALSE(allShown().contains(QStringLiteral("손상"))) << allShown().toStdString();
}

// ---- The differential-fee figures ----

// A figure whose query fails would be read as 0 and go into the claim sheet: the run stops
// before the question, with the driver's text, and records nothing.
TEST_F(WizardCauses, AFailingDifferentialFigureStopsTheRunBeforeTheQuestion) {
    readyToRun();
    // The visit counts cannot be read any more.
    ASSERT_TRUE(SqlUtil::exec(
        temp(), QStringLiteral("ALTER TABLE K0201 RENAME COLUMN 초진횟수 TO 초진횟수_gone")));
    press(QStringLiteral("cmdMakeSAMFile"));
    ASSERT_EQ(services.messages().shown().size(), 1) << allShown().toStdString();
    EXPECT_EQ(services.messages().shown().at(0).title, kRunTitle);
    const QString text = services.messages().shown().at(0).text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("차등수가 계산에 필요한")));
    EXPECT_TRUE(text.contains(QStringLiteral("no such column: 초진횟수"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("EDITEMP.MDB"))) << text.toStdString();
    EXPECT_FALSE(shownTitles().contains(kChadungTitle));
    EXPECT_TRUE(manInfo->calls.isEmpty());
    EXPECT_EQ(historyRows(), 0);
    EXPECT_TRUE(claimDatabases().isEmpty());
    EXPECT_TRUE(inputFiles().isEmpty());
}

// The same in a claim of left-out visits, whose figures come from the clerk and the sums.
TEST_F(WizardCauses, AFailingConsultationFeeSumStopsALeftOutClaimBeforeTheDialog) {
    open();
    buildLeftOutClaimOfEveryVisit();
    if (HasFatalFailure())
        return;
    selectCleanStatements();
    // The consultation fees of a statement cannot be summed any more.
    ASSERT_TRUE(SqlUtil::exec(
        temp(), QStringLiteral("ALTER TABLE K0203 RENAME COLUMN 항번호 TO 항번호_gone")));
    services.messages().clear();
    manInfo->answers = {{true, 0, 20, 0.9}, {true, 1, 20, 0.9}};
    press(QStringLiteral("cmdMakeSAMFile"));
    ASSERT_EQ(services.messages().shown().size(), 1) << allShown().toStdString();
    const QString text = services.messages().shown().at(0).text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("차등수가 계산에 필요한")));
    EXPECT_TRUE(text.contains(QStringLiteral("EDITEMP.MDB"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("항번호"))) << text.toStdString();
    EXPECT_TRUE(manInfo->calls.isEmpty());
    EXPECT_EQ(historyRows(), 0);
    EXPECT_TRUE(claimDatabases().isEmpty());
    EXPECT_TRUE(inputFiles().isEmpty());
}

// ---- The hand-over's causes in the clerk's words ----

namespace {

// Qt's own complaints, caught while a case runs: none may reach the clerk or stand in for a cause.
QStringList& CaughtWarnings() {
    static QStringList warnings;
    return warnings;
}

void CatchWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        CaughtWarnings() << text;
}

} // namespace

// Each cause of the hand-over as the clerk reads it: a stranger's object says what stands there
// and that the clinic's technician should move it away, with its particle chosen by the word; a
// folder that keeps its files is told in the clerk's words and none of Qt's lock-file complaints;
// a failure after the history row says which claim was recorded, that nothing was handed over and
// that the earlier set is kept, naming the failing file once. Before the system's text in brackets
// there is no English but names.
TEST_F(WizardCauses, EachHandOverCauseIsToldInTheClerksWords) {
    enum class Cause { LinkAtLock, FileAtNewFolder, AppendOnlyDataFolder, ConversionFails };
    const struct {
        Cause cause;
        const char* name;
        bool recorded;    // the history row stands
        QStringList says; // what the sentence holds
    } cases[] = {
        {Cause::LinkAtLock,
         "a link at the hand-over's lock",
         false,
         {QStringLiteral("모듈이 만들지 않은 심볼릭 링크가 있습니다"),
          QStringLiteral("병원 전산 담당자가 이것을 다른 곳으로 옮긴")}},
        {Cause::FileAtNewFolder,
         "a file where new/ belongs",
         false,
         {QStringLiteral("모듈이 만들지 않은 파일이 있습니다")}},
        {Cause::AppendOnlyDataFolder,
         "EDI_DATA_060 that keeps its files",
         false,
         {QStringLiteral("추가 전용 속성"), QStringLiteral("병원 전산 담당자가 이 폴더의 속성")}},
        {Cause::ConversionFails,
         "a conversion that fails after the history row",
         true,
         {QStringLiteral("청구 이력에는 이번 청구(청구번호 2005030001)가 기록되었으나 KTEDI 입력 "
                         "폴더에는 아무것도 넘기지 않았습니다"),
          QStringLiteral("이전 청구 파일은 그대로 있습니다"), QStringLiteral("오류 파일: K020.3")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder that keeps its files is met by the first work of the window, the build.
        if (c.cause == Cause::AppendOnlyDataFolder)
            open();
        else
            readyToRun();
        const QString staging = inputFolder() + QStringLiteral("/.edi060-handover");
        QString named; // the path or file the sentence names once
        std::unique_ptr<ImmutablePath> appendOnly;
        switch (c.cause) {
        case Cause::LinkAtLock:
            ASSERT_TRUE(QDir().mkpath(staging));
            named = staging + QStringLiteral("/lock");
            ASSERT_TRUE(QFile::link(home.path(), named));
            break;
        case Cause::FileAtNewFolder: {
            ASSERT_TRUE(QDir().mkpath(staging));
            named = staging + QStringLiteral("/new");
            QFile f(named);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            break;
        }
        case Cause::AppendOnlyDataFolder:
            named = dataFolder();
            appendOnly =
                std::make_unique<ImmutablePath>(dataFolder(), ImmutablePath::Attribute::AppendOnly);
            break;
        case Cause::ConversionFails: {
            // The treatment lines' amounts do not fit their field: K020.3 cannot be made.
            QSqlDatabase temp = SqlUtil::openSqlite(dataFolder() + QStringLiteral("/EDITEMP.MDB"));
            ASSERT_TRUE(
                SqlUtil::exec(temp, QStringLiteral("UPDATE K0203 SET 금액 = 123456789012")));
            SqlUtil::closeAndRemove(temp);
            named = QStringLiteral("K020.3");
            break;
        }
        }
        if (appendOnly && !appendOnly->holds()) {
            std::printf("[ SKIPPED  ] row \"%s\": the append-only attribute cannot be set here\n",
                        c.name);
            appendOnly.reset();
            frmEDIWork060::destroyInstance();
            continue;
        }
        const qint64 rows = historyRows();
        CaughtWarnings().clear();
        services.messages().clear();
        const QtMessageHandler previous = qInstallMessageHandler(CatchWarning);
        if (c.cause == Cause::AppendOnlyDataFolder) {
            settings(0, 0, QStringLiteral("2005"), QStringLiteral("3"));
            press(QStringLiteral("cmdCreateEDI"));
        } else {
            press(QStringLiteral("cmdMakeSAMFile"));
        }
        qInstallMessageHandler(previous);
        // The differential-fee question comes before a run that reaches the history row.
        ASSERT_EQ(services.messages().shown().size(), c.recorded ? 2 : 1)
            << allShown().toStdString();
        const QString told = services.messages().shown().last().text;
        for (const QString& words : c.says)
            EXPECT_TRUE(told.contains(words)) << told.toStdString();
        EXPECT_EQ(told.count(named), 1) << "named once: " << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("이(가)"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("을(를)"))) << told.toStdString();
        EXPECT_EQ(historyRows(), rows + (c.recorded ? 1 : 0));
        EXPECT_TRUE(inputFiles().isEmpty()) << inputFiles().join(',').toStdString();
        // Before the first bracket: Korean, the path, the names of the files and programs.
        QString words = told;
        for (const QString& n : {named, QStringLiteral("KTEDI"), QStringLiteral("EDI_DATA_060"),
                                 QStringLiteral("EDITEMP.LCK"), QStringLiteral("SAM")})
            words.remove(n);
        words.remove(QRegularExpression(QStringLiteral("K0[0-9.]+"))); // claim files and tables
        const qsizetype bracket = words.indexOf(QStringLiteral(" ("));
        EXPECT_FALSE(words.left(bracket < 0 ? words.size() : bracket)
                         .contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
            << told.toStdString();
        EXPECT_TRUE(CaughtWarnings().isEmpty()) << CaughtWarnings().join('|').toStdString();
        // The window gives back what it holds while the folder still keeps its files.
        CaughtWarnings().clear();
        qInstallMessageHandler(CatchWarning);
        frmEDIWork060::destroyInstance();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(CaughtWarnings().filter(QStringLiteral("lock file")).isEmpty())
            << CaughtWarnings().join('|').toStdString();
        appendOnly.reset();
        QDir(staging).removeRecursively();
        services.messages().clear();
    }
}

// ---- The advice when the claim database cannot be made ----

namespace {

enum class DataBaseFault { TemplateGone, FifoAtTemplate, TempHeld, NoteQuotesLock, NoteColumnGone };

struct DataBaseCase {
    const char* name;
    DataBaseFault fault;
    const char* stage; // the label the run stopped at
    const char* says;  // words of the cause
    bool askTheMaker;  // the advice line for what the clinic cannot mend
};

void PrintTo(const DataBaseCase& c, std::ostream* os) {
    *os << c.name;
}

class WizardDataBaseAdvice : public WizardCauses,
                             public ::testing::WithParamInterface<DataBaseCase> {};

} // namespace

// The claim database of a recorded claim that cannot be made: the window's advice follows the
// kind carried from where the failure happened (the template read, the copy of the temporary
// claim database, the claim note's read), never the cause's words. The clerk is told that the
// claim was recorded and nothing handed over; nothing stands under the claim database's names and
// what was planted stays as it stood.
TEST_P(WizardDataBaseAdvice, TheAdviceFollowsTheKindOfTheCause) {
    const DataBaseCase& c = GetParam();
    readyToRun();
    auto writer = std::make_shared<FakeManInfo>();
    writer->answers = {{true, 1, 20, 0}};
    IManInfoDialog::install(writer);
    const QString templatePath = home.file(QStringLiteral("EDISTRCT060.MDB"));
    const QString tempPath = dataFolder() + QStringLiteral("/EDITEMP.MDB");
    QSqlDatabase other; // another program's hold on the temporary claim database
    // Planted when the writer dialog is asked, after every check of the claim-file run, before the
    // claim is recorded and its database made; once.
    bool planted = false;
    writer->onAsk = [&] {
        if (std::exchange(planted, true))
            return;
        switch (c.fault) {
        case DataBaseFault::TemplateGone:
            ASSERT_TRUE(QFile::remove(templatePath));
            break;
        case DataBaseFault::FifoAtTemplate:
            ASSERT_TRUE(QFile::remove(templatePath));
            ASSERT_EQ(::mkfifo(QFile::encodeName(templatePath).constData(), 0600), 0);
            break;
        case DataBaseFault::TempHeld:
            other = holdLocked(tempPath);
            break;
        case DataBaseFault::NoteQuotesLock:
            // SQLite's text of this fault quotes a lock's words; its code tells of none.
            ASSERT_TRUE(SqlUtil::exec(temp(), QStringLiteral("ALTER TABLE K010 RENAME TO K010_x")));
            ASSERT_TRUE(SqlUtil::exec(
                temp(), QStringLiteral(
                            "CREATE VIEW K010 AS SELECT 1 AS 참조란 FROM \"database is locked\"")));
            break;
        case DataBaseFault::NoteColumnGone:
            ASSERT_TRUE(SqlUtil::exec(
                temp(), QStringLiteral("ALTER TABLE K010 RENAME COLUMN 참조란 TO 참조란_x")));
            break;
        }
    };
    press(QStringLiteral("cmdMakeSAMFile"));
    if (other.isValid()) {
        SqlUtil::exec(other, QStringLiteral("ROLLBACK"));
        SqlUtil::closeAndRemove(other);
    }
    ASSERT_TRUE(planted) << "the run never reached the writer dialog: " << allShown().toStdString();
    ASSERT_FALSE(services.messages().shown().isEmpty());
    const QStringList lines = services.messages().shown().last().text.split(QLatin1Char('\n'));
    const QString text = lines.join(QStringLiteral(" | "));
    ASSERT_GE(lines.size(), 3) << text.toStdString();
    EXPECT_EQ(lines.first(),
              QStringLiteral("청구용 데이터베이스를 만드는 도중 오류가 발생했습니다."))
        << text.toStdString();
    EXPECT_EQ(lines.contains(kAskTheMaker), c.askTheMaker) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("오류 단계: ") + QString::fromUtf8(c.stage) +
                              QStringLiteral(" (원인: ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("청구 이력에는 이번 청구(청구번호 2005030001)가 "
                                             "기록되었으나")))
        << text.toStdString();

    // On disk: the claim recorded, nothing under the claim database's names, nothing handed
    // over, and what was planted as it stood.
    EXPECT_EQ(historyRows(), 1);
    EXPECT_TRUE(claimDatabases().isEmpty()) << claimDatabases().join(' ').toStdString();
    EXPECT_TRUE(inputFiles().isEmpty()) << inputFiles().join(' ').toStdString();
    if (c.fault == DataBaseFault::TemplateGone) {
        EXPECT_FALSE(QFileInfo::exists(templatePath));
    }
    if (c.fault == DataBaseFault::FifoAtTemplate) {
        EXPECT_EQ(FileCause::KindAt(templatePath), QStringLiteral("FIFO"));
        QFile::remove(templatePath);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, WizardDataBaseAdvice,
    ::testing::Values(
        DataBaseCase{"TemplateGone", DataBaseFault::TemplateGone, "청구용 파일 생성중...",
                     "템플릿 파일을 읽을 수 없습니다: 폴더 또는 파일이 없습니다: ", false},
        DataBaseCase{"FifoAtTemplate", DataBaseFault::FifoAtTemplate, "청구용 파일 생성중...",
                     "일반 파일이 아닌 것(FIFO)", false},
        DataBaseCase{"TemporaryDatabaseHeldWhileCopied", DataBaseFault::TempHeld,
                     "임시 명세서를 청구용 명세서로 복사중...", "database is locked", false},
        DataBaseCase{"NoteReadQuotesALocksWords", DataBaseFault::NoteQuotesLock,
                     "청구용 청구서로 생성중...", "no such table: main.database is locked", true},
        DataBaseCase{"NoteColumnGone", DataBaseFault::NoteColumnGone, "청구용 청구서로 생성중...",
                     "no such column: 참조란", true}),
    [](const ::testing::TestParamInfo<DataBaseCase>& info) {
        return std::string(info.param.name);
    });
