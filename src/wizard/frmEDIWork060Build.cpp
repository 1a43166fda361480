// The claim build runs of the first tab: a first, supplementary or additional claim built fresh
// or from an earlier claim database, and a claim of patients left out of the first claim.
#include "frmEDIWork060.h"

#include "claim_build/ClaimWorkLock.h"
#include "claim_build/clsEDITemp060.h"
#include "claim_output/SamFileSet.h"
#include "claim_output/clsEDICheongGu060.h"
#include "claim_output/clsEDIHistory.h"
#include "clsKTEDIClient.h"
#include "dialogs/IJinchalErrorReport.h"
#include "dialogs/ISelectCustomerDialog.h"
#include "dialogs/ISelectOldCheongGuDialog.h"
#include "fees/clsTreatMoney.h"
#include "platform/ComponentHome.h"
#include "platform/EdiError.h"
#include "platform/GridArray.h"
#include "platform/Services.h"
#include "platform/SlowCall.h"
#include "platform/SqlRecordset.h"
#include "platform/SqlUtil.h"
#include "reference/clsMoneyBaseInfo.h"
#include "startup/clsUserSettingDB.h"
#include "startup/modGlobal.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>

#include <vector>

namespace {

const QString kRunTitle = QStringLiteral("보험 청구 작업");
const QString kPeriodTitle = QStringLiteral("청구 일자 범위 지정");
const QString kRecalcTitle = QStringLiteral("보험수가검사 및 재계산 권장");
const QString kConnectProblem =
    QStringLiteral("데이터베이스 접속에 문제가 발생했습니다. 네트워크를 확인하세요.");
const QString kReadingCaption = QStringLiteral("청구서 및 명세서 읽는 중...");
const QString kMeasuringCaption =
    QStringLiteral("청구용 임시 데이터 베이스에 필요한 공간 계산 중...");

// One step of the build: the caption the progress frame shows, whether its bar starts at 0 (else
// it is hidden until the step reports progress) and the work, false when it failed.
struct BuildStep {
    QString strCaption;
    bool bShowBar;
    std::function<bool()> run;
};

void notice(const QString& title, const QStringList& lines) {
    Services::messages().notice(title, lines, MessageService::Icon::Information);
}

// The two tests of the year and month that both runs make first.
bool CheckYearMonth(int intYear, int intMonth) {
    if (intYear < 2001 || intYear > 2010) {
        notice(kRunTitle, {QStringLiteral("청구년도가 잘못 설정되어 있습니다.")});
        return false;
    }
    if (intMonth < 1 || intMonth > 12) {
        notice(kRunTitle, {QStringLiteral("청구월이 잘못 설정되어 있습니다.")});
        return false;
    }
    return true;
}

} // namespace

bool frmEDIWork060::ReadPeriod(int intYear, int intMonth, QDate& dStart, QDate& dEnd) {
    const QDate first(intYear, intMonth, 1);
    if (!m_chkPeriod->isChecked()) {
        dStart = first;
        dEnd = first.addMonths(1).addDays(-1);
        return true;
    }
    const int startDay = LeadingInt16(m_txtStartDay->text());
    const int endDay = LeadingInt16(m_txtEndDay->text());
    // A reversed range, and a day that makes no date within the claim month (0, a day after the
    // month's last, text that is no number), never reach the build.
    if (endDay < startDay || startDay < 1 || endDay > first.daysInMonth()) {
        notice(kPeriodTitle,
               {QStringLiteral("청구 일자 범위 지정이 잘못되었습니다. 다시 설정하십시오.")});
        return false;
    }
    if (!Services::messages().ask(
            kPeriodTitle,
            {QStringLiteral("청구 일자 범위 지정을 사용하여 청구 작업을 진행합니다."),
             QStringLiteral("청구 일자 범위를 지정하는 것은 특별한 경우가 아니면"),
             QStringLiteral("사용하지 않는 것이 유리합니다. 자세한 내용을 개발사로"),
             QStringLiteral("문의하신 후에 사용하십시오. 계속하시겠습니까?")},
            true, MessageService::Icon::Information))
        return false;
    dStart = QDate(intYear, intMonth, startDay);
    dEnd = QDate(intYear, intMonth, endDay);
    return true;
}

