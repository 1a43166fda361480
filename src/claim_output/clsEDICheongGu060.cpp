#include "clsEDICheongGu060.h"

#include "claim_build/clsK010RowBuilder.h"
#include "platform/BTreeRoom.h"
#include "platform/BundledDatabases.h"
#include "platform/ClaimDataNames.h"
#include "platform/ComponentHome.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "platform/Services.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "reference/clsMoneyBaseInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

const char* const kTemplateFile = BundledDatabases::kTemplateFile;
// Alias under which the temporary claim database is attached to the claim database's connection.
const char* const kSource = "edi060_src";
const char* const kSerialColumn = "명세서일련번호";
const char* const kWorkingSuffix = ClaimDataNames::kWorkingSuffix;
const char* const kDataBaseSuffix = ClaimDataNames::kDataBaseSuffix;

QStringList tableColumns(QSqlDatabase db, const QString& schema, const QString& table) {
    QStringList cols;
    QSqlQuery q(db);
    if (!SqlUtil::select(q, QStringLiteral("SELECT name FROM pragma_table_info(?, ?) ORDER BY cid"),
                         {table, schema}))
        return cols;
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

enum class CopyKind { ByPatient, ByIdentity, BySerial, Statements };

struct CopyStep {
    const char* table;
    CopyKind kind;
};

// The nine copies, in the order the claim database is filled.
const CopyStep kCopySteps[] = {
    {"T_Master", CopyKind::ByPatient}, {"T_Alpha", CopyKind::ByIdentity},
    {"T_Beta", CopyKind::ByIdentity},  {"T_Gamma", CopyKind::ByIdentity},
    {"K0202", CopyKind::BySerial},     {"K0203", CopyKind::BySerial},
    {"K0203_C", CopyKind::BySerial},   {"K0204", CopyKind::BySerial},
    {"K0201", CopyKind::Statements},
};

// A cause a GuardedFolder call gave, with the kind the folder knew.
FileCause::Cause folderCause(const GuardedFolder& folder, const QString& cause) {
    return FileCause::Told(folder.lastFailure(), cause);
}

// SQLite's own text of a driver error after what, with the kind its code tells of.
FileCause::Cause errorCause(const QSqlDatabase& db, const QSqlError& error,
                            const QString& what = QString()) {
    const QString text = SqlUtil::driverText(error);
    return FileCause::Plain(what.isEmpty() ? text : what + QStringLiteral(": ") + text,
                            SqlUtil::failure(db, error).kind);
}

// SQLite's own text as SqlUtil::exec gives it, without its code, after what: the kind is the one
// that text tells of.
FileCause::Cause driverCause(const QString& driverText, const QString& what = QString()) {
    return FileCause::Plain(what.isEmpty() ? driverText : what + QStringLiteral(": ") + driverText,
                            FileCause::KindOfText(driverText));
}

// One table copy in SQL, read from the database src: the destination's columns and the values
// poured into them (the statement serial renumbered), where the rows come from and in what order,
// and the rows the progress counts.
struct CopySql {
    QString table;
    qsizetype columns = 0; // the destination's columns, also those the copy leaves Null
    QStringList into;
    QStringList values;
    QString from;
    QString order;
    QString counted;
};

// The new serials of the selected statements, in their serial order, as temp.edi060_serials of
// db: the copies and the claim database's size both choose their rows through it.
bool makeSerials(QSqlDatabase db, const QString& src, QString* error) {
    const QString serial = SqlUtil::quoteName(QString::fromUtf8(kSerialColumn));
    return SqlUtil::exec(db, QStringLiteral("DROP TABLE IF EXISTS temp.edi060_serials"), {},
                         error) &&
           SqlUtil::exec(db,
                         QStringLiteral(
                             "CREATE TEMP TABLE edi060_serials AS SELECT k.rowid AS head_rowid, "
                             "k.%1 AS old_serial, "
                             "ROW_NUMBER() OVER (ORDER BY k.%1, k.rowid) AS seq FROM %2.K0201 AS k "
                             "WHERE k.EDI_Select<>0")
                             .arg(serial, src),
                         {}, error);
}

bool copySql(QSqlDatabase db, const QString& src, const CopyStep& step, CopySql& sql,
             QString* error) {
    const QString serial = SqlUtil::quoteName(QString::fromUtf8(kSerialColumn));
    const QString table = QString::fromLatin1(step.table);
    sql = CopySql();
    sql.table = table;
    const QStringList srcCols = tableColumns(db, src, table);
    const QStringList dstCols = tableColumns(db, QStringLiteral("main"), table);
    if (srcCols.isEmpty() || dstCols.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 표를 읽을 수 없습니다").arg(table);
        return false;
    }
    sql.columns = dstCols.size();
    const bool renumber = step.kind == CopyKind::BySerial || step.kind == CopyKind::Statements;
    const qsizetype n = std::min(srcCols.size(), dstCols.size());
    const qsizetype serialPos = dstCols.indexOf(QString::fromUtf8(kSerialColumn), 0);
    if (renumber && (serialPos < 0 || serialPos >= n)) {
        if (error)
            *error = QStringLiteral("%1 표에 %2 열이 없습니다")
                         .arg(table, QString::fromUtf8(kSerialColumn));
        return false;
    }
    const QString newSerial = QStringLiteral("printf('%05d', m.seq)");
    const QString serialsByOld =
        QStringLiteral("(SELECT old_serial, MIN(seq) AS seq FROM temp.edi060_serials "
                       "GROUP BY old_serial)");

    // Columns are paired by position: both databases are copies of one template.
    for (qsizetype i = 0; i < n; ++i) {
        sql.into << SqlUtil::quoteName(dstCols.at(i));
        sql.values << (renumber && i == serialPos
                           ? newSerial
                           : QStringLiteral("t.") + SqlUtil::quoteName(srcCols.at(i)));
    }

    const QString t = src + QLatin1Char('.') + SqlUtil::quoteName(table);
    switch (step.kind) {
    case CopyKind::ByPatient:
        sql.from = QStringLiteral("%1.K0201 AS k INNER JOIN %2 AS t "
                                  "ON k.EDI_Customer_PK=t.Customer_PK WHERE k.EDI_Select<>0")
                       .arg(src, t);
        sql.order = QStringLiteral("k.%1, k.rowid, t.rowid").arg(serial);
        sql.counted = sql.from;
        break;
    case CopyKind::ByIdentity:
        sql.from = QStringLiteral("%1.K0201 AS k INNER JOIN %2 AS t "
                                  "ON (k.EDI_Customer_PK=t.Customer_PK) AND "
                                  "(k.EDI_Calcu_Type=t.Calcu_Type) AND (k.Treat_Type=t.Treat_Type) "
                                  "WHERE k.EDI_Select<>0")
                       .arg(src, t);
        sql.order = QStringLiteral("k.%1, k.rowid, t.rowid").arg(serial);
        sql.counted = sql.from;
        break;
    case CopyKind::BySerial:
        sql.from = QStringLiteral("%1 AS m INNER JOIN %2 AS t ON t.%3=m.old_serial")
                       .arg(serialsByOld, t, serial);
        sql.order = QStringLiteral("m.seq, t.rowid");
        // A selected statement without rows in this table still counts as one step.
        sql.counted = QStringLiteral("%1.K0201 AS k LEFT JOIN %2 AS t ON k.%3=t.%3 "
                                     "WHERE k.EDI_Select<>0")
                          .arg(src, t, serial);
        break;
    case CopyKind::Statements:
        sql.from = QStringLiteral("%1 AS t INNER JOIN temp.edi060_serials AS m "
                                  "ON m.head_rowid=t.rowid")
                       .arg(t);
        sql.order = QStringLiteral("m.seq");
        sql.counted = sql.from;
        break;
    }
    return true;
}

// What one value of a copied row takes in its record as SQLite stores it: its bytes and its type's
// byte in the record's header (two for a text longer than 57 bytes, three beyond 8,185).
QString storedSize(const QString& value) {
    return QStringLiteral(
               "(CASE typeof(%1) WHEN 'null' THEN 1 WHEN 'real' THEN 9 WHEN 'integer' THEN "
               "(CASE WHEN %1 BETWEEN -128 AND 127 THEN 2 WHEN %1 BETWEEN -32768 AND 32767 THEN 3 "
               "WHEN %1 BETWEEN -8388608 AND 8388607 THEN 4 "
               "WHEN %1 BETWEEN -2147483648 AND 2147483647 THEN 5 "
               "WHEN %1 BETWEEN -140737488355328 AND 140737488355327 THEN 7 ELSE 9 END) "
               "ELSE length(CAST(%1 AS BLOB)) + (CASE WHEN length(CAST(%1 AS BLOB)) <= 57 THEN 1 "
               "WHEN length(CAST(%1 AS BLOB)) <= 8185 THEN 2 ELSE 3 END) END)")
        .arg(value);
}

// One index of the destination's table: its name and the values of the copy that make up its
// entries.
struct IndexKey {
    QString name;
    QStringList values;
};

QList<IndexKey> indexKeys(QSqlDatabase db, const CopySql& sql) {
    QList<IndexKey> keys;
    QSqlQuery q(db);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT l.name, i.name FROM pragma_index_list(?) AS l "
                                        "JOIN pragma_index_info(l.name) AS i ORDER BY l.seq, "
                                        "i.seqno"),
                         {sql.table}))
        return keys;
    while (q.next()) {
        if (keys.isEmpty() || q.value(0).toString() != keys.last().name)
            keys.append({q.value(0).toString(), {}});
        const qsizetype at = sql.into.indexOf(SqlUtil::quoteName(q.value(1).toString()));
        keys.last().values << (at < 0 ? QStringLiteral("NULL") : sql.values.at(at));
    }
    return keys;
}

