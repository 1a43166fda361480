#include "clsEDITemp060.h"

#include "platform/ComponentHome.h"
#include "platform/EdiError.h"
#include "platform/Services.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

clsEDITemp060::clsEDITemp060(QObject* parent) : QObject(parent) {}

clsEDITemp060::~clsEDITemp060() {
    SqlUtil::closeAndRemove(m_cnEDI);
}

void clsEDITemp060::ShowConnectFailure() {
    Services::messages().notice(
        QStringLiteral("보험 청구 작업"),
        {QStringLiteral("데이터베이스 접속에 문제가 발생했습니다. 네트워크를 확인하세요.")},
        MessageService::Icon::Information);
}

// ---- Settings ----

void clsEDITemp060::EP_SetSelectPeriod(int intInsuSelectArg, int intCheongGuSelectArg,
                                       const QDate& dStartDateArg, const QDate& dEndDateArg) {
    intInsuSelect = intInsuSelectArg;
    intCheongGuSelect = intCheongGuSelectArg;
    dStartDate = dStartDateArg;
    dEndDate = dEndDateArg;
}

QString clsEDITemp060::EP_GetTempFolder() const {
    const QString folder = ComponentHome::path(QStringLiteral("EDI_DATA_060"));
    // Only a missing entry is created; an entry of that name that is not a folder is left alone
    // (the copy into it then fails).
    if (!QFileInfo::exists(folder))
        ComponentHome::makePrivateFolder(folder);
    return folder;
}

void clsEDITemp060::EP_SetTempDataBaseFileName() {
    m_strTempDataBaseFileName =
        ComponentHome::pathOf(EP_GetTempFolder(), QStringLiteral("EDITEMP.MDB"));
}

QString clsEDITemp060::EP_GetTempDataBaseFileName() const {
    return m_strTempDataBaseFileName;
}

QStringList clsEDITemp060::EW_CalcuTypeGroup() const {
    if (intInsuSelect == 0)
        return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("6")};
    return {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("9")};
}

// ---- The temporary claim database ----

bool clsEDITemp060::EW_CopyEDITempDataBase() {
    // Nothing may keep reading the old file while it is replaced.
    EW_CloseConnect();
    m_bTempCopyFailed = true;
    if (m_strTempDataBaseFileName.isEmpty())
        return false;
    const QString templatePath = ComponentHome::path(QStringLiteral("EDISTRCT060.MDB"));
    if (!QFileInfo(templatePath).isFile())
        return false;
    // The old database goes with its journal files: a journal left beside a fresh copy would be
    // rolled back into it on the first open.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString path = m_strTempDataBaseFileName + QLatin1String(suffix);
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return false;
    }
    if (!QFile::copy(templatePath, m_strTempDataBaseFileName))
        return false;
    QFile::setPermissions(m_strTempDataBaseFileName,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_bTempCopyFailed = false;
    return true;
}

bool clsEDITemp060::EW_CreateConnect() {
    EW_CloseConnect();
    // After a failed copy the file on disk (if any) may still hold an earlier run's rows; the
    // steps must not append to them.
    if (m_strTempDataBaseFileName.isEmpty() || m_bTempCopyFailed ||
        !QFileInfo(m_strTempDataBaseFileName).isFile())
        return false;
    m_cnEDI = SqlUtil::openSqlite(m_strTempDataBaseFileName);
    if (!m_cnEDI.isValid() || !m_cnEDI.isOpen())
        return false;
    // The staging steps write a month's lines with their indexes and sort them for grouping: a
    // page cache that holds the whole database keeps that from rereading pages from disk.
    SqlUtil::exec(m_cnEDI, QStringLiteral("PRAGMA cache_size=-131072"));
    SqlUtil::exec(m_cnEDI, QStringLiteral("PRAGMA temp_store=MEMORY"));
    return true;
}

bool clsEDITemp060::EW_CloseConnect() {
    SqlUtil::closeAndRemove(m_cnEDI);
    return true;
}

// ---- Reload of an earlier claim database ----

namespace {

QString quotedName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

struct TargetColumn {
    QString name;
    bool notNull = false;
};

// Closes and unregisters a connection that this file opened, also when an error leaves early.
struct ConnectionGuard {
    QSqlDatabase& db;
    ~ConnectionGuard() { SqlUtil::closeAndRemove(db); }
};

} // namespace

