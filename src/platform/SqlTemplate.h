#pragma once

#include <QDate>
#include <QHash>
#include <QString>

// Statement text with bracketed upper-case tokens such as "[STARTDATE]". Values are typed:
//  - text: goes between the quotes the template carries, through SqlQuote;
//  - date: replaces an unquoted token as 'YYYY-MM-DD' with its quotes;
//  - number: its decimal text.
// All tokens are replaced in one pass over the template, so a value that happens to contain a
// token is never rewritten by a later replacement.
class SqlTemplate {
public:
    explicit SqlTemplate(QString text) : m_text(std::move(text)) {}

    SqlTemplate& text(const QString& token, const QString& value);
    SqlTemplate& date(const QString& token, const QDate& value);
    SqlTemplate& number(const QString& token, qint64 value);
    SqlTemplate& number(const QString& token, double value);

    // The statement with every known token replaced; unknown bracketed text is left as it is.
    QString str() const;

    // 'YYYY-MM-DD' with its quotes.
    static QString sqlDate(const QDate& d);

private:
    QString m_text;
    QHash<QString, QString> m_values; // token with brackets -> replacement text
};
