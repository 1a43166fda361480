/*
 * Appends each notice and question to the record; ask also takes the next scripted answer, or
 * returns false once none remain.
 */
#include "FakeMessageService.h"

void FakeMessageService::notice(const QString& title, const QStringList& lines, Icon icon) {
    m_shown.append({title, lines.join(QLatin1Char('\n')), icon, false});
}

bool FakeMessageService::ask(const QString& title, const QStringList& lines, bool, Icon icon) {
    m_shown.append({title, lines.join(QLatin1Char('\n')), icon, true});
    return m_answers.isEmpty() ? false : m_answers.takeFirst();
}