int clsEDITemp060::EW_CopyCheongguForBrowse(const QString& strPathFileName) {
    if (!QFileInfo(strPathFileName).isFile())
        throw DatabaseError(
            QStringLiteral("The claim database %1 cannot be opened").arg(strPathFileName));
    QString error;
    QSqlDatabase cnSource = SqlUtil::openSqlite(strPathFileName, &error, true);
    ConnectionGuard guard{cnSource};
    if (!cnSource.isValid())
        throw DatabaseError(QStringLiteral("The claim database %1 cannot be opened: %2")
                                .arg(strPathFileName, error));
    static const char* const tables[] = {"K010",    "K0201",    "K0202",    "K0203",
                                         "K0203_C", "K0204",    "T_Alpha",  "T_Beta",
                                         "T_Gamma", "T_Master", "T_Version"};
    for (const char* table : tables)
        EW_CopyTableByName(cnSource, m_cnEDI, QString::fromLatin1(table));
    return 1;
}

void clsEDITemp060::EW_CopyTableByName(QSqlDatabase cnSource, QSqlDatabase cnTarget,
                                       const QString& strTable) {
    if (!cnSource.isValid() || !cnSource.isOpen() || !SqlUtil::tableExists(cnSource, strTable))
        throw DatabaseError(
            QStringLiteral("Table %1 cannot be opened in the claim database").arg(strTable));
    if (!cnTarget.isValid() || !cnTarget.isOpen() || !SqlUtil::tableExists(cnTarget, strTable))
        throw DatabaseError(
            QStringLiteral("Table %1 cannot be opened in the temporary claim database")
                .arg(strTable));

    // Target columns by name (without regard to case), with whether they refuse a Null.
    QHash<QString, TargetColumn> targetColumns;
    {
        QSqlQuery info(cnTarget);
        if (!SqlUtil::select(info,
                             QStringLiteral("SELECT name, \"notnull\" FROM pragma_table_info(?)"),
                             {strTable}))
            throw DatabaseError(
                QStringLiteral("Table %1 cannot be opened in the temporary claim database")
                    .arg(strTable));
        while (info.next()) {
            TargetColumn c;
            c.name = info.value(0).toString();
            c.notNull = info.value(1).toInt() != 0;
            targetColumns.insert(c.name.toLower(), c);
        }
    }

    const QString selectSql =
        QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quotedName(strTable));
    const int rowCount = EW_CountRows(cnSource, selectSql, {});
    QSqlQuery source(cnSource);
    if (rowCount < 0 || !SqlUtil::select(source, selectSql))
        throw DatabaseError(
            QStringLiteral("Table %1 cannot be opened in the claim database").arg(strTable));

    SqlTransaction transaction(cnTarget);
    // One prepared INSERT per set of columns written (normally one per table).
    QHash<QString, QSqlQuery> inserts;
    WalkWithProgress(source, rowCount, [&](QSqlQuery& row) {
        const QSqlRecord record = row.record();
        QStringList names;
        QVariantList values;
        for (int i = 0; i < record.count(); ++i) {
            const auto it = targetColumns.constFind(record.fieldName(i).toLower());
            if (it == targetColumns.constEnd())
                continue; // the target lacks the column
            const QVariant value = record.value(i);
            if (it->notNull && SqlUtil::isNull(value))
                continue; // refused: the column keeps its default
            names << quotedName(it->name);
            values << value;
        }
        const QString key = names.join(QLatin1Char(','));
        auto insert = inserts.find(key);
        if (insert == inserts.end()) {
            QSqlQuery q(cnTarget);
            const QString sql =
                names.isEmpty()
                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(strTable))
                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quotedName(strTable), key,
                               QStringList(names.size(), QStringLiteral("?"))
                                   .join(QLatin1Char(',')));
            if (!q.prepare(sql))
                return; // the row cannot be saved
            insert = inserts.insert(key, q);
        }
        for (int i = 0; i < values.size(); ++i)
            insert->bindValue(i, values.at(i));
        if (insert->exec())
            return;
        // Some value was refused: save the row with its defaults, then set the columns one by
        // one, skipping those the target will not take.
        QSqlQuery blank(cnTarget);
        if (!blank.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(strTable))))
            return; // the row cannot be saved at all
        const QVariant rowId = blank.lastInsertId();
        for (int i = 0; i < names.size(); ++i) {
            QSqlQuery set(cnTarget);
            if (!set.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE rowid=?")
                                 .arg(quotedName(strTable), names.at(i))))
                continue;
            set.addBindValue(values.at(i));
            set.addBindValue(rowId);
            set.exec();
        }
    });
    inserts.clear();
    transaction.commit();
}

