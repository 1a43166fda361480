#include "clsEDICheongGu060.h"

#include "claim_build/clsK010RowBuilder.h"
#include "platform/BundledDatabases.h"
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
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char* const kDataFolder = "EDI_DATA_060";
const char* const kTemplateFile = "EDISTRCT060.MDB";
// Alias under which the temporary claim database is attached to the claim database's connection.
const char* const kSource = "edi060_src";
const char* const kSerialColumn = "명세서일련번호";
// Ending of the working name; a claim database takes its ".MDB" name only when it is finished.
const char* const kWorkingSuffix = ".making";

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

// Why a transaction could not begin or commit, as SqlUtil tells it, with its kind.
FileCause::Cause transactionCause(const SqlTransaction& tr, const QSqlDatabase& db) {
    if (!db.isValid() || !db.isOpen())
        return FileCause::Told(FileCause::Kind::Other, tr.cause());
    const QSqlError error = tr.lastError();
    return FileCause::Told(SqlUtil::isBusy(error) ? FileCause::Kind::InUse
                                                  : FileCause::KindOfText(error.text()),
                           tr.cause());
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

bool clsEDICheongGu060::Fail(const char* strStep, const QString& strText) {
    // A driver's or system's text of a full disk or a refused write gets the clerk's words.
    return Fail(strStep, FileCause::Plain(strText, FileCause::KindOfText(strText)));
}

bool clsEDICheongGu060::RemoveWorkingFile(FileCause::Cause* cause) {
    // Only the module's own names, each a file or a link removed as itself; never through a link.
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
        if (!folder.RemoveFile(info.fileName() + suffix, &text, true) && ok) {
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
        return Fail("EC_CreateConnect", QStringLiteral("청구 데이터베이스의 이름이 없습니다"));
    const QString path =
        m_bPublished ? m_strDataBaseFileName : WorkingFileName(m_strDataBaseFileName);
    if (!QFileInfo(path).isFile())
        return Fail("EC_CreateConnect", QStringLiteral("청구 데이터베이스 파일이 없습니다"));
    QString error;
    m_cnCheongGu = SqlUtil::openSqlite(path, &error);
    if (!m_cnCheongGu.isValid() || !m_cnCheongGu.isOpen()) {
        const FileCause::Cause place = BundledDatabases::refusedPlace(path);
        return place.isEmpty() ? Fail("EC_CreateConnect", error) : Fail("EC_CreateConnect", place);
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
    return ComponentHome::path(QString::fromLatin1(kDataFolder));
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
    return CheongGuNumber(intYear, intMonth, lngSerial) + insurance + kind + QStringLiteral(".MDB");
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
        return Fail("EC_SetDataBaseFileName",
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
        return Fail(step, QStringLiteral("청구 데이터베이스의 이름이 없습니다"));
    EC_CloseConnect();
    m_bPublished = false;

    // Half-made claim databases of runs that were killed: no run is making one now, since every
    // run holds the claim work lock of this folder.
    const QFileInfo target(m_strDataBaseFileName);
    const QFileInfoList stale =
        QDir(target.path())
            .entryInfoList(
                {QStringLiteral(".*.MDB") + QLatin1String(kWorkingSuffix) + QLatin1Char('*')},
                QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : stale)
        GuardedFolder::RemoveFileAt(f.filePath(), nullptr, true);

    const QString templatePath = ComponentHome::path(QString::fromLatin1(kTemplateFile));
    QFile source(templatePath);
    if (!QFileInfo(templatePath).isFile() || !source.open(QIODevice::ReadOnly))
        return Fail(step, QStringLiteral("템플릿 %1을(를) 읽을 수 없습니다: %2")
                              .arg(QLatin1String(kTemplateFile), source.errorString()));
    const QByteArray content = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return Fail(step, QStringLiteral("템플릿 %1을(를) 읽을 수 없습니다: %2")
                              .arg(QLatin1String(kTemplateFile), source.errorString()));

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

bool clsEDICheongGu060::EC_CopyTemp2CheongGu(QSqlDatabase cnTemp) {
    m_strLastError.clear();
    m_lastErrorKind = FileCause::Kind::Other;
    const char* step = "EC_CopyTemp2CheongGu";
    if (!m_cnCheongGu.isValid() || !m_cnCheongGu.isOpen())
        return Fail(step, QStringLiteral("청구 데이터베이스에 연결되어 있지 않습니다"));
    if (!cnTemp.isValid() || !cnTemp.isOpen())
        return Fail(step, QStringLiteral("임시 청구 데이터베이스에 연결되어 있지 않습니다"));
    const QString tempPath = cnTemp.databaseName();
    if (tempPath.isEmpty() || !QFileInfo(tempPath).isFile())
        return Fail(step, QStringLiteral("임시 청구 데이터베이스 파일이 없습니다"));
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
        return Fail(step, QStringLiteral("임시 청구 데이터베이스와 청구 데이터베이스가 같은 "
                                         "파일입니다"));

    // The temporary claim database is read through the claim database's own connection, so
    // each table copy is one statement and the whole copy one transaction.
    QString error;
    if (!SqlUtil::exec(m_cnCheongGu,
                       QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(kSource)),
                       {tempPath}, &error))
        return Fail(step, error);
    const bool ok = CopyTables();
    SqlUtil::exec(m_cnCheongGu, QStringLiteral("DROP TABLE IF EXISTS temp.edi060_serials"));
    SqlUtil::exec(m_cnCheongGu, QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(kSource)));
    return ok;
}

bool clsEDICheongGu060::CopyTables() {
    const QString src = QLatin1String(kSource);
    const QString serial = SqlUtil::quoteName(QString::fromUtf8(kSerialColumn));
    const char* stepName = "EC_CopyTemp2CheongGu";
    QString error;
    SqlTransaction tr(m_cnCheongGu);
    if (!tr.active())
        return Fail(stepName, SqlUtil::driverText(m_cnCheongGu.lastError()));

    // New serials of the selected statements, in their serial order.
    if (!SqlUtil::exec(m_cnCheongGu, QStringLiteral("DROP TABLE IF EXISTS temp.edi060_serials"), {},
                       &error))
        return Fail(stepName, error);
    if (!SqlUtil::exec(
            m_cnCheongGu,
            QStringLiteral("CREATE TEMP TABLE edi060_serials AS SELECT k.rowid AS head_rowid, "
                           "k.%1 AS old_serial, "
                           "ROW_NUMBER() OVER (ORDER BY k.%1, k.rowid) AS seq FROM %2.K0201 AS k "
                           "WHERE k.EDI_Select<>0")
                .arg(serial, src),
            {}, &error))
        return Fail(stepName, error);
    // Serials have five digits: one more statement would be cut to a serial another one has.
    bool okCount = false;
    const qint64 selected = SqlUtil::number(SqlUtil::scalar(
        m_cnCheongGu, QStringLiteral("SELECT COUNT(*) FROM temp.edi060_serials"), {}, &okCount));
    if (!okCount)
        return Fail(stepName, SqlUtil::driverText(m_cnCheongGu.lastError()));
    if (selected > kMaxStatements)
        return Fail(stepName, QStringLiteral("선택된 명세서가 %1건으로 한 청구에 담을 수 있는 "
                                             "%2건을 넘습니다")
                                  .arg(selected)
                                  .arg(kMaxStatements));
    const QString newSerial = QStringLiteral("printf('%05d', m.seq)");
    const QString serialsByOld =
        QStringLiteral("(SELECT old_serial, MIN(seq) AS seq FROM temp.edi060_serials "
                       "GROUP BY old_serial)");

    for (const CopyStep& step : kCopySteps) {
        const QString table = QString::fromLatin1(step.table);
        const QStringList srcCols = tableColumns(m_cnCheongGu, src, table);
        const QStringList dstCols = tableColumns(m_cnCheongGu, QStringLiteral("main"), table);
        if (srcCols.isEmpty() || dstCols.isEmpty())
            return Fail(stepName, QStringLiteral("%1 표를 읽을 수 없습니다").arg(table));
        const bool renumber = step.kind == CopyKind::BySerial || step.kind == CopyKind::Statements;
        const qsizetype n = std::min(srcCols.size(), dstCols.size());
        const qsizetype serialPos = dstCols.indexOf(QString::fromUtf8(kSerialColumn), 0);
        if (renumber && (serialPos < 0 || serialPos >= n))
            return Fail(stepName, QStringLiteral("%1 표에 %2 열이 없습니다")
                                      .arg(table, QString::fromUtf8(kSerialColumn)));

        // Columns are paired by position: both databases are copies of one template.
        QStringList into;
        QStringList values;
        for (qsizetype i = 0; i < n; ++i) {
            into << SqlUtil::quoteName(dstCols.at(i));
            values << (renumber && i == serialPos
                           ? newSerial
                           : QStringLiteral("t.") + SqlUtil::quoteName(srcCols.at(i)));
        }

        const QString t = src + QLatin1Char('.') + SqlUtil::quoteName(table);
        QString from;
        QString order;
        QString counted;
        switch (step.kind) {
        case CopyKind::ByPatient:
            from = QStringLiteral("%1.K0201 AS k INNER JOIN %2 AS t "
                                  "ON k.EDI_Customer_PK=t.Customer_PK WHERE k.EDI_Select<>0")
                       .arg(src, t);
            order = QStringLiteral("k.%1, k.rowid, t.rowid").arg(serial);
            counted = from;
            break;
        case CopyKind::ByIdentity:
            from = QStringLiteral("%1.K0201 AS k INNER JOIN %2 AS t "
                                  "ON (k.EDI_Customer_PK=t.Customer_PK) AND "
                                  "(k.EDI_Calcu_Type=t.Calcu_Type) AND (k.Treat_Type=t.Treat_Type) "
                                  "WHERE k.EDI_Select<>0")
                       .arg(src, t);
            order = QStringLiteral("k.%1, k.rowid, t.rowid").arg(serial);
            counted = from;
            break;
        case CopyKind::BySerial:
            from = QStringLiteral("%1 AS m INNER JOIN %2 AS t ON t.%3=m.old_serial")
                       .arg(serialsByOld, t, serial);
            order = QStringLiteral("m.seq, t.rowid");
            // A selected statement without rows in this table still counts as one step.
            counted = QStringLiteral("%1.K0201 AS k LEFT JOIN %2 AS t ON k.%3=t.%3 "
                                     "WHERE k.EDI_Select<>0")
                          .arg(src, t, serial);
            break;
        case CopyKind::Statements:
            from = QStringLiteral("%1 AS t INNER JOIN temp.edi060_serials AS m "
                                  "ON m.head_rowid=t.rowid")
                       .arg(t);
            order = QStringLiteral("m.seq");
            counted = from;
            break;
        }

        const int count = static_cast<int>(SqlUtil::number(SqlUtil::scalar(
            m_cnCheongGu, QStringLiteral("SELECT COUNT(*) FROM %1").arg(counted), {}, &okCount)));
        if (!okCount)
            return Fail(stepName, QStringLiteral("%1: %2").arg(
                                      table, SqlUtil::driverText(m_cnCheongGu.lastError())));
        if (count > 0)
            emit MaxInfo(count);
        if (!SqlUtil::exec(m_cnCheongGu,
                           QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM "
                                          "%4 ORDER BY %5")
                               .arg(SqlUtil::quoteName(table), into.join(QLatin1String(", ")),
                                    values.join(QLatin1String(", ")), from, order),
                           {}, &error))
            return Fail(stepName, QStringLiteral("%1: %2").arg(table, error));
        if (count > 0)
            emit CurrentInfo(count);
    }
    if (!tr.commit())
        return Fail(stepName, transactionCause(tr, m_cnCheongGu));
    return true;
}

bool clsEDICheongGu060::EC_MakeK010() {
    m_strLastError.clear();
    m_lastErrorKind = FileCause::Kind::Other;
    const char* step = "EC_MakeK010";
    if (!m_cnCheongGu.isValid() || !m_cnCheongGu.isOpen())
        return Fail(step, QStringLiteral("청구 데이터베이스에 연결되어 있지 않습니다"));
    const clsK010RowBuilder builder(m_intInsuSelect, m_intCheongGuSelect, m_intYear, m_intMonth);
    switch (builder.Append(m_cnCheongGu)) {
    case clsK010RowBuilder::Result::Appended:
        return true;
    case clsK010RowBuilder::Result::TotalsUnavailable:
        showConnectFailure();
        return Fail(step, QStringLiteral("명세서 합계를 읽을 수 없습니다: %1")
                              .arg(SqlUtil::driverText(m_cnCheongGu.lastError())));
    case clsK010RowBuilder::Result::TableUnavailable:
        return Fail(step, QStringLiteral("K010 표를 쓸 수 없습니다: %1")
                              .arg(SqlUtil::driverText(m_cnCheongGu.lastError())));
    case clsK010RowBuilder::Result::RowNotSaved:
    case clsK010RowBuilder::Result::FigureTooLarge:
        // A claim without its sheet would make an empty H010: never report it as made.
        return Fail(step, QStringLiteral("청구서(K010) 행을 저장할 수 없습니다: %1")
                              .arg(SqlUtil::driverText(m_cnCheongGu.lastError())));
    }
    return Fail(step, QString());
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
        return Fail(step, QStringLiteral("청구 데이터베이스에 연결되어 있지 않습니다"));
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
                return Fail(step, QStringLiteral("차등지수가 숫자가 아닙니다"));
            jisu = std::llround(scaled);
            chadung = lngChadungCheoggu;
        }
        for (qint64 v : {dayCount, doctorCount, jisu})
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                return Fail(step, QStringLiteral("진료일수, 진료의사수 또는 차등지수가 너무 "
                                                 "큽니다"));
        sql += QStringLiteral(", 진료일수=?, 진료의사수=?, 차등지수=?, 차등수가청구액=?, "
                              "검사승인번호=?, 대행청구단체=?");
        binds << dayCount << doctorCount << jisu << chadung << strTestSungin << strDaeHaeng;
    }

    SqlTransaction tr(m_cnCheongGu);
    if (!tr.active())
        return Fail(step, SqlUtil::driverText(m_cnCheongGu.lastError()));
    QString error;
    if (!SqlUtil::exec(m_cnCheongGu, sql, binds, &error))
        return Fail(step, QStringLiteral("K010: %1").arg(error));
    if (!SqlUtil::exec(m_cnCheongGu, QStringLiteral("UPDATE K0201 SET 청구번호=?, 요양기관기호=?"),
                       {number, strYoyang}, &error))
        return Fail(step, QStringLiteral("K0201: %1").arg(error));
    for (const char* table : {"K0202", "K0203", "K0204"}) {
        if (!SqlUtil::exec(m_cnCheongGu,
                           QStringLiteral("UPDATE %1 SET 청구번호=?").arg(QLatin1String(table)),
                           {number}, &error))
            return Fail(step, QStringLiteral("%1: %2").arg(QLatin1String(table), error));
    }
    if (!tr.commit())
        return Fail(step, transactionCause(tr, m_cnCheongGu));
    return true;
}