// What a record or an index entry takes beside its values: its header's own size; an entry also
// holds the rowid it points to (up to eight bytes and its type).
constexpr qint64 kRecordHeaderBytes = 3;
constexpr qint64 kRowidBytes = 9;
// The five-digit serial the copy gives a statement row, over whatever serial it had.
constexpr qint64 kRenumberBytes = 6;
// What EC_RefillWriteInfo stamps on every statement row after the copy: the claim number (ten
// digits) on the rows of K0201 to K0204, and the clinic's code (eight digits, counted with room to
// spare) on the statements.
constexpr qint64 kClaimNumberBytes = 10;
constexpr qint64 kClinicCodeBytes = 22;
qint64 stampBytes(const QString& table) {
    if (table == QLatin1String("K0201"))
        return kClaimNumberBytes + kClinicCodeBytes;
    const bool stamped = table == QLatin1String("K0202") || table == QLatin1String("K0203") ||
                         table == QLatin1String("K0204");
    return stamped ? kClaimNumberBytes : 0;
}

// Bytes SQLite stores a whole number in (none for 0 and 1).
qint64 integerBytes(qint64 value) {
    if (value <= 1)
        return 0;
    if (value <= 127)
        return 1;
    if (value <= 32767)
        return 2;
    if (value <= 8388607)
        return 3;
    if (value <= 2147483647)
        return 4;
    return value <= 140737488355327 ? 6 : 8;
}

