// The fourth tab: the claim-file run with its pre-send checks and differential-fee figures, the
// cover-sheet print, and the EDI client's programs (buttons and menus).
#include "frmEDIWork060.h"

#include "ICheongGuSummaryPrint.h"
#include "claim_build/ClaimWorkLock.h"
#include "claim_build/clsEDITemp060.h"
#include "claim_build/clsK010RowBuilder.h"
#include "claim_output/SamDictionary.h"
#include "claim_output/SamFileSet.h"
#include "claim_output/clsEDICheongGu060.h"
#include "claim_output/clsEDIHistory.h"
#include "clsKTEDIClient.h"
#include "dialogs/IManInfoDialog.h"
#include "dialogs/modDialogSupport.h"
#include "platform/BundledDatabases.h"
#include "platform/ComponentHome.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "platform/Services.h"
#include "platform/SlowCall.h"
#include "platform/SqlRecordset.h"
#include "platform/SqlUtil.h"
#include "reference/clsMoneyBaseInfo.h"
#include "startup/clsUserSettingDB.h"
#include "startup/modGlobal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace {

const QString kRunTitle = QStringLiteral("청구용 파일 생성");
const QString kChadungTitle = QStringLiteral("차등 청구 확인");
const QString kNotInstalled =
    QStringLiteral("KTEDI 프로그램이 설치되어 있지 않습니다. KTEDI 프로그램을 설치하십시오.");

void notice(const QString& title, const QStringList& lines) {
    Services::messages().notice(title, lines, MessageService::Icon::Information);
}

// One program of the EDI client: where it is below the client's root, its argument, and the
// title of the message shown when it is missing.
struct ClientProgram {
    const char* control;
    const char* caption;
    const char* path;
    const char* argument;
    const char* title;
};

const ClientProgram kButtons[] = {
    {"cmdCallSndMap", "변환 및 매핑", "UI\\Bin\\SndMap.Exe", "", "변환 및 매핑 작업"},
    {"cmdCallSendErr", "변환오류1", "UI\\Bin\\SendErr.Exe", "", "변환 및 매핑 작업"},
    {"cmdCallSendUI_3", "변환오류2", "UI\\Bin\\SendUI.Exe", "3", "송신 오류 보기"},
    {"cmdCallSendUI_1", "송신 및 청구", "UI\\Bin\\SendUI.Exe", "1", "송신 및 청구 작업"},
    {"cmdCallSendUI_4", "송신로그보기", "UI\\Bin\\SendUI.Exe", "4", "송신 로그 보기"},
};

const ClientProgram kSetupMenu[] = {
    {"mnuEDISetupUser", "사용자정보 및 통신상황", "ui\\bin\\config.exe", "",
     "사용자 정보 및 통신환경 설정"},
    {"mnuEDISetupGeoRae", "거래처정보", "ui\\bin\\confui.exe", "1", "거래처 정보 확인"},
    {"mnuEDISetupVersion", "TR/UI버전", "ui\\bin\\truiver.exe", "", "TR/UI 버전 확인"},
    {"mnuEDISetupDocInfo", "전자문서정보", "ui\\bin\\confui.exe", "2", "전자문서 정보 확인"},
};

const QString kConnectProblem =
    QStringLiteral("데이터베이스 접속에 문제가 발생했습니다. 네트워크를 확인하세요.");
const QString kMedlogFile = QStringLiteral("MEDLOG.ENC");
const QString kAskTheMaker = QStringLiteral("개발사로 문의하시기 바랍니다.");
// How many values a list in a message names before it says "외 N건".
constexpr int kListedValues = 10;

// The label of the claim-file run while one file of the hand-over is made.
QString FileLabel(const QString& strFile) {
    if (strFile == kMedlogFile)
        return QStringLiteral("청구서 문서 정보(MEDLOG.ENC) 생성중...");
    return QStringLiteral("청구서 SAM File(") + strFile + QStringLiteral(") 생성중...");
}

// "<what>: <name>" followed by the cause in brackets when there is one.
QString DetailLine(const QString& strWhat, const QString& strName, const QString& strCause) {
    QString line = strWhat + QStringLiteral(": ") + strName;
    if (!strCause.isEmpty())
        line += QStringLiteral(" (원인: ") + strCause + QStringLiteral(")");
    return line;
}

// A value as a message line shows it: at most 40 characters.
QString Shortened(const QString& strText) {
    return strText.size() > 40 ? strText.left(40) + QStringLiteral("...") : strText;
}

} // namespace

// ---- Figures without a database ----

double frmEDIWork060::GetChadungJisu(qint32 intJinchalCount, qint32 intDoctorDays) {
    if (intDoctorDays == 0)
        return 0;
    // The consultations per doctor and day, fraction dropped.
    const qint32 c = intJinchalCount / intDoctorDays;
    double dblJisu = 1;
    if (c > 150)
        dblJisu = ((c - 150) * 0.5 + 135) / c;
    else if (c > 100)
        dblJisu = ((c - 100) * 0.75 + 97.5) / c;
    else if (c > 75)
        dblJisu = ((c - 75) * 0.9 + 75) / c;
    return std::round(dblJisu * 1e7) / 1e7;
}

qint32 frmEDIWork060::ChadungCheonggu(qint32 lngCheongGuSum, qint32 lngJinchalSum, double dblJisu) {
    const double x = (lngCheongGuSum - (1 - dblJisu) * lngJinchalSum) / 10;
    return static_cast<qint32>(std::round(x) * 10);
}

QString frmEDIWork060::DefaultDocTitle(int intYear, int intMonth, int intInsuKind,
                                       int intCheongGuKind) {
    static const char* const kinds[] = {"원청구", "보완청구", "추가청구", "누락분청구"};
    const int kind = std::clamp(intCheongGuKind, 0, 3);
    return QStringLiteral("%1년 %2월 ")
               .arg(intYear, 4, 10, QLatin1Char('0'))
               .arg(intMonth, 2, 10, QLatin1Char('0')) +
           (intInsuKind == 0 ? QStringLiteral("보험 ") : QStringLiteral("보호 ")) +
           QString::fromUtf8(kinds[kind]);
}

QStringList frmEDIWork060::MedlogLines(const QString& strSusinCode, const QString& strDocTitle) {
    return {strSusinCode, QStringLiteral("NULL"), strDocTitle.trimmed()};
}

