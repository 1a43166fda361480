#pragma once

#include <QString>
#include <QStringList>

// Every message box of the module goes through this interface: the Qt implementation shows a
// QMessageBox, tests script the clerk's answers and read back what was shown.
class MessageService {
public:
    enum class Icon { Information, Question, Warning, Critical };

    virtual ~MessageService() = default;

    // A notice with an OK button. The lines are joined by a line break.
    virtual void notice(const QString& title, const QStringList& lines,
                        Icon icon = Icon::Information) = 0;

    // A Yes/No question; true for Yes. defaultYes chooses the button Enter presses.
    virtual bool ask(const QString& title, const QStringList& lines, bool defaultYes,
                     Icon icon = Icon::Question) = 0;
};
