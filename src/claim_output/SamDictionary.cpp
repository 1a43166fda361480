/*
 * Builds, reads and checks the SQLite claim-file dictionary. Layout text from a Qt resource is
 * parsed by parseLayouts into Field rows. fill writes those rows in one transaction, making one
 * table per distinct table name, and createFromLayouts hands fill to
 * BundledDatabases::createAtomically. isSound compares a file with the structure the bundled
 * layouts produce in an in-memory database, then requires every table to hold a row;
 * ensureDictionary gives that verdict and create to BundledDatabases::ensureSound. readFields
 * returns one table's rows in FD_Order order and rejects any width outside 0 to 32,767.
 */
#include "SamDictionary.h"

#include "platform/BundledDatabases.h"
#include "platform/ComponentHome.h"
#include "platform/SqlUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace {

// Every error out-parameter in this file may be null, so text is written only when the caller
// asked for it.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Runs one statement; false with the driver's own words (no Qt text, no statement) in error.
bool run(QSqlDatabase db, const QString& sql, const QVariantList& binds, QString* error) {
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    // When prepare fails, ok is already false and exec is skipped by the short-circuit, so
    // lastError still reports the prepare failure.
    ok = ok && q.exec();
    if (!ok)
        setError(error, SqlUtil::driverText(q.lastError()));
    return ok;
}

// Fills the dictionary tables on an open, empty database.
bool fill(QSqlDatabase db, const QList<SamDictionary::Field>& fields, QString* error) {
    // Every table and row goes into one transaction, and each failing path rolls back, so a
    // failure part way through commits nothing.
    if (!db.transaction()) {
        setError(error, SqlUtil::driverText(db.lastError()));
        return false;
    }
    // Names are kept upper-cased because SQLite table names ignore case: "k0201" and "K0201" must
    // lead to a single CREATE TABLE, since a second one would fail. Example: fields for K010,
    // K010, K0201 give two CREATE TABLE statements and three INSERTs.
    QSet<QString> made;
    for (const SamDictionary::Field& f : fields) {
        const QString table = SqlUtil::quoteName(f.table);
        if (!made.contains(f.table.toUpper())) {
            if (!run(db,
                     QStringLiteral("CREATE TABLE %1 (FD_Order INTEGER NOT NULL, "
                                    "FD_Name TEXT, FD_Type TEXT, FD_Length INTEGER)")
                         .arg(table),
                     {}, error)) {
                db.rollback();
                return false;
            }
            made.insert(f.table.toUpper());
        }
        // Each field becomes one row; FD_Order carries the field's position, so the list's own
        // order does not matter to readers that sort by it.
        if (!run(db,
                 QStringLiteral("INSERT INTO %1 (FD_Order, FD_Name, FD_Type, FD_Length) "
                                "VALUES (?, ?, ?, ?)")
                     .arg(table),
                 {f.order, f.name, f.type, f.length}, error)) {
            db.rollback();
            return false;
        }
    }
    // A failed commit is rolled back so that the database is not left with an open transaction.
    if (!db.commit()) {
        setError(error, SqlUtil::driverText(db.lastError()));
        db.rollback();
        return false;
    }
    return true;
}

} // namespace