bool frmEDIWork060::AskHistoryWarning(int intYear, int intMonth, int intInsuKind,
                                      int intCheongGuKind) {
    bool bBalSong = false;
    bool bJeobSu = false;
    bool bSimKyeol = false;
    qint32 lngSerialKey = 0;
    // A history that cannot be read leaves no flag and serial 0: no warning.
    clsEDIHistory().EH_GetStatus(intYear, intMonth, intInsuKind, intCheongGuKind, bBalSong, bJeobSu,
                                 bSimKyeol, lngSerialKey);
    QString status;
    QString advice;
    bool bOnlyCounted = false;
    if (bSimKyeol && intCheongGuKind != 2) {
        status = QStringLiteral("]가 심사결정을 받은 상태입니다.");
        advice = QStringLiteral("이 경우에는 이의신청 혹은 추가청구를 하는 것이 좋습니다.");
    } else if (bJeobSu && intCheongGuKind != 1) {
        status = QStringLiteral("]가 접수/반송된 상태입니다.");
        advice =
            QStringLiteral("이 경우에는 접수/반송증을 확인하시고 보완청구를 하는 것이 좋습니다.");
    } else if (bBalSong) {
        status = QStringLiteral("]가 청구된 상태입니다.");
        advice = QStringLiteral(
            "이 경우에는 접수/반송증을 수신하신 후 그 결과를 확인하는 것이 좋습니다.");
    } else if (lngSerialKey != 0) {
        status = QStringLiteral("]로 집계한 적이 있습니다.");
        advice =
            QStringLiteral("이 경우에는 집계한 청구 내용을 송신했는지를 확인하는 것이 좋습니다.");
        bOnlyCounted = true;
    } else {
        return true;
    }
    const QString first = QStringLiteral("청구서 일련번호 [") +
                          QStringLiteral("%1").arg(intYear, 4, 10, QLatin1Char('0')) +
                          QStringLiteral("%1").arg(intMonth, 2, 10, QLatin1Char('0')) +
                          QStringLiteral("%1").arg(lngSerialKey, 5, 10, QLatin1Char('0')) + status;
    QStringList lines{first};
    if (bOnlyCounted)
        lines << QString();
    lines << advice << QString()
          << QStringLiteral(
                 "청구서를 새로 만들려면 [예]를 선택하시고, 작업을 취소하려면 [아니오]를")
          << QStringLiteral("선택하십시오. 작업을 계속하시겠습니까?");
    return Services::messages().ask(kRunTitle, lines, false, MessageService::Icon::Question);
}

void frmEDIWork060::SetStatementGridLayout(int intCheongGuKind) {
    // The reference columns of a supplementary or additional claim are shown and take entry;
    // any other claim keeps them out of sight.
    if (intCheongGuKind == 1 || intCheongGuKind == 2)
        SetReferenceColumns(true, false);
    else
        SetReferenceColumns(false, false);
}

