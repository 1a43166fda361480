#pragma once

#include "platform/SqlUtil.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The reading routine that the fee-schedule and clinic-code classes share: one read-only
// statement with bound values on a connection that the caller owns, and the conversions of the
// values read. Nothing here keeps state or shows a message.
class RefLookup {
public:
    using Outcome = SqlUtil::Outcome;

    // Runs the statement forward-only and hands back its first row. Failed when the connection is
    // not open or the statement cannot be prepared, run or stepped.
    static Outcome first(QSqlDatabase cn, const QString& sql, const QVariantList& binds,
                         QSqlRecord& row);

    // Every row of the statement, in the order the statement gives them; Failed as above.
    static Outcome all(QSqlDatabase cn, const QString& sql, const QVariantList& binds,
                       QList<QSqlRecord>& rows);

    // Opens a caller's list: closes it when it is open, then runs the statement on it as a
    // scrollable read-only result. False when any step failed; the list then holds no rows.
    static bool openList(QSqlDatabase cn, QSqlQuery& rsTarget, const QString& sql,
                         const QVariantList& binds = {});

    // Removes the blanks (spaces only, as the clinic data pads them) at both ends.
    static QString trimBlanks(const QString& text);

    // A column as text, Null (or a missing column) giving empty text.
    static QString text(const QSqlRecord& row, const QString& column);
    // Single precision; a Null or non-numeric value leaves out as it was and returns false.
    static bool readSingle(const QVariant& v, float& out);
    // 32-bit whole number, rounded half to even as the clinic product converts numbers; a Null,
    // non-numeric or out-of-range value leaves out as it was and returns false.
    static bool readLong(const QVariant& v, qint32& out);
};

// A lookup statement prepared once on a connection, for a caller that runs it for many keys (a
// claim build step) as well as for the single-call members: the statement is prepared at its
// first use, so a connection that is never asked is never a failure. Positional values bind in
// the statement's order; the first row's leading columns are handed back by position, so that
// no row pays for a lookup by name.
class PreparedLookup {
public:
    PreparedLookup(QSqlDatabase cn, QString sql, int columns);

    // The first row's columns for the bound values. Failed (failure() says why: the database file
    // and the driver's words) when the connection is not open or the statement cannot be
    // prepared, run or stepped; values are then empty.
    //
    // Once the database was found busy or locked by another program (after the connection's
    // busy wait), every later lookup fails at once with the same cause: the step that reads
    // through it is going to fail anyway, and one wait per key would make a locked file take
    // the busy wait times the number of keys to report.
    RefLookup::Outcome first(const QVariantList& binds, QVariantList& values);

    const QString& failure() const { return m_failure; }

private:
    RefLookup::Outcome fail();

    QSqlDatabase m_cn;
    QString m_sql;
    int m_columns;
    QSqlQuery m_query;
    bool m_prepared = false;
    bool m_busy = false; // the database was found busy or locked
    QString m_failure;
};

// A PreparedLookup by one key (a code as text, or a serial) whose answers are kept for the
// reader's lifetime (the reference databases do not change while a claim is built); a failed
// lookup is not kept. Entry default-constructed is the answer for no row.
template <typename Entry, typename Key = QString> class KeptLookup {
public:
    KeptLookup(QSqlDatabase cn, QString sql, int columns) : m_lookup(cn, std::move(sql), columns) {}

    // The answer for key (bound first, extraBinds after it): kept, or read and made by
    // fill(values) from the first row. False when the lookup failed; entry is then no row's.
    template <typename Fill>
    bool answer(const Key& key, const QVariantList& extraBinds, Fill fill, Entry& entry) {
        if (const auto it = m_kept.constFind(key); it != m_kept.constEnd()) {
            entry = *it;
            return true;
        }
        entry = Entry();
        QVariantList values;
        const RefLookup::Outcome o =
            m_lookup.first(QVariantList{QVariant::fromValue(key)} + extraBinds, values);
        if (o == RefLookup::Outcome::Failed)
            return false;
        if (o == RefLookup::Outcome::Row)
            entry = fill(values);
        m_kept.insert(key, entry);
        return true;
    }

    const QString& failure() const { return m_lookup.failure(); }

private:
    PreparedLookup m_lookup;
    QHash<Key, Entry> m_kept;
};
