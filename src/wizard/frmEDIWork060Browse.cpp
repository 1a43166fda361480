// Browse mode: an earlier claim database copied into a fresh temporary claim database and shown
// on the two review tabs with the controls that would change the claim hidden or locked.
#include "frmEDIWork060.h"

#include "claim_build/clsEDITemp060.h"
#include "claim_output/clsEDICheongGu060.h"
#include "platform/FileCause.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <QWindow>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

const QString kBrowseTitle = QStringLiteral("EDI 요양급여비용 청구서 확인");

// What the clerk is told when no claim database file stands at the path the host named: nothing
// there, a folder, or another object that is no file. Empty when a file is there (whether it
// reads as a claim database is the load's to find).
QString MissingClaimDatabase(const QString& strPath) {
    struct stat st {};
    QString strSystem;
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0)
        strSystem = QString::fromLocal8Bit(std::strerror(errno));
    else if (S_ISDIR(st.st_mode))
        strSystem = QString::fromLocal8Bit(std::strerror(EISDIR));
    else if (!S_ISREG(st.st_mode))
        strSystem = FileCause::KindOfMode(st.st_mode);
    else
        return QString();
    return QStringLiteral("청구서 파일이 없어 청구서를 열 수 없습니다. 원장실 프로그램에서 "
                          "청구서를 다시 선택하십시오: %1 (%2)")
        .arg(strPath, strSystem);
}

// How long the window system is given to map, place and expose a window before a run goes on
// without it (a display with no window manager never maximises): well above what a window manager
// takes on a busy machine, and short beside the load that waits for it.
constexpr qint64 kPlacingMs = 2000;
// How long the window must go without being exposed again before it counts as placed: a window
// manager that animates a window into place (from its icon, say) exposes it anew at every step, a
// few hundredths of a second apart, and what was drawn before the last step may be lost.
constexpr qint64 kQuietMs = 150;

// Counts the window system's exposures of a window.
class ExposeCount : public QObject {
public:
    explicit ExposeCount(QWindow* window) {
        if (window)
            window->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose)
            ++count;
        return false;
    }
};

// Lets the window system map and expose the shown window and, where it was asked to be maximised,
// give it the whole of its screen's room, before a run holds the thread; the window is drawn as it
// is exposed. The clerk's input and the timers wait until the run is over.
void AwaitPlacing(QWidget& window) {
    // Read before the window system answers: a window manager that maximises late tells the
    // window's state as it is meanwhile (shown, not maximised), and the window is not placed then.
    const bool maximise = window.windowState() & Qt::WindowMaximized;
    const auto placed = [&window, maximise] {
        const QWindow* handle = window.windowHandle();
        if (!handle || !handle->isExposed())
            return false;
        if (!maximise)
            return true;
        const QScreen* screen = window.screen();
        return !screen || window.frameGeometry() == screen->availableGeometry();
    };
    constexpr auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
    const ExposeCount exposed(window.windowHandle());
    int seen = -1;
    QElapsedTimer waited;
    QElapsedTimer quiet;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents(flags);
        if (exposed.count != seen) {
            seen = exposed.count;
            quiet.start();
        }
        if ((placed() && quiet.elapsed() >= kQuietMs) || waited.elapsed() >= kPlacingMs)
            return;
        // The window system answers in its own time; nothing else is there to wait on.
        QThread::msleep(5);
    }
}

} // namespace

