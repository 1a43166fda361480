// The claim-file run while a disk it flushes is slow (another program writing gigabytes there):
// the window keeps answering and names the wait, the clerk's clicks and keys meanwhile neither
// start a second run nor change the claim, and the run still ends with a whole set.
#include "WizardTestFixture.h"
#include "claim_output/SamFileSet.h"
#include "platform/GuardedFolder.h"
#include "platform/SlowCall.h"
#include "support/PlantedObjects.h"

#include <QElapsedTimer>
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
    // space on it and clicks the first tab.
    QAbstractButton* run = button(QStringLiteral("cmdMakeSAMFile"));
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
}
