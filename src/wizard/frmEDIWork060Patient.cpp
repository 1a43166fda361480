// The patient insurance panel of the third tab: the insurance data and the remark of the current
// statement, their corrections (typed, reloaded from the clinic's patient record, or taken from
// the insurer's eligibility service), the save of the remark, and the button that takes every
// statement in error out of the claim.
//
// A correction of the insurance data is written for every statement of the patient at once, in
// one transaction on the temporary claim database; the remark only for the current statement.
// The builder first: the window's header names it only by a forward declaration.
#include "claim_build/clsEDITemp060.h"
#include "frmEDIWork060.h"

#include "IDovrik.h"
#include "ReviewState.h"
#include "dialogs/ICopyFreeNoteDialog.h"
#include "dialogs/modDialogSupport.h"
#include "platform/ComponentRegistry.h"
#include "platform/Services.h"
#include "platform/SqlRecordset.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "records/clsCustData.h"
#include "reference/clsChangeBohoOld2New.h"
#include "startup/SelectAllText.h"
#include "startup/clsUserSetting.h"
#include "startup/modGlobal.h"
#include "startup/modKeyBoard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kWork = QStringLiteral("보험 청구 작업");
const QString kDovrik = QStringLiteral("수진자 자동확인");
const QString kEmptySSN = QStringLiteral("      -       ");

// The resident-number box holds six digits, a dash and seven digits; an unfilled place shows a
// blank. Whether two halves fit it (digits or blanks, at most six and seven of them).
bool maskAccepts(const QString& first, const QString& second) {
    const auto fits = [](const QString& t, int max) {
        if (t.size() > max)
            return false;
        for (QChar c : t)
            if (!c.isDigit() && c != QLatin1Char(' '))
                return false;
        return true;
    };
    return fits(first, 6) && fits(second, 7);
}

// Puts the two halves into the box; false (box unchanged) when the box cannot hold them.
bool setSSNBox(QLineEdit* box, const QString& first, const QString& second) {
    if (!maskAccepts(first, second))
        return false;
    box->setText(first.leftJustified(6, QLatin1Char(' ')) + QLatin1Char('-') +
                 second.leftJustified(7, QLatin1Char(' ')));
    return true;
}

// The box's text with its blanks: 6 places, "-", 7 places.
QString ssnBoxText(const QLineEdit* box) {
    QString t = box->displayText();
    return t.leftJustified(14, QLatin1Char(' '));
}

