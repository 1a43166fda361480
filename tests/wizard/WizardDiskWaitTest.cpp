// The claim-file run and the build's refusal for room while a disk they flush is slow (another
// program writing gigabytes there): the window keeps answering and names the wait, no flush of a
// file, a commit or a disk is waited for on the window's thread, the clerk's clicks, keys and
// input-method text meanwhile neither start a second run nor change the claim, and the run still
// ends with a whole set.
#include "DiskWaitFlushes.h"
#include "WizardTestFixture.h"
#include "claim_output/SamFileSet.h"
#include "claim_output/clsEDICheongGu060.h"
#include "platform/GuardedFolder.h"
#include "platform/SlowCall.h"
#include "support/PlantedObjects.h"
#include "support/SmallDisk.h"

#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

using namespace wizardtest;

namespace {

const QString kDone = QStringLiteral("청구용 파일 생성 작업을 완료했습니다.");
const QString kDiskWaiting = QStringLiteral("디스크에 기록이 끝나기를 기다리는 중...");
const QStringList kSet = {"H010", "K020.1", "K020.2", "K020.3", "K020.4", "MEDLOG.ENC"};
// What every flush of a disk is made to take, and the longest the window may go without a tick
// of its timer meanwhile.
constexpr qint64 kPauseMs = 1000;
constexpr qint64 kLongestStillMs = 400;
// How many of the run's waits are made that slow: the first one stands for them all.
constexpr int kSlowWaits = 2;
// What every flush is made to take where the flushes are counted by thread.
constexpr int kFlushPauseMs = 20;

class DiskWait : public WizardFixture {
protected:
    void SetUp() override {
        WizardFixture::SetUp();
        open();
        buildFirstClaim();
        ASSERT_NO_FATAL_FAILURE(selectCleanStatements());
        for (const QString& name : kSet)
            ASSERT_TRUE(planted::writeBytes(input(name), "earlier claim " + name.toUtf8()));
        services.messages().clear();
        tabs()->setCurrentIndex(3);
    }
    void TearDown() override {
        SlowCall::TestHook() = nullptr;
        WizardFixture::TearDown();
    }

    QString input(const QString& name) const {
        return ktedi.filePath(QStringLiteral("tr/GEN_IN/") + name);
    }
    QByteArray bytesOf(const QString& name) const {
        QFile f(input(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    qsizetype claimDataBases() const {
        return QDir(home.file(QStringLiteral("EDI_DATA_060")))
            .entryList({QStringLiteral("*.MDB")}, QDir::Files)
            .filter(QRegularExpression(QStringLiteral("^[0-9]{10}")))
            .size();
    }
};

} // namespace

TEST_F(DiskWait, TheWindowAnswersWhileTheDiskIsFlushedAndTakesNoSecondRun) {
    // Every flush pauses on the thread that makes it, watching the window's ticks meanwhile.
    std::atomic<int> ticks{0};
    std::atomic<bool> pausing{false};
    std::atomic<int> pauses{0};
    std::atomic<qint64> longestStill{0};
    SlowCall::TestHook() = [&] {
        if (pauses >= kSlowWaits)
            return;
        pausing = true;
        QElapsedTimer paused;
        QElapsedTimer still;
        paused.start();
        still.start();
        int seen = ticks;
        while (paused.elapsed() < kPauseMs) {
            QThread::msleep(2);
            if (ticks != seen) {
                seen = ticks;
                still.restart();
            }
            longestStill = std::max<qint64>(longestStill, still.elapsed());
        }
        pausing = false;
        ++pauses;
    };

    // The window's timer; during the first pause the clerk clicks the button again, presses
    // space on it, clicks the first tab and types Korean through the input method into a field of
    // the window.
    QAbstractButton* run = button(QStringLiteral("cmdMakeSAMFile"));
    QLineEdit field(tabs()->widget(3));
    field.show();
    QVariant fieldAnswered;
    auto* working = child<QLabel>(QStringLiteral("lblCurrentWorking"));
    QTabBar* tabBar = tabs()->tabBar();
    bool clicked = false;
    bool named = false;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        if (!pausing)
            return;
        named = named || working->text() == kDiskWaiting;
        if (clicked)
            return;
        clicked = true;
        QTest::mouseClick(run, Qt::LeftButton);
        QTest::keyClick(run, Qt::Key_Space);
        QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(0).center());
        QInputMethodEvent composing(QStringLiteral("ㅎ"), {});
        QCoreApplication::sendEvent(&field, &composing);
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("한글"));
        QCoreApplication::sendEvent(&field, &committed);
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(&field, &query);
        fieldAnswered = query.value(Qt::ImEnabled);
    });
    ticker.start();

    const qint64 rows = historyRows();
    const qsizetype databases = claimDataBases();
    manInfo->answers = {{true, 1, 20, 0}, {true, 1, 20, 0}};
    services.messages().scriptAnswers({true, true}); // the differential result
    press(QStringLiteral("cmdMakeSAMFile"));
    // Whatever the clicks left queued has its turn now.
    QTest::qWait(50);
    ticker.stop();

    EXPECT_GE(pauses, 1);
    EXPECT_LT(longestStill, kLongestStillMs) << "the window stood still while the disk was flushed";
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(named) << "the line under the button did not name the wait";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(working->text(), QString());

    // One run, ended with a whole set; the claim stays on the fourth tab.
    EXPECT_EQ(manInfo->calls.size(), 1) << "the writer dialog was asked again";
    EXPECT_EQ(historyRows(), rows + 1);
    EXPECT_EQ(claimDataBases(), databases + 1);
    EXPECT_EQ(shownTexts().filter(kDone).size(), 1) << shownTexts().join(" | ").toStdString();
    for (const QString& name : kSet) {
        EXPECT_EQ(GuardedFolder::KindAt(input(name)), GuardedFolder::Kind::File)
            << name.toStdString();
        EXPECT_NE(bytesOf(name), "earlier claim " + name.toUtf8()) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(input(QString::fromLatin1(SamFileSet::kStagingFolder))));
    EXPECT_EQ(tabs()->currentIndex(), 3);
    EXPECT_EQ(field.text(), QString()) << "input-method text reached a field during the wait";
    EXPECT_FALSE(fieldAnswered.toBool()) << "a field took input-method text during the wait";
    // Past the wait the same text is the field's.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("한글"));
    QCoreApplication::sendEvent(&field, &committed);
    EXPECT_EQ(field.text(), QStringLiteral("한글"));
}

