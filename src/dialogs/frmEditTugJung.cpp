/*
 * Builds a tabbed editor with one page per special-note code from clsTugJungEntry, and shows the
 * pages of only one level at a time. Each page is generated from its code's box list, and
 * PageValues reads the boxes back in the same order by object name. Confirm passes the values of
 * the page in view to clsTugJungEntry::Check and keeps the checked content and the page's code
 * only when the check passes. The static entry points run a modal dialog that has no parent and
 * copy the note out on confirmation.
 */
#include "frmEditTugJung.h"

#include "clsTugJungEntry.h"
#include "modDialogSupport.h"
#include "platform/Services.h"
#include "startup/SelectAllText.h"
#include "startup/modKeyBoard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

frmEditTugJung::frmEditTugJung(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEditTugJung"));
    setWindowTitle(QStringLiteral("특정내역 관리"));

    m_c1tabTugJung = new QTabWidget(this);
    m_c1tabTugJung->setObjectName(QStringLiteral("c1tabTugJung"));
    // The clerk picks a page by its tab: the window is made as wide as the tabs of the shown
    // level, never narrower with arrows hiding a page (the statement level's pages are narrow).
    m_c1tabTugJung->setUsesScrollButtons(false);
    // Tab index, page index and the position given to Code, Boxes and Check are all the same
    // number, which is what lets Confirm turn the current tab straight into a note code.
    for (int page = 0; page < clsTugJungEntry::PageCount; ++page)
        m_c1tabTugJung->addTab(MakePage(page), clsTugJungEntry::Code(page));

    auto* buttons = modDialogSupport::MakeConfirmCancelRow(this, m_cmdConfirm, m_cmdCancel,
                                                           [this] { Confirm(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_c1tabTugJung);
    layout->addLayout(buttons);

    // Ctrl+Enter types nothing anywhere in the window.
    modDialogSupport::InstallDialogKeys(this, m_cmdConfirm, m_cmdCancel, [](QKeyEvent* key) {
        return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
               (key->modifiers() & Qt::ControlModifier);
    });
    modDialogSupport::SetDialogFrame(this);
}

// The box list drives the form: a multi-line box becomes a plain-text editor in which Tab leaves
// the box, and any other box becomes a single-line edit limited to maxBytes, with a digit or
// decimal filter when the box asks for one.
QWidget* frmEditTugJung::MakePage(int intPage) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page") + clsTugJungEntry::Code(intPage));
    auto* layout = new QVBoxLayout(page);
    auto* heading = new QLabel(clsTugJungEntry::Heading(intPage), page);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    auto* description = new QPlainTextEdit(page);
    description->setPlainText(clsTugJungEntry::Description(intPage).join(QLatin1Char('\n')));
    description->setReadOnly(true);
    description->setFocusPolicy(Qt::NoFocus);
    description->setFixedHeight(96);
    layout->addWidget(description);

    auto* form = new QFormLayout;
    for (const clsTugJungEntry::Box& box : clsTugJungEntry::Boxes(intPage)) {
        if (box.multiLine) {
            auto* edit = new QPlainTextEdit(page);
            edit->setObjectName(box.objectName);
            edit->setTabChangesFocus(true);
            edit->setFixedHeight(80);
            // Enter moves on and never types a line break; pasted breaks are normalised away.
            modKeyBoard::InstallEnterToTab(edit);
            form->addRow(box.label, edit);
            continue;
        }
        auto* edit = new QLineEdit(page);
        edit->setObjectName(box.objectName);
        modDialogSupport::LimitBytes(edit, box.maxBytes);
        if (box.filter == clsTugJungEntry::Box::Digits)
            modDialogSupport::InstallDigitFilter(edit);
        else if (box.filter == clsTugJungEntry::Box::Decimal)
            modDialogSupport::InstallDecimalFilter(edit);
        modGlobal::SelectAllTextOnFocus(edit);
        modKeyBoard::InstallArrowKeyToTab(edit);
        form->addRow(box.label, edit);
    }
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QStringList frmEditTugJung::PageValues(int intPage) const {
    QStringList values;
    for (const clsTugJungEntry::Box& box : clsTugJungEntry::Boxes(intPage)) {
        if (box.multiLine) {
            // findChild searches the whole dialog, not just this page, so each box's object name
            // has to be unique across all pages. A box that is not found still adds an empty
            // string, so the positions keep matching the Boxes order.
            const auto* edit = findChild<QPlainTextEdit*>(box.objectName);
            values << (edit ? edit->toPlainText() : QString());
        } else {
            const auto* edit = findChild<QLineEdit*>(box.objectName);
            values << (edit ? edit->text() : QString());
        }
    }
    return values;
}

// Tab p is shown when (p >= FirstLinePage) equals bLineLevel, so the statement level gets the
// pages before FirstLinePage and the line level gets the rest. The current page is the first of
// the shown set.
void frmEditTugJung::ShowLevel(bool bLineLevel) {
    for (int page = 0; page < clsTugJungEntry::PageCount; ++page)
        m_c1tabTugJung->setTabVisible(page, (page >= clsTugJungEntry::FirstLinePage) == bLineLevel);
    m_c1tabTugJung->setCurrentIndex(bLineLevel ? clsTugJungEntry::FirstLinePage : 0);
    m_bConfirmed = false;
}

bool frmEditTugJung::GetNewItem4Myeong(QString& strCode, QString& strContents) {
    return Run(false, strCode, strContents);
}

bool frmEditTugJung::GetNewItem4Jul(QString& strCode, QString& strContents) {
    return Run(true, strCode, strContents);
}

void frmEditTugJung::EditItem(const QString&, const QString&) {}

// The dialog has no parent and is not centred over any window; its results are copied out while it
// still exists.
bool frmEditTugJung::Run(bool bLineLevel, QString& strCode, QString& strContents) {
    frmEditTugJung dlg;
    dlg.ShowLevel(bLineLevel);
    dlg.exec();
    if (!dlg.m_bConfirmed)
        return false;
    strCode = dlg.m_strCode;
    strContents = dlg.m_strContents;
    return true;
}

// The note code comes from the tab index, and the stored text is Check's content rather than the
// raw box values. On failure the window stays open and shows Check's message.
void frmEditTugJung::Confirm() {
    const int page = m_c1tabTugJung->currentIndex();
    const clsTugJungEntry::Result result = clsTugJungEntry::Check(page, PageValues(page));
    if (!result.ok) {
        Services::messages().notice(result.title, {result.message});
        return;
    }
    m_strCode = clsTugJungEntry::Code(page);
    m_strContents = result.content;
    m_bConfirmed = true;
    accept();
}

void frmEditTugJung::reject() {
    m_bConfirmed = false;
    QDialog::reject();
}
