#include "QtMessageService.h"

#include <QApplication>
#include <QMessageBox>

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
    return QMessageBox::Information;
}

bool haveWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

void QtMessageService::notice(const QString& title, const QStringList& lines, Icon icon) {
    if (!haveWidgets())
        return;
    QMessageBox box(toQt(icon), title, lines.join(QLatin1Char('\n')), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool QtMessageService::ask(const QString& title, const QStringList& lines, bool defaultYes,
                           Icon icon) {
    if (!haveWidgets())
        return false;
    QMessageBox box(toQt(icon), title, lines.join(QLatin1Char('\n')),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