// ---- The customer condition of a claim of left-out patients ----

namespace {

qint64 wholeNumberCell(const QVariant& cell, int row) {
    bool ok = false;
    qint64 n = 0;
    if (cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::Float) {
        const double d = cell.toDouble();
        ok = d == static_cast<double>(static_cast<qint64>(d));
        n = static_cast<qint64>(d);
    } else if (!SqlUtil::isNull(cell)) {
        n = cell.toString().trimmed().toLongLong(&ok);
    }
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        throw ArgumentError(
            QStringLiteral("Selected visit %1: the patient key is not a whole number").arg(row));
    return n;
}

QDate dateCell(const QVariant& cell, int row) {
    QDate d;
    if (cell.typeId() == QMetaType::QDate)
        d = cell.toDate();
    else if (cell.typeId() == QMetaType::QDateTime)
        d = cell.toDateTime().date();
    else if (!SqlUtil::isNull(cell)) {
        // The whole text must be a date (or a date with a time of day).
        const QString text = cell.toString().trimmed();
        d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            d = QDateTime::fromString(text, Qt::ISODate).date();
    }
    if (!d.isValid())
        throw ArgumentError(
            QStringLiteral("Selected visit %1: the visit date is not a date").arg(row));
    return d;
}

} // namespace

QString clsEDITemp060::MakeCustomerSQLCondition(const GridArray& xSelectedCustomer) {
    QStringList terms;
    terms.reserve(xSelectedCustomer.rowCount());
    for (int r = 0; r < xSelectedCustomer.rowCount(); ++r) {
        // Both cells are read as what they must be before they become SQL text.
        const qint64 pk = wholeNumberCell(xSelectedCustomer.value(r, 5), r);
        const QDate day = dateCell(xSelectedCustomer.value(r, 2), r);
        terms << QStringLiteral("(Receipt.Customer_PK=") + QString::number(pk) +
                     QStringLiteral(" AND Receipt.TxDate='") +
                     day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("')");
    }
    return terms.join(QStringLiteral(" OR "));
}

QString clsEDITemp060::EW_SelectedVisitsSql(const QString& strCustomerCondition) {
    // A chain of OR terms nests one level per visit and SQLite refuses expressions deeper than
    // 1000; a list of visits compared as row values has no such limit and uses the visits as a
    // lookup table.
    static const QRegularExpression term(QStringLiteral(
        R"(\(Receipt\.Customer_PK=(-?\d{1,10}) AND Receipt\.TxDate='(\d{4}-\d{2}-\d{2})'\))"));
    static const QString separator = QStringLiteral(" OR ");
    QStringList rows;
    qsizetype pos = 0;
    const qsizetype n = strCustomerCondition.size();
    while (pos < n) {
        const QRegularExpressionMatch m =
            term.match(strCustomerCondition, pos, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            return strCustomerCondition;
        rows << QLatin1Char('(') + m.captured(1) + QStringLiteral(",'") + m.captured(2) +
                    QStringLiteral("')");
        pos = m.capturedEnd(0);
        if (pos == n)
            break;
        if (QStringView(strCustomerCondition).mid(pos, separator.size()) != separator)
            return strCustomerCondition;
        pos += separator.size();
        if (pos == n)
            return strCustomerCondition;
    }
    if (rows.isEmpty())
        return strCustomerCondition;
    return QStringLiteral("(Receipt.Customer_PK, Receipt.TxDate) IN (VALUES ") +
           rows.join(QLatin1Char(',')) + QLatin1Char(')');
}

int clsEDITemp060::EW_CountRows(QSqlDatabase cn, const QString& sql, const QVariantList& binds) {
    if (!cn.isValid() || !cn.isOpen())
        return -1;
    QSqlQuery q(cn);
    if (!SqlUtil::select(q, QStringLiteral("SELECT COUNT(*) FROM (") + sql + QLatin1Char(')'),
                         binds) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}

bool clsEDITemp060::EW_ReadRows(QSqlDatabase cn, const QString& sql, const QVariantList& binds,
                                QList<QVariantList>& rows) {
    rows.clear();
    if (!cn.isValid() || !cn.isOpen())
        return false;
    QSqlQuery q(cn);
    if (!SqlUtil::select(q, sql, binds))
        return false;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        rows << std::move(row);
    }
    return q.lastError().type() == QSqlError::NoError;
}