bool SamDictionary::readFields(const QString& path, const QString& table, QList<Field>& fields,
                               QString* error, FileCause::Kind* kind) {
    // The list is emptied first and again on any failure, so a caller never sees rows from an
    // earlier call or a partial read.
    fields.clear();
    auto setKind = [&](FileCause::Kind k) {
        if (kind)
            *kind = k;
    };
    // Kind stays Other unless the open or the query gives a more exact cause.
    setKind(FileCause::Kind::Other);
    // The file is checked before any open, so the message names the missing file rather than
    // reporting a driver error.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("사전 파일 %1이(가) 없습니다").arg(path));
        return false;
    }
    if (table.isEmpty()) {
        setError(error, QStringLiteral("표 이름이 없습니다"));
        return false;
    }
    QString openError;
    FileCause::Kind openKind = FileCause::Kind::Other;
    QSqlDatabase db = SqlUtil::openSqlite(path, &openError, true, &openKind);
    if (!db.isValid()) {
        setError(error, QStringLiteral("사전 %1: %2").arg(path, openError));
        setKind(openKind);
        return false;
    }
    // The block ends the QSqlQuery's life before closeAndRemove is called on its connection.
    bool ok = true;
    {
        QSqlQuery q(db);
        ok = SqlUtil::select(q, QStringLiteral("SELECT FD_Order, FD_Name, FD_Type, FD_Length "
                                               "FROM %1 ORDER BY FD_Order")
                                    .arg(SqlUtil::quoteName(table)));
        // A dictionary another program holds locked is sound; waiting a moment helps.
        if (!ok && SqlUtil::isBusy(q.lastError())) {
            setError(error, FileCause::InUse(path, SqlUtil::driverText(q.lastError())));
            setKind(FileCause::Kind::InUse);
        } else if (!ok) {
            setError(
                error,
                QStringLiteral("사전의 %1 표: %2").arg(table, SqlUtil::driverText(q.lastError())));
            setKind(SqlUtil::failure(db, q.lastError()).kind);
        }
        // A failed select leaves ok false, so the loop body never runs.
        while (ok && q.next()) {
            Field f;
            f.table = table;
            f.order = static_cast<int>(SqlUtil::number(q.value(0)));
            f.name = SqlUtil::text(q.value(1));
            f.type = SqlUtil::text(q.value(2));
            const QVariant length = q.value(3);
            bool okWidth = false;
            // A NULL width becomes -1 and fails the range check just as a non-number does.
            // Example: 40 passes, while 40000 (above 32,767) and NULL both end the read with an
            // error naming the field.
            const qint64 w = SqlUtil::isNull(length) ? -1 : length.toLongLong(&okWidth);
            if (!okWidth || w < 0 || w > std::numeric_limits<qint16>::max()) {
                setError(error, QStringLiteral("사전의 %1 표: %2 필드의 너비가 잘못되었습니다")
                                    .arg(table, f.name));
                ok = false;
                break;
            }
            f.length = static_cast<int>(w);
            fields << f;
        }
        // An error during next() ends the loop the same way the last row does; checking it here
        // keeps a cut-short read from being taken as complete.
        if (ok && q.lastError().isValid()) {
            setError(
                error,
                QStringLiteral("사전의 %1 표: %2").arg(table, SqlUtil::driverText(q.lastError())));
            setKind(SqlUtil::failure(db, q.lastError()).kind);
            ok = false;
        }
    }
    // The connection is closed on every path, whether or not the read succeeded.
    SqlUtil::closeAndRemove(db);
    if (!ok)
        fields.clear();
    return ok;
}

// An empty string stands for a missing resource; callers test for emptiness.
QString SamDictionary::bundledLayouts() {
    QFile file(QString::fromLatin1(kLayoutResource));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A byte-order mark is dropped and CR LF is accepted. Blank lines are skipped, and the first
// non-blank line is taken as the header whatever it holds. Values are split on bare commas with no
// quoting, so a value cannot contain a comma. Line numbers in errors count raw lines from 1, blank
// ones included.
bool SamDictionary::parseLayouts(const QString& csv, QList<Field>& fields, QString* error) {
    fields.clear();
    QString text = csv;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool header = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (header) {
            header = false;
            continue;
        }
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() != 6) {
            setError(error, QStringLiteral("line %1: expected six fields").arg(i + 1));
            fields.clear();
            return false;
        }
        Field f;
        bool okOrder = false;
        bool okLength = false;
        f.file = parts.at(0).trimmed();
        f.table = parts.at(1).trimmed();
        f.order = parts.at(2).trimmed().toInt(&okOrder);
        f.name = parts.at(3).trimmed();
        f.type = parts.at(4); // the type is compared exactly; blanks count
        f.length = parts.at(5).trimmed().toInt(&okLength);
        // Only the table name is required; file and name may be empty. toInt fails on empty or
        // non-integer text such as "12a".
        if (!okOrder || !okLength || f.table.isEmpty()) {
            setError(error, QStringLiteral("line %1: bad table, order or length").arg(i + 1));
            fields.clear();
            return false;
        }
        fields << f;
    }
    return true;
}