bool allDigits(const QString& t, int count) {
    if (t.size() != count)
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Disables the window with the hourglass for a blocking call; always undone, whatever happens.
class BusyWindow {
public:
    explicit BusyWindow(QWidget* window) : m_window(window) {
        m_window->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    ~BusyWindow() {
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
        m_window->setEnabled(true);
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    QWidget* m_window;
};

// Overwrites a secret's characters before it is dropped.
void wipe(QString& secret) {
    secret.fill(QChar(u'\0'));
    secret.clear();
}

QLineEdit* box(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    modGlobal::SelectAllTextOnFocus(e);
    modKeyBoard::InstallArrowKeyToTab(e);
    return e;
}

} // namespace

namespace reviewui {

QWidget* buildInsuPanel(ReviewState& ui, QWidget* parent) {
    auto* tabs = new QTabWidget(parent);
    tabs->setObjectName(QStringLiteral("c1tabPhase3"));
    ui.c1tabPhase3 = tabs;
    modKeyBoard::InstallEnterToTab(tabs->tabBar());

    auto* page = new QWidget(tabs);
    auto* g = new QGridLayout(page);
    g->setContentsMargins(4, 4, 4, 4);
    g->setVerticalSpacing(2);
    ui.txtInsuCustName = box(QStringLiteral("txtInsuCustName"), page);
    ui.txtInsuSSN = box(QStringLiteral("txtInsuSSN"), page);
    ui.txtInsuSSN->setInputMask(QStringLiteral("999999-9999999; "));
    // The whole number stays in sight also in the narrow column of a small screen, where the box
    // would otherwise scroll its first digits away.
    ui.txtInsuSSN->setMinimumWidth(
        ui.txtInsuSSN->fontMetrics().horizontalAdvance(QStringLiteral("000000-0000000")) + 16);
    ui.txtInsuSymbol = box(QStringLiteral("txtInsuSymbol"), page);
    ui.txtInsuNo = box(QStringLiteral("txtInsuNo"), page);
    // Digits and "-" only (Backspace edits as usual).
    for (QLineEdit* e : {ui.txtInsuSymbol, ui.txtInsuNo})
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), e));
    ui.txtInsuOwner = box(QStringLiteral("txtInsuOwner"), page);
    ui.txtInsuName = box(QStringLiteral("txtInsuName"), page);
    ui.txtInsuName->hide();
    ui.cboTreatResult = new QComboBox(page);
    ui.cboTreatResult->setObjectName(QStringLiteral("cboTreatResult"));
    ui.cboTreatResult->addItems({QStringLiteral("1-계속"), QStringLiteral("2-이송"),
                                 QStringLiteral("3-회송"), QStringLiteral("4-사망"),
                                 QStringLiteral("5-기타")});
    // Two boxes to a row: one box to a row made the third tab taller than a laptop's screen
    // (1366x768 less its taskbar), cutting off the diagnoses and the buttons under the grid. The
    // boxes still follow each other left to right, top to bottom, as Tab and the arrows go.
    const std::pair<const char*, QWidget*> fields[] = {
        {"이름", ui.txtInsuCustName},   {"주민등록", ui.txtInsuSSN},
        {"보험기호", ui.txtInsuSymbol}, {"보험증", ui.txtInsuNo},
        {"피보험자", ui.txtInsuOwner},  {"진료결과", ui.cboTreatResult}};
    int at = 0;
    for (const auto& [label, w] : fields) {
        const int row = at / 2;
        const int column = (at % 2) * 2;
        g->addWidget(new QLabel(QString::fromUtf8(label), page), row, column);
        g->addWidget(w, row, column + 1);
        ++at;
    }
    int r = (at + 1) / 2;
    g->addWidget(ui.txtInsuName, r++, 1, 1, 3);
    ui.chkcmdGetDovrik = modDialogSupport::MakeActionButton(page, QStringLiteral("chkcmdGetDovrik"),
                                                            QStringLiteral("자동확인"));
    ui.chkcmdSaveInsuInfo = modDialogSupport::MakeActionButton(
        page, QStringLiteral("chkcmdSaveInsuInfo"), QStringLiteral("명세서에 저장"));
    ui.chkcmdSaveInsuInfo->setToolTip(QStringLiteral("설정된 환자 정보를 명세서에 저장합니다."));
    ui.chkcmdLoadProfile = modDialogSupport::MakeActionButton(
        page, QStringLiteral("chkcmdLoadProfile"), QStringLiteral("정보 다시 읽기"));
    ui.chkcmdLoadProfile->setToolTip(
        QStringLiteral("메인 데이터베이스에서 환자 정보를 다시 읽습니다."));
    auto* actions = new QHBoxLayout();
    actions->addWidget(ui.chkcmdGetDovrik);
    actions->addWidget(ui.chkcmdLoadProfile);
    actions->addWidget(ui.chkcmdSaveInsuInfo);
    g->addLayout(actions, r, 0, 1, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    tabs->addTab(page, QStringLiteral("환자정보"));

    auto* notePage = new QWidget(tabs);
    auto* v = new QVBoxLayout(notePage);
    v->setContentsMargins(4, 4, 4, 4);
    ui.txtInsuNote = new QPlainTextEdit(notePage);
    ui.txtInsuNote->setObjectName(QStringLiteral("txtInsuNote"));
    // The remark box takes the height the patient page leaves it and asks for no more: its own
    // wish would make the panel taller than the patient page's boxes and buttons, with room
    // left empty under them that the diagnosis list below is short of on a small screen.
    ui.txtInsuNote->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // Enter never enters a line break: it moves to the next control.
    modKeyBoard::InstallEnterToTab(ui.txtInsuNote);
    v->addWidget(ui.txtInsuNote, 1);
    auto* buttons = new QHBoxLayout();
    ui.cmdSaveInsuNote = modDialogSupport::MakeActionButton(
        notePage, QStringLiteral("cmdSaveInsuNote"), QStringLiteral("참고사항저장"));
    ui.cmdSaveInsuNote->setToolTip(QStringLiteral("참고사항저장"));
    ui.chkcmdCopyFromFreeNote =
        modDialogSupport::MakeActionButton(notePage, QStringLiteral("chkcmdCopyFromFreeNote"),
                                           QStringLiteral("프리노트에서 복사(^F)"));
    buttons->addWidget(ui.chkcmdCopyFromFreeNote);
    buttons->addStretch(1);
    buttons->addWidget(ui.cmdSaveInsuNote);
    v->addLayout(buttons);
    tabs->addTab(notePage, QStringLiteral("명세서참조란"));

    for (QAbstractButton* b : {ui.chkcmdGetDovrik, ui.chkcmdSaveInsuInfo, ui.chkcmdLoadProfile,
                               ui.chkcmdCopyFromFreeNote, ui.cmdSaveInsuNote})
        modKeyBoard::InstallEnterToTab(b);
    return tabs;
}

} // namespace reviewui

