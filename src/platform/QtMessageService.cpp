/*
 * Implements MessageService with modal Qt message boxes. makeBox builds a box from the icon, the
 * title and the lines joined by line breaks, then relabels whichever of its standard buttons
 * exist. MakeNoticeBox and MakeQuestionBox then fix which button Enter and Esc press. notice and
 * ask show those boxes over the active window and wait, but only under a QApplication: without
 * one, notice shows nothing and ask answers No.
 */
#include "QtMessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
QMessageBox::Icon toQt(MessageService::Icon icon) {
    switch (icon) {
    case MessageService::Icon::Information:
        return QMessageBox::Information;
    case MessageService::Icon::Question:
        return QMessageBox::Question;
    case MessageService::Icon::Warning:
        return QMessageBox::Warning;
    case MessageService::Icon::Critical:
        return QMessageBox::Critical;
    }
    // Reached only by a value outside the four enumerators, which a cast can produce; it falls
    // back to Information.
    return QMessageBox::Information;
}

bool haveWidgets() {
    // False under a plain QCoreApplication or with no application at all, where no widget can be
    // shown.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

std::unique_ptr<QMessageBox> makeBox(const QString& title, const QStringList& lines,
                                     MessageService::Icon icon,
                                     QMessageBox::StandardButtons buttons, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(toQt(icon), title, lines.join(QLatin1Char('\n')),
                                             buttons, parent);
    // The texts the messages tell the clerk to press, whatever language the machine speaks.
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } korean[] = {{QMessageBox::Ok, "확인"}, {QMessageBox::Yes, "예"}, {QMessageBox::No, "아니오"}};
    // button() yields null for a button the box lacks, so a notice relabels only OK and a question
    // only Yes and No.
    for (const auto& k : korean)
        if (QAbstractButton* b = box->button(k.button))
            b->setText(QString::fromUtf8(k.text));
    return box;
}
} // namespace

std::unique_ptr<QMessageBox> QtMessageService::MakeNoticeBox(const QString& title,
                                                             const QStringList& lines, Icon icon,
                                                             QWidget* parent) {
    auto box = makeBox(title, lines, icon, QMessageBox::Ok, parent);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QMessageBox> QtMessageService::MakeQuestionBox(const QString& title,
                                                               const QStringList& lines,
                                                               bool defaultYes, Icon icon,
                                                               QWidget* parent) {
    auto box = makeBox(title, lines, icon, QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Esc answers No whatever the default: with defaultYes false, both Enter and Esc give No.
    box->setEscapeButton(QMessageBox::No);
    return box;
}

void QtMessageService::notice(const QString& title, const QStringList& lines, Icon icon) {
    if (!haveWidgets())
        return;
    MakeNoticeBox(title, lines, icon, QApplication::activeWindow())->exec();
}

bool QtMessageService::ask(const QString& title, const QStringList& lines, bool defaultYes,
                           Icon icon) {
    if (!haveWidgets())
        return false;
    // exec returns the pressed standard button; closing the window acts as Esc, so it also counts
    // as No.
    return MakeQuestionBox(title, lines, defaultYes, icon, QApplication::activeWindow())->exec() ==
           QMessageBox::Yes;
}