bool SamDictionary::createFromLayouts(const QString& csv, const QString& targetPath,
                                      QString* error) {
    QList<Field> fields;
    if (!parseLayouts(csv, fields, error))
        return false;
    // Text with only a header parses without error, but it is refused here before any file is
    // made.
    if (fields.isEmpty()) {
        setError(error, QStringLiteral("no field layouts"));
        return false;
    }
    // The layouts hold nothing private: every user of the component may read them.
    return BundledDatabases::createAtomically(
        targetPath,
        [&fields](QSqlDatabase db, QString* fillError) { return fill(db, fields, fillError); },
        error,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
            QFileDevice::ReadOther);
}

// A missing resource is reported with the target's file name, and nothing is created.
bool SamDictionary::create(const QString& targetPath, QString* error) {
    const QString csv = bundledLayouts();
    if (csv.isEmpty()) {
        setError(error, QStringLiteral("%1 파일을 만들 수 없습니다. 프로그램을 다시 설치하십시오 "
                                       "(the bundled claim-file layouts are missing)")
                            .arg(QFileInfo(targetPath).fileName()));
        return false;
    }
    return createFromLayouts(csv, targetPath, error);
}

bool SamDictionary::isSound(const QString& path, QString* why, BundledDatabases::Verdict* verdict) {
    using Verdict = BundledDatabases::Verdict;
    // The verdict starts as Sound, and later steps overwrite it only when they find a shortcoming.
    if (verdict)
        *verdict = Verdict::Sound;
    // The structure the bundled layouts build, worked out once.
    static const BundledDatabases::Structure expected = [] {
        // Runs once per process on the first call. It uses the same fill on an in-memory database,
        // so the expected structure matches what create would build from these layouts. If the
        // layouts cannot be parsed, it stays empty for the rest of the process.
        BundledDatabases::Structure structure;
        QList<Field> fields;
        if (!parseLayouts(bundledLayouts(), fields))
            return structure;
        QSqlDatabase db = SqlUtil::openSqlite(QStringLiteral(":memory:"));
        if (db.isValid() && fill(db, fields, nullptr))
            BundledDatabases::readStructure(db, structure);
        SqlUtil::closeAndRemove(db);
        return structure;
    }();
    // Without the bundled layouts nothing can be judged: the file is left as it is.
    if (expected.isEmpty())
        return true;
    // hasStructure's own cause and verdict are passed on unchanged.
    if (!BundledDatabases::hasStructure(path, expected, why, verdict))
        return false;
    // A table without fields would write every record of its claim file as an empty line.
    QString openError;
    // A second open is needed for the row counts; if it fails, ok is false and the loop below
    // never runs.
    QSqlDatabase db = SqlUtil::openSqlite(path, &openError, true);
    bool ok = db.isValid();
    if (!ok) {
        setError(why, BundledDatabases::openFailureCause(path, openError));
        if (verdict)
            *verdict = Verdict::Unreadable;
    }
    // The loop stops at the first table that fails, so why reports only the first shortcoming.
    for (auto it = expected.cbegin(); ok && it != expected.cend(); ++it) {
        QSqlQuery q(db);
        const bool okCount =
            SqlUtil::select(
                q, QStringLiteral("SELECT COUNT(*) FROM %1").arg(SqlUtil::quoteName(it.key()))) &&
            q.next();
        if (!okCount) {
            // A count that cannot be read says nothing about the fields.
            const Verdict v = BundledDatabases::verdictOf(q.lastError());
            const QString text = SqlUtil::driverText(q.lastError());
            setError(why, v == Verdict::Unreadable ? BundledDatabases::unreadableCause(path, text)
                                                   : text);
            if (verdict)
                *verdict = v;
            ok = false;
        } else if (SqlUtil::number(q.value(0)) == 0) {
            setError(why, QStringLiteral("table %1 holds no field").arg(it.key()));
            if (verdict)
                *verdict = Verdict::Damaged;
            ok = false;
        }
    }
    SqlUtil::closeAndRemove(db);
    return ok;
}

// The checker lambda ignores isSound's bool and returns only the verdict. A passing file therefore
// reports Sound, because isSound sets that verdict before any step runs.
bool SamDictionary::ensureDictionary(QString* error) {
    return BundledDatabases::ensureSound(
        ComponentHome::path(QString::fromLatin1(kDictionaryFile)),
        [](const QString& p, QString* why) {
            BundledDatabases::Verdict verdict = BundledDatabases::Verdict::Sound;
            isSound(p, why, &verdict);
            return verdict;
        },
        [](const QString& p, QString* e) { return create(p, e); }, error);
}
