#include "modDialogSupport.h"

#include "platform/Cp949.h"
#include "platform/EdiError.h"
#include "platform/Services.h"
#include "startup/clsFormPosition.h"
#include "startup/modKeyBoard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace modDialogSupport {

namespace {

// Sees every key press of the application before its control does and keeps the ones pressed
// in its dialog for the dialog's key rule. It belongs to the dialog and goes with it.
class DialogKeyFilter : public QObject {
public:
    DialogKeyFilter(QDialog* dlg, QAbstractButton* confirm, QAbstractButton* cancel,
                    std::function<bool(QKeyEvent*)> extra)
        : QObject(dlg), m_dlg(dlg), m_confirm(confirm), m_cancel(cancel),
          m_extra(std::move(extra)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_dlg)
            return false;
        if (static_cast<QWidget*>(watched)->window() != m_dlg)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool plainOrCtrl = (mods & ~Qt::ControlModifier) == Qt::NoModifier;
        if (key->key() == Qt::Key_F12 && plainOrCtrl) {
            if (m_confirm && m_confirm->isEnabled())
                m_confirm->click();
            return true;
        }
        if (key->key() == Qt::Key_F9 && plainOrCtrl && m_cancel) {
            if (m_cancel->isEnabled())
                m_cancel->click();
            return true;
        }
        if (m_extra && m_extra(key))
            return true;
        return false;
    }

private:
    QPointer<QDialog> m_dlg;
    QPointer<QAbstractButton> m_confirm;
    QPointer<QAbstractButton> m_cancel;
    std::function<bool(QKeyEvent*)> m_extra;
};

// Refuses typed characters the box's filter does not accept. Keys that type nothing (arrows,
// Delete, Backspace, short-cuts) pass.
class CharFilter : public QObject {
public:
    CharFilter(QLineEdit* box, bool decimal) : QObject(box), m_box(box), m_decimal(decimal) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_box || event->type() != QEvent::KeyPress)
            return false;
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed.isEmpty() || typed.at(0).unicode() < 0x20 || typed.at(0).unicode() == 0x7f)
            return false;
        for (const QChar c : typed) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                continue;
            if (m_decimal && c == QLatin1Char('.') && !m_box->text().contains(QLatin1Char('.')))
                continue;
            return true;
        }
        return false;
    }

private:
    QLineEdit* m_box;
    bool m_decimal;
};

// The longest front part of the text that takes at most maxBytes bytes, never cutting a
// character (a surrogate pair stays whole).
QString leftBytes(const QString& text, int maxBytes) {
    int bytes = 0;
    int end = 0;
    while (end < text.size()) {
        const int step = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        bytes += Cp949::byteLength(text.mid(end, step));
        if (bytes > maxBytes)
            break;
        end += step;
    }
    return text.left(end);
}

// Keeps a box within its byte limit the way a box with a greatest length does: of an edit that
// would make the text too long, the typed or pasted part is cut to what still fits.
class ByteLimit : public QObject {
public:
    ByteLimit(QLineEdit* box, int maxBytes) : QObject(box), m_box(box), m_max(maxBytes) {
        m_last = box->text();
        m_prev = m_last;
        // The box's own text, not the signal's: a signal sent for an edit that was cut since
        // carries the text as it was before the cut.
        connect(box, &QLineEdit::textChanged, this, [this] {
            m_prev = m_last;
            m_last = m_box->text();
        });
        connect(box, &QLineEdit::textEdited, this, [this](const QString& text) {
            // The text before the edit, whichever of the two signals came first.
            const QString before = (m_last == text) ? m_prev : m_last;
            // Text the program put in beyond the limit is not cut; the clerk only cannot add.
            const int limit = std::max(m_max, Cp949::byteLength(before));
            if (Cp949::byteLength(text) <= limit)
                return;
            // The edit put its text in just before the caret; the old text around it stays.
            int tail = static_cast<int>(text.size()) - m_box->cursorPosition();
            if (tail < 0 || tail > before.size() || text.right(tail) != before.right(tail))
                tail = 0;
            int head = 0;
            while (head < before.size() - tail && head < text.size() - tail &&
                   before.at(head) == text.at(head))
                ++head;
            if (head > 0 && text.at(head - 1).isHighSurrogate())
                --head;
            const QString kept = text.left(head) + text.right(tail);
            const QString fitted = leftBytes(text.mid(head, text.size() - head - tail),
                                             limit - Cp949::byteLength(kept));
            m_box->setText(text.left(head) + fitted + text.right(tail));
            m_box->setCursorPosition(head + static_cast<int>(fitted.size()));
        });
    }

private:
    QLineEdit* m_box;
    int m_max;
    QString m_last;
    QString m_prev;
};

class GridFocusColours : public QObject {
public:
    explicit GridFocusColours(QAbstractItemView* grid) : QObject(grid), m_grid(grid) {
        apply(false);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_grid) {
            if (event->type() == QEvent::FocusIn)
                apply(true);
            else if (event->type() == QEvent::FocusOut)
                apply(false);
        }
        return false;
    }