// The payloads SQLite stores for every table and index of db (its dbstat table, read in one
// sweep of the pages, no row decoded), by name. False when this SQLite has no dbstat.
bool storedTrees(QSqlDatabase db, QHash<QString, BTreeRoom::Cells>& trees) {
    QSqlQuery q(db);
    if (!SqlUtil::select(q, QStringLiteral("SELECT name, payload, mx_payload FROM "
                                           "dbstat('main', 1)")))
        return false;
    while (q.next())
        trees.insert(q.value(0).toString(),
                     {0, SqlUtil::number(q.value(1)), SqlUtil::number(q.value(2))});
    return true;
}

// The cells rows copies make of rows whose stored payloads are stored: each copied at most
// copies times and growing by grow bytes on the way.
BTreeRoom::Cells copiedCells(const BTreeRoom::Cells& stored, qint64 rows, qint64 copies,
                             qint64 grow) {
    BTreeRoom::Cells cells;
    cells.count = rows;
    cells.largest = stored.largest + grow;
    cells.payload = std::min(rows * cells.largest, copies * stored.payload + rows * grow);
    return cells;
}

// The same cells after each grew by grow bytes.
BTreeRoom::Cells grownCells(BTreeRoom::Cells cells, qint64 grow) {
    cells.payload += cells.count * grow;
    cells.largest += grow;
    return cells;
}

void showConnectFailure() {
    Services::messages().notice(
        QStringLiteral("보험 청구 작업"),
        {QStringLiteral("데이터베이스 접속에 문제가 발생했습니다. 네트워크를 확인하세요.")},
        MessageService::Icon::Information);
}

} // namespace

clsEDICheongGu060::clsEDICheongGu060(QObject* parent) : QObject(parent) {}

clsEDICheongGu060::~clsEDICheongGu060() {
    EC_CloseConnect();
    // A claim database that was never finished must not wait for the next run to be removed.
    if (!m_bPublished && !m_strDataBaseFileName.isEmpty())
        RemoveWorkingFile();
}

bool clsEDICheongGu060::Fail(const char* strStep, const FileCause::Cause& cause) {
    m_strLastError =
        QStringLiteral("%1: %2: %3")
            .arg(QLatin1String(strStep), QFileInfo(m_strDataBaseFileName).fileName(), cause.text());
    m_lastErrorKind = cause.kind;
    return false;
}

bool clsEDICheongGu060::Refuse(const char* strStep, const QString& strSentence) {
    return Fail(strStep, FileCause::Plain(strSentence));
}

bool clsEDICheongGu060::RemoveWorkingFile(FileCause::Cause* cause) {
    // Only the module's own names, each a file removed; never through a link. A link at the
    // working file's name is removed as itself, one at a journal's name stays.
    const QString working = WorkingFileName(m_strDataBaseFileName);
    SqlUtil::forgetMade(working);
    const QFileInfo info(working);
    QString text;
    const GuardedFolder folder = GuardedFolder::Open(info.path(), &text);
    if (!folder.isOpen()) {
        if (cause)
            *cause = folderCause(folder, text);
        return false;
    }
    bool ok = true;
    for (const QString& suffix : QStringList{QString()} + SqlUtil::journalSuffixes()) {
        if (!folder.RemoveFile(info.fileName() + suffix, &text, suffix.isEmpty()) && ok) {
            if (cause)
                *cause = folderCause(folder, text);
            ok = false;
        }
    }
    return ok;
}

QString clsEDICheongGu060::WorkingFileName(const QString& path) {
    const QFileInfo info(path);
    return ComponentHome::pathOf(info.path(), QLatin1Char('.') + info.fileName() +
                                                  QLatin1String(kWorkingSuffix));
}

bool clsEDICheongGu060::EC_CreateConnect() {
    m_strLastError.clear();
    m_lastErrorKind = FileCause::Kind::Other;
    EC_CloseConnect();
    // SQLite would make an empty database of a missing file; a claim database only comes from
    // the template.
    if (m_strDataBaseFileName.isEmpty())
        return Refuse("EC_CreateConnect", QStringLiteral("청구 데이터베이스의 이름이 없습니다"));
    const QString path =
        m_bPublished ? m_strDataBaseFileName : WorkingFileName(m_strDataBaseFileName);
    if (!QFileInfo(path).isFile())
        return Refuse("EC_CreateConnect", QStringLiteral("청구 데이터베이스 파일이 없습니다"));
    QString error;
    FileCause::Kind kind = FileCause::Kind::Other;
    m_cnCheongGu = SqlUtil::openSqlite(path, &error, false, &kind);
    if (!m_cnCheongGu.isValid() || !m_cnCheongGu.isOpen()) {
        const FileCause::Cause place = BundledDatabases::refusedPlace(path);
        return Fail("EC_CreateConnect", place.isEmpty() ? FileCause::Plain(error, kind) : place);
    }
    // The copy's sorts and its serials table would spill to SQLite's temporary folder, on a disk
    // the room asked for this file never counted.
    if (!SqlUtil::keepTemporariesInMemory(m_cnCheongGu, &error)) {
        EC_CloseConnect();
        return Fail("EC_CreateConnect", driverCause(error));
    }
    return true;
}

bool clsEDICheongGu060::EC_CloseConnect() {
    SqlUtil::closeAndRemove(m_cnCheongGu);
    return true;
}

void clsEDICheongGu060::EC_SetYearMonthSerial(int intNewYear, int intNewMonth, qint32 lngNewSerial,
                                              int intInsuSelect, int intCheongGuSelect) {
    m_intYear = intNewYear;
    m_intMonth = intNewMonth;
    m_lngSerial = lngNewSerial;
    m_intInsuSelect = intInsuSelect;
    m_intCheongGuSelect = intCheongGuSelect;
}

QString clsEDICheongGu060::DataFolder() {
    return ComponentHome::path(QString::fromLatin1(ClaimDataNames::kDataFolder));
}