bool frmEDIWork060::BrowseOldEDI(const QString& strSelectedCheongGuNum,
                                 const QString& strSelectedInsuType,
                                 const QString& strSelectedGubun,
                                 const QString& strSelectedFileName,
                                 const std::function<void()>& beforeTelling) {
    // The load replaces the temporary claim database: not while another window or program works
    // on it.
    if (!TakeClaimWorkLock(kBrowseTitle, beforeTelling))
        return false;
    // A claim database that is not there is told before the window shows anything of the browse,
    // so no empty browse screen stands behind the message, and before anything is replaced: the
    // earlier temporary claim database stays as it was.
    const QString strMissing = MissingClaimDatabase(strSelectedFileName);
    if (!strMissing.isEmpty()) {
        if (beforeTelling)
            beforeTelling();
        Services::messages().notice(kBrowseTitle, {strMissing}, MessageService::Icon::Warning);
        return false;
    }
    m_bBuilt = false;
    m_bBrowse = true;
    m_bBrowseLoaded = false;
    // The build and the claim-file run are out of reach, not only out of sight: a hidden tab is
    // still visited by Ctrl+Tab, and a hidden menu command or button still runs when triggered.
    SetBuildAndSendReachable(false);
    m_tabs->setTabText(2, QStringLiteral("명세서 확인"));
    m_tabs->setTabText(1, QStringLiteral("청구서 확인"));

    // The window is made the browse's whole before it is shown: the first frame the clerk sees is
    // the browsed claim's, and nothing of it changes size once the window system has placed it.
    // Grown after it is shown, the window's least size made the window ask for a size of its own
    // before the window system's maximising had reached it, and lose the maximising.
    ResetReviewViews();
    insEDICheongGu.reset();
    insEDITemp = std::make_unique<clsEDITemp060>();
    ConnectBuilder();
    insEDITemp->EW_CloseConnect();
    // The statement status rules read the insurance kind from the first tab's options: they
    // follow the browsed claim. The first tab is hidden, so nothing else notices.
    if (strSelectedInsuType == QStringLiteral("보호"))
        m_optInsuSelect[1]->setChecked(true);
    else if (strSelectedInsuType == QStringLiteral("보험"))
        m_optInsuSelect[0]->setChecked(true);
    m_tabs->setCurrentIndex(1);

    const int intYear = LeadingInt16(strSelectedCheongGuNum.left(4));
    const int intMonth = LeadingInt16(strSelectedCheongGuNum.mid(4, 2));

    // Every reference cell is read-only while browsing, whatever the window showed before (a
    // claim of left-out patients keeps the layout of the window's last build).
    if (strSelectedGubun == QStringLiteral("원청구"))
        SetReferenceColumns(false, true);
    else if (strSelectedGubun == QStringLiteral("보완") ||
             strSelectedGubun == QStringLiteral("추가"))
        SetReferenceColumns(true, true);
    LockReviewForBrowse();

    m_sspHiddenFor2Phase->hide();
    setWindowTitle(QStringLiteral("EDI 요양급여비용 청구서 확인 : ") + QString::number(intYear) +
                   QStringLiteral("년 ") + QString::number(intMonth) + QStringLiteral("월 ") +
                   strSelectedInsuType + QStringLiteral(" ") + strSelectedGubun +
                   QStringLiteral("[") + strSelectedCheongGuNum + QStringLiteral("]"));
    m_pbProgress->hide();
    m_lblProgress->setText(QStringLiteral("청구서 및 명세서 읽는 중..."));
    m_lblProgress->adjustSize();
    m_fraProgress->show();

    show();
    // The load holds the thread: whatever the window system has not done for the window by then
    // (mapping it, maximising it, telling the program that it may paint) waits until the load
    // ends, and the clerk watches a black window, at the size a restore gives it, for as long.
    AwaitPlacing(*this);
    PlaceProgressFrame();

    insEDITemp->EP_SetTempDataBaseFileName();
    insEDITemp->EW_CopyEDITempDataBase();
    insEDITemp->EW_CreateConnect();
    // Throws when the claim database or one of its tables cannot be read (also when the fresh
    // temporary database could not be made, so no earlier rows are ever shown as this claim's).
    insEDITemp->EW_CopyCheongguForBrowse(strSelectedFileName);
    OpenReviewViews();

    m_fraProgress->hide();
    m_tabs->setTabEnabled(1, true);
    m_tabs->setTabEnabled(2, true);
    m_sspHiddenFor2Phase->show();
    MakeTabCurrent(1);
    m_tabs->setFocus();

    m_txtCheongGuNote->setReadOnly(true);
    m_cmdSaveCheongGuNote->hide();
    m_bBrowseLoaded = true;
    repaint();
    return true;
}

void frmEDIWork060::AbandonBrowse() {
    // Whatever the window showed before (the host may have opened it for a new claim), nothing in
    // it may build or make claim files once a browse was asked for: the clerk would take it for
    // the browsed claim, and while the work is someone else's, build over the other holder's
    // claim as soon as it lets go.
    m_bBrowse = true; // closes without a question; the next entry call gets a fresh window
    m_bBrowseLoaded = false;
    m_bBuilt = false;
    SetBuildAndSendReachable(false);
    EnablePhaseTabs(false);
    close();
}