void frmEDIWork060::cmdCreateEDI_Click() {
    // The build's flushes, and its refusal's of the disk, wait off the window's thread: the
    // window stays drawn, named in the progress frame while the disk keeps it waiting.
    const SlowCall::Running diskWait(DiskWaitRunner(m_lblProgress, [this](const QString& strLine) {
        m_lblProgress->setText(strLine);
        m_lblProgress->adjustSize();
        m_lblProgress->repaint();
    }));
    // Another window or program at work on the temporary claim database: nothing is touched.
    if (!TakeClaimWorkLock(kRunTitle))
        return;
    const int intYear = ClaimYear();
    const int intMonth = ClaimMonth();
    if (!CheckYearMonth(intYear, intMonth))
        return;
    QDate dStart;
    QDate dEnd;
    if (!ReadPeriod(intYear, intMonth, dStart, dEnd))
        return;
    if (!clsTreatMoney::TM_IsRecalculated(intYear, intMonth)) {
        notice(kRecalcTitle,
               {QStringLiteral("진료비 총괄정보에 대한 검사 및 재계산이 수행되지 않았습니다."),
                QStringLiteral("원장실 프로그램에서 [보험수가검사 및 재계산]을 수행한 후"),
                QStringLiteral("EDI 청구 작업을 다시 진행하십시오.")});
        return;
    }
    const bool bWelfare = clsUserSettingDB().IsWelfare(modGlobal::cnMaster);
    const int intInsuKind = InsuKind();
    const int intCheongGuKind = CheongGuKind();
    SetStatementGridLayout(intCheongGuKind);
    if (!AskHistoryWarning(intYear, intMonth, intInsuKind, intCheongGuKind))
        return;
    m_strOldDoctorCount = QStringLiteral("0");
    m_strOldDateCount = QStringLiteral("0");
    m_strOldChadungJisu = QStringLiteral("0");

    const bool bBowanChuga = intCheongGuKind == 1 || intCheongGuKind == 2;
    if (bBowanChuga && m_chkUseOldCheongGu->isChecked()) {
        QString strCheongGuNum, strInsuType, strGubun, strDoctorCount, strDateCount, strJisu,
            strFileName;
        if (!ISelectOldCheongGuDialog::instance().RetrieveOldCheongGuSelect(
                this, intInsuKind, intYear, intMonth, strCheongGuNum, strInsuType, strGubun,
                strDoctorCount, strDateCount, strJisu, strFileName))
            return;
        m_strOldDoctorCount = strDoctorCount;
        m_strOldDateCount = strDateCount;
        m_strOldChadungJisu = strJisu;
        BuildFromOldCheongGu(intInsuKind, intCheongGuKind, dStart, dEnd, strFileName);
        return;
    }

    if (intInsuKind == 0 && bBowanChuga && !bWelfare &&
        !Services::messages().ask(
            QStringLiteral("차등수가 적용 보완/추가 청구 경고"),
            {QStringLiteral("차등수가가 적용되는 경우의 보완/추가 청구에 대해서는 "),
             QStringLiteral("[이전 청구서 이용]을 선택하여 청구하시는 것이 편리합니다."),
             QStringLiteral("청구서를 새로 만드는 경우에는 해당 월에 대한 의사수 설정, "),
             QStringLiteral("진료일수 설정, 차등지수의 정보를 알고 있어야 합니다."),
             QStringLiteral("작업을 계속하시겠습니까?")},
            true, MessageService::Icon::Information))
        return;

    insEDITemp->EP_SetSelectPeriod(intInsuKind, intCheongGuKind, dStart, dEnd);
    StartBuild();
    PlaceProgressFrame();
    m_fraProgress->show();
    if (!RunBuildSteps(false, intInsuKind, dStart, dEnd, QString(), bWelfare))
        return;
    if (bBowanChuga && !SetK0201CheongGuCode())
        return;
    FinishBuild();
    if (bBowanChuga) {
        MakeTabCurrent(2);
    } else {
        MakeTabCurrent(1);
        m_tabs->setFocus();
    }
    TellSkippedVisits();
}

void frmEDIWork060::BuildFromOldCheongGu(int intInsuKind, int intCheongGuKind, const QDate& dStart,
                                         const QDate& dEnd, const QString& strFileName) {
    StartBuild();
    repaint();
    PlaceProgressFrame();
    m_fraProgress->show();
    m_pbProgress->hide();
    m_lblProgress->setText(kReadingCaption);
    m_lblProgress->adjustSize();
    m_lblProgress->repaint();
    clsEDITemp060& b = *insEDITemp;
    b.EP_SetSelectPeriod(intInsuKind, intCheongGuKind, dStart, dEnd);
    b.EP_SetTempDataBaseFileName();
    // A fresh temporary claim database that cannot be made would leave the previous one's rows
    // under the copied claim: the reload stops there.
    if (!b.EW_CopyEDITempDataBase() || !b.EW_CreateConnect()) {
        FailBuild(kReadingCaption, b.EW_LastFailure().strCause);
        return;
    }
    try {
        b.EW_CopyCheongguForBrowse(strFileName);
    } catch (const EdiError& e) {
        // The earlier claim database (or one of its tables) could not be read: a part of it is
        // no claim to send.
        FailBuild(kReadingCaption, e.description());
        return;
    }
    if (!b.EW_LastFailure().isEmpty()) {
        FailBuild(kReadingCaption, b.EW_LastFailure().strCause);
        return;
    }
    if (!SetK0201CheongGuCode())
        return;
    FinishBuild();
    MakeTabCurrent(2);
}