QString clsEDICheongGu060::CheongGuNumber(int intYear, int intMonth, qint32 lngSerial) {
    return QStringLiteral("%1%2%3")
        .arg(intYear, 4, 10, QLatin1Char('0'))
        .arg(intMonth, 2, 10, QLatin1Char('0'))
        .arg(lngSerial, 4, 10, QLatin1Char('0'));
}

QString clsEDICheongGu060::DataBaseFileName(int intYear, int intMonth, qint32 lngSerial,
                                            int intInsuSelect, int intCheongGuSelect) {
    const QString insurance = intInsuSelect == 0 ? QStringLiteral("BOHUM") : QStringLiteral("BOHO");
    QString kind;
    switch (intCheongGuSelect) {
    case 0:
        kind = QStringLiteral("WON");
        break;
    case 1:
        kind = QStringLiteral("BO");
        break;
    case 2:
        kind = QStringLiteral("CHU");
        break;
    default:
        kind = QStringLiteral("NUWON");
        break;
    }
    return CheongGuNumber(intYear, intMonth, lngSerial) + insurance + kind +
           QLatin1String(kDataBaseSuffix);
}

bool clsEDICheongGu060::EC_SetDataBaseFileName() {
    m_strLastError.clear();
    m_lastErrorKind = FileCause::Kind::Other;
    const QString folder = DataFolder();
    bool ok = QFileInfo(folder).isDir();
    if (!ok)
        ok = ComponentHome::makePrivateFolder(folder);
    if (!m_bPublished && !m_strDataBaseFileName.isEmpty())
        RemoveWorkingFile();
    m_bPublished = false;
    m_strDataBaseFileName =
        ComponentHome::pathOf(folder, DataBaseFileName(m_intYear, m_intMonth, m_lngSerial,
                                                       m_intInsuSelect, m_intCheongGuSelect));
    if (!ok)
        return Refuse("EC_SetDataBaseFileName",
                      QStringLiteral("폴더 %1을(를) 만들 수 없습니다").arg(folder));
    return true;
}

QString clsEDICheongGu060::EC_GetDataBaseFileName() const {
    return m_strDataBaseFileName;
}

bool clsEDICheongGu060::EC_CreateEDIDataBase() {
    m_strLastError.clear();
    m_lastErrorKind = FileCause::Kind::Other;
    const char* step = "EC_CreateEDIDataBase";
    if (m_strDataBaseFileName.isEmpty())
        return Refuse(step, QStringLiteral("청구 데이터베이스의 이름이 없습니다"));
    EC_CloseConnect();
    m_bPublished = false;

    // Half-made claim databases of runs that were killed: no run is making one now, since every
    // run holds the claim work lock of this folder.
    const QFileInfo target(m_strDataBaseFileName);
    const QFileInfoList entries =
        QDir(target.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : entries)
        if (ClaimDataNames::IsWorkingFileName(f.fileName()))
            GuardedFolder::RemoveFileAt(f.filePath(), nullptr,
                                        !ClaimDataNames::IsJournalName(f.fileName()));

    const QString templatePath = ComponentHome::path(QString::fromLatin1(kTemplateFile));
    // What stands at the template's name decides the kind: nothing, something that is no file (a
    // FIFO would keep the read waiting for ever), or a file the system refuses with its reason.
    const auto unreadable = [&](const FileCause::Cause& cause) {
        return Fail(
            step, FileCause::Told(cause.kind,
                                  QStringLiteral("템플릿 파일을 읽을 수 없습니다: ") + cause.text(),
                                  templatePath));
    };
    if (!QFileInfo::exists(templatePath))
        return unreadable(FileCause::ErrnoCause(ENOENT, templatePath));
    if (!QFileInfo(templatePath).isFile())
        return unreadable(FileCause::NotAFileCause(templatePath, FileCause::KindAt(templatePath)));
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        return unreadable(FileCause::TextCause(source.errorString(), templatePath));
    const QByteArray content = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return unreadable(FileCause::TextCause(source.errorString(), templatePath));

    // Any journal beside the working name belongs to an earlier file: it would be rolled into
    // the fresh copy when that is first opened. A FIFO or folder there stays, and stops the run.
    FileCause::Cause removal;
    if (!RemoveWorkingFile(&removal))
        return Fail(step, removal);
    const QFileInfo working(WorkingFileName(m_strDataBaseFileName));
    QString cause;
    const GuardedFolder folder = GuardedFolder::Open(working.path(), &cause);
    // Written afresh (never through a link), readable by the user alone: the claim database holds
    // resident registration numbers. A full disk or a folder that cannot be written is told in
    // the clerk's words with the path.
    if (!folder.isOpen() || !folder.WriteFile(working.fileName(), content, &cause))
        return Fail(step, folderCause(folder, cause));
    // From here on only this very file is opened or published under its names.
    SqlUtil::FileIdentity made;
    if (!folder.fileIdentity(working.fileName(), made.device, made.inode))
        return Fail(step, FileCause::ReplacedCause(working.filePath(),
                                                   FileCause::KindAt(working.filePath())));
    SqlUtil::rememberMade(working.filePath(), made);
    return true;
}