// ---- Refill ----

void frmEDIWork060::ShowInsuPanel(const QString& strIlbun) {
    ReviewState& ui = *m_review;
    const bool statement = strIlbun != QStringLiteral("00000") && rsK0201 && rsK0201->hasCurrent();
    if (statement) {
        const auto value = [this](const char* field) {
            return SqlUtil::text(rsK0201->currentValue(QString::fromUtf8(field)));
        };
        ui.txtInsuCustName->setText(value("수진자성명"));
        const QString ssn = value("수진자주민등록번호");
        // A number the box cannot hold empties it: keeping the previous statement's number there
        // would let a save write it onto this patient.
        if (!setSSNBox(ui.txtInsuSSN, ssn.left(6), ssn.mid(6)))
            ui.txtInsuSSN->setText(kEmptySSN);
        ui.txtInsuSymbol->setText(value("사업장기호"));
        ui.txtInsuNo->setText(value("증번호"));
        ui.txtInsuOwner->setText(value("세대주성명"));
        ui.txtInsuNote->setPlainText(value("참조란"));
        static const QStringList codes = {QStringLiteral("1"), QStringLiteral("2"),
                                          QStringLiteral("3"), QStringLiteral("4")};
        const qsizetype at = codes.indexOf(value("진료결과"));
        ui.cboTreatResult->setCurrentIndex(at >= 0 ? static_cast<int>(at) : 4);
    } else {
        for (QLineEdit* e :
             {ui.txtInsuCustName, ui.txtInsuSymbol, ui.txtInsuNo, ui.txtInsuOwner, ui.txtInsuName})
            e->clear();
        ui.txtInsuNote->clear();
        ui.txtInsuSSN->setText(kEmptySSN);
        ui.cboTreatResult->setCurrentIndex(4);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui.txtInsuCustName, ui.txtInsuSSN, ui.txtInsuSymbol, ui.txtInsuNo, ui.txtInsuOwner,
             ui.txtInsuNote, ui.cboTreatResult, ui.chkcmdSaveInsuInfo, ui.chkcmdLoadProfile,
             ui.cmdSaveInsuNote, ui.chkcmdCopyFromFreeNote})
        w->setEnabled(statement);
    // A drop-down cannot be read-only: in browse mode it stays shut.
    ui.cboTreatResult->setEnabled(statement && !ui.panelReadOnly);
}

// ---- Eligibility check ----

