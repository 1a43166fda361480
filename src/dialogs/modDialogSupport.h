#pragma once

#include "platform/MessageService.h"

#include <QString>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QDialog;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

// What the claim dialogs share: their frame, their keys, their action buttons and the input
// rules of their text boxes.
namespace modDialogSupport {

// Fixed border, no minimise or maximise button, a close box; the size follows the layout and the
// clerk cannot change it. A dialog with a parent window gets no taskbar entry.
void SetDialogFrame(QDialog* dlg);

// A report whose list can outgrow a fixed window: the same border without minimise or maximise
// button and without taskbar entry, but the clerk can make it larger than it opens; it never
// gets smaller than its content allows.
void SetResizableDialogFrame(QDialog* dlg);

// Centres the dialog over its owner with clsFormPosition::CenterMain (size unchanged). Without
// an owner, or when the owner is on no screen, the dialog stays where the platform puts it.
void CentreOver(QWidget* frmOwner, QWidget* dlg);

// "확인(F12)" and "취소(F9)": ordinary command buttons.
QPushButton* MakeCommandButton(QWidget* parent, const QString& objectName, const QString& caption);

// The dialog's "확인(F12)" and "취소(F9)" buttons (objectNames cmdConfirm and cmdCancel) in a
// right-aligned row: confirm runs onConfirm, cancel rejects the dialog.
QHBoxLayout* MakeConfirmCancelRow(QDialog* dlg, QPushButton*& confirm, QPushButton*& cancel,
                                  std::function<void()> onConfirm);

// An action button: a check box drawn as a button, without input method. It acts when it
// becomes ticked, unticking itself first, so ticking it from code (Space, a short-cut key) runs
// the action the same way. This one is bare: OnTicked gives it its action, and Enter on it does
// what its window's key rules say.
QPushButton* MakeActionButton(QWidget* parent, const QString& objectName, const QString& caption);

// Runs the action whenever the button becomes ticked, for as long as context lives. The button
// unticks itself first and shows so at once, before a long action keeps the window from painting.
void OnTicked(QAbstractButton* button, QObject* context, std::function<void()> action);

// An action button with its action, on which Enter moves to the next control.
QPushButton* MakeActionButton(QWidget* parent, const QString& objectName, const QString& caption,
                              std::function<void()> action);

// How an event handler's boundary tells the clerk of an error that reached it.
struct GuardStyle {
    MessageService::Icon icon = MessageService::Icon::Information;
    // A line shown before the error's own description; none when empty.
    QString lead;
    // Runs before the message, e.g. to put the progress of a run that stopped out of sight.
    std::function<void()> onError;
};

// An event handler's boundary: runs work, and an error that reaches it (an EdiError, any other
// exception, or something that is no exception at all) is shown under the title in the given
// style, never passed on to the event loop. Neither may a failure of onError or of the message
// itself leave it.
void RunGuarded(const QString& title, const std::function<void()>& work,
                const GuardStyle& style = {});

// The window's key rule, applied before any control of the window sees the key: F12 presses
// confirm and F9 presses cancel (when there is one), with or without Ctrl; Ctrl+Down and Ctrl+Up
// move to the next and previous control. extra, when given, is asked first about every other key
// press and returns true when it handled (and so consumed) the key.
void InstallDialogKeys(QDialog* dlg, QAbstractButton* confirm, QAbstractButton* cancel,
                       std::function<bool(QKeyEvent*)> extra = {});

// Detaches the input method from every button of the window.
void DisableImeOnButtons(QWidget* window);

// Key filters on typed characters. Digits: 0 to 9 (and the editing keys). Decimal: digits and
// one "." while the box holds none.
void InstallDigitFilter(QLineEdit* box);
void InstallDecimalFilter(QLineEdit* box);

// The greatest length of a box in bytes of the Korean code page. An edit that would make the text
// longer than that, and longer than it was, keeps only as much of what it typed or pasted as
// still fits (never half a character), as a box with a greatest length does. Text put in by the
// program is not cut.
void LimitBytes(QLineEdit* box, int maxBytes);

// An amount in won with the picture "##,##0", thousands separators whatever the machine's
// language: 1234567 gives "1,234,567", -1234 gives "-1,234" and 0 gives "0" (a caller that
// leaves a zero blank tests for it itself). The dialogs and the wizard's windows share it.
QString AmountText(qint64 won);

// While the grid has the focus its selection shows in the active title-bar colours, otherwise in
// the button colours.
void InstallGridFocusColours(QAbstractItemView* grid);

// The wait pointer for the life of the object.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace modDialogSupport
