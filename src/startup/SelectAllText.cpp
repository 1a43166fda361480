#include "SelectAllText.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace modGlobal {

namespace {

// The selection waits until the focusing click has been handled, since the click places the
// cursor. A key (or an input method's text) that comes before the wait is over selects at once,
// before it is taken: it replaces the text as any key typed later does, and no later selection
// makes the next key replace it.
class SelectOnFocusFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn: {
            m_pending = true;
            QPointer<QObject> target(watched);
            QTimer::singleShot(0, this, [this, target] {
                if (target && m_pending)
                    SelectAllText(target);
                m_pending = false;
            });
            break;
        }
        case QEvent::KeyPress:
        case QEvent::InputMethod:
            if (m_pending)
                SelectAllText(watched);
            m_pending = false;
            break;
        case QEvent::FocusOut:
            m_pending = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_pending = false;
};

} // namespace

void SelectAllText(QObject* ctl) noexcept {
    try {
        if (auto* edit = qobject_cast<QLineEdit*>(ctl)) {
            edit->setSelection(0, static_cast<int>(edit->text().size()));
        } else if (auto* combo = qobject_cast<QComboBox*>(ctl)) {
            if (QLineEdit* line = combo->lineEdit())
                line->setSelection(0, static_cast<int>(line->text().size()));
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(ctl)) {
            spin->selectAll();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(ctl)) {
            plain->selectAll();
        } else if (auto* rich = qobject_cast<QTextEdit*>(ctl)) {
            rich->selectAll();
        }
    } catch (...) {
    }
}

void SelectAllTextOnFocus(QWidget* ctl) {
    if (ctl)
        ctl->installEventFilter(new SelectOnFocusFilter(ctl));
}

} // namespace modGlobal