bool clsEDICheongGu060::EC_CopyTemp2CheongGu(QSqlDatabase cnTemp, const QList<int>& lngCopyCounts) {
    m_strLastError.clear();
    m_lastErrorKind = FileCause::Kind::Other;
    const char* step = "EC_CopyTemp2CheongGu";
    if (!m_cnCheongGu.isValid() || !m_cnCheongGu.isOpen())
        return Refuse(step, QStringLiteral("청구 데이터베이스에 연결되어 있지 않습니다"));
    if (!cnTemp.isValid() || !cnTemp.isOpen())
        return Refuse(step, QStringLiteral("임시 청구 데이터베이스에 연결되어 있지 않습니다"));
    const QString tempPath = cnTemp.databaseName();
    if (tempPath.isEmpty() || !QFileInfo(tempPath).isFile())
        return Refuse(step, QStringLiteral("임시 청구 데이터베이스 파일이 없습니다"));
    // The temporary claim database is attached again by its name: it must still be the file
    // the build made, with no FIFO at its journals.
    {
        QString cause;
        if (!SqlUtil::checkPlace(tempPath, &cause))
            return Fail(step, FileCause::Told(FileCause::Kind::NotAFile, cause));
        if (!SqlUtil::checkMade(tempPath, &cause))
            return Fail(step, FileCause::Told(FileCause::Kind::Replaced, cause));
    }
    if (QFileInfo(tempPath).canonicalFilePath() ==
        QFileInfo(m_cnCheongGu.databaseName()).canonicalFilePath())
        return Refuse(step, QStringLiteral("임시 청구 데이터베이스와 청구 데이터베이스가 같은 "
                                           "파일입니다"));

    // The temporary claim database is read through the claim database's own connection, so
    // each table copy is one statement and the whole copy one transaction.
    QString error;
    if (!SqlUtil::exec(m_cnCheongGu,
                       QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(kSource)),
                       {tempPath}, &error))
        return Fail(step, driverCause(error));
    const bool ok = CopyTables(lngCopyCounts);
    SqlUtil::exec(m_cnCheongGu, QStringLiteral("DROP TABLE IF EXISTS temp.edi060_serials"));
    SqlUtil::exec(m_cnCheongGu, QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(kSource)));
    return ok;
}

bool clsEDICheongGu060::CopyTables(const QList<int>& counts) {
    const QString src = QLatin1String(kSource);
    const char* stepName = "EC_CopyTemp2CheongGu";
    QString error;
    SqlTransaction tr(m_cnCheongGu);
    if (!tr.active())
        return Fail(stepName, errorCause(m_cnCheongGu, m_cnCheongGu.lastError()));

    if (!makeSerials(m_cnCheongGu, src, &error))
        return Fail(stepName, driverCause(error));
    // Serials have five digits: one more statement would be cut to a serial another one has.
    bool okCount = false;
    const qint64 selected = SqlUtil::number(SqlUtil::scalar(
        m_cnCheongGu, QStringLiteral("SELECT COUNT(*) FROM temp.edi060_serials"), {}, &okCount));
    if (!okCount)
        return Fail(stepName, errorCause(m_cnCheongGu, m_cnCheongGu.lastError()));
    if (selected > kMaxStatements)
        return Refuse(stepName, QStringLiteral("선택된 명세서가 %1건으로 한 청구에 담을 수 있는 "
                                               "%2건을 넘습니다")
                                    .arg(selected)
                                    .arg(kMaxStatements));

    // The progress counts, unless EC_DataBaseRoom counted them already.
    const bool counted = counts.size() == static_cast<qsizetype>(std::size(kCopySteps));
    for (qsizetype i = 0; i < static_cast<qsizetype>(std::size(kCopySteps)); ++i) {
        const CopyStep& step = kCopySteps[i];
        CopySql sql;
        // The table or its columns are missing: the module's own words.
        if (!copySql(m_cnCheongGu, src, step, sql, &error))
            return Refuse(stepName, error);
        int count = counted ? counts.at(i) : 0;
        if (!counted) {
            count = static_cast<int>(SqlUtil::number(SqlUtil::scalar(
                m_cnCheongGu, QStringLiteral("SELECT COUNT(*) FROM %1").arg(sql.counted), {},
                &okCount)));
            if (!okCount)
                return Fail(stepName,
                            errorCause(m_cnCheongGu, m_cnCheongGu.lastError(), sql.table));
        }
        if (count > 0)
            emit MaxInfo(count);
        if (!SqlUtil::exec(m_cnCheongGu,
                           QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM "
                                          "%4 ORDER BY %5")
                               .arg(SqlUtil::quoteName(sql.table),
                                    sql.into.join(QLatin1String(", ")),
                                    sql.values.join(QLatin1String(", ")), sql.from, sql.order),
                           {}, &error))
            return Fail(stepName, driverCause(error, sql.table));
        if (count > 0)
            emit CurrentInfo(count);
    }
    if (!tr.commit())
        return Fail(stepName, tr.failure());
    return true;
}

