/*
 * Collects the writer, claimant, receiver and differential-fee figures for a claim document.
 * GetCheongGuInfoByVersionAndCatagory builds the dialog. Prepare shows or hides the agency tab and
 * the fee groups by format and differential option, and fills the boxes from modGlobal, user
 * settings and the caller's values. The dialog then runs modally. Confirm checks the entries
 * through clsManInfoEntry, asks again when agency claiming is ticked, stores the receiver choice
 * and sets m_bConfirmed. Only then are the box texts written back to the caller's references, and
 * to the non-null pointers chosen by format and option. A Ctrl+Shift click on the approval box
 * toggles its text through eventFilter.
 */
#include "frmEDIManInfo.h"

#include "clsManInfoEntry.h"
#include "modDialogSupport.h"
#include "platform/Services.h"
#include "startup/SelectAllText.h"
#include "startup/clsUserSettingDB.h"
#include "startup/modGlobal.h"
#include "startup/modKeyBoard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A box the clerk cannot change shows the inactive-border colour as its background.
void lockBox(QLineEdit* box) {
    // Read-only rather than disabled, so the box still shows its text and can still receive mouse
    // events.
    box->setReadOnly(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, box->palette().color(QPalette::Inactive, QPalette::Window));
    box->setPalette(p);
}

// Enter moves on; the key reaches the control that has the focus, which for a date box is its
// inner text field.
void installEnterToTab(QWidget* ctl) {
    modKeyBoard::InstallEnterToTab(ctl);
    if (QWidget* proxy = ctl->focusProxy())
        modKeyBoard::InstallEnterToTab(proxy);
}

} // namespace

// A maxBytes of zero or less sets no byte limit. Every box selects its text on focus, and arrow
// keys move between boxes.
QLineEdit* frmEDIManInfo::AddTextBox(QWidget* parent, const QString& objectName, int maxBytes) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    if (maxBytes > 0)
        modDialogSupport::LimitBytes(box, maxBytes);
    modGlobal::SelectAllTextOnFocus(box);
    modKeyBoard::InstallArrowKeyToTab(box);
    return box;
}