QString frmEDIWork060::JisuText(double dblJisu) {
    QString text = QString::number(dblJisu, 'f', 7);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// ---- The tab and the menus ----

void frmEDIWork060::buildEdiMenus() {
    m_mnuEDISetup = menuBar()->addMenu(QStringLiteral("EDI환경설정"));
    m_mnuEDISetup->setObjectName(QStringLiteral("mnuEDISetup"));
    for (const ClientProgram& p : kSetupMenu) {
        QAction* item = m_mnuEDISetup->addAction(QString::fromUtf8(p.caption));
        item->setObjectName(QString::fromLatin1(p.control));
        connect(item, &QAction::triggered, this, [this, &p]() {
            RunGuarded(QString::fromUtf8(p.title), [this, &p]() {
                StartKTEDIProgram(QString::fromLatin1(p.path), QString::fromLatin1(p.argument),
                                  QString::fromUtf8(p.title));
            });
        });
    }
    m_actEDISendOldDocument = menuBar()->addAction(QStringLiteral("미송신문서송신"));
    m_actEDISendOldDocument->setObjectName(QStringLiteral("mnuEDISendOldDocument"));
    // Ticking the send button runs it exactly as the clerk's tick does.
    connect(m_actEDISendOldDocument, &QAction::triggered, this, [this]() {
        if (m_cmdCallSendUI_1)
            m_cmdCallSendUI_1->setChecked(true);
    });
}

void frmEDIWork060::buildFourthTab(QWidget* panel) {
    m_sspHiddenFor4Phase = new QWidget(panel);
    m_sspHiddenFor4Phase->setObjectName(QStringLiteral("sspHiddenFor4Phase"));
    CentreOnPage(panel, m_sspHiddenFor4Phase);
    auto* column = new QVBoxLayout(m_sspHiddenFor4Phase);

    auto* fraFile =
        new QGroupBox(QStringLiteral("1단계 : EDI 청구용 파일 생성 작업"), m_sspHiddenFor4Phase);
    fraFile->setObjectName(QStringLiteral("fraMakeSAMFile"));
    auto* fileLayout = new QVBoxLayout(fraFile);
    auto* fileButtons = new QHBoxLayout();
    m_cmdMakeSAMFile = modDialogSupport::MakeActionButton(
        fraFile, QStringLiteral("cmdMakeSAMFile"), QStringLiteral("청구용 파일 생성"),
        [this]() { RunGuarded(kRunTitle, [this]() { cmdMakeSAMFile_Click(); }); });
    m_cmdPrintCheongGuSummary = modDialogSupport::MakeActionButton(
        fraFile, QStringLiteral("cmdPrintCheongGuSummary"), QStringLiteral("청구 내용 보고서 출력"),
        [this]() {
            RunGuarded(QStringLiteral("청구 내용 보고서 출력"),
                       [this]() { cmdPrintCheongGuSummary_Click(); });
        });
    fileButtons->addWidget(m_cmdMakeSAMFile);
    fileButtons->addWidget(m_cmdPrintCheongGuSummary);
    fileLayout->addLayout(fileButtons);
    m_lblCurrentWorking = new QLabel(fraFile);
    m_lblCurrentWorking->setObjectName(QStringLiteral("lblCurrentWorking"));
    m_pbCopyProgress = new QProgressBar(fraFile);
    m_pbCopyProgress->setObjectName(QStringLiteral("pbCopyProgress"));
    m_pbCopyProgress->hide();
    fileLayout->addWidget(m_lblCurrentWorking);
    fileLayout->addWidget(m_pbCopyProgress);
    column->addWidget(fraFile);

    auto* fraMap = new QGroupBox(QStringLiteral("2단계 : 변환 및 매핑 작업"), m_sspHiddenFor4Phase);
    fraMap->setObjectName(QStringLiteral("fraSndMap"));
    auto* mapLayout = new QHBoxLayout(fraMap);
    auto* fraSend = new QGroupBox(QStringLiteral("3단계 : 송신 및 청구"), m_sspHiddenFor4Phase);
    fraSend->setObjectName(QStringLiteral("fraSendUI"));
    auto* sendLayout = new QHBoxLayout(fraSend);
    for (int i = 0; i < 5; ++i) {
        const ClientProgram& p = kButtons[i];
        QWidget* frame = i < 3 ? static_cast<QWidget*>(fraMap) : fraSend;
        QPushButton* button = modDialogSupport::MakeActionButton(
            frame, QString::fromLatin1(p.control), QString::fromUtf8(p.caption), [this, &p]() {
                RunGuarded(QString::fromUtf8(p.title), [this, &p]() {
                    StartKTEDIProgram(QString::fromLatin1(p.path), QString::fromLatin1(p.argument),
                                      QString::fromUtf8(p.title));
                });
            });
        (i < 3 ? mapLayout : sendLayout)->addWidget(button);
        if (i == 3)
            m_cmdCallSendUI_1 = button;
    }
    column->addWidget(fraMap);
    column->addWidget(fraSend);
}

void frmEDIWork060::StartKTEDIProgram(const QString& strRelativePath, const QString& strArgument,
                                      const QString& strTitle) {
    const QString strProgram = clsKTEDIClient::PathOf(strRelativePath);
    if (!QFileInfo(strProgram).isFile()) {
        notice(strTitle, {kNotInstalled});
        return;
    }
    const QStringList args = strArgument.isEmpty() ? QStringList() : QStringList{strArgument};
    // A program that is there but cannot be started is no more usable than a missing one.
    if (!clsKTEDIClient::Start(strProgram, args))
        notice(strTitle, {kNotInstalled});
}

void frmEDIWork060::SetCurrentWorking(const QString& strCaption) {
    m_lblCurrentWorking->setText(strCaption);
    m_lblCurrentWorking->repaint();
}

namespace {

// How long a flush of a disk goes unnamed: a quiet disk is done within a tenth of a second, and
// a line that comes and goes that fast only flickers.
constexpr int kDiskWaitNamedMs = 300;
// How long a flush is waited for plainly: a quiet disk flushes a file within a few milliseconds,
// and turning the window's events for each of a run's hundred flushes would cost more than the
// flushes; a longer one is waited for with the window answering.
constexpr int kDiskWaitPlainMs = 25;
// How often the window is drawn and answers between such plain waits: a run of quick flushes
// would otherwise hold it for the whole run.
constexpr int kDiskWaitTurnMs = 100;
const QString kDiskWaiting = QStringLiteral("디스크에 기록이 끝나기를 기다리는 중...");

// Drops the clerk's input to every window while it stands: a click, a key or the closing of a
// window is not kept for later either, so that nothing of the run is started again or changed
// once the wait is over.
class InputDropped : public QObject {
public:
    InputDropped() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputDropped() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputDropped(const InputDropped&) = delete;
    InputDropped& operator=(const InputDropped&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        // Korean is typed through the input method: its text comes as its own event, and a field
        // it cannot ask of its state takes none.
        case QEvent::InputMethod:
        case QEvent::InputMethodQuery:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return false;
        }
    }
};

} // namespace

