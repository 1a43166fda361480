#include "platform/LocalProcess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <gtest/gtest.h>

// A process is known by its number and the moment it started: a process started later under any
// number has a later start, told in ticks since the boot and, on this computer's clock, no later
// than it really started; and by the program it runs, which another program under the number is
// not.
TEST(LocalProcess, AProcessIsToldByItsStartAndItsProgram) {
    const qint64 self = QCoreApplication::applicationPid();
    const qint64 selfStart = LocalProcess::StartTicks(self);
    ASSERT_GT(selfStart, 0);
    EXPECT_EQ(LocalProcess::StartTicks(self), selfStart) << "a process's start stays";

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(sleeper.waitForStarted(-1));
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    const qint64 other = sleeper.processId();
    EXPECT_GE(LocalProcess::StartTicks(other), selfStart);
    // The boot's moment is kept in whole seconds: a start is told up to a second early.
    const qint64 startedAt = LocalProcess::StartedAt(other);
    EXPECT_GE(startedAt, before - 2);
    EXPECT_LE(startedAt, after);

    EXPECT_TRUE(LocalProcess::RunsProgram(other, QStringLiteral("sleep")));
    EXPECT_FALSE(LocalProcess::RunsProgram(other, QCoreApplication::applicationName()));
    EXPECT_TRUE(LocalProcess::RunsProgram(self, QCoreApplication::applicationName()));
    EXPECT_FALSE(LocalProcess::RunsProgram(self, QStringLiteral("sleep")));
    EXPECT_TRUE(LocalProcess::RunsProgram(other, QString())) << "no program named: nothing tells";

    sleeper.kill();
    sleeper.waitForFinished(-1);
    EXPECT_TRUE(LocalProcess::Gone(other));
    EXPECT_EQ(LocalProcess::StartTicks(other), -1);
    EXPECT_EQ(LocalProcess::StartedAt(other), -1);
    EXPECT_TRUE(LocalProcess::RunsProgram(other, QStringLiteral("edi060-host")))
        << "a process that cannot be asked: nothing tells otherwise";
}
