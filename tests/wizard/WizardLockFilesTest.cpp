// The claim work lock as the window meets it: a lock file still being made is waited for with the
// window drawn and the wait told in the progress line, the lock files a killed claim-file run
// left on disks without file locks are told together, once, and on such disks a lock is judged by
// the process that wrote it, each refusal naming the lock file.
#include "WizardTestFixture.h"

#include "claim_build/ClaimWorkLock.h"
#include "claim_output/SamFileSet.h"
#include "claim_output/clsEDICheongGu060.h"
#include "platform/LocalProcess.h"
#include "support/PlantedObjects.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>

#include <cerrno>

using namespace wizardtest;

namespace {

const QString kRunTitle = QStringLiteral("보험 청구 작업");

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

class LockFiles : public WizardFixture {
protected:
    void TearDown() override {
        ClaimWorkLock::UnfinishedLookMs() = m_look;
        ClaimWorkLock::TestNativeLock() = nullptr;
        WizardFixture::TearDown();
    }
    QString claimLock() {
        const QString folder = clsEDICheongGu060::DataFolder();
        EXPECT_TRUE(QDir().mkpath(folder));
        return ClaimWorkLock(folder).FilePath();
    }
    QString handOverLock() {
        const QString input = ktedi.filePath(QStringLiteral("tr/GEN_IN"));
        const QString lock = SamFileSet::HandOver::LockFile(input);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(lock).path()));
        return lock;
    }

private:
    int m_look = ClaimWorkLock::UnfinishedLookMs();
};

} // namespace

// A lock file without lines gets its second look some time later: meanwhile the window goes on
// drawing itself (its timers run) and its progress line says that it waits for a lock file being
// made; the build then takes the lock and runs, and the line is the build's again.
TEST_F(LockFiles, TheSecondLookKeepsTheWindowDrawnAndSaysWhatItWaitsFor) {
    frmEDIWork060& w = open();
    ASSERT_TRUE(planted::writeBytes(claimLock(), QByteArray()));
    ClaimWorkLock::UnfinishedLookMs() = 600;
    auto* frame = w.findChild<QWidget*>(QStringLiteral("fraProgress"));
    auto* line = w.findChild<QLabel*>(QStringLiteral("lblProgress"));
    ASSERT_TRUE(frame && line);
    bool ran = false;
    bool frameShown = false;
    QString told;
    QTimer::singleShot(150, &w, [&] {
        ran = true;
        frameShown = frame->isVisible();
        told = line->text();
    });
    buildFirstClaim();
    EXPECT_TRUE(ran) << "the window's events ran while the lock waited";
    EXPECT_TRUE(frameShown);
    EXPECT_EQ(told, QStringLiteral("만드는 중인 잠금 파일을 기다리는 중..."));
    EXPECT_EQ(told, ClaimWorkLock::WaitingSentence());
    EXPECT_NE(line->text(), told);
    EXPECT_TRUE(services.messages().shown().isEmpty()) << shownTexts().join('|').toStdString();
}

// One kill of the claim-file run on disks whose native locks fail, and a restart: both lock files
// name a process number that lives again. The next build is refused with one message that names
// both files under a heading saying lock files were left; nothing is built, both stay as they
// stood for the technician.
TEST_F(LockFiles, BothLockFilesOfAKilledRunAreToldInOneMessage) {
    open();
    const QByteArray earlierBoot("0badb007-0000-4000-8000-000000000001");
    const QByteArray lines = QByteArray::number(QCoreApplication::applicationPid()) + "\nedi060\n" +
                             QSysInfo::machineHostName().toUtf8() + '\n' +
                             ClaimWorkLock::ThisMachineId() + '\n' + earlierBoot + '\n';
    const QString first = claimLock();
    const QString second = handOverLock();
    ASSERT_TRUE(planted::writeBytes(first, lines));
    ASSERT_TRUE(planted::writeBytes(second, lines));
    ClaimWorkLock::TestNativeLock() = [](int) { return ENOLCK; };

    settings(0, 0, QStringLiteral("2005"), QStringLiteral("3"));
    press(QStringLiteral("cmdCreateEDI"));
    ASSERT_EQ(services.messages().shown().size(), 1) << shownTexts().join('|').toStdString();
    const auto& shown = services.messages().shown().at(0);
    EXPECT_EQ(shown.title, kRunTitle);
    EXPECT_TRUE(shown.text.startsWith(
        QStringLiteral("보험 청구 작업의 잠금 파일(EDITEMP.LCK)과 청구 파일을 넘기는 작업의 잠금 "
                       "파일이 남아 있어 작업을 시작할 수 없습니다.")))
        << shown.text.toStdString();
    EXPECT_FALSE(shown.text.contains(QStringLiteral("만들 수 없"))) << shown.text.toStdString();
    EXPECT_EQ(shown.text.count(first), 1) << shown.text.toStdString();
    EXPECT_EQ(shown.text.count(second), 1) << shown.text.toStdString();
    EXPECT_TRUE(phaseTabsDisabled());
    EXPECT_EQ(readFile(first), lines);
    EXPECT_EQ(readFile(second), lines);
}

