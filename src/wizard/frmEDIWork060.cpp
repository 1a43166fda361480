// The claim wizard's frame: window, tab strip, progress frame, menus, keys and closing; the
// reset for a new claim; the first tab with its settings handling.
#include "frmEDIWork060.h"

#include "claim_build/ClaimWorkLock.h"
#include "claim_build/clsEDITemp060.h"
#include "claim_output/clsEDICheongGu060.h"
#include "dialogs/modDialogSupport.h"
#include "platform/EdiError.h"
#include "platform/Services.h"
#include "startup/SelectAllText.h"
#include "startup/clsFormPosition.h"
#include "startup/modKeyBoard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

std::unique_ptr<frmEDIWork060>& holder() {
    static std::unique_ptr<frmEDIWork060> window;
    return window;
}

const char* const kTabCaptions[] = {"1단계:청구년월 선택", "2단계:청구서 확인",
                                    "3단계:명세서 화면검증", "4단계:EDI 송신"};

const char* const kWindowCaption = "[Velmora] 건강보험 EDI 청구 - SQL 엔진 버전(20041231)";

// An up-down stepping the number in its text box within its limits (properties "minimum" and
// "maximum"); it stands at the right edge of the box.
class UpDown : public QWidget {
public:
    UpDown(QWidget* parent, QLineEdit* buddy, int minimum, int maximum) : QWidget(parent) {
        setProperty("minimum", minimum);
        setProperty("maximum", maximum);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        for (QToolButton* b : {up, down}) {
            b->setFixedSize(16, 11);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRepeat(true);
            layout->addWidget(b);
        }
        connect(up, &QToolButton::clicked, this, [this, buddy]() { step(buddy, 1); });
        connect(down, &QToolButton::clicked, this, [this, buddy]() { step(buddy, -1); });
    }

private:
    void step(QLineEdit* buddy, int delta) {
        const int lo = property("minimum").toInt();
        const int hi = property("maximum").toInt();
        int value = frmEDIWork060::LeadingInt16(buddy->text());
        value = std::clamp(value + delta, lo, std::max(lo, hi));
        buddy->setText(QString::number(value));
    }
};

// Sees every key press of the application before the focused control does and hands those of
// the wizard's window to its frame-key handling.
class FormKeyFilter : public QObject {
public:
    FormKeyFilter(QWidget* window, std::function<bool(QKeyEvent*)> handle)
        : QObject(window), m_window(window), m_handle(std::move(handle)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        if (static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        return m_handle(static_cast<QKeyEvent*>(event));
    }

private:
    QWidget* m_window;
    std::function<bool(QKeyEvent*)> m_handle;
};

// The control's layout keeps its room while it is hidden.
void keepRoomWhenHidden(QWidget* control) {
    QSizePolicy kept = control->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    control->setSizePolicy(kept);
}

// The progress frame "진행 상황". It is shown while a run holds the thread, so no paint event would
// reach it before the run ends: it draws itself whole (border, caption, bar and label) the moment
// it is shown, and remembers in the property "drawn" whether it has been drawn since.
class ProgressFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void showEvent(QShowEvent* event) override {
        QGroupBox::showEvent(event);
        setProperty("drawn", false);
        repaint();
    }
    void paintEvent(QPaintEvent* event) override {
        QGroupBox::paintEvent(event);
        setProperty("drawn", true);
    }
};

QGroupBox* makeGroup(QWidget* parent, const QString& objectName, const QString& caption) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(objectName);
    return box;
}

} // namespace

frmEDIWork060& frmEDIWork060::instance() {
    auto& w = holder();
    if (!w)
        w.reset(new frmEDIWork060()); // private constructor: make_unique cannot reach it
    return *w;
}

bool frmEDIWork060::exists() {
    return holder() != nullptr;
}

void frmEDIWork060::destroyInstance() {
    holder().reset();
}

std::unique_ptr<frmEDIWork060> frmEDIWork060::createSecondWindow() {
    return std::unique_ptr<frmEDIWork060>(new frmEDIWork060()); // private constructor
}

