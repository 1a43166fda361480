#include "claim_build/ClaimWorkLock.h"
#include "platform/FileCause.h"
#include "support/ImmutablePath.h"
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

const char* const kHelperFolder = "EDI060_LOCK_HELPER_FOLDER";

} // namespace

// Run only as the child of WorkLock.ALockLeftByAProcessThatIsGoneIsTakenOver: takes the lock and
// ends the process at once, without unlocking, as a killed claim run would.
TEST(WorkLockHelper, TakeTheLockAndDie) {
    const QString folder = qEnvironmentVariable(kHelperFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    ClaimWorkLock lock(folder);
    if (!lock.TryLock())
        std::_Exit(3);
    std::_Exit(0);
}

TEST(WorkLock, ASecondHolderIsRefusedUntilTheFirstUnlocks) {
    QTemporaryDir dir;
    ClaimWorkLock first(dir.path());
    ClaimWorkLock second(dir.path());
    EXPECT_FALSE(first.IsLocked());
    ASSERT_TRUE(first.TryLock());
    EXPECT_TRUE(first.TryLock()) << "the holder asking again keeps it";
    EXPECT_TRUE(QFileInfo(first.FilePath()).isFile());
    EXPECT_EQ(first.FilePath(), second.FilePath());

    EXPECT_FALSE(second.TryLock());
    EXPECT_FALSE(second.IsLocked());
    EXPECT_TRUE(first.IsLocked());

    first.Unlock();
    EXPECT_FALSE(first.IsLocked());
    EXPECT_FALSE(QFileInfo::exists(first.FilePath()));
    ASSERT_TRUE(second.TryLock());
    EXPECT_FALSE(first.TryLock());

    // Releasing the object releases the lock.
    {
        ClaimWorkLock scoped(dir.path());
        second.Unlock();
        ASSERT_TRUE(scoped.TryLock());
        EXPECT_FALSE(second.TryLock());
    }
    EXPECT_TRUE(second.TryLock());
    EXPECT_FALSE(ClaimWorkLock::BusyMessage().isEmpty());
}

TEST(WorkLock, ALockLeftByAProcessThatIsGoneIsTakenOver) {
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHelperFolder), dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WorkLockHelper.TakeTheLockAndDie")});
    ASSERT_TRUE(child.waitForFinished(-1));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();

    ClaimWorkLock lock(dir.path());
    ASSERT_TRUE(QFileInfo(lock.FilePath()).isFile()) << "the child left its lock file behind";
    EXPECT_TRUE(lock.TryLock()) << "its process is gone";
    EXPECT_TRUE(lock.IsLocked());
}

TEST(WorkLock, AFolderThatCannotHoldTheLockFileRefuses) {
    QTemporaryDir dir;
    ClaimWorkLock lock(dir.filePath(QStringLiteral("no-such-folder")));
    EXPECT_FALSE(lock.TryLock());
    EXPECT_FALSE(lock.IsLocked());
}

// A process killed between creating the lock file and writing its id into it leaves a file that
// names no process: refused while fresh (it may be a holder that is just starting), taken over
// once it is older than that.
TEST(WorkLock, ALockFileThatNamesNoProcessIsTakenOverOnceOld) {
    QTemporaryDir dir;
    ClaimWorkLock lock(dir.path());
    QFile empty(lock.FilePath());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_FALSE(lock.TryLock());

    ASSERT_TRUE(empty.open(QIODevice::ReadWrite));
    const QDateTime old = QDateTime::currentDateTimeUtc().addMSecs(
        -2 * static_cast<qint64>(ClaimWorkLock::kUnreadableLockAgeMs));
    ASSERT_TRUE(empty.setFileTime(old, QFileDevice::FileModificationTime));
    empty.close();
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
    EXPECT_FALSE(QFileInfo::exists(lock.FilePath()));
}

// ---- Why the lock is refused ----

namespace {

enum class LockFault {
    LiveHolder,
    ReadOnlyFolder,
    FileInPlaceOfFolder,
    MissingFolder,
    FolderAtLockFile,
    FifoAtLockFile,
    LinkAtLockFile,
    DanglingLinkAtLockFile,
    DeadHoldersLockInReadOnlyFolder,
    FullDisk,
};

struct LockCase {
    const char* name;
    LockFault fault;
    bool busy;        // told as another window at work
    const char* told; // what the cause says besides the path ("" for a busy lock)
};

void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkLockCauses : public ::testing::TestWithParam<LockCase> {};

// The id of a process that has ended.
qint64 goneProcess() {
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished(-1);
    return p.processId() > 0 ? p.processId() : 999999;
}

} // namespace

