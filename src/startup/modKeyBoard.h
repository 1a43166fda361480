#pragma once

class QWidget;

// Keyboard routines shared by the windows: Enter and the arrow keys move the focus like Tab,
// buttons carry no input method. Key codes are Qt key codes (Qt::Key_Return, Qt::Key_Enter,
// Qt::Key_Down, Qt::Key_Up, ...).
namespace modKeyBoard {

// Clears the Shift and Ctrl state before a Tab or Shift+Tab is sent, so that the moved focus is
// not read with Ctrl held. See the definition for how this is reached on Linux.
void ResetShiftCtrl();

// Enter (Key_Return or Key_Enter): sends one Tab and sets the code to 0. Any other code is left
// alone.
void EnterToTab(int& intKeyCode);

// Enter and Down send Tab, Up sends Shift+Tab; the code becomes 0 for these three. Any other
// code (Left, Right, ...) is left alone.
void ArrowKeyToTab(int& intKeyCode);

// Keeps the input method (Hangul composition) away from the control.
void DisableIme(QWidget* ctl);

// Injects Tab (or Shift+Tab) into the active window without waiting: the focus moves to the
// next (previous) control in tab order once the current key has been handled. The keystroke
// carries no Ctrl, whatever keys the user holds.
void SendTab(bool backwards = false);

// What the two routines above do with a code, without sending anything: 1 Tab, -1 Shift+Tab,
// 0 nothing.
int EnterToTabDirection(int keyCode);
int ArrowKeyToTabDirection(int keyCode);

// Wiring for windows. The control's key presses go through EnterToTab (or ArrowKeyToTab), and
// a key that became 0 does not reach the control.
void InstallEnterToTab(QWidget* ctl);
void InstallArrowKeyToTab(QWidget* ctl);
// Ctrl+Down and Ctrl+Up anywhere in the window: ResetShiftCtrl, then Tab or Shift+Tab.
void InstallCtrlArrowToTab(QWidget* window);

} // namespace modKeyBoard