bool clsEDICheongGu060::EC_DataBaseRoom(QSqlDatabase cnTemp, qint64& lngBytes, QString* strCause,
                                        QList<int>* lngCopyCounts) {
    lngBytes = 0;
    if (lngCopyCounts)
        lngCopyCounts->clear();
    auto fail = [&](const QString& cause) {
        if (strCause)
            *strCause = QStringLiteral("청구 데이터베이스의 크기를 알 수 없습니다: %1").arg(cause);
        lngBytes = 0;
        if (lngCopyCounts)
            lngCopyCounts->clear();
        return false;
    };
    if (!cnTemp.isValid() || !cnTemp.isOpen())
        return fail(QStringLiteral("임시 청구 데이터베이스에 연결되어 있지 않습니다"));
    const QString templatePath = ComponentHome::path(QString::fromLatin1(kTemplateFile));
    const QFileInfo templateInfo(templatePath);
    if (!templateInfo.isFile())
        return fail(QStringLiteral("템플릿 파일이 없습니다: %1").arg(templatePath));
    // The claim database is a copy of the template: its page size, the bytes each page keeps for
    // itself and its journal (rollback or write-ahead) are the template's, from its header.
    QFile templateFile(templatePath);
    QByteArray header;
    if (templateFile.open(QIODevice::ReadOnly))
        header = templateFile.read(100);
    if (header.size() < 100)
        return fail(QStringLiteral("템플릿 파일을 읽을 수 없습니다: %1").arg(templatePath));
    const auto byte = [&](int at) { return static_cast<qint64>(static_cast<quint8>(header[at])); };
    qint64 page = byte(16) << 8 | byte(17);
    if (page == 1)
        page = 65536;
    if (!header.startsWith("SQLite format 3") || page < 512 || (page & (page - 1)) != 0)
        return fail(QStringLiteral("템플릿 파일이 데이터베이스가 아닙니다: %1").arg(templatePath));
    const bool writeAhead = byte(18) == 2 || byte(19) == 2;
    const BTreeRoom room(page, byte(20));

    // The rows are counted where they are chosen from: the temporary claim database, through the
    // very statements that copy them (its own tables stand where the copy attaches them). Their
    // sizes are what SQLite stores for them there, read from its pages without decoding a row;
    // an SQLite without that table has them measured row by row instead.
    const QString src = QStringLiteral("main");
    QString error;
    if (!makeSerials(cnTemp, src, &error))
        return fail(error);
    QHash<QString, BTreeRoom::Cells> stored;
    const bool fromPages = storedTrees(cnTemp, stored);
    // A patient's or a visit kind's rows are copied once for every selected statement of theirs.
    qint64 perPatient = 1;
    qint64 perIdentity = 1;
    bool ok = true;
    if (fromPages) {
        const QString most =
            QStringLiteral("SELECT IFNULL(MAX(c), 1) FROM (SELECT COUNT(*) AS c FROM main.K0201 "
                           "WHERE EDI_Select<>0 GROUP BY %1)");
        perPatient = SqlUtil::number(
            SqlUtil::scalar(cnTemp, most.arg(QStringLiteral("EDI_Customer_PK")), {}, &ok));
        if (ok)
            perIdentity = SqlUtil::number(SqlUtil::scalar(
                cnTemp, most.arg(QStringLiteral("EDI_Customer_PK, EDI_Calcu_Type, Treat_Type")), {},
                &ok));
        if (!ok)
            error = SqlUtil::driverText(cnTemp.lastError());
    }

    qint64 made = 0;          // pages of the nine tables and their indexes when it is finished
    qint64 stampedBefore = 0; // pages of the stamped tables before the claim number is stamped
    qint64 stampedAfter = 0;  // and after
    QList<int> counts;
    for (const CopyStep& step : kCopySteps) {
        if (!ok)
            break;
        CopySql sql;
        if (!copySql(cnTemp, src, step, sql, &error)) {
            ok = false;
            break;
        }
        // The progress bar's steps and the rows copied, from the indexes alone.
        QSqlQuery q(cnTemp);
        if (!SqlUtil::select(
                q, QStringLiteral("SELECT COUNT(*), COUNT(t.rowid) FROM %1").arg(sql.counted)) ||
            !q.next()) {
            error = QStringLiteral("%1: %2").arg(sql.table, SqlUtil::cause(cnTemp, q));
            ok = false;
            break;
        }
        counts << static_cast<int>(SqlUtil::number(q.value(0)));
        const qint64 rows = SqlUtil::number(q.value(1));
        const QList<IndexKey> keys = indexKeys(cnTemp, sql);
        const bool renumbered =
            step.kind == CopyKind::BySerial || step.kind == CopyKind::Statements;
        const qint64 copies = step.kind == CopyKind::ByPatient    ? perPatient
                              : step.kind == CopyKind::ByIdentity ? perIdentity
                                                                  : 1;

        // Rows land in rowid order, appended, unless the table takes its rowids from the rows.
        bool okRowids = false;
        const bool givenRowids =
            SqlUtil::number(SqlUtil::scalar(
                cnTemp,
                QStringLiteral("SELECT COUNT(*) = 1 AND SUM(pk = 1 AND upper(type) = 'INTEGER') "
                               "= 1 FROM pragma_table_info(?) WHERE pk > 0"),
                {sql.table}, &okRowids)) != 0;
        if (!okRowids) {
            error =
                QStringLiteral("%1: %2").arg(sql.table, SqlUtil::driverText(cnTemp.lastError()));
            ok = false;
            break;
        }
        BTreeRoom::Cells records;
        QList<BTreeRoom::Cells> entries;
        if (fromPages && stored.contains(sql.table)) {
            records =
                copiedCells(stored.value(sql.table), rows, copies, renumbered ? kRenumberBytes : 0);
            // An entry's rowid is the copy's: counted from 1 unless the rows bring their own.
            const qint64 entryGrow =
                (renumbered ? kRenumberBytes : 0) + (givenRowids ? 0 : integerBytes(rows));
            for (const IndexKey& key : keys)
                entries << (stored.contains(key.name)
                                ? copiedCells(stored.value(key.name), rows, copies, entryGrow)
                                // An entry holds no more than its row's record and the rowid.
                                : grownCells(records, kRowidBytes));
        } else {
            QStringList row{QString::number(kRecordHeaderBytes)};
            for (const QString& value : sql.values)
                row << storedSize(value);
            // Columns the copy does not fill stay Null: one header byte each.
            row << QString::number(sql.columns - sql.values.size());
            QStringList figures{QStringLiteral("TOTAL(%1), MAX(%1)").arg(row.join(u'+'))};
            for (const IndexKey& key : keys) {
                QStringList entry{QString::number(kRecordHeaderBytes + kRowidBytes)};
                for (const QString& value : key.values)
                    entry << storedSize(value);
                figures << QStringLiteral("TOTAL(%1), MAX(%1)").arg(entry.join(u'+'));
            }
            QSqlQuery sizes(cnTemp);
            if (!SqlUtil::select(sizes, QStringLiteral("SELECT %1 FROM %2")
                                            .arg(figures.join(QLatin1String(", ")), sql.from)) ||
                !sizes.next()) {
                error = QStringLiteral("%1: %2").arg(sql.table, SqlUtil::cause(cnTemp, sizes));
                ok = false;
                break;
            }
            const auto cellsAt = [&](int at) {
                return BTreeRoom::Cells{rows, static_cast<qint64>(sizes.value(at).toDouble()),
                                        SqlUtil::number(sizes.value(at + 1))};
            };
            records = cellsAt(0);
            for (qsizetype i = 0; i < keys.size(); ++i)
                entries << cellsAt(2 + 2 * static_cast<int>(i));
        }

        const qint64 copied =
            room.Pages(BTreeRoom::Kind::Table, records,
                       givenRowids ? BTreeRoom::Filling::Rebalanced : BTreeRoom::Filling::Appended);
        qint64 finished = copied;
        if (const qint64 stamp = stampBytes(sql.table); stamp > 0) {
            // Each stamped row grows where it stands and splits the leaves it no longer fits in.
            finished = room.Pages(BTreeRoom::Kind::Table, grownCells(records, stamp),
                                  BTreeRoom::Filling::Rebalanced);
            stampedBefore += copied;
            stampedAfter += finished;
        }
        made += finished;
        // Index entries come in the order of the rows, not of their keys.
        for (const BTreeRoom::Cells& cells : entries)
            made += room.Pages(BTreeRoom::Kind::Index, cells, BTreeRoom::Filling::Rebalanced);
    }
    SqlUtil::exec(cnTemp, QStringLiteral("DROP TABLE IF EXISTS temp.edi060_serials"));
    if (!ok)
        return fail(error);

    // Beside the nine tables: the claim sheet's page, and page 1, the sequence of K0204's keys and
    // the free-list's trunk that a transaction may touch.
    const qint64 templatePages = (templateInfo.size() + page - 1) / page;
    const qint64 sheet = 4;
    const qint64 finishedBytes = templateInfo.size() + (made + sheet) * page;
    qint64 journal = 0;
    if (writeAhead) {
        // Every page written goes to the log, each frame with 24 bytes of its own, beside the
        // log's header and its index file: the copy's pages, then the stamped ones again.
        journal = 32 + (made + stampedAfter + templatePages + 2 * sheet) * (page + 24) + 32768;
    } else {
        // The rollback journal keeps each page a transaction changes as it was before, with 8
        // bytes of its own, behind a header of a sector or a page: the template's pages while the
        // rows are copied in, the stamped tables' pages while the claim number is written into
        // every row.
        const qint64 changed = std::max(templatePages, stampedBefore + sheet);
        journal = 2 * std::max<qint64>(page, 4096) + changed * (page + 8);
    }
    lngBytes = finishedBytes + journal;
    if (lngCopyCounts)
        *lngCopyCounts = counts;
    return true;
}

