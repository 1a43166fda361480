#pragma once

#include "MessageService.h"

#include <QList>

// Records every message and answers questions from a script (No once the script runs out).
class FakeMessageService : public MessageService {
public:
    struct Shown {
        QString title;
        QString text; // lines joined by a line break
        Icon icon;
        bool question;
    };

    void notice(const QString& title, const QStringList& lines, Icon icon) override;
    bool ask(const QString& title, const QStringList& lines, bool defaultYes, Icon icon) override;

    void scriptAnswers(const QList<bool>& answers) { m_answers = answers; }
    const QList<Shown>& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    QList<bool> m_answers;
};