void frmEDIWork060::cmdCreateEDIAfterInsuCustSelect_Click() {
    if (!TakeClaimWorkLock(kRunTitle))
        return;
    const int intYear = ClaimYear();
    const int intMonth = ClaimMonth();
    if (!CheckYearMonth(intYear, intMonth))
        return;
    const QDate dStart(intYear, intMonth, 1);
    const QDate dEnd = dStart.addMonths(1).addDays(-1);
    if (!clsTreatMoney::TM_IsRecalculated(intYear, intMonth)) {
        notice(kRecalcTitle,
               {QStringLiteral("진료비 총괄정보에 대한 검증이 수행되지 않았습니다."),
                QStringLiteral("원장실 프로그램에서 [보험수가검사 및 재계산]을 수행한 후"),
                QStringLiteral("EDI 청구 작업을 다시 진행하십시오.")});
        return;
    }
    const int intInsuKind = InsuKind();
    SetStatementGridLayout(0);
    const bool bWelfare = clsUserSettingDB().IsWelfare(modGlobal::cnMaster);
    const int intVersion = clsMoneyBaseInfo().GetCheongGuVersion(intYear, intMonth, 1);
    if ((intVersion == 1 || intVersion == 2) && intInsuKind == 0 && !bWelfare &&
        !Services::messages().ask(
            QStringLiteral("차등수가 적용 누락 원청구 경고"),
            {QStringLiteral("차등수가가 적용되는 경우의 누락분 원청구에 대해서는 원청구에 대한"),
             QStringLiteral("의사수 설정, 진료일수 설정, 차등지수의 정보를 알고 있어야 합니다."),
             QStringLiteral("작업을 계속하시겠습니까?")},
            true, MessageService::Icon::Information))
        return;
    m_strOldDoctorCount = QStringLiteral("0");
    m_strOldDateCount = QStringLiteral("0");
    m_strOldChadungJisu = QStringLiteral("0");

    GridArray xSelected;
    const bool bChosen = ISelectCustomerDialog::instance().EDIS_SelectCustomer(
        this, intInsuKind, intYear, intMonth, xSelected);
    repaint();
    // An empty choice would make an empty condition, which stands for the whole month: it ends
    // the run like a cancel.
    if (!bChosen || xSelected.rowCount() == 0)
        return;
    const QString strCondition = clsEDITemp060::MakeCustomerSQLCondition(xSelected);

    StartBuild();
    PlaceProgressFrame();
    m_fraProgress->show();
    if (!RunBuildSteps(true, intInsuKind, dStart, dEnd, strCondition, bWelfare))
        return;
    FinishBuild();
    MakeTabCurrent(1);
    m_tabs->setFocus();
    TellSkippedVisits();
}

void frmEDIWork060::SetBuildStep(const QString& strCaption, bool bShowBar) {
    m_lblProgress->setText(strCaption);
    m_lblProgress->adjustSize();
    if (bShowBar)
        m_pbProgress->setValue(0);
    else
        m_pbProgress->hide();
    m_lblProgress->repaint();
}

