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

class SelectOnFocusFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            QPointer<QObject> target(watched);
            QTimer::singleShot(0, this, [target] {
                if (target)
                    SelectAllText(target);
            });
        }
        return QObject::eventFilter(watched, event);
    }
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