frmEDIWork060& frmEDIWork060::instanceForEntry() {
    auto& w = holder();
    if (!w || !w->m_bBrowse)
        return instance();
    std::unique_ptr<frmEDIWork060> old = std::move(w);
    frmEDIWork060& fresh = instance();
    fresh.m_strCheongGuFileName = old->m_strCheongGuFileName;
    fresh.m_strOldDoctorCount = old->m_strOldDoctorCount;
    fresh.m_strOldDateCount = old->m_strOldDateCount;
    fresh.m_strOldChadungJisu = old->m_strOldChadungJisu;
    // The replaced window goes without counting as the last window closed.
    old->setAttribute(Qt::WA_QuitOnClose, false);
    old->hide();
    old.reset();
    return fresh;
}

frmEDIWork060::frmEDIWork060(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmEDIWork060"));
    buildFrame();
    m_formKeys = new FormKeyFilter(this, [this](QKeyEvent* key) { return FormKeyDown(key); });
    qApp->installEventFilter(m_formKeys);
}

frmEDIWork060::~frmEDIWork060() {
    if (qApp && m_formKeys)
        qApp->removeEventFilter(m_formKeys);
    // The claim-database writer and the claim builder go before the views of the review, which
    // the window's children release afterwards.
    insEDICheongGu.reset();
    insEDITemp.reset();
}

void frmEDIWork060::buildFrame() {
    auto* fileMenu = menuBar()->addMenu(QStringLiteral("파일"));
    fileMenu->setObjectName(QStringLiteral("mnuEDIFile"));
    QAction* exitAction = fileMenu->addAction(QStringLiteral("종료"));
    exitAction->setObjectName(QStringLiteral("mnuEDIFileExit"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    buildEdiMenus();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    // The tabs take the window's whole width: on a small screen every pixel goes to the grids.
    layout->setContentsMargins(2, 2, 2, 2);
    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("c1tabEDIWork"));
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QWidget(m_tabs);
        panel->setObjectName(QStringLiteral("sspTabPanel(%1)").arg(i));
        m_tabs->addTab(panel, QString::fromUtf8(kTabCaptions[i]));
    }
    layout->addWidget(m_tabs);
    buildFirstTab(m_tabs->widget(0));
    buildSecondTab(m_tabs->widget(1));
    buildFourthTab(m_tabs->widget(3));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        RunGuarded(QStringLiteral("보험 청구 작업"),
                   [this, index]() { c1tabEDIWork_Switch(index); });
    });
    // Enter on the tab strip moves to the next control.
    modKeyBoard::InstallEnterToTab(m_tabs->tabBar());

    // The progress frame floats over the window; PlaceProgressFrame puts it in place.
    m_fraProgress = new ProgressFrame(QStringLiteral("진행 상황"), central);
    m_fraProgress->setObjectName(QStringLiteral("fraProgress"));
    auto* progressLayout = new QVBoxLayout(m_fraProgress);
    m_pbProgress = new QProgressBar(m_fraProgress);
    m_pbProgress->setObjectName(QStringLiteral("pbProgress"));
    m_lblProgress = new QLabel(m_fraProgress);
    m_lblProgress->setObjectName(QStringLiteral("lblProgress"));
    progressLayout->addWidget(m_pbProgress);
    progressLayout->addWidget(m_lblProgress);
    m_fraProgress->setFixedSize(420, 90);
    m_fraProgress->hide();

    setCentralWidget(central);
}

void frmEDIWork060::EnablePhaseTabs(bool enabled) {
    for (int i = 1; i < 4; ++i)
        m_tabs->setTabEnabled(i, enabled && (i != 3 || !m_bBrowse));
}

void frmEDIWork060::SetBuildAndSendReachable(bool bReachable) {
    m_mnuEDISetup->menuAction()->setVisible(bReachable);
    m_mnuEDISetup->menuAction()->setEnabled(bReachable);
    m_actEDISendOldDocument->setVisible(bReachable);
    m_actEDISendOldDocument->setEnabled(bReachable);
    m_tabs->setTabVisible(3, bReachable);
    m_tabs->setTabVisible(0, bReachable);
    // A disabled tab takes its page's controls with it. Tab 0 is always enabled in a claim;
    // tab 3 waits for a build (EnablePhaseTabs).
    m_tabs->setTabEnabled(0, bReachable);
    if (!bReachable)
        m_tabs->setTabEnabled(3, false);
}