TEST_P(WorkLockCauses, EachFailureNamesItsOwnCause) {
    const LockCase& c = GetParam();
    QTemporaryDir dir;
    SmallDisk disk(64 * 1024);
    if (c.fault == LockFault::FullDisk && !disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QString folder = c.fault == LockFault::FullDisk
                               ? disk.file(QStringLiteral("EDI_DATA_060"))
                               : dir.filePath(QStringLiteral("EDI_DATA_060"));
    const QString lockFile = folder + QStringLiteral("/EDITEMP.LCK");
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    {
        QFile f(elsewhere + QStringLiteral("/keep.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    if (c.fault != LockFault::FileInPlaceOfFolder && c.fault != LockFault::MissingFolder) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    std::unique_ptr<ClaimWorkLock> holder;
    std::unique_ptr<ImmutablePath> readOnly;
    QString named = folder; // the path the cause must name
    switch (c.fault) {
    case LockFault::LiveHolder:
        holder = std::make_unique<ClaimWorkLock>(folder);
        ASSERT_TRUE(holder->TryLock());
        break;
    case LockFault::ReadOnlyFolder:
        readOnly = std::make_unique<ImmutablePath>(folder);
        break;
    case LockFault::FileInPlaceOfFolder: {
        QFile f(folder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
        break;
    }
    case LockFault::MissingFolder:
        break;
    case LockFault::FolderAtLockFile:
        ASSERT_TRUE(QDir().mkpath(lockFile + QStringLiteral("/inside")));
        named = lockFile;
        break;
    case LockFault::FifoAtLockFile:
        ASSERT_EQ(::mkfifo(QFile::encodeName(lockFile).constData(), 0600), 0);
        named = lockFile;
        break;
    case LockFault::LinkAtLockFile:
        ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/keep.txt"), lockFile));
        named = lockFile;
        break;
    case LockFault::DanglingLinkAtLockFile:
        ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/none"), lockFile));
        named = lockFile;
        break;
    case LockFault::FullDisk:
        disk.fill(0);
        break;
    case LockFault::DeadHoldersLockInReadOnlyFolder: {
        QFile f(lockFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(goneProcess()) + "\nedi060\n" +
                QSysInfo::machineHostName().toUtf8() + "\n");
        f.close();
        readOnly = std::make_unique<ImmutablePath>(folder);
        break;
    }
    }
    if (readOnly && !readOnly->holds())
        GTEST_SKIP() << "this file system cannot make a folder that root cannot write";

    ClaimWorkLock lock(folder);
    EXPECT_FALSE(lock.TryLock());
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_EQ(lock.HeldElsewhere(), c.busy);
    const QString told = lock.RefusalMessage().join(QLatin1Char('\n'));
    if (c.busy) {
        EXPECT_EQ(lock.RefusalMessage(), QStringList{ClaimWorkLock::BusyMessage()});
    } else {
        EXPECT_FALSE(told.contains(ClaimWorkLock::BusyMessage()));
        EXPECT_TRUE(told.contains(QStringLiteral("EDITEMP.LCK"))) << told.toStdString();
        EXPECT_TRUE(lock.Cause().contains(named)) << lock.Cause().toStdString();
        EXPECT_TRUE(lock.Cause().contains(QString::fromUtf8(c.told))) << lock.Cause().toStdString();
    }
    readOnly.reset();

    // Nothing that stood there was opened, followed or removed.
    EXPECT_EQ(QFile(elsewhere + QStringLiteral("/keep.txt")).size(), 4);
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/none")));
    switch (c.fault) {
    case LockFault::FolderAtLockFile:
        EXPECT_TRUE(QFileInfo(lockFile + QStringLiteral("/inside")).isDir());
        break;
    case LockFault::FifoAtLockFile:
        EXPECT_EQ(FileCause::KindAt(lockFile), QStringLiteral("FIFO"));
        break;
    case LockFault::LinkAtLockFile:
    case LockFault::DanglingLinkAtLockFile:
        EXPECT_TRUE(QFileInfo(lockFile).isSymLink());
        break;
    case LockFault::FileInPlaceOfFolder:
        EXPECT_TRUE(QFileInfo(folder).isFile());
        break;
    default:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, WorkLockCauses,
    ::testing::Values(
        LockCase{"LiveHolder", LockFault::LiveHolder, true, ""},
        LockCase{"ReadOnlyFolder", LockFault::ReadOnlyFolder, false, "권한이 없습니다"},
        LockCase{"FileInPlaceOfFolder", LockFault::FileInPlaceOfFolder, false,
                 "모듈이 만들지 않은 파일"},
        LockCase{"MissingFolder", LockFault::MissingFolder, false, "폴더 또는 파일이 없습니다"},
        LockCase{"FolderAtLockFile", LockFault::FolderAtLockFile, false, "모듈이 만들지 않은 폴더"},
        LockCase{"FifoAtLockFile", LockFault::FifoAtLockFile, false, "모듈이 만들지 않은 FIFO"},
        LockCase{"LinkAtLockFile", LockFault::LinkAtLockFile, false,
                 "모듈이 만들지 않은 심볼릭 링크"},
        LockCase{"DanglingLinkAtLockFile", LockFault::DanglingLinkAtLockFile, false,
                 "모듈이 만들지 않은 심볼릭 링크"},
        LockCase{"DeadHoldersLockInReadOnlyFolder", LockFault::DeadHoldersLockInReadOnlyFolder,
                 false, "권한이 없습니다"},
        LockCase{"FullDisk", LockFault::FullDisk, false, "디스크 공간이 부족합니다"}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });
