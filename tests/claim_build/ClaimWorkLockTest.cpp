#include "claim_build/ClaimWorkLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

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
