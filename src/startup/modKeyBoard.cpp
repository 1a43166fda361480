#include "modKeyBoard.h"

#include "platform/EdiError.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace modKeyBoard {

namespace {

class KeyToTabFilter : public QObject {
public:
    KeyToTabFilter(QObject* parent, bool arrows) : QObject(parent), m_arrows(arrows) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            int code = static_cast<QKeyEvent*>(event)->key();
            if (m_arrows)
                ArrowKeyToTab(code);
            else
                EnterToTab(code);
            if (code == 0)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_arrows;
};

// Sees every key press of the application before its control does (as a window that previews
// its keys), and acts on Ctrl+Down and Ctrl+Up pressed anywhere in its window. It belongs to the
// window and goes with it.
class CtrlArrowFilter : public QObject {
public:
    explicit CtrlArrowFilter(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier) ||
            (key->key() != Qt::Key_Down && key->key() != Qt::Key_Up))
            return false;
        if (static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        ResetShiftCtrl();
        SendTab(key->key() == Qt::Key_Up);
        return true;
    }

private:
    QWidget* m_window;
};

void sendDirection(int direction) {
    if (direction != 0)
        SendTab(direction < 0);
}

} // namespace

void ResetShiftCtrl() {
    // Nothing to do on Linux: neither X11 nor Wayland lets an application rewrite the keyboard
    // state, and Qt offers no call for it. The moved focus is still free of Shift and Ctrl:
    // SendTab builds its key event with explicit modifiers (none for Tab, Shift for Shift+Tab),
    // so the keys the user still holds never reach the control that gets the focus.
    // The routine stays so that the windows keep their order of calls.
}

int EnterToTabDirection(int keyCode) {
    return (keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter) ? 1 : 0;
}

int ArrowKeyToTabDirection(int keyCode) {
    if (keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter || keyCode == Qt::Key_Down)
        return 1;
    if (keyCode == Qt::Key_Up)
        return -1;
    return 0;
}

void EnterToTab(int& intKeyCode) {
    const int direction = EnterToTabDirection(intKeyCode);
    if (direction == 0)
        return;
    sendDirection(direction);
    intKeyCode = 0;
}

void ArrowKeyToTab(int& intKeyCode) {
    const int direction = ArrowKeyToTabDirection(intKeyCode);
    if (direction == 0)
        return;
    intKeyCode = 0;
    sendDirection(direction);
}

void DisableIme(QWidget* ctl) {
    if (!ctl)
        throw ArgumentError(QStringLiteral("The control is missing."));
    ctl->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void SendTab(bool backwards) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus ? focus->window() : QApplication::activeWindow();
    if (!target)
        return;
    // Delivered to the window, whose Tab handling moves the focus along the tab order from the
    // focus widget; a control that would take Tab as text (a multi-line box) never sees it.
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyPress, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                              backwards ? Qt::ShiftModifier : Qt::NoModifier));
}

void InstallEnterToTab(QWidget* ctl) {
    if (ctl)
        ctl->installEventFilter(new KeyToTabFilter(ctl, false));
}

void InstallArrowKeyToTab(QWidget* ctl) {
    if (ctl)
        ctl->installEventFilter(new KeyToTabFilter(ctl, true));
}

void InstallCtrlArrowToTab(QWidget* window) {
    if (window && qApp)
        qApp->installEventFilter(new CtrlArrowFilter(window));
}

} // namespace modKeyBoard