// On disks whose native locks fail the lock file is judged by the process it names. A killed run's
// lock whose number another program has taken since (a number that came round again) is told as
// left behind with its path, not as work under way for as long as that program lives; a lock
// that a live process of this program wrote is told as work under way, with the lock file's path.
// The build does not start either way, and the lock stays as it stood.
TEST_F(LockFiles, OnDisksWithoutFileLocksALockIsJudgedByTheProcessThatWroteIt) {
    open();
    QProcess otherProgram;
    otherProgram.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(otherProgram.waitForStarted(-1));
    const qint64 taken = otherProgram.processId();
    const QString lock = claimLock();
    // A run of this program that started a tick before the program now under its number.
    const QByteArray killedRuns =
        QByteArray::number(taken) + "\nedi060-host\n" + QSysInfo::machineHostName().toUtf8() +
        '\n' + ClaimWorkLock::ThisMachineId() + '\n' + ClaimWorkLock::ThisBootId() + '\n' +
        QByteArray::number(LocalProcess::StartTicks(taken) - 1) + '\n';
    const struct {
        const char* name;
        QByteArray lines;
        QString told; // the whole message, or where it starts
        bool whole;
    } cases[] = {
        {"a killed run's, its number another program's", killedRuns,
         QStringLiteral("보험 청구 작업의 잠금 파일(EDITEMP.LCK)이 남아 있어 작업을 시작할 수 "
                        "없습니다."),
         false},
        {"a live process's of this program", ClaimWorkLock::OwnLines(),
         QStringLiteral("다른 창 또는 다른 프로그램에서 보험 청구 작업이 진행 중입니다. 그 작업을 "
                        "마친 후에 다시 진행하십시오: %1")
             .arg(lock),
         true},
    };
    ClaimWorkLock::TestNativeLock() = [](int) { return ENOLCK; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.messages().clear();
        ASSERT_TRUE(planted::writeBytes(lock, c.lines));
        settings(0, 0, QStringLiteral("2005"), QStringLiteral("3"));
        press(QStringLiteral("cmdCreateEDI"));
        ASSERT_EQ(services.messages().shown().size(), 1) << shownTexts().join('|').toStdString();
        const auto& shown = services.messages().shown().at(0);
        EXPECT_EQ(shown.title, kRunTitle);
        if (c.whole) {
            EXPECT_EQ(shown.text, c.told);
        } else {
            EXPECT_TRUE(shown.text.startsWith(c.told)) << shown.text.toStdString();
            EXPECT_TRUE(shown.text.contains(QStringLiteral("파일 잠금을 지원하지 않아")))
                << shown.text.toStdString();
            EXPECT_FALSE(shown.text.contains(QStringLiteral("진행 중")))
                << shown.text.toStdString();
        }
        EXPECT_EQ(shown.text.count(lock), 1) << shown.text.toStdString();
        EXPECT_TRUE(phaseTabsDisabled());
        EXPECT_EQ(readFile(lock), c.lines);
    }
    otherProgram.kill();
    otherProgram.waitForFinished(-1);
}