frmEDIManInfo::frmEDIManInfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEDIManInfo"));
    setWindowTitle(QStringLiteral("작성자 및 수신처 설정"));

    m_c1tabWriterAndETC = new QTabWidget(this);
    m_c1tabWriterAndETC->setObjectName(QStringLiteral("c1tabWriterAndETC"));

    auto* page0 = new QWidget;
    page0->setObjectName(QStringLiteral("sspWriterInfo(0)"));
    m_txtCheongGuNum = AddTextBox(page0, QStringLiteral("txtCheongGuNum"), 4);
    // Shown only and filled by Prepare from lngCheongGuNum; Confirm still passes its text to the
    // check.
    m_txtCheongGuNum->setEnabled(false);
    m_txtCheongGuNum->setAlignment(Qt::AlignRight);
    m_txtYoyanNo = AddTextBox(page0, QStringLiteral("txtYoyanNo"), 8);
    modDialogSupport::InstallDigitFilter(m_txtYoyanNo);
    m_txtCheongGu_Name = AddTextBox(page0, QStringLiteral("txtCheongGu_Name"), 10);
    m_txtWrite_Name = AddTextBox(page0, QStringLiteral("txtWrite_Name"), 10);
    m_txtWrite_SSN = AddTextBox(page0, QStringLiteral("txtWrite_SSN"), 0);
    // Six required digits, a dash, then seven. displayText, read later by Confirm and the caller,
    // keeps the dash and shows '_' for any digit not typed, so an incomplete number reaches the
    // check as typed.
    m_txtWrite_SSN->setInputMask(QStringLiteral("999999-9999999;_"));
    m_dtpWrite_Date = new QDateEdit(page0);
    m_dtpWrite_Date->setObjectName(QStringLiteral("dtpWrite_Date"));
    m_dtpWrite_Date->setCalendarPopup(true);
    m_dtpWrite_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Its calendar names months and weekdays in Korean, whatever the machine's language.
    m_dtpWrite_Date->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    installEnterToTab(m_dtpWrite_Date);
    m_txtWrite_TestSungin = AddTextBox(page0, QStringLiteral("txtWrite_TestSungin"), 35);
    // The filter installed next sends this box's mouse presses to eventFilter, the only way its
    // text changes.
    lockBox(m_txtWrite_TestSungin);
    m_txtWrite_TestSungin->installEventFilter(this);
    auto* form0 = new QFormLayout(page0);
    form0->addRow(QStringLiteral("청구일련번호"), m_txtCheongGuNum);
    form0->addRow(QStringLiteral("요양기관번호"), m_txtYoyanNo);
    form0->addRow(QStringLiteral("청구인 성명"), m_txtCheongGu_Name);
    form0->addRow(QStringLiteral("작성자 성명"), m_txtWrite_Name);
    form0->addRow(QStringLiteral("작성자주민등록"), m_txtWrite_SSN);
    form0->addRow(QStringLiteral("청구일자"), m_dtpWrite_Date);
    form0->addRow(QStringLiteral("청구SW승인번호"), m_txtWrite_TestSungin);

    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("sspWriterInfo(1)"));
    auto* explanation = new QLabel(
        QStringLiteral(
            "진료비를 진료기관에서 직접 청구하지 않고, 협회 등 기타 단체에서 대행하는 경우에만 "
            "아래에 대행청구 단체기호를 입력하십시오(일반 한의원에서는 사용하지 않음)."),
        page1);
    explanation->setWordWrap(true);
    m_chkInputDaeHeang = new QCheckBox(QStringLiteral("대행청구 단체기호"), page1);
    m_chkInputDaeHeang->setObjectName(QStringLiteral("chkInputDaeHeang"));
    installEnterToTab(m_chkInputDaeHeang);
    m_txtInputDaeHaeng = AddTextBox(page1, QStringLiteral("txtInputDaeHaeng"), 5);
    m_txtInputDaeHaeng->setEnabled(false);
    // Ticking enables the code box and focuses it. Unticking disables it but keeps its text, which
    // is why the caller drops the code when the box is unticked.
    connect(m_chkInputDaeHeang, &QCheckBox::toggled, this, [this](bool ticked) {
        m_txtInputDaeHaeng->setEnabled(ticked);
        if (ticked)
            m_txtInputDaeHaeng->setFocus();
    });
    auto* layout1 = new QVBoxLayout(page1);
    layout1->addWidget(explanation);
    auto* daeHaengRow = new QHBoxLayout;
    daeHaengRow->addWidget(m_chkInputDaeHeang);
    daeHaengRow->addWidget(m_txtInputDaeHaeng);
    layout1->addLayout(daeHaengRow);
    layout1->addStretch();

    m_c1tabWriterAndETC->addTab(page0, QStringLiteral("작성자정보"));
    m_c1tabWriterAndETC->addTab(page1, QStringLiteral("대행청구 단체"));

    auto* ssFrame2 = new QGroupBox(QStringLiteral("수신처 및 문서 제목"), this);
    ssFrame2->setObjectName(QStringLiteral("SSFrame2"));
    m_cboSusinSelect = new QComboBox(ssFrame2);
    m_cboSusinSelect->setObjectName(QStringLiteral("cboSusinSelect"));
    m_cboSusinSelect->addItems(clsManInfoEntry::Receivers());
    installEnterToTab(m_cboSusinSelect);
    m_txtDocTitle = AddTextBox(ssFrame2, QStringLiteral("txtDocTitle"), 20);
    m_lstSusinCode = new QListWidget(ssFrame2);
    m_lstSusinCode->setObjectName(QStringLiteral("lstSusinCode"));
    m_lstSusinCode->addItems(clsManInfoEntry::ReceiverCodes());
    m_lstSusinCode->setVisible(false);
    auto* form2 = new QFormLayout(ssFrame2);
    form2->addRow(QStringLiteral("수신처"), m_cboSusinSelect);
    form2->addRow(QStringLiteral("문서제목"), m_txtDocTitle);

    m_ssfChadung = new QGroupBox(QStringLiteral("차등수가 관련 정보"), this);
    m_ssfChadung->setObjectName(QStringLiteral("ssfChadung"));
    m_txtDoctorCount = AddTextBox(m_ssfChadung, QStringLiteral("txtDoctorCount"), 0);
    m_txtDayCount = AddTextBox(m_ssfChadung, QStringLiteral("txtDayCount"), 0);
    auto* formChadung = new QFormLayout(m_ssfChadung);
    formChadung->addRow(QStringLiteral("진료의사수"), m_txtDoctorCount);
    formChadung->addRow(QStringLiteral("진료일수"), m_txtDayCount);

    m_ssfChadungBowanChuga =
        new QGroupBox(QStringLiteral("차등지수 및 차등청구액(실청구액)"), this);
    m_ssfChadungBowanChuga->setObjectName(QStringLiteral("ssfChadungBowanChuga"));
    m_txtChadungJisu = AddTextBox(m_ssfChadungBowanChuga, QStringLiteral("txtChadungJisu"), 0);
    m_txtChadungCheongGu =
        AddTextBox(m_ssfChadungBowanChuga, QStringLiteral("txtChadungCheongGu"), 0);
    m_lblChadungCheongGu = new QLabel(QStringLiteral("차등청구액(실청구)"), m_ssfChadungBowanChuga);
    m_lblChadungCheongGu->setObjectName(QStringLiteral("lblChadungCheongGu"));
    auto* formBowan = new QFormLayout(m_ssfChadungBowanChuga);
    formBowan->addRow(QStringLiteral("차등지수"), m_txtChadungJisu);
    formBowan->addRow(m_lblChadungCheongGu, m_txtChadungCheongGu);
    // The claimed-amount box gets no decimal filter because it is only ever shown, locked.
    for (QLineEdit* figure : {m_txtDoctorCount, m_txtDayCount, m_txtChadungJisu})
        modDialogSupport::InstallDecimalFilter(figure);
    for (QLineEdit* figure :
         {m_txtDoctorCount, m_txtDayCount, m_txtChadungJisu, m_txtChadungCheongGu})
        figure->setAlignment(Qt::AlignRight);

    auto* buttons = modDialogSupport::MakeConfirmCancelRow(this, m_cmdConfirm, m_cmdCancel,
                                                           [this] { Confirm(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_c1tabWriterAndETC);
    layout->addWidget(ssFrame2);
    layout->addWidget(m_ssfChadung);
    layout->addWidget(m_ssfChadungBowanChuga);
    layout->addLayout(buttons);

    modDialogSupport::InstallDialogKeys(this, m_cmdConfirm, m_cmdCancel);
    modDialogSupport::DisableImeOnButtons(this);
    modDialogSupport::SetDialogFrame(this);
}

// Format 2 shows the agency tab and loads its tick and code from the user settings in the main
// database. Any other format hides the tab and unticks it. Options 1 to 3 show doctor and day
// counts, 2 and 3 add the index, and 3 adds the amount and locks all four. Option 0 or anything
// above 3 hides both fee groups.
void frmEDIManInfo::Prepare(int intFormat, int intChadungOption, qint32 lngCheongGuNum,
                            const QString& strDocTitle, qint16 intDoctorCount, qint16 intDayCount,
                            double dblChadungJisu, qint32 lngChadungCheonggu) {
    m_intFormat = intFormat;
    m_intChadungOption = intChadungOption;

    if (intFormat == 2) {
        m_c1tabWriterAndETC->setTabVisible(1, true);
        const clsUserSettingDB settings;
        m_chkInputDaeHeang->setChecked(settings.IsUseDaeHaeng(modGlobal::cnMaster));
        m_txtInputDaeHaeng->setText(settings.DaeHaengCode(modGlobal::cnMaster).trimmed());
        // setChecked emits toggled only on a change, so the box's enabled state is set here
        // directly as well.
        m_txtInputDaeHaeng->setEnabled(m_chkInputDaeHeang->isChecked());
    } else {
        m_c1tabWriterAndETC->setTabVisible(1, false);
        // Unticked, Confirm passes no agency claim to the check, and the toggle handler disables
        // the code box if it was ticked.
        m_chkInputDaeHeang->setChecked(false);
    }

    m_ssfChadung->setVisible(intChadungOption >= 1 && intChadungOption <= 3);
    m_ssfChadungBowanChuga->setVisible(intChadungOption == 2 || intChadungOption == 3);
    m_lblChadungCheongGu->setVisible(intChadungOption == 3);
    m_txtChadungCheongGu->setVisible(intChadungOption == 3);
    if (intChadungOption >= 1 && intChadungOption <= 3) {
        // Figures are filled only for the groups shown; hidden boxes keep the empty text they were
        // built with.
        m_txtDoctorCount->setText(clsManInfoEntry::WholeText(intDoctorCount));
        m_txtDayCount->setText(clsManInfoEntry::WholeText(intDayCount));
    }
    if (intChadungOption == 2 || intChadungOption == 3)
        m_txtChadungJisu->setText(clsManInfoEntry::IndexText(dblChadungJisu));
    if (intChadungOption == 3) {
        // Shown only, never read back: the amount reads as money does everywhere else.
        m_txtChadungCheongGu->setText(modDialogSupport::AmountText(lngChadungCheonggu));
        for (QLineEdit* figure :
             {m_txtDoctorCount, m_txtDayCount, m_txtChadungJisu, m_txtChadungCheongGu})
            lockBox(figure);
    }

    m_txtCheongGuNum->setText(QString::number(lngCheongGuNum));
    m_txtYoyanNo->setText(modGlobal::strYoyanNo);
    m_txtCheongGu_Name->setText(modGlobal::strWriterName);
    m_txtWrite_Name->setText(modGlobal::strWriterName);
    m_txtWrite_SSN->setText(clsManInfoEntry::SsnForBox(modGlobal::strWriterSSN));
    m_dtpWrite_Date->setDate(Services::clock().today());
    // The approval box starts as 30 blanks; only the Ctrl+Shift click in eventFilter replaces
    // them.
    m_txtWrite_TestSungin->setText(QString(30, QLatin1Char(' ')));

    // Starts on the receiver Confirm stored last time.
    m_cboSusinSelect->setCurrentIndex(clsManInfoEntry::StoredReceiverIndex());
    m_txtDocTitle->setText(strDocTitle);
    m_bConfirmed = false;
}

bool frmEDIManInfo::GetCheongGuInfoByVersionAndCatagory(
    QWidget* frmOwner, int intFormat, int intChadungOption, qint32 lngCheongGuNum,
    QString& strYoyang, QString& strCheongGuName, QString& strName, QString& strSSN,
    QDate& dWriteDate, QString& strSusinCode, QString& strDocTitle, qint16* intDoctorCount,
    qint16* intDayCount, double* dblChadungJisu, qint32* lngChadungCheonggu, QString* strTestSungin,
    QString* strDaeHaeng) {
    // Zero stands in for each null pointer, so a caller may pass null for figures its option does
    // not use.
    frmEDIManInfo dlg(frmOwner);
    dlg.Prepare(intFormat, intChadungOption, lngCheongGuNum, strDocTitle,
                intDoctorCount ? *intDoctorCount : qint16(0),
                intDayCount ? *intDayCount : qint16(0), dblChadungJisu ? *dblChadungJisu : 0.0,
                lngChadungCheonggu ? *lngChadungCheonggu : 0);
    modDialogSupport::CentreOver(frmOwner, &dlg);
    dlg.exec();
    // Cancelled: returns false and writes none of the outputs.
    if (!dlg.m_bConfirmed)
        return false;

    // Texts are returned trimmed, except the social security number, which keeps its dash and any
    // '_' placeholders.
    strYoyang = dlg.m_txtYoyanNo->text().trimmed();
    strCheongGuName = dlg.m_txtCheongGu_Name->text().trimmed();
    strName = dlg.m_txtWrite_Name->text().trimmed();
    strSSN = dlg.m_txtWrite_SSN->displayText();
    dWriteDate = dlg.m_dtpWrite_Date->date();
    strSusinCode = clsManInfoEntry::ReceiverCode(dlg.m_cboSusinSelect->currentIndex());
    strDocTitle = dlg.m_txtDocTitle->text().trimmed();
    // Counts are read back only for options 1 and 2; under option 3 the boxes were locked and the
    // caller's values stay. Each text goes through LeadingNumber and RoundCount and is then
    // narrowed to qint16.
    if (intChadungOption == 1 || intChadungOption == 2) {
        if (intDoctorCount)
            *intDoctorCount = static_cast<qint16>(clsManInfoEntry::RoundCount(
                clsManInfoEntry::LeadingNumber(dlg.m_txtDoctorCount->text())));
        if (intDayCount)
            *intDayCount = static_cast<qint16>(clsManInfoEntry::RoundCount(
                clsManInfoEntry::LeadingNumber(dlg.m_txtDayCount->text())));
    }
    // The index is read back only under option 2, where the box could be edited.
    if (intChadungOption == 2 && dblChadungJisu)
        *dblChadungJisu = clsManInfoEntry::LeadingNumber(dlg.m_txtChadungJisu->text());
    // The approval text is returned untrimmed, blanks included, and only for formats 1 and 2.
    if ((intFormat == 1 || intFormat == 2) && strTestSungin)
        *strTestSungin = dlg.m_txtWrite_TestSungin->text();
    if (intFormat == 2 && strDaeHaeng) {
        // A claim not filed through an agency carries no agency code, whatever the box kept.
        *strDaeHaeng =
            dlg.m_chkInputDaeHeang->isChecked() ? dlg.m_txtInputDaeHaeng->text() : QString();
    }
    return true;
}

void frmEDIManInfo::Confirm() {
    // The raw box texts go to clsManInfoEntry::Check. A nonzero result is a refusal: its message
    // is split at line breaks into notice lines, and the dialog stays open.
    clsManInfoEntry::Entries entries;
    entries.intChadungOption = m_intChadungOption;
    entries.strCheongGuNum = m_txtCheongGuNum->text();
    entries.strYoyanNo = m_txtYoyanNo->text();
    entries.strCheongGuName = m_txtCheongGu_Name->text();
    entries.strWriteSSN = m_txtWrite_SSN->displayText();
    entries.strWriteName = m_txtWrite_Name->text();
    entries.strDoctorCount = m_txtDoctorCount->text();
    entries.strDayCount = m_txtDayCount->text();
    entries.strChadungJisu = m_txtChadungJisu->text();
    entries.bDaeHaengTicked = m_chkInputDaeHeang->isChecked();
    entries.strDaeHaeng = m_txtInputDaeHaeng->text();
    entries.intSusinIndex = m_cboSusinSelect->currentIndex();
    QString message;
    if (clsManInfoEntry::Check(entries, message) != 0) {
        Services::messages().notice(clsManInfoEntry::Title(), message.split(QLatin1Char('\n')));
        return;
    }
    // When agency claiming is ticked, answering no to the question keeps the dialog open and
    // stores nothing.
    if (entries.bDaeHaengTicked &&
        !Services::messages().ask(
            clsManInfoEntry::Title(),
            {QStringLiteral("요양급여 비용을 대행청구로 청구하고자 합니다. 대행청구하는"),
             QStringLiteral("요양기관이 맞다면 [예]를, 대행청구하는 요양기관이 아니면"),
             QStringLiteral("[아니오]를 선택하십시오."),
             QStringLiteral("요양급여 비용을 대행청구로 청구하시겠습니까?")},
            true))
        return;
    // The receiver index is stored only after every check has passed, so a refused or cancelled
    // dialog leaves the stored choice alone.
    clsManInfoEntry::StoreReceiverIndex(m_cboSusinSelect->currentIndex());
    m_bConfirmed = true;
    accept();
}

void frmEDIManInfo::reject() {
    // Cancel, Esc and the close box end here, so the caller gets false and no outputs.
    m_bConfirmed = false;
    QDialog::reject();
}

bool frmEDIManInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_txtWrite_TestSungin && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A left press with Ctrl and Shift held toggles the text. Alt may be added, but any other
        // modifier stops it, and the keypad flag is ignored. Ctrl+Shift+Alt toggles;
        // Ctrl+Shift+Meta does not.
        const Qt::KeyboardModifiers mods = mouse->modifiers() & ~Qt::KeypadModifier;
        const Qt::KeyboardModifiers needed = Qt::ControlModifier | Qt::ShiftModifier;
        if (mouse->button() == Qt::LeftButton && (mods & needed) == needed &&
            (mods & ~(needed | Qt::AltModifier)) == Qt::NoModifier) {
            m_txtWrite_TestSungin->setText(
                clsManInfoEntry::ToggleApproval(m_txtWrite_TestSungin->text()));
            // The press is consumed, so the box never sees it. Every other event goes on to
            // QDialog::eventFilter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