bool frmEDIWork060::RunBuildSteps(bool bLeftOut, int intInsuKind, const QDate& dStart,
                                  const QDate& dEnd, const QString& strCondition, bool bWelfare) {
    clsEDITemp060& b = *insEDITemp;
    GridArray xErrorReport;
    std::vector<BuildStep> steps = {
        {QStringLiteral("청구용 임시 데이터 베이스 생성중..."), false,
         [&] {
             if (bLeftOut)
                 b.EP_SetSelectPeriod(intInsuKind, 0, dStart, dEnd);
             b.EP_SetTempDataBaseFileName();
             return b.EW_CopyEDITempDataBase() && b.EW_CreateConnect() &&
                    b.EW_SetJournalInMemory(true);
         }},
        {QStringLiteral("진료 환자 확인 중..."), false,
         [&] { return b.ET_MakeAlpha(strCondition); }},
    };
    if (bWelfare)
        steps.push_back({QStringLiteral("사회복지기관에 대한 진료비 확인 중..."), false,
                         [&] { return b.ET_RemakeAlphaForSocialWelfare(); }});
    const std::vector<BuildStep> rest = {
        {QStringLiteral("진료 내역 확인 중..."), false,
         [&] { return b.ET_MakeGamma(strCondition); }},
        {QStringLiteral("상병명 확인 중..."), false, [&] { return b.ET_MakeBeta(); }},
        {QStringLiteral("진료 환자 정보 확인 중..."), false,
         [&] { return b.ET_MakeMaster(strCondition); }},
        {QStringLiteral("명세서(K0201) 생성 중..."), false, [&] { return b.EW_MakeK0201(); }},
        {QStringLiteral("명세서(K0202) 생성 중..."), false, [&] { return b.EW_MakeK0202(); }},
        {QStringLiteral("명세서(K0203) 생성 중..."), false, [&] { return b.EW_MakeK0203_C(); }},
        {QStringLiteral("명세서(K0203) 정리 중..."), true,
         [&] { return b.EW_MakeK0203FromK0203_C(); }},
        {QStringLiteral("명세서(K0201) 정리 중..."), true,
         [&] { return b.EW_RefillK0201MoneySum(); }},
        {QStringLiteral("청구서(K010) 생성 중..."), false, [&] { return b.EW_MakeK010(); }},
        {QStringLiteral("진찰료 정보 확인 중..."), false,
         [&] { return b.EW_ReFillK0201JinchalCount(); }},
        {QStringLiteral("환자 보험 및 의료급여 정보 확인 중..."), false,
         [&] { return b.EW_ReFillK0201InsuInfo(); }},
        // The first of the five that fails stops the step.
        {QStringLiteral("명세서 메모에 대한 내용 확인 중..."), false,
         [&] {
             return b.EW_TrimLeadingSpaceReturnOfK0201Note() != -1 &&
                    b.EW_AppendTugJung4Bonin100() && b.EW_AppendTugJung4JunYongOrDiscretion() &&
                    b.EW_AppendTugJung4Yagan() && b.EW_AppendTugJung4PointCode();
         }},
        {QStringLiteral("내원일과 진찰료 청구 내용 비교 중..."), false,
         [&] {
             const int intJinchal = b.EW_CheckK0201Jinchal(xErrorReport);
             // The clerk saw the list once, in the build the disk refused.
             if (intJinchal == 1 && !b.EW_IsMeasuring())
                 IJinchalErrorReport::instance().ShowError(xErrorReport, this);
             return intJinchal != -1;
         }},
        {QStringLiteral("가정간호기본방문료 정보 확인 중..."), false,
         [&] { return b.EW_SetTugJungForNurse() != -1; }},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());

    for (const BuildStep& step : steps) {
        SetBuildStep(step.strCaption, step.bShowBar);
        // A step that went on after recording a failure has failed too: the claim would miss
        // what it could not do.
        if (!step.run() || !b.EW_LastFailure().isEmpty()) {
            const clsEDITemp060::Failure failure = b.EW_LastFailure();
            if (!clsEDITemp060::EW_IsShortOfRoom(failure)) {
                FailBuild(step.strCaption, failure.strCause);
                return false;
            }
            // A disk too full for the temporary claim database: the build is made once more in
            // memory, so that the clerk's technician is told the room it needs there, and what
            // the refused build made on the disk goes.
            b.EW_ClearFailure();
            b.EW_SetMeasuring(true);
            bool bMeasured = true;
            for (const BuildStep& again : steps) {
                SetBuildStep(kMeasuringCaption, false);
                if (!again.run() || !b.EW_LastFailure().isEmpty()) {
                    bMeasured = false;
                    break;
                }
            }
            const qint64 lngBytes = bMeasured ? b.EW_BuildBytes() : -1;
            b.EW_SetMeasuring(false);
            b.EW_ClearFailure();
            const FileCause::Cause refusal = b.EW_RoomRefusal(lngBytes, failure);
            FailBuild(step.strCaption, refusal.text(), !FileCause::ForWantOfRoom(refusal.kind));
            return false;
        }
    }
    return b.EW_SetJournalInMemory(false);
}