private:
    void apply(bool focused) {
        QPalette p = m_grid->palette();
        const QPalette app = QApplication::palette();
        // The platform offers no title-bar colours; its active highlight stands for them.
        p.setColor(QPalette::Highlight, focused ? app.color(QPalette::Active, QPalette::Highlight)
                                                : app.color(QPalette::Button));
        p.setColor(QPalette::HighlightedText,
                   focused ? app.color(QPalette::Active, QPalette::HighlightedText)
                           : app.color(QPalette::ButtonText));
        m_grid->setPalette(p);
    }

    QAbstractItemView* m_grid;
};

} // namespace

void SetDialogFrame(QDialog* dlg) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    dlg->setWindowFlags(flags);
    dlg->setSizeGripEnabled(false);
    if (dlg->layout())
        dlg->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void SetResizableDialogFrame(QDialog* dlg) {
    dlg->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
    dlg->setSizeGripEnabled(true);
    if (dlg->layout())
        dlg->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
}

void CentreOver(QWidget* frmOwner, QWidget* dlg) {
    if (!frmOwner || !dlg)
        return;
    dlg->adjustSize();
    try {
        clsFormPosition::CenterMain(frmOwner, dlg, 0);
    } catch (const EdiError&) {
        // An owner on no screen: the platform's placement stands.
    }
}

QPushButton* MakeCommandButton(QWidget* parent, const QString& objectName, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(true);
    return button;
}

QHBoxLayout* MakeConfirmCancelRow(QDialog* dlg, QPushButton*& confirm, QPushButton*& cancel,
                                  std::function<void()> onConfirm) {
    confirm = MakeCommandButton(dlg, QStringLiteral("cmdConfirm"), QStringLiteral("확인(F12)"));
    cancel = MakeCommandButton(dlg, QStringLiteral("cmdCancel"), QStringLiteral("취소(F9)"));
    QObject::connect(confirm, &QPushButton::clicked, dlg, std::move(onConfirm));
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(confirm);
    row->addWidget(cancel);
    return row;
}

QPushButton* MakeActionButton(QWidget* parent, const QString& objectName, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setAttribute(Qt::WA_InputMethodEnabled, false);
    return button;
}

void OnTicked(QAbstractButton* button, QObject* context, std::function<void()> action) {
    QObject::connect(button, &QAbstractButton::toggled, context,
                     [button, action = std::move(action)](bool ticked) {
                         if (!ticked)
                             return; // the untick below: nothing to do
                         button->setChecked(false);
                         button->repaint();
                         if (action)
                             action();
                     });
}

QPushButton* MakeActionButton(QWidget* parent, const QString& objectName, const QString& caption,
                              std::function<void()> action) {
    QPushButton* button = MakeActionButton(parent, objectName, caption);
    OnTicked(button, button, std::move(action));
    modKeyBoard::InstallEnterToTab(button);
    return button;
}

void RunGuarded(const QString& title, const std::function<void()>& work, const GuardStyle& style) {
    auto tell = [&title, &style](const QString& cause) {
        try {
            if (style.onError)
                style.onError();
            QStringList lines;
            if (!style.lead.isEmpty())
                lines << style.lead;
            lines << cause;
            Services::messages().notice(title, lines, style.icon);
        } catch (...) {
            // Nothing may leave an event handler, not even a failure to tell of a failure.
        }
    };
    try {
        work();
    } catch (const EdiError& e) {
        tell(e.description());
    } catch (const std::exception& e) {
        tell(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        tell(QStringLiteral("알 수 없는 오류"));
    }
}

void InstallDialogKeys(QDialog* dlg, QAbstractButton* confirm, QAbstractButton* cancel,
                       std::function<bool(QKeyEvent*)> extra) {
    if (!dlg || !qApp)
        return;
    qApp->installEventFilter(new DialogKeyFilter(dlg, confirm, cancel, std::move(extra)));
    modKeyBoard::InstallCtrlArrowToTab(dlg);
}

void DisableImeOnButtons(QWidget* window) {
    if (!window)
        return;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        modKeyBoard::DisableIme(button);
}

void InstallDigitFilter(QLineEdit* box) {
    if (box)
        box->installEventFilter(new CharFilter(box, false));
}

void InstallDecimalFilter(QLineEdit* box) {
    if (box)
        box->installEventFilter(new CharFilter(box, true));
}

void LimitBytes(QLineEdit* box, int maxBytes) {
    if (box)
        new ByteLimit(box, maxBytes);
}

QString AmountText(qint64 won) {
    QString digits = QString::number(won).remove(QLatin1Char('-'));
    for (auto at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return won < 0 ? QLatin1Char('-') + digits : digits;
}

void InstallGridFocusColours(QAbstractItemView* grid) {
    if (grid)
        grid->installEventFilter(new GridFocusColours(grid));
}

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace modDialogSupport