void frmEDIWork060::chkcmdGetDovrik_Click() {
    ReviewState& ui = *m_review;
    clsUserSetting settings;
    QString user = settings.NhicUserName();
    QString password = settings.NhicPassWord();
    if (user.isEmpty() || password.isEmpty()) {
        wipe(password);
        Services::messages().notice(
            kDovrik,
            {QStringLiteral("국민건강보험공단에 등록된 사용자 아이디 혹은 암호가 설정되어 있지 "
                            "않습니다."),
             QStringLiteral("[환경설정-사용자 환경 설정-웹사이트 설정]의 내용을 지정하십시오.")},
            MessageService::Icon::Information);
        return;
    }
    QString ssn = ssnBoxText(ui.txtInsuSSN).remove(QLatin1Char('-'));
    if (ssn.size() != 13 || !reviewui::isNumeric(ssn)) {
        wipe(password);
        Services::messages().notice(
            kDovrik,
            {QStringLiteral("수진자의 주민등록번호가 바르지 않습니다. 확인하시고 다시 "
                            "시도해보십시오.")},
            MessageService::Icon::Information);
        return;
    }
    std::shared_ptr<IDovrik> dovrik;
    try {
        dovrik = ComponentRegistry::create<IDovrik>(QString::fromLatin1(IDovrik::ProgId));
    } catch (const EdiError&) {
        dovrik.reset();
    }
    if (!dovrik) {
        wipe(password);
        Services::messages().notice(
            kDovrik,
            {QStringLiteral("수진자 자동확인 기능이 제대로 설치되어 있지 않습니다. 개발사에 "
                            "문의하십시오.")},
            MessageService::Icon::Information);
        return;
    }

    QString name = ui.txtInsuCustName->text().trimmed();
    QString owner;
    QString etc;
    QString symbol;
    QString insuNo;
    bool flag = false;
    qint16 code = -1;
    {
        BusyWindow busy(this);
        try {
            code = dovrik->GetDovrik(user, password, ssn, name, owner, etc, symbol, insuNo, flag);
        } catch (...) {
            code = -1; // whatever the component raises counts as a failed connection
        }
        dovrik.reset();
    }
    wipe(password);

    switch (code) {
    case 0: {
        const QString panelName = ui.txtInsuCustName->text().trimmed();
        if (panelName.isEmpty()) {
            ui.txtInsuCustName->setText(name);
        } else if (panelName != name &&
                   Services::messages().ask(
                       kDovrik,
                       {QStringLiteral("수진자 자동확인 결과 수진자 성명과 명세서의 성명이 "
                                       "동일하지 않습니다."),
                        QStringLiteral("명세서 환자 성명을 바꾸시겠습니까?")},
                       true, MessageService::Icon::Information)) {
            ui.txtInsuCustName->setText(name);
        }
        ui.txtInsuOwner->setText(owner);
        ui.txtInsuNo->setText(insuNo);
        ui.txtInsuSymbol->setText(symbol);
        ui.chkcmdSaveInsuInfo->setChecked(true); // runs the save with all its checks
        return;
    }
    case 1:
        Services::messages().notice(
            kDovrik,
            {QStringLiteral("수진자 자동확인 결과 자격이 상실된 환자입니다."),
             QStringLiteral("환자 혹은 국민건강보험공단에 자격 상실에 관해 문의하십시오.")},
            MessageService::Icon::Information);
        return;
    case -1:
        Services::messages().notice(
            kDovrik,
            {QStringLiteral("인터넷 연결에 실패하여 수진자 자동확인에 오류가 발생했습니다.")},
            MessageService::Icon::Information);
        return;
    case -2:
        Services::messages().notice(
            kDovrik,
            {QStringLiteral("국민건강보험공단 사용자 아이디 혹은 암호가 바르지 않습니다.")},
            MessageService::Icon::Information);
        return;
    case -3:
        Services::messages().notice(
            kDovrik, {QStringLiteral("국민건강보험공단에 등록된 주민등록번호가 아닙니다.")},
            MessageService::Icon::Information);
        return;
    case -4:
        Services::messages().notice(
            kDovrik,
            {QStringLiteral("수진자 자동확인 과정에서 예상치 못한 오류가 발생했습니다."),
             QStringLiteral("국민건강보험공단 사이트에서 수진자 조회를 수행하시기 바랍니다.")},
            MessageService::Icon::Information);
        return;
    default:
        return; // an unknown code: nothing shown, nothing changed
    }
}

// ---- Reload from the clinic's patient record ----

