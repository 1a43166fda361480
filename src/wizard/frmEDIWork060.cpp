#include "frmEDIWork060.h"

#include "platform/Services.h"
#include "startup/clsFormPosition.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
std::unique_ptr<frmEDIWork060>& holder() {
    static std::unique_ptr<frmEDIWork060> window;
    return window;
}

const char* const kTabCaptions[] = {"1단계:청구년월 선택", "2단계:청구서 확인",
                                    "3단계:명세서 화면검증", "4단계:EDI 송신"};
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

frmEDIWork060::frmEDIWork060(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmEDIWork060"));
    buildFrame();
}

void frmEDIWork060::buildFrame() {
    auto* fileMenu = menuBar()->addMenu(QStringLiteral("파일"));
    fileMenu->setObjectName(QStringLiteral("mnuEDIFile"));
    QAction* exitAction = fileMenu->addAction(QStringLiteral("종료"));
    exitAction->setObjectName(QStringLiteral("mnuEDIFileExit"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    m_mnuEDISetup = menuBar()->addMenu(QStringLiteral("EDI환경설정"));
    m_mnuEDISetup->setObjectName(QStringLiteral("mnuEDISetup"));
    m_mnuEDISendOldDocument = menuBar()->addMenu(QStringLiteral("미송신문서송신"));
    m_mnuEDISendOldDocument->setObjectName(QStringLiteral("mnuEDISendOldDocument"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("c1tabEDIWork"));
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QWidget(m_tabs);
        panel->setObjectName(QStringLiteral("sspTabPanel(%1)").arg(i));
        m_tabs->addTab(panel, QString::fromUtf8(kTabCaptions[i]));
    }
    layout->addWidget(m_tabs);

    m_fraProgress = new QGroupBox(QStringLiteral("진행 상황"), central);
    m_fraProgress->setObjectName(QStringLiteral("fraProgress"));
    auto* progressLayout = new QVBoxLayout(m_fraProgress);
    m_pbProgress = new QProgressBar(m_fraProgress);
    m_pbProgress->setObjectName(QStringLiteral("pbProgress"));
    m_lblProgress = new QLabel(m_fraProgress);
    m_lblProgress->setObjectName(QStringLiteral("lblProgress"));
    progressLayout->addWidget(m_pbProgress);
    progressLayout->addWidget(m_lblProgress);
    layout->addWidget(m_fraProgress);
    m_fraProgress->hide();

    setCentralWidget(central);
}

void frmEDIWork060::EnablePhaseTabs(bool enabled) {
    for (int i = 1; i < 4; ++i)
        m_tabs->setTabEnabled(i, enabled);
}

int frmEDIWork060::EDICheongGu060() {
    m_bBrowse = false;
    m_mnuEDISetup->menuAction()->setVisible(true);
    m_mnuEDISendOldDocument->menuAction()->setVisible(true);
    m_tabs->setTabVisible(3, true);
    m_tabs->setTabVisible(0, true);
    m_tabs->setTabText(2, QString::fromUtf8(kTabCaptions[2]));
    m_tabs->setTabText(1, QString::fromUtf8(kTabCaptions[1]));
    setWindowTitle(QStringLiteral("[Velmora] 건강보험 EDI 청구 - SQL 엔진 버전(20041231)"));
    EnablePhaseTabs(false);
    m_fraProgress->hide();
    m_tabs->setCurrentIndex(0);
    show();
    return 0;
}

void frmEDIWork060::placeForEntry(double factor) {
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        clsFormPosition::CenterScreen(this, static_cast<float>(factor));
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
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
    emit closedByClerk();
}