void frmEDIWork060::RunGuarded(const QString& strTitle, const std::function<void()>& work) {
    modDialogSupport::GuardStyle style;
    style.icon = MessageService::Icon::Warning;
    style.lead = QStringLiteral("작업 도중 오류가 발생했습니다.");
    // A run that stopped on an error runs no more: its progress goes out of sight.
    style.onError = [this] {
        m_fraProgress->hide();
        if (m_pbCopyProgress)
            m_pbCopyProgress->hide();
    };
    modDialogSupport::RunGuarded(strTitle, work, style);
}

// ---- Claim settings ----

double frmEDIWork060::LeadingNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    auto isDigit = [&](qsizetype k) {
        return k < n && text[k].unicode() >= '0' && text[k].unicode() <= '9';
    };
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    qsizetype end = i;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype k = i + 1;
        if (k < n && (text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-')))
            ++k;
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            end = k;
        }
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

int frmEDIWork060::LeadingInt16(const QString& text) {
    const double r = std::nearbyint(LeadingNumber(text)); // half to even
    if (r < -32768.0 || r > 32767.0)
        return 0;
    return static_cast<int>(r);
}

int frmEDIWork060::InsuKind() const {
    return m_optInsuSelect[0]->isChecked() ? 0 : 1;
}

int frmEDIWork060::CheongGuKind() const {
    for (int i = 0; i < 4; ++i) {
        if (m_optCheongGuSelect[i]->isChecked())
            return i;
    }
    return 3;
}

int frmEDIWork060::ClaimYear() const {
    return LeadingInt16(m_txtCheongGuYear->text());
}

int frmEDIWork060::ClaimMonth() const {
    return LeadingInt16(m_txtCheongGuMonth->text());
}

// ---- The first tab ----

void frmEDIWork060::CentreOnPage(QWidget* panel, QWidget* content) {
    auto* outer = new QGridLayout(panel);
    outer->setRowStretch(0, 1);
    outer->setRowStretch(2, 1);
    outer->setColumnStretch(0, 1);
    outer->setColumnStretch(2, 1);
    outer->addWidget(content, 1, 1);
}

void frmEDIWork060::buildFirstTab(QWidget* panel) {
    m_fraWorkSelect =
        makeGroup(panel, QStringLiteral("fraWorkSelect"), QStringLiteral("보험 청구 설정"));
    CentreOnPage(panel, m_fraWorkSelect);
    auto* grid = new QGridLayout(m_fraWorkSelect);

    auto* fraInsu =
        makeGroup(m_fraWorkSelect, QStringLiteral("fraInsuSelect"), QStringLiteral("보험구분"));
    auto* insuLayout = new QVBoxLayout(fraInsu);
    const QString insuCaptions[] = {QStringLiteral("건강보험"), QStringLiteral("의료급여")};
    for (int i = 0; i < 2; ++i) {
        m_optInsuSelect[i] = new QRadioButton(insuCaptions[i], fraInsu);
        m_optInsuSelect[i]->setObjectName(QStringLiteral("optInsuSelect(%1)").arg(i));
        insuLayout->addWidget(m_optInsuSelect[i]);
        connect(m_optInsuSelect[i], &QRadioButton::toggled, this, [this](bool ticked) {
            if (ticked)
                RunGuarded(QStringLiteral("보험 청구 작업"), [this]() { optInsuSelect_Click(); });
        });
    }
    m_optInsuSelect[0]->setChecked(true);

    auto* fraKind =
        makeGroup(m_fraWorkSelect, QStringLiteral("fraCheongGuSelect"), QStringLiteral("청구구분"));
    auto* kindLayout = new QVBoxLayout(fraKind);
    const QString kindCaptions[] = {QStringLiteral("원청구"), QStringLiteral("보완청구"),
                                    QStringLiteral("추가청구"), QStringLiteral("원청구누락분")};
    for (int i = 0; i < 4; ++i) {
        m_optCheongGuSelect[i] = new QRadioButton(kindCaptions[i], fraKind);
        m_optCheongGuSelect[i]->setObjectName(QStringLiteral("optCheongGuSelect(%1)").arg(i));
        kindLayout->addWidget(m_optCheongGuSelect[i]);
    }

    auto* fraYearMonth = makeGroup(m_fraWorkSelect, QStringLiteral("fraCheongGuYearMonth"),
                                   QStringLiteral("청구년월"));
    auto* ymLayout = new QHBoxLayout(fraYearMonth);
    m_txtCheongGuYear = new QLineEdit(fraYearMonth);
    m_txtCheongGuYear->setObjectName(QStringLiteral("txtCheongGuYear"));
    m_txtCheongGuYear->setMaxLength(4);
    m_txtCheongGuYear->setFixedWidth(56);
    m_udCheonguYear = new UpDown(fraYearMonth, m_txtCheongGuYear, 2001, 2010);
    m_udCheonguYear->setObjectName(QStringLiteral("udCheonguYear"));
    m_txtCheongGuMonth = new QLineEdit(fraYearMonth);
    m_txtCheongGuMonth->setObjectName(QStringLiteral("txtCheongGuMonth"));
    m_txtCheongGuMonth->setMaxLength(2);
    m_txtCheongGuMonth->setFixedWidth(36);
    m_udCheonguMonth = new UpDown(fraYearMonth, m_txtCheongGuMonth, 1, 12);
    m_udCheonguMonth->setObjectName(QStringLiteral("udCheonguMonth"));
    ymLayout->addWidget(m_txtCheongGuYear);
    ymLayout->addWidget(m_udCheonguYear);
    ymLayout->addWidget(new QLabel(QStringLiteral("년"), fraYearMonth));
    ymLayout->addWidget(m_txtCheongGuMonth);
    ymLayout->addWidget(m_udCheonguMonth);
    ymLayout->addWidget(new QLabel(QStringLiteral("월"), fraYearMonth));

    m_chkPeriod = new QCheckBox(QStringLiteral("청구 일자 범위 지정"), m_fraWorkSelect);
    m_chkPeriod->setObjectName(QStringLiteral("chkPeriod"));
    m_fraPeriod = new QFrame(m_fraWorkSelect);
    m_fraPeriod->setObjectName(QStringLiteral("fraPeriod"));
    auto* periodLayout = new QHBoxLayout(m_fraPeriod);
    periodLayout->setContentsMargins(0, 0, 0, 0);
    m_txtStartDay = new QLineEdit(m_fraPeriod);
    m_txtStartDay->setObjectName(QStringLiteral("txtStartDay"));
    m_txtEndDay = new QLineEdit(m_fraPeriod);
    m_txtEndDay->setObjectName(QStringLiteral("txtEndDay"));
    for (QLineEdit* box : {m_txtStartDay, m_txtEndDay}) {
        box->setAlignment(Qt::AlignRight);
        box->setMaxLength(2);
        box->setFixedWidth(36);
    }
    m_udStartDay = new UpDown(m_fraPeriod, m_txtStartDay, 1, 31);
    m_udStartDay->setObjectName(QStringLiteral("udStartDay"));
    m_udEndDay = new UpDown(m_fraPeriod, m_txtEndDay, 1, 31);
    m_udEndDay->setObjectName(QStringLiteral("udEndDay"));
    periodLayout->addWidget(m_txtStartDay);
    periodLayout->addWidget(m_udStartDay);
    periodLayout->addWidget(new QLabel(QStringLiteral("~"), m_fraPeriod));
    periodLayout->addWidget(m_txtEndDay);
    periodLayout->addWidget(m_udEndDay);
    for (QWidget* w : {static_cast<QWidget*>(m_fraPeriod), static_cast<QWidget*>(m_txtStartDay),
                       m_udStartDay, static_cast<QWidget*>(m_txtEndDay), m_udEndDay})
        w->setEnabled(false);

    m_chkUseOldCheongGu = new QCheckBox(QStringLiteral("이전 청구서 이용"), m_fraWorkSelect);
    m_chkUseOldCheongGu->setObjectName(QStringLiteral("chkUseOldCheongGu"));
    m_chkUseOldCheongGu->setToolTip(
        QStringLiteral("이전 청구서를 이용하여 보완/추가 청구를 실행(권장)"));
    // Shown for a supplementary or additional claim only, its row keeps its room for the other
    // kinds too: the controls below stay where the clerk aims while the kind changes.
    keepRoomWhenHidden(m_chkUseOldCheongGu);
    m_chkUseOldCheongGu->hide();

    // The two build buttons share one place; the claim kind shows one of them.
    auto* buttons = new QWidget(m_fraWorkSelect);
    auto* buttonGrid = new QGridLayout(buttons);
    buttonGrid->setContentsMargins(0, 0, 0, 0);
    m_cmdCreateEDI = modDialogSupport::MakeActionButton(
        buttons, QStringLiteral("cmdCreateEDI"), QStringLiteral("청구서/명세서 생성"), [this]() {
            if (!m_bBrowse) // a browsed claim is never rebuilt
                RunGuarded(QStringLiteral("보험 청구 작업"), [this]() { cmdCreateEDI_Click(); });
        });
    m_cmdCreateEDIAfterInsuCustSelect = modDialogSupport::MakeActionButton(
        buttons, QStringLiteral("cmdCreateEDIAfterInsuCustSelect"),
        QStringLiteral("누락원청구 대상 선택"), [this]() {
            if (!m_bBrowse)
                RunGuarded(QStringLiteral("보험 청구 작업"),
                           [this]() { cmdCreateEDIAfterInsuCustSelect_Click(); });
        });
    buttonGrid->addWidget(m_cmdCreateEDI, 0, 0);
    buttonGrid->addWidget(m_cmdCreateEDIAfterInsuCustSelect, 0, 0);
    // Their place is as large as the larger one, whichever shows.
    for (QWidget* b : {m_cmdCreateEDI, m_cmdCreateEDIAfterInsuCustSelect})
        keepRoomWhenHidden(b);
    m_cmdCreateEDIAfterInsuCustSelect->hide();

    grid->addWidget(fraInsu, 0, 0);
    grid->addWidget(fraKind, 0, 1);
    grid->addWidget(fraYearMonth, 0, 2);
    auto* periodRow = new QHBoxLayout();
    periodRow->addWidget(m_chkPeriod);
    periodRow->addWidget(m_fraPeriod);
    periodRow->addStretch(1);
    grid->addLayout(periodRow, 1, 0, 1, 3);
    grid->addWidget(m_chkUseOldCheongGu, 2, 0, 1, 3);
    grid->addWidget(buttons, 3, 0, 1, 3);

    // The claim kind's option buttons act when an option becomes ticked; ticking the first one
    // here sets the start state of the controls that depend on it.
    for (int i = 0; i < 4; ++i) {
        connect(m_optCheongGuSelect[i], &QRadioButton::toggled, this, [this](bool ticked) {
            if (ticked)
                RunGuarded(QStringLiteral("보험 청구 작업"),
                           [this]() { optCheongGuSelect_Click(); });
        });
    }
    m_optCheongGuSelect[0]->setChecked(true);

    for (QLineEdit* box : {m_txtCheongGuYear, m_txtCheongGuMonth}) {
        connect(box, &QLineEdit::textChanged, this, [this]() {
            RunGuarded(QStringLiteral("보험 청구 작업"),
                       [this]() { txtCheongGuYearMonth_Change(); });
        });
        modGlobal::SelectAllTextOnFocus(box);
    }
    connect(m_chkPeriod, &QCheckBox::toggled, this, [this]() {
        RunGuarded(QStringLiteral("청구 일자 범위 지정"), [this]() { chkPeriod_Click(); });
    });

    QList<QWidget*> enterControls = {m_txtCheongGuYear, m_txtCheongGuMonth, m_chkPeriod,
                                     m_chkUseOldCheongGu};
    for (QRadioButton* o : m_optInsuSelect)
        enterControls << o;
    for (QRadioButton* o : m_optCheongGuSelect)
        enterControls << o;
    for (QWidget* w : enterControls)
        modKeyBoard::InstallEnterToTab(w);
}

void frmEDIWork060::optInsuSelect_Click() {
    EnablePhaseTabs(false);
}

void frmEDIWork060::optCheongGuSelect_Click() {
    EnablePhaseTabs(false);
    const int kind = CheongGuKind();
    const bool bOld = kind == 1 || kind == 2;
    m_chkUseOldCheongGu->setVisible(bOld);
    m_chkUseOldCheongGu->setChecked(bOld);
    m_chkPeriod->setChecked(false);
    m_chkPeriod->setEnabled(kind == 0);
    m_cmdCreateEDI->setVisible(kind != 3);
    m_cmdCreateEDIAfterInsuCustSelect->setVisible(kind == 3);
}

void frmEDIWork060::txtCheongGuYearMonth_Change() {
    EnablePhaseTabs(false);
    // Clearing a ticked box runs the day-range handling itself; it runs once more so that the
    // day boxes are emptied and disabled also when the box was already clear.
    m_chkPeriod->setChecked(false);
    chkPeriod_Click();
}

void frmEDIWork060::chkPeriod_Click() {
    const QList<QWidget*> controls = {m_fraPeriod, m_txtStartDay, m_udStartDay, m_txtEndDay,
                                      m_udEndDay};
    if (m_chkPeriod->isChecked()) {
        // The month's first day from the two boxes; a range is never switched on from a year and
        // month that make no date.
        const QDate first(LeadingInt16(m_txtCheongGuYear->text()),
                          LeadingInt16(m_txtCheongGuMonth->text()), 1);
        if (!first.isValid() || first.year() < 1) {
            Services::messages().notice(QStringLiteral("청구 일자 범위 지정"),
                                        {QStringLiteral("청구년월이 잘못 설정되어 있습니다."),
                                         QStringLiteral("청구년월을 먼저 바르게 설정하십시오.")});
            m_chkPeriod->setChecked(false); // runs the handling for the cleared box
            return;
        }
        const int lastDay = first.addMonths(1).addDays(-1).day();
        m_txtStartDay->setText(QStringLiteral("1"));
        m_txtEndDay->setText(QString::number(lastDay));
        m_udStartDay->setProperty("maximum", lastDay);
        m_udEndDay->setProperty("maximum", lastDay);
        for (QWidget* w : controls)
            w->setEnabled(true);
    } else {
        m_txtStartDay->clear();
        m_txtEndDay->clear();
        for (QWidget* w : controls)
            w->setEnabled(false);
    }
}

// ---- Entry and reset ----

int frmEDIWork060::EDICheongGu060() {
    m_bBrowse = false;
    m_bBrowseLoaded = false;
    SetBuildAndSendReachable(true);
    m_tabs->setTabText(2, QString::fromUtf8(kTabCaptions[2]));
    m_tabs->setTabText(1, QString::fromUtf8(kTabCaptions[1]));
    m_optInsuSelect[0]->setChecked(true);
    m_optCheongGuSelect[0]->setChecked(true);
    setWindowTitle(QString::fromUtf8(kWindowCaption));
    const QDate previous = Services::clock().today().addMonths(-1);
    m_txtCheongGuYear->setText(QString::number(previous.year()));
    m_txtCheongGuMonth->setText(QString::number(previous.month()));
    EnablePhaseTabs(false);
    // New unopened review views bound to their grids, and the drop-down lists.
    ResetReviewViews();
    // The previous claim builder goes with whatever it held.
    m_bBuilt = false;
    insEDICheongGu.reset();
    insEDITemp = std::make_unique<clsEDITemp060>();
    ConnectBuilder();
    m_fraProgress->hide();
    // What an earlier browse load of this window locked on the second tab is open again.
    m_txtCheongGuNote->setReadOnly(false);
    m_cmdSaveCheongGuNote->show();
    m_sspHiddenFor2Phase->show();
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        modKeyBoard::DisableIme(button);
    m_tabs->setCurrentIndex(0);
    show();
    return 0;
}

void frmEDIWork060::placeForEntry(double factor) {
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        clsFormPosition::CenterScreen(this, static_cast<float>(factor));
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void frmEDIWork060::ConnectBuilder() {
    connect(insEDITemp.get(), &clsEDITemp060::MaxInfo, this, &frmEDIWork060::builder_MaxInfo);
    connect(insEDITemp.get(), &clsEDITemp060::CurrentInfo, this,
            &frmEDIWork060::builder_CurrentInfo);
}

// ---- Progress ----

namespace {
// Between the first and the last value of a step a bar is redrawn at most this often: smooth to
// the eye, and the drawing no longer costs the run more than the rows it counts.
constexpr qint64 kProgressIntervalMs = 40;
// The room between the settings of the first tab and the progress frame below them.
constexpr int kProgressGap = 16;
} // namespace

void frmEDIWork060::ShowBarMaximum(QProgressBar* bar, QElapsedTimer& shown, int lngCount) {
    const bool bAppears = bar->isHidden();
    bar->show();
    // A maximum not above the minimum is refused; the bar keeps its setting.
    if (lngCount > 0)
        bar->setRange(0, lngCount);
    shown.invalidate(); // the step's first value is shown whenever it comes
    // A bar that appears moves what is beside it: its frame is drawn anew.
    PaintProgress(bar, bAppears);
}

void frmEDIWork060::ShowBarValue(QProgressBar* bar, QElapsedTimer& shown, int lngCurrent) {
    // A value outside the range is refused; the bar keeps its setting.
    if (lngCurrent < bar->minimum() || lngCurrent > bar->maximum())
        return;
    const bool bLast = lngCurrent == bar->maximum();
    if (!bLast && shown.isValid() && shown.elapsed() < kProgressIntervalMs)
        return;
    // The bar redraws itself when the new value shows (a longer bar, another percentage).
    bar->setValue(lngCurrent);
    PaintProgress(bar, false);
    shown.start();
}

void frmEDIWork060::PaintProgress(QProgressBar* bar, bool bWithFrame) {
    // A run holds the thread, so nothing reaches the screen unless it is drawn here and now. The
    // progress frame is drawn whole (border and caption too) until it has been drawn once.
    QWidget* frame = bar->parentWidget();
    const bool bInFrame = frame == m_fraProgress;
    if (bInFrame && (bWithFrame || !m_fraProgress->property("drawn").toBool())) {
        if (m_fraProgress->isVisible())
            m_fraProgress->repaint();
    } else if (bWithFrame && bar->isVisible()) {
        frame->repaint();
    }
}

void frmEDIWork060::builder_MaxInfo(int lngCount) {
    ShowBarMaximum(m_pbProgress, m_pbProgressShown, lngCount);
}

void frmEDIWork060::builder_CurrentInfo(int lngCurrent) {
    ShowBarValue(m_pbProgress, m_pbProgressShown, lngCurrent);
}

void frmEDIWork060::cheongGu_MaxInfo(int lngCount) {
    ShowBarMaximum(m_pbCopyProgress, m_pbCopyProgressShown, lngCount);
}

void frmEDIWork060::cheongGu_CurrentInfo(int lngCurrent) {
    ShowBarValue(m_pbCopyProgress, m_pbCopyProgressShown, lngCurrent);
}

void frmEDIWork060::PlaceProgressFrame() {
    QWidget* client = centralWidget();
    int left = (client->width() - m_fraProgress->width()) / 2;
    int top = (client->height() - m_fraProgress->height()) * 3 / 4;
    QWidget* page = m_tabs->widget(0);
    if (m_tabs->currentWidget() == page && m_fraWorkSelect->isVisibleTo(this)) {
        // A build of the first tab: the frame stands just below "보험 청구 설정", clear of the
        // settings and of the build button the clerk has just pressed. A window made smaller
        // than a screen leaves it less room there; it then keeps to the tab's bottom.
        const QRect settings(m_fraWorkSelect->mapTo(client, QPoint(0, 0)), m_fraWorkSelect->size());
        const QRect room(page->mapTo(client, QPoint(0, 0)), page->size());
        left = settings.center().x() - m_fraProgress->width() / 2;
        top = std::min(settings.bottom() + 1 + kProgressGap,
                       room.bottom() + 1 - m_fraProgress->height());
    }
    m_fraProgress->move(left, top);
    m_fraProgress->raise();
    repaint();
}

void frmEDIWork060::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (m_fraProgress && m_fraProgress->isVisible())
        PlaceProgressFrame();
}

// ---- Keys and closing ----

bool frmEDIWork060::FormKeyDown(QKeyEvent* key) {
    if (!(key->modifiers() & Qt::ControlModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    case Qt::Key_Down:
        modKeyBoard::ResetShiftCtrl();
        // Tab, handled before the key handling returns.
        focusNextChild();
        return true;
    case Qt::Key_Up: {
        modKeyBoard::ResetShiftCtrl();
        // Shift+Tab, sent without waiting.
        QCoreApplication::postEvent(
            this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier));
        return true;
    }
    default:
        return false;
    }
}

void frmEDIWork060::closeEvent(QCloseEvent* event) {
    if (!m_bBrowse &&
        !Services::messages().ask(QStringLiteral("보험 급여 청구"),
                                  {QStringLiteral("보험 급여 청구 작업을 종료하시겠습니까?")},
                                  false, MessageService::Icon::Question)) {
        event->ignore();
        return;
    }
    event->accept();
    // A closed window works on no claim: another window or program may take the claim work.
    if (m_claimLock)
        m_claimLock->Unlock();
    emit closedByClerk();
}