void frmEDIWork060::chkcmdLoadProfile_Click() {
    ReviewState& ui = *m_review;
    if (!rsK0201 || !rsK0201->hasCurrent())
        return;
    const QString statementClass =
        SqlUtil::text(rsK0201->currentValue(QStringLiteral("의료보호종별구분"))).trimmed();
    const qint32 pk = static_cast<qint32>(
        SqlUtil::number(rsK0201->currentValue(QStringLiteral("EDI_Customer_PK"))));
    QString code, name, ssn1, ssn2, symbol, insuName, insuNo, owner, relation, insuType, bohoType;
    int insuNew = 0;
    const int found = clsCustData::GetCustInsuInfoByPK(modGlobal::cnMaster, pk, code, name, ssn1,
                                                       ssn2, symbol, insuName, insuNo, owner,
                                                       relation, insuNew, insuType, bohoType);
    // Without the patient's record the statements keep what they hold.
    if (found == -1) {
        Services::messages().notice(
            kWork, {QStringLiteral("메인 데이터베이스에서 환자 정보를 찾을 수 없습니다.")},
            MessageService::Icon::Information);
        return;
    }
    if (found != 0) {
        Services::messages().notice(
            kWork,
            {QStringLiteral("데이터베이스 연결에 오류가 발생하여 환자 정보를 읽지 "
                            "못했습니다.")},
            MessageService::Icon::Information);
        return;
    }
    // The statement holds the claim code of the medical-aid class ("8" for 2종장애), the record
    // its own class code ("3" for 2종장애); the other classes share their codes.
    const QString recordClass = bohoType == QStringLiteral("3") ? QStringLiteral("8") : bohoType;
    if (statementClass != recordClass) {
        Services::messages().notice(
            QStringLiteral("의료급여 종별 상이 오류"),
            {QStringLiteral(
                 "명세서에 기록된 의료급여 종별 정보와 메인 데이터베이스에서 다시 구성한"),
             QStringLiteral("의료급여 종별 정보가 상이합니다. 환자의 의료급여 종별이 변경된 "
                            "경우에는"),
             QStringLiteral("명세서를 다시 생성하여 급여 비용을 청구하십시오.")},
            MessageService::Icon::Information);
        return;
    }
    ui.txtInsuCustName->setText(name);
    setSSNBox(ui.txtInsuSSN, ssn1.left(6), ssn2.left(7));
    ui.txtInsuSymbol->setText(symbol);
    ui.txtInsuNo->setText(insuNo);
    ui.txtInsuOwner->setText(owner);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui.txtInsuCustName, ui.txtInsuSSN, ui.txtInsuSymbol, ui.txtInsuNo, ui.txtInsuOwner})
        w->setEnabled(true);
    ui.chkcmdSaveInsuInfo->setChecked(true);
}

// ---- Save into the statements ----

void frmEDIWork060::chkcmdSaveInsuInfo_Click() {
    ReviewState& ui = *m_review;
    clsEDITemp060* builder = claimBuilder();
    if (!rsK0201 || !rsK0201->hasCurrent() || !builder)
        return;
    // 1. The resident number: six and seven digits. A half with blanks left in it is refused
    //    too, so that a partly typed number never reaches the statements.
    const QString ssn = ssnBoxText(ui.txtInsuSSN);
    const QString ssn1 = ssn.left(6);
    const QString ssn2 = ssn.mid(7, 7);
    if (!allDigits(ssn1, 6) || !allDigits(ssn2, 7)) {
        Services::messages().notice(kWork,
                                    {QStringLiteral("수진자주민등록번호가 바르지 않습니다.")},
                                    MessageService::Icon::Information);
        return;
    }
    // 2. The institution symbol.
    QString symbol = ui.txtInsuSymbol->text().trimmed();
    if (symbol.size() > 8) {
        Services::messages().notice(
            kWork,
            {QStringLiteral("사업장기호(보장기관기호)를 8자이내로 입력하십시오."),
             QStringLiteral("보험증에 -을 포함하여 9자로 되어 있는 경우에는 -를"),
             QStringLiteral("입력하지 마십시오.")},
            MessageService::Icon::Information);
        return;
    }
    // 3. A medical-aid symbol of the former form is replaced, and the clerk saves again.
    if (reviewInsuKind() == 1) {
        QString newCode;
        QString authority;
        const int result = clsChangeBohoOld2New().ChangeBohoOld2New(symbol, newCode, authority);
        if (result == 1) {
            ui.txtInsuSymbol->setText(newCode.trimmed());
            ui.txtInsuName->setText(authority.trimmed());
            Services::messages().notice(
                QStringLiteral("기관기호 자동 수정"),
                {QStringLiteral("의료급여 기관기호가 구기관기호이므로 신기관기호로 변경했습니다."),
                 QStringLiteral("확인 후 다시 저장하시기 바랍니다.")},
                MessageService::Icon::Information);
            return;
        }
        if (result == 2 &&
            !Services::messages().ask(
                QStringLiteral("등록되지 않은 기관기호"),
                {QStringLiteral("의료급여 기관기호가 바르지 않습니다. 기관기호를 확인할 것을"),
                 QStringLiteral("권장합니다. 경고를 무시하고 저장하시겠습니까?(권장하지 않음)"),
                 QString(),
                 QStringLiteral("참고 : 의료급여 기관기호는 [보험기호]란에 기록하십시오.")},
                false, MessageService::Icon::Question))
            return;
    }
    // 4. The card number.
    const QString insuNo = ui.txtInsuNo->text().trimmed();
    if (insuNo.size() > 20) {
        Services::messages().notice(kWork,
                                    {QStringLiteral("보험증번호를 20자 이내로 입력하십시오.")},
                                    MessageService::Icon::Information);
        return;
    }
    // 5. Both updates, for every statement of the patient, in one transaction.
    const qint32 pk = static_cast<qint32>(
        SqlUtil::number(rsK0201->currentValue(QStringLiteral("EDI_Customer_PK"))));
    const int position = ui.cboTreatResult->currentIndex();
    const QString treatResult = position >= 0 ? QString::number(position + 1) : QString();
    bool saved = false;
    {
        SqlTransaction tx(builder->m_cnEDI);
        if (tx.active() &&
            builder->EW_SetK0201InsuInfo(pk, ui.txtInsuCustName->text().trimmed(), ssn1, ssn2,
                                         symbol, QString(), insuNo,
                                         ui.txtInsuOwner->text().trimmed()) != -1 &&
            builder->EW_SetK0201TreatResult(pk, treatResult) != -1)
            saved = tx.commit();
    } // not committed: rolled back here
    if (!saved) {
        Services::messages().notice(
            kWork, {QStringLiteral("데이터베이스 연결에 오류가 발생하여 저장하지 못했습니다.")},
            MessageService::Icon::Information);
        return;
    }
    // 6. The grid reads its rows again at the same statement, and the views follow the saved row.
    ui.reopening = true;
    rsK0201->requery();
    ui.reopening = false;
    reviewui::showCurrentRow(ui, ui.dgK0201);
    RefreshCurrentStatement(-1);
}