bool clsEDICheongGu060::EC_MakeK010() {
    m_strLastError.clear();
    m_lastErrorKind = FileCause::Kind::Other;
    const char* step = "EC_MakeK010";
    if (!m_cnCheongGu.isValid() || !m_cnCheongGu.isOpen())
        return Refuse(step, QStringLiteral("청구 데이터베이스에 연결되어 있지 않습니다"));
    const clsK010RowBuilder builder(m_intInsuSelect, m_intCheongGuSelect, m_intYear, m_intMonth);
    QString cause;
    switch (builder.Append(m_cnCheongGu, &cause)) {
    case clsK010RowBuilder::Result::Appended:
        return true;
    case clsK010RowBuilder::Result::TotalsUnavailable:
        showConnectFailure();
        return Fail(step, errorCause(m_cnCheongGu, m_cnCheongGu.lastError(),
                                     QStringLiteral("명세서 합계를 읽을 수 없습니다")));
    case clsK010RowBuilder::Result::TableUnavailable:
        return Fail(step, errorCause(m_cnCheongGu, m_cnCheongGu.lastError(),
                                     QStringLiteral("K010 표를 쓸 수 없습니다")));
    case clsK010RowBuilder::Result::FigureTooLarge:
        // The database is sound; the sentence names the figure beyond its field.
        return Refuse(step, QStringLiteral("청구서(K010) 행을 저장할 수 없습니다: %1").arg(cause));
    case clsK010RowBuilder::Result::RowNotSaved:
        // A claim without its sheet would make an empty H010: never report it as made.
        return Fail(step, errorCause(m_cnCheongGu, m_cnCheongGu.lastError(),
                                     QStringLiteral("청구서(K010) 행을 저장할 수 없습니다")));
    }
    return Refuse(step, QString());
}