std::function<void(const std::function<void()>&)>
frmEDIWork060::DiskWaitRunner(QLabel* lblLine, const std::function<void(const QString&)>& tell) {
    // A flush waits for the disk's journal, and a flush of a disk for every other program's
    // unwritten data there: with another program writing gigabytes to the disk that is many
    // seconds, which the window spends drawn and answering while a thread of its own waits.
    auto turned = std::make_shared<QElapsedTimer>();
    turned->start();
    return [lblLine, tell, turned](const std::function<void()>& work) {
        QEventLoop loop;
        // A plain thread: one with an event loop of its own costs a millisecond to start.
        std::future<void> done = std::async(std::launch::async, [&work, &loop] {
            work();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        if (done.wait_for(std::chrono::milliseconds(kDiskWaitPlainMs)) ==
            std::future_status::ready) {
            if (turned->elapsed() >= kDiskWaitTurnMs) {
                const InputDropped dropped;
                QCoreApplication::processEvents();
                turned->restart();
            }
            return;
        }
        const InputDropped dropped;
        const QString strBefore = lblLine->text();
        std::optional<modDialogSupport::WaitCursor> cursor;
        QTimer named;
        named.setSingleShot(true);
        QObject::connect(&named, &QTimer::timeout, lblLine, [&]() {
            cursor.emplace();
            tell(kDiskWaiting);
        });
        named.start(kDiskWaitNamedMs - kDiskWaitPlainMs);
        loop.exec();
        done.wait();
        turned->restart();
        if (cursor)
            tell(strBefore);
    };
}

// ---- Pre-send checks and figures ----

qint16 frmEDIWork060::GetSelectedErrorCount() {
    if (!rsK0201 || !rsK0201->hasCurrent())
        return -1;
    rsK0201->moveFirst();
    const int intInsuKind = InsuKind();
    int intSelected = 0;
    int intErrors = 0;
    auto text = [this](int row, const char* name) {
        return SqlUtil::text(rsK0201->value(row, QString::fromUtf8(name))).trimmed();
    };
    for (int row = 0; row < rsK0201->rowCount(); ++row) {
        if (!SqlUtil::flag(rsK0201->value(row, QStringLiteral("EDI_Select"))))
            continue;
        ++intSelected;
        if (!GetStatementStatus(text(row, "수진자주민등록번호"), text(row, "사업장기호"),
                                text(row, "증번호"), text(row, "세대주성명"), intInsuKind)
                 .isEmpty())
            ++intErrors;
    }
    rsK0201->moveFirst();
    return static_cast<qint16>(intSelected == 0 ? -1 : intErrors);
}

qint16 frmEDIWork060::GetMissingBowanInfoCount() {
    if (!rsK0201)
        return 0;
    rsK0201->moveFirst();
    int intCount = 0;
    for (int row = 0; row < rsK0201->rowCount(); ++row) {
        if (!SqlUtil::flag(rsK0201->value(row, QStringLiteral("EDI_Select"))))
            continue;
        for (const char* name :
             {"청구구분접수번호", "청구구분명세서일련번호", "청구구분사유코드"}) {
            if (SqlUtil::text(rsK0201->value(row, QString::fromUtf8(name))).trimmed().isEmpty()) {
                ++intCount;
                break;
            }
        }
    }
    rsK0201->moveFirst();
    return static_cast<qint16>(intCount);
}

namespace {

// The cause of a figure's failed query, or that the temporary claim database is not open.
QString FigureCause(const QSqlDatabase& db, const QSqlQuery& q) {
    return db.isOpen() ? SqlUtil::cause(db, q) : SqlUtil::cause(db);
}

} // namespace

bool frmEDIWork060::GetDayCount(qint16& intDayCount, QString& strCause) {
    QSqlQuery q(insEDITemp->m_cnEDI);
    if (!insEDITemp->m_cnEDI.isOpen() ||
        !SqlUtil::select(q,
                         QStringLiteral("SELECT DISTINCT 내원일 FROM K0201 WHERE EDI_Select<>0"))) {
        strCause = FigureCause(insEDITemp->m_cnEDI, q);
        return false;
    }
    bool days[31] = {};
    while (q.next()) {
        const QString map = SqlUtil::text(q.value(0));
        for (int d = 0; d < 31 && d < map.size(); ++d) {
            if (map.at(d) == QLatin1Char('1'))
                days[d] = true;
        }
    }
    // A walk cut short by an error would count too few days.
    if (q.lastError().isValid()) {
        strCause = FigureCause(insEDITemp->m_cnEDI, q);
        return false;
    }
    int count = 0;
    for (bool set : days)
        count += set ? 1 : 0;
    intDayCount = static_cast<qint16>(count);
    return true;
}

bool frmEDIWork060::GetJinchalCount(qint16& intJinchalCount, QString& strCause) {
    intJinchalCount = 0;
    QSqlQuery q(insEDITemp->m_cnEDI);
    if (!insEDITemp->m_cnEDI.isOpen() ||
        !SqlUtil::select(
            q, QStringLiteral("SELECT 초진횟수, 재진횟수 FROM K0201 WHERE EDI_Select<>0"))) {
        strCause = FigureCause(insEDITemp->m_cnEDI, q);
        return false;
    }
    qint64 count = 0;
    while (q.next()) {
        if (SqlUtil::isNull(q.value(0)) || SqlUtil::isNull(q.value(1)))
            continue;
        const qint64 next = count + SqlUtil::number(q.value(0)) + SqlUtil::number(q.value(1));
        if (next > 32767 || next < -32768)
            continue;
        count = next;
    }
    if (q.lastError().isValid()) {
        strCause = FigureCause(insEDITemp->m_cnEDI, q);
        return false;
    }
    intJinchalCount = static_cast<qint16>(count);
    return true;
}

bool frmEDIWork060::GetJinchalMoneyOfStatement(const QString& strIlbun, qint32& lngJinchalMoney,
                                               QString& strCause) {
    lngJinchalMoney = 0;
    QSqlQuery q(insEDITemp->m_cnEDI);
    if (!insEDITemp->m_cnEDI.isOpen() ||
        !SqlUtil::select(q,
                         QStringLiteral("SELECT SUM(금액) AS JINCHAL FROM K0203 WHERE "
                                        "명세서일련번호=? AND 항번호='01'"),
                         {strIlbun})) {
        strCause = FigureCause(insEDITemp->m_cnEDI, q);
        return false;
    }
    // No row or an empty sum: the statement has no consultation line.
    if (q.next()) {
        if (!SqlUtil::isNull(q.value(0)))
            lngJinchalMoney = static_cast<qint32>(SqlUtil::number(q.value(0)));
    } else if (q.lastError().isValid()) {
        strCause = FigureCause(insEDITemp->m_cnEDI, q);
        return false;
    }
    return true;
}

bool frmEDIWork060::GetJinchalMoneySum(qint32& lngJinchalMoneySum, QString& strCause) {
    lngJinchalMoneySum = 0;
    QSqlQuery q(insEDITemp->m_cnEDI);
    if (!insEDITemp->m_cnEDI.isOpen() ||
        !SqlUtil::select(q, QStringLiteral("SELECT 명세서일련번호 FROM K0201 WHERE EDI_Select<>0 "
                                           "ORDER BY 명세서일련번호"))) {
        strCause = FigureCause(insEDITemp->m_cnEDI, q);
        return false;
    }
    qint64 sum = 0;
    while (q.next()) {
        qint32 lngMoney = 0;
        if (!GetJinchalMoneyOfStatement(SqlUtil::text(q.value(0)), lngMoney, strCause))
            return false;
        sum += lngMoney;
    }
    if (q.lastError().isValid()) {
        strCause = FigureCause(insEDITemp->m_cnEDI, q);
        return false;
    }
    lngJinchalMoneySum = static_cast<qint32>(sum);
    return true;
}

bool frmEDIWork060::GetCheongGuSum(qint32& lngCheongGuSum, QString& strCause) {
    QSqlQuery q(insEDITemp->m_cnEDI);
    if (!insEDITemp->m_cnEDI.isOpen() ||
        !SqlUtil::select(
            q,
            QStringLiteral("SELECT SUM(청구액) AS SumCheonggu FROM K0201 WHERE EDI_Select<>0"))) {
        strCause = FigureCause(insEDITemp->m_cnEDI, q);
        return false;
    }
    if (!q.next() && q.lastError().isValid()) {
        strCause = FigureCause(insEDITemp->m_cnEDI, q);
        return false;
    }
    lngCheongGuSum = !q.isValid() || SqlUtil::isNull(q.value(0))
                         ? 0
                         : static_cast<qint32>(SqlUtil::number(q.value(0)));
    return true;
}

// ---- The claim-file run ----

// The working values of one claim-file run; none outlives it but the claim database's path.
struct frmEDIWork060::ClaimFileRun {
    QString strInputFolder;
    int intYear = 0;
    int intMonth = 0;
    int intInsuKind = 0;
    int intCheongGuKind = 0;
    bool bWelfare = false;
    qint32 lngSerial = 0;
    int intVersion = 0;
    QString strYoyang, strCheongGuName, strName, strSSN, strSusinCode, strDocTitle, strTestSungin,
        strDaeHaeng;
    QDate dWriteDate;
    qint16 intDoctorCount = 0;
    qint16 intDayCount = 0;
    double dblChadungJisu = 0;
    qint32 lngChadungCheonggu = 0;
    QString strDataBase; // the published claim database
    // The claim database copy's progress counts, counted with its room before recording.
    QList<int> lngCopyCounts;
    // The hand-over into the input folder, held from before anything is recorded to the end.
    SamFileSet::HandOver handOver;
};

namespace {

const QString kCannotHandOver = QStringLiteral(
    "청구 파일을 KTEDI 입력 폴더로 넘길 수 없어 작업을 중단합니다. 아무것도 기록하지 않았습니다.");
const QString kCannotMakeClaimDataBase = QStringLiteral(
    "청구 데이터베이스를 만들 수 없어 작업을 중단합니다. 아무것도 기록하지 않았습니다.");
const QString kCannotMakeEither =
    QStringLiteral("청구 데이터베이스와 청구 파일을 만들 수 없어 작업을 "
                   "중단합니다. 아무것도 기록하지 않았습니다.");
const QString kCannotUseTemplate = QStringLiteral(
    "청구용 데이터베이스 서식 또는 청구 파일 사전을 사용할 수 없어 작업을 중단합니다. "
    "아무것도 기록하지 않았습니다.");

// The first line of a refusal before recording, by the place the hand-over's checks stopped at.
QString CannotHandOverHeading(SamFileSet::HandOver::Place place) {
    return place == SamFileSet::HandOver::Place::DataFolder ? kCannotMakeClaimDataBase
                                                            : kCannotHandOver;
}

// After the history row: what stands recorded and what the input folder holds.
QString RecordedButNotHandedOver(int intYear, int intMonth, qint32 lngSerial) {
    return QStringLiteral("청구 이력에는 이번 청구(청구번호 %1)가 기록되었으나 KTEDI 입력 폴더에는 "
                          "아무것도 넘기지 않았습니다. 입력 폴더의 이전 청구 파일은 그대로 "
                          "있습니다.")
        .arg(clsEDICheongGu060::CheongGuNumber(intYear, intMonth, lngSerial));
}

} // namespace

void frmEDIWork060::cmdMakeSAMFile_Click() {
    if (!insEDITemp)
        return;
    const SlowCall::Running diskWait(DiskWaitRunner(
        m_lblCurrentWorking, [this](const QString& strLine) { SetCurrentWorking(strLine); }));
    // Another window or program at work on the temporary claim database: nothing is touched.
    if (!TakeClaimWorkLock(kRunTitle))
        return;
    // The statements of a build that stopped half-way are no claim.
    if (!m_bBuilt) {
        notice(kRunTitle, {QStringLiteral("청구서/명세서 생성 작업이 완료되지 않았습니다."),
                           QStringLiteral("[1단계:청구년월 선택]에서 청구서/명세서를 다시 "
                                          "생성하신 후 진행하십시오.")});
        return;
    }
    // 1, 2. The statement view and the hidden special notes. A disk without room for their
    // journal is told below, with the room the whole run needs there.
    QString strNotesRoom;
    if (!CompleteHiddenNotes(&strNotesRoom) && strNotesRoom.isEmpty())
        return;

    // 3. The EDI client's input folder, whole again when a killed run left a hand-over open.
    ClaimFileRun run;
    run.strInputFolder = clsKTEDIClient::InputFolder();
    if (GuardedFolder::KindAt(run.strInputFolder) == GuardedFolder::Kind::None) {
        notice(kRunTitle, {kNotInstalled});
        return;
    }
    // A claim whose files cannot be handed over is never recorded: the hand-over is taken (its
    // lock, a killed run's hand-over recovered, its folders and the earlier files tried) before
    // the serial, the questions and the history row, and held to the end of the run.
    {
        QString strCause;
        const ClaimWorkLock::Waiting waiting(LockFileWaiter());
        const bool bTaken =
            run.handOver.Take(run.strInputFolder, clsEDICheongGu060::DataFolder(), &strCause);
        // An input folder's disk too full for the hidden folder or its lock file is told below,
        // with the room the run needs, counted from the statements the build made.
        if (!bTaken && !run.handOver.ShortOfRoom()) {
            notice(kRunTitle, {CannotHandOverHeading(run.handOver.FailedPlace()), strCause});
            return;
        }
        // The claim database is copied from the template and the claim files are laid out by
        // the dictionary: one that another program holds now, or that cannot be read, would
        // stop the run after the claim is recorded. A damaged one is made anew here.
        if (!BundledDatabases::ensureTemplate(&strCause) ||
            !SamDictionary::ensureDictionary(&strCause)) {
            notice(kRunTitle, {kCannotUseTemplate, strCause});
            return;
        }
        if (!bTaken) {
            // The count refuses such a run; should it ever pass, the clerk still hears why the
            // hand-over could not be taken.
            if (CheckRoomOfRun(run))
                notice(kRunTitle, {CannotHandOverHeading(run.handOver.FailedPlace()), strCause});
            return;
        }
    }
    if (!strNotesRoom.isEmpty()) {
        // The notes could not be journalled for want of room on EDI_DATA_060's disk: the count
        // tells what the run needs there in all (the claim database and its journal after the
        // notes), so that what is freed once is enough; only where it finds that room is the
        // notes' own shortage told.
        if (CheckRoomOfRun(run))
            notice(kRunTitle, {kCannotMakeClaimDataBase, strNotesRoom});
        return;
    }
    if (!run.handOver.Recovered().isEmpty())
        notice(kRunTitle, {run.handOver.Recovered()});

    // 4. The claim of the latest build.
    run.intYear = ClaimYear();
    run.intMonth = ClaimMonth();
    run.intInsuKind = InsuKind();
    run.intCheongGuKind = 3;
    for (int i = 0; i < 3; ++i) {
        if (m_optCheongGuSelect[i]->isChecked())
            run.intCheongGuKind = i;
    }
    run.strDocTitle =
        DefaultDocTitle(run.intYear, run.intMonth, run.intInsuKind, run.intCheongGuKind);

    // 5, 6. Selected statements in error; reference fields of a supplementary or additional
    // claim.
    if (!CheckSelectedStatements(run.intCheongGuKind))
        return;

    // 7. Welfare flag, serial and claim-rule version.
    run.bWelfare = clsUserSettingDB().IsWelfare(modGlobal::cnMaster);
    // A serial that cannot be read would send the claim out as number 0000 of the month.
    clsEDIHistory history;
    if (!history.EH_GetNextSerialKey(run.intYear, run.intMonth, run.lngSerial)) {
        notice(kRunTitle, {QStringLiteral("청구 이력을 읽는 도중 오류가 발생했습니다."),
                           QStringLiteral("청구서 일련번호를 정할 수 없어 작업을 중단합니다."),
                           QStringLiteral("원인: ") + history.EH_LastError()});
        return;
    }
    run.intVersion = clsMoneyBaseInfo().GetCheongGuVersion(run.intYear, run.intMonth, 1);

    // The claim database's names and the room for the set, known only with the serial.
    if (!CheckHandOverNames(run))
        return;

    // What would make a wrong claim is refused before anything is written.
    if (!CheckClaimCanBeWritten(run))
        return;

    // 8. Writer, receiver, title and the differential-fee figures.
    if (!AskWriterAndFigures(run))
        return;

    // 9. The claim history learns of the claim before its database exists.
    repaint();
    if (!history.EH_AppendHistory(run.intYear, run.intMonth, run.intInsuKind, run.intCheongGuKind,
                                  run.lngSerial)) {
        // A claim must not go out under a serial the history gives to another. Only when
        // another workstation took the serial meanwhile does running again help.
        QStringList lines{QStringLiteral("청구 이력을 기록하는 도중 오류가 발생했습니다.")};
        lines << history.EH_SerialTakenLines() << QStringLiteral("원인: ") + history.EH_LastError();
        notice(kRunTitle, lines);
        return;
    }

    // 10. The claim database of the selected statements.
    if (!MakeClaimDataBase(run))
        return;

    // 11, 12. The five claim files and MEDLOG.ENC, all or none.
    if (!WriteClaimFiles(run))
        return;

    // 13. Done.
    SetCurrentWorking(QString());
    notice(kRunTitle, {QStringLiteral("청구용 파일 생성 작업을 완료했습니다."),
                       QStringLiteral("2단계 : 변환 및 매핑 작업을 진행하십시오.")});
}

bool frmEDIWork060::CompleteHiddenNotes(QString* strRoomRefusal) {
    if (!rsK0201 || !rsK0201->isOpen())
        OpenReviewViews();
    clsEDITemp060& b = *insEDITemp;
    b.EW_ClearFailure();
    // The hidden notes are appended only once the old ones are gone, so that no note can go
    // into the claim files twice; the first step that fails stops the run.
    const struct {
        const char* strStep;
        std::function<bool()> run;
    } steps[] = {
        {"명세서 참조란 정리",
         [&] {
             const int intTrimmed = b.EW_TrimLeadingSpaceReturnOfK0201Note();
             if (intTrimmed == 1 && rsK0201 && rsK0201->isOpen())
                 rsK0201->requery(); // the view shows the cleaned remarks
             return intTrimmed != -1;
         }},
        {"숨은 특정내역 삭제", [&] { return b.EW_DeleteHiddenTugJung(); }},
        {"상해외인 및 특정기호 특정내역 추가", [&] { return b.EW_AppendTugJung4SangHaeTugJung(); }},
        {"명세서 참조란 특정내역 추가", [&] { return b.EW_AppendTugJung4MyeongNote(); }},
    };
    for (const auto& step : steps) {
        if (step.run() && b.EW_LastFailure().isEmpty())
            continue;
        // Each step is journalled beside the temporary claim database: a disk without room for
        // the journal is told with its figures and who looks at it, never as a connection.
        if (const FileCause::Cause room = b.EW_WriteRoomRefusal(b.EW_LastFailure().kind);
            !room.isEmpty()) {
            const QString strRefusal = DetailLine(QStringLiteral("오류 단계"),
                                                  QString::fromUtf8(step.strStep), room.text());
            if (strRoomRefusal)
                *strRoomRefusal = strRefusal;
            else
                notice(kRunTitle, {kCannotMakeClaimDataBase, strRefusal});
            return false;
        }
        notice(kRunTitle, {kConnectProblem,
                           DetailLine(QStringLiteral("오류 단계"), QString::fromUtf8(step.strStep),
                                      b.EW_LastFailure().strCause),
                           QStringLiteral("청구용 파일은 만들지 않았습니다.")});
        return false;
    }
    return true;
}

bool frmEDIWork060::CheckSelectedStatements(int intCheongGuKind) {
    const qint16 intErrors = GetSelectedErrorCount();
    if (intErrors == -1) {
        notice(kRunTitle, {QStringLiteral("선택된 명세서가 한 건도 없습니다.")});
        return false;
    }
    if (intErrors >= 1) {
        notice(kRunTitle,
               {QStringLiteral("오류가 있는 명세서가 총 ") + QString::number(intErrors) +
                    QStringLiteral("건 선택되어 있습니다."),
                QStringLiteral(
                    "[3단계:명세서 화면검증] 단계에서 오류가 있는 명세서를 확인하십시오.")});
        MakeTabCurrent(2);
        return false;
    }
    if (intCheongGuKind == 1 || intCheongGuKind == 2) {
        const qint16 intMissing = GetMissingBowanInfoCount();
        if (intMissing >= 1) {
            notice(kRunTitle,
                   {QStringLiteral(
                        "보완/추가 청구시 필수 정보인 접수번호, 명세서일련번호, 사유코드를 "),
                    QStringLiteral("기록하지 않은 명세서가 총 ") + QString::number(intMissing) +
                        QStringLiteral("건 선택되어 있습니다."),
                    QStringLiteral("[3단계:명세서 화면검증] 작업에서 확인하시기 바랍니다.")});
            MakeTabCurrent(2);
            return false;
        }
    }
    return true;
}

bool frmEDIWork060::CheckHandOverNames(ClaimFileRun& run) {
    QString strCause;
    const QString strDataBase = ComponentHome::pathOf(
        clsEDICheongGu060::DataFolder(),
        clsEDICheongGu060::DataBaseFileName(run.intYear, run.intMonth, run.lngSerial,
                                            run.intInsuKind, run.intCheongGuKind));
    if (!run.handOver.CheckClaimDataBase(strDataBase, &strCause)) {
        notice(kRunTitle, {CannotHandOverHeading(run.handOver.FailedPlace()), strCause});
        return false;
    }
    return CheckRoomOfRun(run);
}

bool frmEDIWork060::CheckRoomOfRun(ClaimFileRun& run) {
    QString strCause;
    QMap<QString, qint64> setFileBytes;
    qint64 lngDataBaseBytes = 0;
    using Shortage = SamFileSet::HandOver::Shortage;
    Shortage shortage = Shortage::None;
    if (SamFileSet::SetSizes(
            insEDITemp->m_cnEDI,
            ComponentHome::path(QString::fromLatin1(SamDictionary::kDictionaryFile)), setFileBytes,
            &strCause) &&
        clsEDICheongGu060::EC_DataBaseRoom(insEDITemp->m_cnEDI, lngDataBaseBytes, &strCause,
                                           &run.lngCopyCounts) &&
        run.handOver.CheckRoom(setFileBytes, clsEDICheongGu060::DataFolder(), lngDataBaseBytes,
                               &strCause, &shortage))
        return true;
    // The heading names what cannot be made for want of room.
    QString strHeading = kCannotHandOver;
    if (shortage == Shortage::DataFolder)
        strHeading = kCannotMakeClaimDataBase;
    else if (shortage == Shortage::Both)
        strHeading = kCannotMakeEither;
    notice(kRunTitle, {strHeading, strCause});
    return false;
}

bool frmEDIWork060::CheckClaimCanBeWritten(const ClaimFileRun& run) {
    // The claim number holds the serial in four digits: a longer one would be cut in the files.
    if (run.lngSerial > 9999) {
        notice(kRunTitle,
               {QStringLiteral("%1년 %2월의 청구서 일련번호가 9999를 넘었습니다(다음 일련번호 %3).")
                    .arg(run.intYear)
                    .arg(run.intMonth)
                    .arg(run.lngSerial),
                QStringLiteral("청구번호에는 일련번호를 네 자리까지만 쓸 수 있어 청구용 파일을 "
                               "만들 수 없습니다."),
                kAskTheMaker});
        return false;
    }
    QString strCause;
    if (!clsK010RowBuilder::CheckFits(insEDITemp->m_cnEDI, true, &strCause)) {
        notice(kRunTitle, {QStringLiteral("선택된 명세서로는 청구서를 만들 수 없습니다."), strCause,
                           QStringLiteral("청구용 파일은 만들지 않았습니다.")});
        return false;
    }
    QList<SamFileSet::UnencodableValue> values;
    if (!SamFileSet::FindUnencodable(insEDITemp->m_cnEDI, true, values, &strCause)) {
        notice(kRunTitle, {kConnectProblem,
                           DetailLine(QStringLiteral("오류 단계"),
                                      QStringLiteral("청구용 파일의 글자 확인"), strCause),
                           QStringLiteral("청구용 파일은 만들지 않았습니다.")});
        return false;
    }
    if (values.isEmpty())
        return true;
    QStringList lines{QStringLiteral("청구용 파일에 쓸 수 없는 글자가 있습니다.")};
    for (qsizetype i = 0; i < values.size() && i < kListedValues; ++i) {
        const SamFileSet::UnencodableValue& v = values.at(i);
        const QString strWhere = v.strMyeong.isEmpty() ? QStringLiteral("청구서")
                                                       : QStringLiteral("명세서 ") + v.strMyeong;
        lines << strWhere + QStringLiteral(" ") + v.strField + QStringLiteral(" (") + v.strTable +
                     QStringLiteral("): ") + Shortened(v.strText);
    }
    if (values.size() > kListedValues)
        lines << QStringLiteral("외 %1건").arg(values.size() - kListedValues);
    lines << QStringLiteral("이 글자들은 청구용 파일에 \"?\"로 기록됩니다.")
          << QStringLiteral("그대로 청구용 파일을 만드시겠습니까?");
    return Services::messages().ask(kRunTitle, lines, false, MessageService::Icon::Question);
}

namespace {

// The differential-fee figures could not be read: the run stops before the question, with
// nothing recorded, since an amount worked out from them would be wrong.
bool TellFiguresFailed(const QString& strCause) {
    notice(kRunTitle,
           {QStringLiteral("차등수가 계산에 필요한 진료일수, 진찰 횟수, 진찰료 또는 "
                           "청구액을 읽는 도중 오류가 발생했습니다."),
            DetailLine(QStringLiteral("오류 단계"), QStringLiteral("차등수가 계산"), strCause),
            QStringLiteral("청구용 파일은 만들지 않았습니다.")});
    return false;
}

} // namespace

bool frmEDIWork060::AskWriterAndFigures(ClaimFileRun& run) {
    auto askWriter = [&](int intOption) {
        return IManInfoDialog::instance().GetCheongGuInfoByVersionAndCatagory(
            this, run.intVersion, intOption, run.lngSerial, run.strYoyang, run.strCheongGuName,
            run.strName, run.strSSN, run.dWriteDate, run.strSusinCode, run.strDocTitle,
            &run.intDoctorCount, &run.intDayCount, &run.dblChadungJisu, &run.lngChadungCheonggu,
            &run.strTestSungin, &run.strDaeHaeng);
    };
    const bool bChadung =
        (run.intVersion == 1 || run.intVersion == 2) && run.intInsuKind == 0 && !run.bWelfare;
    if (!bChadung)
        return askWriter(0);
    if (run.intCheongGuKind == 0) {
        qint16 intJinchalCount = 0;
        qint32 lngJinchalSum = 0;
        qint32 lngCheongGuSum = 0;
        QString strCause;
        bool bFigures = false;
        {
            modDialogSupport::WaitCursor wait;
            run.intDoctorCount = 1;
            bFigures = GetDayCount(run.intDayCount, strCause) &&
                       GetJinchalCount(intJinchalCount, strCause) &&
                       GetJinchalMoneySum(lngJinchalSum, strCause) &&
                       GetCheongGuSum(lngCheongGuSum, strCause);
        }
        if (!bFigures)
            return TellFiguresFailed(strCause);
        for (;;) {
            if (!askWriter(1))
                return false;
            // The doctor-days are formed in 32 bits, so no count the clerk types can overflow.
            run.dblChadungJisu =
                GetChadungJisu(intJinchalCount, qint32(run.intDoctorCount) * run.intDayCount);
            run.lngChadungCheonggu =
                ChadungCheonggu(lngCheongGuSum, lngJinchalSum, run.dblChadungJisu);
            if (Services::messages().ask(
                    kChadungTitle,
                    {QStringLiteral("차등수가를 적용한 결과는 다음과 같습니다."),
                     QStringLiteral("  원청구액 = ") + QString::number(lngCheongGuSum),
                     QStringLiteral("  차등지수 = ") + JisuText(run.dblChadungJisu),
                     QStringLiteral("  실청구액 = ") + QString::number(run.lngChadungCheonggu),
                     QStringLiteral("이 내용으로 청구를 하시겠습니까? 청구를 하시려면 [예]를"),
                     QStringLiteral("의사수, 진료일수를 확인하시려면 [아니오]를 누르십시오.")},
                    true, MessageService::Icon::Question))
                return true;
        }
    }
    run.intDoctorCount = static_cast<qint16>(LeadingInt16(m_strOldDoctorCount));
    run.intDayCount = static_cast<qint16>(LeadingInt16(m_strOldDateCount));
    run.dblChadungJisu = LeadingNumber(m_strOldChadungJisu);
    qint32 lngJinchalSum = 0;
    qint32 lngCheongGuSum = 0;
    QString strCause;
    bool bFigures = false;
    {
        modDialogSupport::WaitCursor wait;
        bFigures =
            GetJinchalMoneySum(lngJinchalSum, strCause) && GetCheongGuSum(lngCheongGuSum, strCause);
    }
    if (!bFigures)
        return TellFiguresFailed(strCause);
    if (run.dblChadungJisu != 0 && run.intDoctorCount != 0 && run.intDayCount != 0) {
        run.lngChadungCheonggu = ChadungCheonggu(lngCheongGuSum, lngJinchalSum, run.dblChadungJisu);
        return askWriter(3);
    }
    do {
        notice(kChadungTitle,
               {QStringLiteral("차등수가 적용을 위한 의사수, 진료일수, 차등지수가 "
                               "결정되어 있지 않습니다."),
                QStringLiteral("의사수, 진료일수, 차등지수를 정확하게 설정하십시오.")});
        if (!askWriter(2))
            return false;
    } while (run.dblChadungJisu == 0 || run.intDoctorCount == 0 || run.intDayCount == 0);
    run.lngChadungCheonggu = ChadungCheonggu(lngCheongGuSum, lngJinchalSum, run.dblChadungJisu);
    return true;
}

QStringList frmEDIWork060::ClaimDataBaseFailureLines(const QString& strStage,
                                                     const FileCause::Cause& cause) {
    QStringList lines{QStringLiteral("청구용 데이터베이스를 만드는 도중 오류가 발생했습니다.")};
    // A full disk or a refused write is the clinic's to mend, not the maker's.
    if (!FileCause::ClinicCanMend(cause.kind))
        lines << kAskTheMaker;
    lines << DetailLine(QStringLiteral("오류 단계"), strStage, cause.text());
    return lines;
}

QStringList frmEDIWork060::ClaimFileFailureLines(const QString& strFile,
                                                 const FileCause::Cause& cause) {
    QStringList lines{
        QStringLiteral("청구서, 명세서 SAM 파일을 생성하는 도중 오류가 발생했습니다.")};
    if (!FileCause::ClinicCanMend(cause.kind))
        lines << kAskTheMaker;
    // The file once: a cause whose path is the file's says it already.
    lines << (cause.names(strFile)
                  ? QStringLiteral("원인: ") + cause.text()
                  : DetailLine(QStringLiteral("오류 파일"), strFile, cause.text()));
    return lines;
}

bool frmEDIWork060::MakeClaimDataBase(ClaimFileRun& run) {
    insEDICheongGu = std::make_unique<clsEDICheongGu060>();
    connect(insEDICheongGu.get(), &clsEDICheongGu060::MaxInfo, this,
            &frmEDIWork060::cheongGu_MaxInfo);
    connect(insEDICheongGu.get(), &clsEDICheongGu060::CurrentInfo, this,
            &frmEDIWork060::cheongGu_CurrentInfo);
    clsEDICheongGu060& c = *insEDICheongGu;
    c.EC_SetYearMonthSerial(run.intYear, run.intMonth, run.lngSerial, run.intInsuKind,
                            run.intCheongGuKind);
    // The room the disk gave the claim database before recording comes free for it now.
    run.handOver.ReleaseDataBaseRoom();
    // Each stage stops the run at its first failing member; the label keeps the stage.
    FileCause::Cause cause;
    auto stage = [&](const QString& strLabel, const std::function<bool()>& work) {
        SetCurrentWorking(strLabel);
        if (work())
            return true;
        // A failed claim-note read has told its cause already.
        if (cause.isEmpty())
            cause = FileCause::Told(c.EC_LastErrorKind(), c.EC_LastError());
        return false;
    };
    const bool bMade =
        stage(QStringLiteral("청구용 파일 생성중..."),
              [&] {
                  return c.EC_SetDataBaseFileName() && c.EC_CreateEDIDataBase() &&
                         c.EC_CreateConnect();
              }) &&
        stage(QStringLiteral("임시 명세서를 청구용 명세서로 복사중..."),
              [&] {
                  m_pbCopyProgress->show();
                  const bool ok = c.EC_CopyTemp2CheongGu(insEDITemp->m_cnEDI, run.lngCopyCounts);
                  m_pbCopyProgress->hide();
                  return ok;
              }) &&
        stage(QStringLiteral("청구용 청구서로 생성중..."), [&] {
            if (!c.EC_MakeK010())
                return false;
            // The claim note is the clerk's: a claim sheet without it is not the claim reviewed.
            QString strNoteForK010;
            insEDITemp->EW_ClearFailure();
            if (!insEDITemp->EW_GetNoteOfK010(strNoteForK010)) {
                // The temporary claim database's reader carries the kind of what stopped it.
                const clsEDITemp060::Failure& failure = insEDITemp->EW_LastFailure();
                cause =
                    failure.strCause.isEmpty()
                        ? FileCause::Plain(QStringLiteral("청구서 참고사항을 읽을 수 없습니다."))
                        : failure.cause();
                return false;
            }
            return c.EC_RefillWriteInfo(run.lngSerial, run.strYoyang, run.strCheongGuName,
                                        run.strName, run.strSSN, run.dWriteDate, run.intDayCount,
                                        run.intDoctorCount, run.dblChadungJisu,
                                        run.lngChadungCheonggu, run.strTestSungin, run.strDaeHaeng,
                                        strNoteForK010) &&
                   c.EC_PublishDataBase();
        });
    const QString strDataBase = c.EC_GetDataBaseFileName();
    c.EC_CloseConnect();
    insEDICheongGu.reset();
    if (!bMade) {
        // Nothing of this run may stand under the claim database's name: the earlier-claim
        // lists and the cover-sheet print would take it for a finished claim.
        // Only a file is removed there, never through a link nor a stranger's object.
        if (!strDataBase.isEmpty())
            GuardedFolder::RemoveFileAt(strDataBase);
        notice(kRunTitle,
               ClaimDataBaseFailureLines(m_lblCurrentWorking->text(), cause)
                   << RecordedButNotHandedOver(run.intYear, run.intMonth, run.lngSerial));
        return false;
    }
    run.strDataBase = strDataBase;
    m_strCheongGuFileName = strDataBase;
    return true;
}

bool frmEDIWork060::WriteClaimFiles(ClaimFileRun& run) {
    QString strFailedFile;
    FileCause::Cause cause;
    if (run.handOver.WriteSet(
            run.strDataBase,
            ComponentHome::path(QString::fromLatin1(SamDictionary::kDictionaryFile)),
            MedlogLines(run.strSusinCode, run.strDocTitle),
            [this](const QString& strFile) { SetCurrentWorking(FileLabel(strFile)); },
            strFailedFile, cause))
        return true;
    // The label stays on the file that could not be made.
    if (!strFailedFile.isEmpty())
        SetCurrentWorking(FileLabel(strFailedFile));
    notice(kRunTitle, ClaimFileFailureLines(strFailedFile, cause)
                          << RecordedButNotHandedOver(run.intYear, run.intMonth, run.lngSerial));
    return false;
}

void frmEDIWork060::TellHandOverRecovery(const QString& strInputFolder) {
    if (!QFileInfo(strInputFolder).isDir())
        return;
    const QString strDone = SamFileSet::RecoverHandOver(strInputFolder);
    if (!strDone.isEmpty())
        notice(kRunTitle, {strDone});
}

void frmEDIWork060::cmdPrintCheongGuSummary_Click() {
    if (m_strCheongGuFileName.isEmpty()) {
        notice(QStringLiteral("청구서 파일 없음"),
               {QStringLiteral("먼저, 청구서 파일을 만든 후에 청구서 출력을 선택하십시오.")});
        return;
    }
    // The button does not look at the result.
    ICheongGuSummaryPrint::instance().PrintCheongguFileSummary(m_strCheongGuFileName, this);
}