// ---- The statement remark ----

void frmEDIWork060::cmdSaveInsuNote_Click() {
    ReviewState& ui = *m_review;
    if (!rsK0201 || !rsK0201->hasCurrent())
        return;
    const QString note = ui.txtInsuNote->toPlainText();
    if (reviewui::hasLineBreak(note)) {
        Services::messages().notice(
            QStringLiteral("EDI 명세서 참조란"),
            {QStringLiteral("EDI 명세서 참조란은 줄바꿈을 허용하지 않습니다.")},
            MessageService::Icon::Information);
        return;
    }
    if (!rsK0201->setCurrentValue(QStringLiteral("참조란"), note))
        Services::messages().notice(
            QStringLiteral("EDI 명세서 참조란"),
            {QStringLiteral("명세서 참고사항을 저장하는 도중 오류가 발생했습니다."),
             CorrectionFailedLine(rsK0201->lastError())},
            MessageService::Icon::Information);
}

void frmEDIWork060::chkcmdCopyFromFreeNote_Click() {
    ReviewState& ui = *m_review;
    if (!rsK0201 || !rsK0201->hasCurrent())
        return;
    const qint32 pk = static_cast<qint32>(
        SqlUtil::number(rsK0201->currentValue(QStringLiteral("EDI_Customer_PK"))));
    QString note = ui.txtInsuNote->toPlainText();
    if (!ICopyFreeNoteDialog::instance().CopyFreeNoteToEDINote(this, pk, ClaimYear(), ClaimMonth(),
                                                               note))
        return;
    ui.txtInsuNote->setPlainText(note);
    ui.cmdSaveInsuNote->setChecked(true); // saves the remark by its own rules
}

// ---- Statements in error out of the claim ----

void frmEDIWork060::cmdCancelError_Click() {
    if (!rsK0201 || !rsK0201->isOpen() || !rsK0201->hasCurrent())
        return;
    qint16 count = 0;
    int failed = 0;
    for (int row = 0; row < rsK0201->rowCount(); ++row) {
        if (StatementStatusOfRow(row).isEmpty())
            continue;
        ++count;
        if (!rsK0201->setValue(row, QStringLiteral("EDI_Select"), 0))
            ++failed;
    }
    rsK0201->moveFirst();
    if (failed > 0)
        Services::messages().notice(
            QStringLiteral("오류 청구 안함"),
            {QStringLiteral("데이터베이스 연결에 오류가 발생하여 저장하지 못했습니다.")},
            MessageService::Icon::Information);
    if (count == 0)
        return;
    Services::messages().notice(
        QStringLiteral("오류 청구 안함"),
        {QString::number(count) + QStringLiteral("건의 명세서에 오류가 있어 청구하지 않도록 "
                                                 "설정하였습니다."),
         QStringLiteral("오류가 있는 명세서를 확인해 주십시오.")},
        MessageService::Icon::Information);
}