void frmEDIWork060::FinishBuild() {
    m_fraProgress->hide();
    EnablePhaseTabs(true);
    // rsK0201 on every statement, its second cursor and the statement grid bound anew.
    OpenReviewViews();
    m_bBuilt = true;
}

bool frmEDIWork060::SetK0201CheongGuCode() {
    const int intCheongGuKind = CheongGuKind();
    const QString strCode = intCheongGuKind == 1   ? QStringLiteral("1")
                            : intCheongGuKind == 2 ? QStringLiteral("2")
                                                   : QStringLiteral(" ");
    // One statement for all rows: a claim never goes out with the code on some statements only.
    QString strError;
    if (!SqlUtil::exec(insEDITemp->m_cnEDI,
                       QStringLiteral("UPDATE K0201 SET EDI_Select=0, 청구구분코드=?"), {strCode},
                       &strError)) {
        FailBuild(QStringLiteral("명세서 청구구분 설정 중..."), strError);
        return false;
    }
    return true;
}

// ---- Faults of the runs ----

bool frmEDIWork060::TakeClaimWorkLock(const QString& strTitle,
                                      const std::function<void()>& beforeTelling) {
    const QString strFolder = clsEDICheongGu060::DataFolder();
    // The lock file lives beside the temporary claim database; a folder that cannot be made
    // makes the lock fail, which is told as below with its cause. The clerk's own folder is made
    // hers alone before every run, as at the first: a run never finds it opened up meanwhile.
    ComponentHome::makePrivateFolder(strFolder);
    if (!m_claimLock)
        m_claimLock = std::make_unique<ClaimWorkLock>(strFolder);
    const ClaimWorkLock::Waiting waiting(LockFileWaiter());
    if (m_claimLock->TryLock())
        return true;
    if (beforeTelling)
        beforeTelling();
    // "Another window" only when there is one; otherwise what stops the lock file, and a lock
    // file left behind with the hand-over's that the same killed run left.
    notice(strTitle, m_claimLock->RefusalMessage(
                         SamFileSet::HandOver::LockFile(clsKTEDIClient::InputFolder())));
    return false;
}

ClaimWorkLock::Waiter frmEDIWork060::LockFileWaiter() {
    return [this](const QString&, int intMs) {
        const bool bFrameShown = m_fraProgress->isVisible();
        const bool bBarShown = m_pbProgress->isVisible();
        const QString strBefore = m_lblProgress->text();
        PlaceProgressFrame();
        m_fraProgress->show();
        m_pbProgress->hide();
        m_lblProgress->setText(ClaimWorkLock::WaitingSentence());
        m_lblProgress->adjustSize();
        // The window is drawn while the lock waits; the clerk's input waits with the run.
        QEventLoop loop;
        QTimer::singleShot(intMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_lblProgress->setText(strBefore);
        m_lblProgress->adjustSize();
        m_pbProgress->setVisible(bBarShown);
        m_fraProgress->setVisible(bFrameShown);
    };
}

void frmEDIWork060::StartBuild() {
    m_bBuilt = false;
    EnablePhaseTabs(false);
    insEDITemp->EW_ClearFailure();
    insEDITemp->EW_CloseConnect();
}

void frmEDIWork060::FailBuild(const QString& strCaption, const QString& strCause,
                              bool bConnectLine) {
    m_fraProgress->hide();
    m_bBuilt = false;
    EnablePhaseTabs(false);
    QString strStep = QStringLiteral("오류 단계: ") + strCaption;
    if (!strCause.isEmpty())
        strStep += QStringLiteral(" (원인: ") + strCause + QStringLiteral(")");
    notice(kRunTitle, bConnectLine ? QStringList{kConnectProblem, strStep} : QStringList{strStep});
}

void frmEDIWork060::TellSkippedVisits() {
    const QStringList lines = insEDITemp->EW_SkippedVisitLines();
    if (!lines.isEmpty())
        notice(kRunTitle, lines);
}