bool clsEDICheongGu060::EC_PublishDataBase() {
    m_strLastError.clear();
    m_lastErrorKind = FileCause::Kind::Other;
    const char* step = "EC_PublishDataBase";
    if (m_strDataBaseFileName.isEmpty())
        return Fail(step, QStringLiteral("청구 데이터베이스의 이름이 없습니다"));
    if (m_bPublished)
        return true;
    EC_CloseConnect();
    const QString working = WorkingFileName(m_strDataBaseFileName);
    if (GuardedFolder::KindAt(working) != GuardedFolder::Kind::File)
        return Fail(step, QStringLiteral("만들던 청구 데이터베이스가 없습니다"));
    // A journal beside the working file is a transaction that never finished: renaming the file
    // away from it would leave that half-written state in the claim.
    for (const QString& suffix : SqlUtil::journalSuffixes())
        if (QFileInfo::exists(working + suffix))
            return Fail(step, QStringLiteral("끝나지 않은 기록(%1)이 남아 있습니다")
                                  .arg(QFileInfo(working + suffix).fileName()));
    // A journal left beside the final name by an earlier file of that name would be rolled into
    // this one when it is first opened.
    const QFileInfo target(m_strDataBaseFileName);
    QString cause;
    const GuardedFolder folder = GuardedFolder::Open(target.path(), &cause);
    if (!folder.isOpen())
        return Fail(step, folderCause(folder, cause));
    for (const QString& suffix : SqlUtil::journalSuffixes()) {
        if (!folder.RemoveFile(target.fileName() + suffix, &cause, true))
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