bool clsEDICheongGu060::EC_RefillWriteInfo(qint32 lngCheongGuNum, const QString& strYoyang,
                                           const QString& strCheongGuName, const QString& strName,
                                           const QString& strSSN, const QDate& dWriteDate,
                                           int intDayCount, int intDoctorCount,
                                           double dblChadungJisu, qint32 lngChadungCheoggu,
                                           const QString& strTestSungin, const QString& strDaeHaeng,
                                           const QString& strNoteForK010) {
    m_strLastError.clear();
    m_lastErrorKind = FileCause::Kind::Other;
    const char* step = "EC_RefillWriteInfo";
    if (!m_cnCheongGu.isValid() || !m_cnCheongGu.isOpen())
        return Refuse(step, QStringLiteral("청구 데이터베이스에 연결되어 있지 않습니다"));
    const int version = clsMoneyBaseInfo().GetCheongGuVersion(m_intYear, m_intMonth, 1);
    const QString number = CheongGuNumber(m_intYear, m_intMonth, lngCheongGuNum);
    const QString ssn = strSSN.left(6) + strSSN.mid(7, 7);
    const QString writeDate =
        dWriteDate.isValid() ? dWriteDate.toString(QStringLiteral("yyyyMMdd")) : QString();

    QString sql = QStringLiteral("UPDATE K010 SET 청구번호=?, 요양기관기호=?, 청구일자=?, "
                                 "청구인성명=?, 작성자성명=?, 작성자주민등록번호=?, 참조란=?");
    QVariantList binds = {number,  strYoyang, writeDate,     strCheongGuName,
                          strName, ssn,       strNoteForK010};
    if (version == 1 || version == 2) {
        // Counts in hundredths and the index in ten-millionths, each as a 32-bit whole number.
        qint64 dayCount = 0;
        qint64 doctorCount = 0;
        qint64 jisu = 0;
        qint64 chadung = 0;
        if (m_intInsuSelect == 0) {
            dayCount = static_cast<qint64>(intDayCount) * 100;
            doctorCount = static_cast<qint64>(intDoctorCount) * 100;
            const double scaled = dblChadungJisu * 10000000.0;
            if (!std::isfinite(scaled))
                return Refuse(step, QStringLiteral("차등지수가 숫자가 아닙니다"));
            jisu = std::llround(scaled);
            chadung = lngChadungCheoggu;
        }
        for (qint64 v : {dayCount, doctorCount, jisu})
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                return Refuse(step, QStringLiteral("진료일수, 진료의사수 또는 차등지수가 너무 "
                                                   "큽니다"));
        sql += QStringLiteral(", 진료일수=?, 진료의사수=?, 차등지수=?, 차등수가청구액=?, "
                              "검사승인번호=?, 대행청구단체=?");
        binds << dayCount << doctorCount << jisu << chadung << strTestSungin << strDaeHaeng;
    }

    SqlTransaction tr(m_cnCheongGu);
    if (!tr.active())
        return Fail(step, errorCause(m_cnCheongGu, m_cnCheongGu.lastError()));
    QString error;
    if (!SqlUtil::exec(m_cnCheongGu, sql, binds, &error))
        return Fail(step, driverCause(error, QStringLiteral("K010")));
    if (!SqlUtil::exec(m_cnCheongGu, QStringLiteral("UPDATE K0201 SET 청구번호=?, 요양기관기호=?"),
                       {number, strYoyang}, &error))
        return Fail(step, driverCause(error, QStringLiteral("K0201")));
    for (const char* table : {"K0202", "K0203", "K0204"}) {
        if (!SqlUtil::exec(m_cnCheongGu,
                           QStringLiteral("UPDATE %1 SET 청구번호=?").arg(QLatin1String(table)),
                           {number}, &error))
            return Fail(step, driverCause(error, QLatin1String(table)));
    }
    if (!tr.commit())
        return Fail(step, tr.failure());
    return true;
}

bool clsEDICheongGu060::EC_PublishDataBase() {
    m_strLastError.clear();
    m_lastErrorKind = FileCause::Kind::Other;
    const char* step = "EC_PublishDataBase";
    if (m_strDataBaseFileName.isEmpty())
        return Refuse(step, QStringLiteral("청구 데이터베이스의 이름이 없습니다"));
    if (m_bPublished)
        return true;
    EC_CloseConnect();
    const QString working = WorkingFileName(m_strDataBaseFileName);
    if (GuardedFolder::KindAt(working) != GuardedFolder::Kind::File)
        return Refuse(step, QStringLiteral("만들던 청구 데이터베이스가 없습니다"));
    // A journal beside the working file is a transaction that never finished: renaming the file
    // away from it would leave that half-written state in the claim.
    for (const QString& suffix : SqlUtil::journalSuffixes())
        if (QFileInfo::exists(working + suffix))
            return Refuse(step, QStringLiteral("끝나지 않은 기록(%1)이 남아 있습니다")
                                    .arg(QFileInfo(working + suffix).fileName()));
    // A journal left beside the final name by an earlier file of that name would be rolled into
    // this one when it is first opened.
    const QFileInfo target(m_strDataBaseFileName);
    QString cause;
    const GuardedFolder folder = GuardedFolder::Open(target.path(), &cause);
    if (!folder.isOpen())
        return Fail(step, folderCause(folder, cause));
    for (const QString& suffix : SqlUtil::journalSuffixes()) {
        // A link at a journal's name is neither followed nor removed: the run stops naming it.
        const QString journal = target.fileName() + suffix;
        if (folder.kindOf(journal) == GuardedFolder::Kind::Link)
            return Fail(step, FileCause::NotAFileCause(folder.pathOf(journal),
                                                       FileCause::KindAt(folder.pathOf(journal))));
        if (!folder.RemoveFile(journal, &cause, false))
            return Fail(
                step, FileCause::Told(folder.lastFailure(),
                                      QStringLiteral("청구 데이터베이스의 지난 기록 파일을 지울 수 "
                                                     "없습니다: %1")
                                          .arg(cause)));
    }
    // The file made is what takes the claim's name: not one swapped in at the working name.
    SqlUtil::FileIdentity made;
    if (!SqlUtil::madeIdentity(working, made) || !SqlUtil::checkMade(working, &cause))
        return Fail(step, FileCause::ReplacedCause(working, FileCause::KindAt(working)));
    // A link at the claim database's name is replaced as itself; a folder or another stranger's
    // object there stays and stops the run.
    if (!folder.Move(QFileInfo(working).fileName(), folder, target.fileName(), &cause))
        return Fail(step, folderCause(folder, cause));
    SqlUtil::forgetMade(working);
    folder.Sync();
    SqlUtil::FileIdentity published;
    if (!folder.fileIdentity(target.fileName(), published.device, published.inode) ||
        !(published == made))
        return Fail(step, FileCause::ReplacedCause(m_strDataBaseFileName,
                                                   FileCause::KindAt(m_strDataBaseFileName)));
    m_bPublished = true;
    // The claim files are written from this very file (SqlUtil::openSqlite holds to it).
    SqlUtil::rememberMade(m_strDataBaseFileName, made);
    return true;
}
