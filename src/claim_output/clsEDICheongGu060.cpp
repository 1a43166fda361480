#include "clsEDICheongGu060.h"

#include "claim_build/clsK010RowBuilder.h"
#include "platform/ComponentHome.h"
#include "platform/Services.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "reference/clsMoneyBaseInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

QString quoteName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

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
}

bool clsEDICheongGu060::EC_CreateConnect() {
    EC_CloseConnect();
    // SQLite would make an empty database of a missing file; a claim database only comes from
    // the template.
    if (m_strDataBaseFileName.isEmpty() || !QFileInfo(m_strDataBaseFileName).isFile())
        return false;
    m_cnCheongGu = SqlUtil::openSqlite(m_strDataBaseFileName);
    return m_cnCheongGu.isValid() && m_cnCheongGu.isOpen();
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
    const QString folder = DataFolder();
    bool ok = QFileInfo(folder).isDir();
    if (!ok)
        ok = ComponentHome::makePrivateFolder(folder);
    m_strDataBaseFileName =
        ComponentHome::pathOf(folder, DataBaseFileName(m_intYear, m_intMonth, m_lngSerial,
                                                       m_intInsuSelect, m_intCheongGuSelect));
    return ok;
}

QString clsEDICheongGu060::EC_GetDataBaseFileName() const {
    return m_strDataBaseFileName;
}

bool clsEDICheongGu060::EC_CreateEDIDataBase() {
    if (m_strDataBaseFileName.isEmpty())
        return false;
    const QString templatePath = ComponentHome::path(QString::fromLatin1(kTemplateFile));
    QFile source(templatePath);
    if (!QFileInfo(templatePath).isFile() || !source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;

    EC_CloseConnect();
    // Remove the old claim database and any journal of it: a journal left beside a new file of
    // the same name would be rolled into it when it is first opened.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString path = m_strDataBaseFileName + QLatin1String(suffix);
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return false;
    }
    QSaveFile target(m_strDataBaseFileName);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    if (target.write(content) != content.size()) {
        target.cancelWriting();
        return false;
    }
    if (!target.commit())
        return false;
    // The claim database holds resident registration numbers.
    QFile::setPermissions(m_strDataBaseFileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool clsEDICheongGu060::EC_CopyTemp2CheongGu(QSqlDatabase cnTemp) {
    if (!m_cnCheongGu.isValid() || !m_cnCheongGu.isOpen())
        return false;
    if (!cnTemp.isValid() || !cnTemp.isOpen())
        return false;
    const QString tempPath = cnTemp.databaseName();
    if (tempPath.isEmpty() || !QFileInfo(tempPath).isFile())
        return false;
    if (QFileInfo(tempPath).canonicalFilePath() ==
        QFileInfo(m_strDataBaseFileName).canonicalFilePath())
        return false;

    // The temporary claim database is read through the claim database's own connection, so
    // each table copy is one statement and the whole copy one transaction.
    if (!SqlUtil::exec(m_cnCheongGu,
                       QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(kSource)),
                       {tempPath}))
        return false;
    const bool ok = CopyTables();
    SqlUtil::exec(m_cnCheongGu, QStringLiteral("DROP TABLE IF EXISTS temp.edi060_serials"));
    SqlUtil::exec(m_cnCheongGu, QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(kSource)));
    return ok;
}