TEST_F(DiskWait, NoFlushOfTheRunIsWaitedForOnTheWindowsThread) {
    // Every flush of a file, a commit's included, and of a disk is slow and counted by thread.
    const diskwait::SlowFlushes slow(kFlushPauseMs, kFlushPauseMs);
    const qint64 rows = historyRows();
    const qsizetype databases = claimDataBases();
    manInfo->answers = {{true, 1, 20, 0}, {true, 1, 20, 0}};
    services.messages().scriptAnswers({true, true}); // the differential result
    press(QStringLiteral("cmdMakeSAMFile"));
    const diskwait::Flushes& flushes = slow.flushes();

    EXPECT_EQ(shownTexts().filter(kDone).size(), 1) << shownTexts().join(" | ").toStdString();
    EXPECT_EQ(historyRows(), rows + 1);
    EXPECT_EQ(claimDataBases(), databases + 1);
    for (const QString& name : kSet)
        EXPECT_NE(bytesOf(name), "earlier claim " + name.toUtf8()) << name.toStdString();
    EXPECT_GT(flushes.all, 0);
    EXPECT_GE(flushes.disks, 1);
    EXPECT_EQ(flushes.onWindowThread, 0) << "files or commits flushed on the window's thread";
    EXPECT_EQ(flushes.disksOnWindowThread, 0) << "a disk flushed on the window's thread";
}

namespace {

// The build on an EDI_DATA_060 (a link to a small disk) too full for the temporary claim
// database, as the clerk's technician finds it.
class DiskWaitOfRefusal : public WizardFixture {
protected:
    void SetUp() override {
        WizardFixture::SetUp();
        if (!disk.mounted())
            GTEST_SKIP() << "no small file system can be mounted here";
        onDisk = disk.file(QStringLiteral("EDI_DATA_060"));
        ASSERT_TRUE(QDir().mkpath(onDisk));
        QDir(clsEDICheongGu060::DataFolder()).removeRecursively();
        ASSERT_TRUE(QFile::link(onDisk, clsEDICheongGu060::DataFolder()));
        open();
        services.messages().clear();
        // Room for the lock file and the template's copy, not for the month's statements.
        disk.fill(QFileInfo(home.file(QStringLiteral("EDISTRCT060.MDB"))).size() + 8 * 1024);
        settings(0, 0, QStringLiteral("2005"), QStringLiteral("3"));
    }
    SmallDisk disk{2 * 1024 * 1024};
    QString onDisk;
};

} // namespace

TEST_F(DiskWaitOfRefusal, TheDiskIsWrittenOutOffTheWindowsThreadAndTheWindowAnswers) {
    // The refusal writes the disk out before it reads its room: that flush pauses long, watching
    // the window's ticks (the build's steps hold the window's thread, its flushes pause briefly).
    std::atomic<int> ticks{0};
    const diskwait::SlowFlushes slow(kFlushPauseMs, kPauseMs, &ticks);
    auto* progress = child<QLabel>(QStringLiteral("lblProgress"));
    bool named = false;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        named = named || progress->text() == kDiskWaiting;
    });
    ticker.start();
    press(QStringLiteral("cmdCreateEDI"));
    ticker.stop();
    const diskwait::Flushes& flushes = slow.flushes();

    const QString text = shownTexts().join(QStringLiteral(" | "));
    EXPECT_TRUE(
        text.contains(QStringLiteral("디스크 공간이 부족합니다: 임시 청구 데이터베이스에 약")))
        << text.toStdString();
    EXPECT_TRUE(phaseTabsDisabled());
    EXPECT_EQ(QDir(onDisk)
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .join(u' ')
                  .toStdString(),
              "EDITEMP.LCK");
    EXPECT_GE(flushes.disks, 1);
    EXPECT_EQ(flushes.disksOnWindowThread, 0) << "the disk was written out on the window's thread";
    EXPECT_LT(flushes.longestStill, kLongestStillMs)
        << "the window stood still while the disk was written out";
    EXPECT_TRUE(named) << "the progress frame did not name the wait";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