bool clsEDICheongGu060::CopyTables() {
    const QString src = QLatin1String(kSource);
    const QString serial = quoteName(QString::fromUtf8(kSerialColumn));
    SqlTransaction tr(m_cnCheongGu);
    if (!tr.active())
        return false;

    // New serials of the selected statements, in their serial order.
    if (!SqlUtil::exec(m_cnCheongGu, QStringLiteral("DROP TABLE IF EXISTS temp.edi060_serials")))
        return false;
    if (!SqlUtil::exec(
            m_cnCheongGu,
            QStringLiteral("CREATE TEMP TABLE edi060_serials AS SELECT k.rowid AS head_rowid, "
                           "k.%1 AS old_serial, "
                           "ROW_NUMBER() OVER (ORDER BY k.%1, k.rowid) AS seq FROM %2.K0201 AS k "
                           "WHERE k.EDI_Select<>0")
                .arg(serial, src)))
        return false;
    const QString newSerial = QStringLiteral("printf('%05d', m.seq)");
    const QString serialsByOld =
        QStringLiteral("(SELECT old_serial, MIN(seq) AS seq FROM temp.edi060_serials "
                       "GROUP BY old_serial)");

    for (const CopyStep& step : kCopySteps) {
        const QString table = QString::fromLatin1(step.table);
        const QStringList srcCols = tableColumns(m_cnCheongGu, src, table);
        const QStringList dstCols = tableColumns(m_cnCheongGu, QStringLiteral("main"), table);
        if (srcCols.isEmpty() || dstCols.isEmpty())
            return false;
        const bool renumber = step.kind == CopyKind::BySerial || step.kind == CopyKind::Statements;
        const qsizetype n = std::min(srcCols.size(), dstCols.size());
        const qsizetype serialPos = dstCols.indexOf(QString::fromUtf8(kSerialColumn), 0);
        if (renumber && (serialPos < 0 || serialPos >= n))
            return false;

        // Columns are paired by position: both databases are copies of one template.
        QStringList into;
        QStringList values;
        for (qsizetype i = 0; i < n; ++i) {
            into << quoteName(dstCols.at(i));
            values << (renumber && i == serialPos
                           ? newSerial
                           : QStringLiteral("t.") + quoteName(srcCols.at(i)));
        }

        const QString t = src + QLatin1Char('.') + quoteName(table);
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

        bool okCount = false;
        const int count = static_cast<int>(SqlUtil::number(SqlUtil::scalar(
            m_cnCheongGu, QStringLiteral("SELECT COUNT(*) FROM %1").arg(counted), {}, &okCount)));
        if (!okCount)
            return false;
        if (count > 0)
            emit MaxInfo(count);
        if (!SqlUtil::exec(m_cnCheongGu, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM "
                                                        "%4 ORDER BY %5")
                                             .arg(quoteName(table), into.join(QLatin1String(", ")),
                                                  values.join(QLatin1String(", ")), from, order)))
            return false;
        if (count > 0)
            emit CurrentInfo(count);
    }
    return tr.commit();
}

bool clsEDICheongGu060::EC_MakeK010() {
    if (!m_cnCheongGu.isValid() || !m_cnCheongGu.isOpen())
        return false;
    const clsK010RowBuilder builder(m_intInsuSelect, m_intCheongGuSelect, m_intYear, m_intMonth);
    switch (builder.Append(m_cnCheongGu)) {
    case clsK010RowBuilder::Result::Appended:
        return true;
    case clsK010RowBuilder::Result::TotalsUnavailable:
        showConnectFailure();
        return false;
    case clsK010RowBuilder::Result::TableUnavailable:
    case clsK010RowBuilder::Result::RowNotSaved:
    case clsK010RowBuilder::Result::FigureTooLarge:
        // A claim without its sheet would make an empty H010: never report it as made.
        return false;
    }
    return false;
}

bool clsEDICheongGu060::EC_RefillWriteInfo(qint32 lngCheongGuNum, const QString& strYoyang,
                                           const QString& strCheongGuName, const QString& strName,
                                           const QString& strSSN, const QDate& dWriteDate,
                                           int intDayCount, int intDoctorCount,
                                           double dblChadungJisu, qint32 lngChadungCheoggu,
                                           const QString& strTestSungin, const QString& strDaeHaeng,
                                           const QString& strNoteForK010) {
    if (!m_cnCheongGu.isValid() || !m_cnCheongGu.isOpen())
        return false;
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
                return false;
            jisu = std::llround(scaled);
            chadung = lngChadungCheoggu;
        }
        for (qint64 v : {dayCount, doctorCount, jisu})
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                return false;
        sql += QStringLiteral(", 진료일수=?, 진료의사수=?, 차등지수=?, 차등수가청구액=?, "
                              "검사승인번호=?, 대행청구단체=?");
        binds << dayCount << doctorCount << jisu << chadung << strTestSungin << strDaeHaeng;
    }

    SqlTransaction tr(m_cnCheongGu);
    if (!tr.active())
        return false;
    if (!SqlUtil::exec(m_cnCheongGu, sql, binds))
        return false;
    if (!SqlUtil::exec(m_cnCheongGu, QStringLiteral("UPDATE K0201 SET 청구번호=?, 요양기관기호=?"),
                       {number, strYoyang}))
        return false;
    for (const char* table : {"K0202", "K0203", "K0204"}) {
        if (!SqlUtil::exec(m_cnCheongGu,
                           QStringLiteral("UPDATE %1 SET 청구번호=?").arg(QLatin1String(table)),
                           {number}))
            return false;
    }
    return tr.commit();
}

bool clsEDICheongGu060::EC_PublishDataBase() {
    return true;
}
