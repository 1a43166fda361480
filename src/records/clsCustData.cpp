/*
 * Reads and writes a patient's row in the Customer table and the rows that other tables key to a
 * patient. Every call takes an open connection and binds its values by position. Reads go through
 * firstRow and a set of column readers. asText turns Null into empty text and asNumber turns it
 * into 0, while strict and strict16 keep the caller's value for Null or unreadable data. Every
 * reader leaves its target alone when the column is absent from the row. Single writes go through
 * writeInTransaction, and writeCounted and writeUncounted turn its row count into the 0/-1/-2
 * codes that many methods return.
 */
#include "clsCustData.h"

#include "platform/EdiError.h"
#include "platform/Services.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "platform/TextUtil.h"
#include "startup/clsMyDate.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <limits>

namespace {

// Runs a query and keeps its first row. 1 a row, 0 no row, -1 the query failed.
int firstRow(QSqlDatabase cn, const QString& sql, const QVariantList& binds, QSqlRecord& row) {
    QSqlQuery q(cn);
    if (!SqlUtil::select(q, sql, binds))
        return -1;
    if (!q.next())
        return 0;
    row = q.record();
    return 1;
}

// This matches column names the way SqlUtil::field does, without regard to case, so the lower-case
// names used below find columns such as "Sn".
bool has(const QSqlRecord& row, const QString& column) {
    return SqlUtil::hasField(row, column);
}

// As text: Null gives empty text.
void asText(const QSqlRecord& row, const QString& column, QString& out) {
    // An absent column leaves out as it was, but a Null column clears it.
    if (has(row, column))
        out = SqlUtil::text(SqlUtil::field(row, column));
}

bool toInt16(const QVariant& v, int& out) {
    // The value is read as a double and rounded half away from zero, so 12.5 gives 13 and 2.4
    // gives 2. Text that is no number, or a result outside -32768..32767, returns false and leaves
    // out untouched.
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok)
        return false;
    d = std::round(d);
    if (d < std::numeric_limits<qint16>::min() || d > std::numeric_limits<qint16>::max())
        return false;
    out = static_cast<int>(d);
    return true;
}

// As a 16-bit number: Null gives 0; a value that does not convert leaves the target.
void asNumber(const QSqlRecord& row, const QString& column, int& out) {
    if (!has(row, column))
        return;
    const QVariant v = SqlUtil::field(row, column);
    if (SqlUtil::isNull(v)) {
        out = 0;
        return;
    }
    // toInt16's result is ignored, so an out-of-range or non-numeric value keeps the previous
    // number, while Null has already set 0.
    toInt16(v, out);
}

void asNumber(const QSqlRecord& row, const QString& column, float& out) {
    if (!has(row, column))
        return;
    const QVariant v = SqlUtil::field(row, column);
    if (SqlUtil::isNull(v)) {
        out = 0.0f;
        return;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    // The value is narrowed to float, so height and weight keep only single precision, e.g. 0.1
    // becomes float's nearest value.
    if (ok)
        out = static_cast<float>(d);
}

// Strictly: Null (or a value that does not convert) leaves the target as it was.
void strict(const QSqlRecord& row, const QString& column, QString& out) {
    if (!has(row, column))
        return;
    const QVariant v = SqlUtil::field(row, column);
    // Any non-Null value goes through toString, so a chart number stored as a number still reads
    // as text, e.g. 123 gives "123".
    if (!SqlUtil::isNull(v))
        out = v.toString();
}

void strict(const QSqlRecord& row, const QString& column, QDate& out) {
    if (!has(row, column))
        return;
    const QVariant v = SqlUtil::field(row, column);
    if (SqlUtil::isNull(v))
        return;
    // Blanks around the text and a time of day after it are accepted. A text that names no real
    // day leaves out as it was.
    const QDate d = SqlUtil::readPaddedDate(v);
    if (d.isValid())
        out = d;
}

void strict(const QSqlRecord& row, const QString& column, bool& out) {
    if (!has(row, column))
        return;
    const QVariant v = SqlUtil::field(row, column);
    // Any non-zero value sets the flag and 0 clears it.
    if (!SqlUtil::isNull(v))
        out = SqlUtil::flag(v);
}

void strict16(const QSqlRecord& row, const QString& column, int& out) {
    if (!has(row, column))
        return;
    const QVariant v = SqlUtil::field(row, column);
    // Like asNumber, except that Null also keeps the caller's number.
    if (!SqlUtil::isNull(v))
        toInt16(v, out);
}

// A stored date with its time of day when it has one; invalid when it does not read as a date.
QDateTime parseDateTime(const QVariant& v) {
    // Text is tried with seconds and then without them, each with a blank or 'T' between date and
    // time, and last as a bare date taken at midnight. So "yyyy-MM-dd HH:mm" text matches the
    // third format.
    if (SqlUtil::isNull(v))
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // trimmed() drops all white space at the ends, not only spaces, before the formats are tried.
    const QString s = v.toString().trimmed();
    for (const QString& format :
         {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
          QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-ddTHH:mm")}) {
        const QDateTime dt = QDateTime::fromString(s, format);
        if (dt.isValid())
            return dt;
    }
    const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// Runs one statement in a transaction. The rows it changed, or -1 when anything failed (rolled
// back).
int writeInTransaction(QSqlDatabase cn, const QString& sql, const QVariantList& binds) {
    SqlTransaction tr(cn);
    if (!tr.active())
        return -1;
    int changed = 0;
    {
        QSqlQuery q(cn);
        if (!q.prepare(sql))
            return -1;
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec())
            return -1;
        // An UPDATE that matches no row still succeeds and gives 0 here. The callers decide
        // whether that counts as missing.
        changed = q.numRowsAffected();
    }
    // A failed commit turns even a successful statement into -1.
    return tr.commit() ? changed : -1;
}

// Writers that tell a changed row from none: 0 changed, -1 no row, -2 failed.
int writeCounted(QSqlDatabase cn, const QString& sql, const QVariantList& binds) {
    // For example, an UPDATE that changes one row gives 1 here and returns 0. One that matches no
    // row gives 0 and returns -1. A prepare failure gives -1 and returns -2.
    const int changed = writeInTransaction(cn, sql, binds);
    if (changed < 0)
        return -2;
    return changed > 0 ? 0 : -1;
}

// Writers that do not: 0 done, -2 failed.
int writeUncounted(QSqlDatabase cn, const QString& sql, const QVariantList& binds) {
    // A statement that changes no row also returns 0, so the caller cannot tell a missing patient
    // from a done write.
    return writeInTransaction(cn, sql, binds) < 0 ? -2 : 0;
}

} // namespace

int clsCustData::CUST_ValidCustomerPK(QSqlDatabase cnCon, qint32 lngCustPK) {
    // Returns firstRow's code unchanged: 1 when the key exists, 0 when it does not, and -1 when
    // the query fails.
    QSqlRecord row;
    return firstRow(cnCon, QStringLiteral("SELECT Customer_PK FROM Customer WHERE Customer_PK=?"),
                    {lngCustPK}, row);
}

bool clsCustData::GetCustSerialByCode(QSqlDatabase cnCon, const QString& strCustCode,
                                      qint32& lngCustSerial) {
    // The output is reset first, so every false result leaves 0.
    lngCustSerial = 0;
    QSqlRecord row;
    // Several patients may share a chart number. ORDER BY Customer_PK makes the lowest key the one
    // returned.
    if (firstRow(cnCon,
                 QStringLiteral("SELECT Customer_PK FROM Customer WHERE Sn=? ORDER BY "
                                "Customer_PK"),
                 {strCustCode}, row) != 1)
        return false;
    // The key is read as a qint64 and narrowed, and a Null key reads as 0.
    lngCustSerial = static_cast<qint32>(SqlUtil::number(row.value(0)));
    return true;
}

bool clsCustData::GetCustCodeBySerial(QSqlDatabase cnCon, qint32 lngCustSerial,
                                      QString& strCustCode) {
    // The output is cleared first, so a Null sn gives true with empty text, because strict leaves
    // the cleared value.
    strCustCode.clear();
    QSqlRecord row;
    if (firstRow(cnCon, QStringLiteral("SELECT sn FROM Customer WHERE Customer_PK=?"),
                 {lngCustSerial}, row) != 1)
        return false;
    strict(row, QStringLiteral("sn"), strCustCode);
    return true;
}

bool clsCustData::GetCustCodeNameBySerial(QSqlDatabase cnCon, qint32 lngCustSerial,
                                          QString& strCustCode, QString& strCustName) {
    strCustCode.clear();
    strCustName.clear();
    QSqlRecord row;
    if (firstRow(cnCon, QStringLiteral("SELECT Sn, Name FROM Customer WHERE Customer_PK=?"),
                 {lngCustSerial}, row) != 1)
        return false;
    // Both are cleared before the query, so a failure or a missing patient returns false with both
    // empty.
    asText(row, QStringLiteral("Sn"), strCustCode);
    asText(row, QStringLiteral("Name"), strCustName);
    return true;
}

bool clsCustData::GetCustInfoByPK(
    QSqlDatabase cnCon, qint32 lngfCustomer_PK, QString& strfCustCode, QString& strfName,
    QString& strfSSN1, QString& strfSSN2, bool& lfSex, QDate& dfBirth, bool& lfSolar,
    QString& strfZipCode, QString& strfAdd, QString& strfTel, QString& strfCell, QDate& dfReg_Date,
    QDate& dfReserve, QDate& dfRecent, QString& strfInsu_Symbol, QString& strfInsu_Name,
    QString& strfInsu_No, QString& strfInsu_Owner, QString& strfInsu_Relation, QString& strfConst4,
    QString& strfConst8, QString& strfConstUngiBefore, QString& strfConstUngiAfter,
    QString& strfBloodType, int& intfBloodPressureMax, int& intfBloodPressureMin, int& intfPulse,
    float& sglfHeight, float& sglfWeight, QString& strfBodyStyle) {
    QSqlRecord row;
    // None of the outputs is cleared first. A query failure and a missing patient both give false,
    // with every output as the caller left it.
    if (firstRow(cnCon, QStringLiteral("SELECT * FROM Customer WHERE Customer_PK=?"),
                 {lngfCustomer_PK}, row) != 1)
        return false;
    // sn, sex, birth, solar and the three dates use the strict readers, so Null keeps the caller's
    // value there, while the text columns below become empty for Null.
    strict(row, QStringLiteral("sn"), strfCustCode);
    asText(row, QStringLiteral("name"), strfName);
    asText(row, QStringLiteral("ssn1"), strfSSN1);
    asText(row, QStringLiteral("ssn2"), strfSSN2);
    strict(row, QStringLiteral("sex"), lfSex);
    strict(row, QStringLiteral("birth"), dfBirth);
    strict(row, QStringLiteral("solar"), lfSolar);
    asText(row, QStringLiteral("zipcode"), strfZipCode);
    asText(row, QStringLiteral("address"), strfAdd);
    asText(row, QStringLiteral("tel"), strfTel);
    asText(row, QStringLiteral("cell"), strfCell);
    strict(row, QStringLiteral("reg_date"), dfReg_Date);
    strict(row, QStringLiteral("reserve"), dfReserve);
    strict(row, QStringLiteral("recent"), dfRecent);
    asText(row, QStringLiteral("insu_symbol"), strfInsu_Symbol);
    asText(row, QStringLiteral("insu_name"), strfInsu_Name);
    asText(row, QStringLiteral("insu_no"), strfInsu_No);
    asText(row, QStringLiteral("insu_owner"), strfInsu_Owner);
    asText(row, QStringLiteral("insu_relation"), strfInsu_Relation);
    asText(row, QStringLiteral("const4"), strfConst4);
    asText(row, QStringLiteral("const8"), strfConst8);
    asText(row, QStringLiteral("constungibefore"), strfConstUngiBefore);
    asText(row, QStringLiteral("constungiafter"), strfConstUngiAfter);
    asText(row, QStringLiteral("bloodtype"), strfBloodType);
    // The blood pressures and pulse must fit 16 bits. Null gives 0, but an unreadable or
    // out-of-range value keeps the caller's number.
    asNumber(row, QStringLiteral("bloodpressuremax"), intfBloodPressureMax);
    asNumber(row, QStringLiteral("bloodpressuremin"), intfBloodPressureMin);
    asNumber(row, QStringLiteral("pulse"), intfPulse);
    // Height and weight accept any value that converts to a double. Null gives 0.
    asNumber(row, QStringLiteral("height"), sglfHeight);
    asNumber(row, QStringLiteral("weight"), sglfWeight);
    asText(row, QStringLiteral("bodystyle"), strfBodyStyle);
    return true;
}

int clsCustData::GetCustContactInfoByPK(QSqlDatabase cnCon, qint32 lngCustomer_PK, QString& strTel,
                                        QString& strZip, QString& strAddress, QString& strCell) {
    QSqlRecord row;
    const int found = firstRow(cnCon, QStringLiteral("SELECT * FROM Customer WHERE Customer_PK=?"),
                               {lngCustomer_PK}, row);
    // The outputs are cleared before the result is checked, so a missing patient (0) and a failure
    // (-1) both leave empty texts. The result is firstRow's own code.
    strTel.clear();
    strZip.clear();
    strAddress.clear();
    strCell.clear();
    if (found != 1)
        return found;
    asText(row, QStringLiteral("tel"), strTel);
    asText(row, QStringLiteral("zipcode"), strZip);
    asText(row, QStringLiteral("address"), strAddress);
    asText(row, QStringLiteral("cell"), strCell);
    return 1;
}

bool clsCustData::GetCustBirthByPK(QSqlDatabase cnCon, qint32 lngCustomer_PK, QDate& dfBirth) {
    QSqlRecord row;
    if (firstRow(cnCon, QStringLiteral("SELECT birth FROM Customer WHERE Customer_PK=?"),
                 {lngCustomer_PK}, row) != 1)
        return false;
    strict(row, QStringLiteral("birth"), dfBirth);
    return true;
}

int clsCustData::GetCustNameByPK(QSqlDatabase cnCon, qint32 lngCustomer_PK, QString& strCustName) {
    QSqlRecord row;
    const int found =
        firstRow(cnCon, QStringLiteral("SELECT Name FROM Customer WHERE Customer_PK=?"),
                 {lngCustomer_PK}, row);
    // firstRow's 1/0/-1 become 0/-1/-2, the codes of writeCounted. strCustName is not cleared, so
    // it keeps what it held on -1 or -2, and also when Name is Null.
    if (found < 0)
        return -2;
    if (found == 0)
        return -1;
    strict(row, QStringLiteral("Name"), strCustName);
    return 0;
}

bool clsCustData::SetCustLastVisitedByCode(QSqlDatabase cnCon, const QString& strCustCode,
                                           const QDateTime& dLastVisited) {
    // stored starts at a fixed early moment, so a patient whose Recent is Null, unreadable or
    // absent accepts any later visit.
    QDateTime stored(QDate(1899, 12, 30), QTime(0, 0));
    {
        QSqlQuery q(cnCon);
        if (!SqlUtil::select(q,
                             QStringLiteral("SELECT Recent FROM Customer WHERE Sn=? ORDER BY "
                                            "Customer_PK"),
                             {strCustCode}))
            return false;
        // Only the lowest-keyed row with this chart number is compared, but the UPDATE that
        // follows writes every row that has the number.
        if (q.next()) {
            const QDateTime dt = parseDateTime(q.value(0));
            if (dt.isValid())
                stored = dt;
        }
    }
    // A visit equal to or earlier than the stored one returns false and writes nothing. Recent is
    // stored as a date only, so it reads back as midnight. A visit later on the same day is
    // therefore still later and is written again.
    if (!(dLastVisited > stored))
        return false;
    // True only when the UPDATE changed at least one row. A missing patient and a failure both
    // give false.
    return SetCustRecentByCode(cnCon, strCustCode, dLastVisited) == 0;
}

int clsCustData::SetCustRecentByCode(QSqlDatabase cnCon, const QString& strCustCode,
                                     const QDateTime& dLastVisited) {
    // Only the date is stored, as "yyyy-MM-dd", and the time of day is dropped. Every Customer row
    // with this Sn gets the value.
    return writeCounted(cnCon, QStringLiteral("UPDATE Customer SET Recent=? WHERE Sn=?"),
                        {dLastVisited.date().toString(QStringLiteral("yyyy-MM-dd")), strCustCode});
}

bool clsCustData::DeleteCustomer(QSqlDatabase cnCon, qint32 lngCustomerPK) {
    static const char* const statements[] = {
        "DELETE FROM Transaction_TB WHERE trans_Customer_PK=?",
        "DELETE FROM SubDetail WHERE Customer_PK=?",
        "DELETE FROM Reservation WHERE Res_Customer_PK=?",
        "DELETE FROM Receipt WHERE Customer_PK=?",
        "DELETE FROM DetailPicture WHERE Customer_PK=?",
        "DELETE FROM DetailComment WHERE Customer_PK=?",
        "DELETE FROM Detail WHERE Customer_PK=?",
        "DELETE FROM ChartImage Where Customer_PK=?",
    };
    // All eight deletes share one transaction. The first one that fails returns false before
    // commit is reached.
    SqlTransaction tr(cnCon);
    if (!tr.active())
        return false;
    for (const char* sql : statements)
        if (!SqlUtil::exec(cnCon, QString::fromLatin1(sql), {lngCustomerPK}))
            return false;
    return tr.commit();
}

qint32 clsCustData::GetFamilyID(QSqlDatabase cnCon, qint32 lngCustomerPK) {
    QSqlRecord row;
    const int found =
        firstRow(cnCon, QStringLiteral("SELECT regFamily FROM Customer WHERE Customer_PK=?"),
                 {lngCustomerPK}, row);
    // Failure gives -1 and a missing patient gives 0. A Null regFamily also reads 0, so 0 covers
    // both "no such patient" and "no family".
    if (found < 0)
        return -1;
    if (found == 0)
        return 0;
    return static_cast<qint32>(SqlUtil::number(row.value(0)));
}

int clsCustData::SetFamilyID(QSqlDatabase cnCon, qint32 lngCustomerPK, qint32 lngFamilyID) {
    // Returns writeCounted's codes: 0 changed, -1 no patient with that key, -2 failed.
    return writeCounted(cnCon,
                        QStringLiteral("UPDATE Customer SET regFamily=? WHERE Customer_PK=?"),
                        {lngFamilyID, lngCustomerPK});
}

int clsCustData::ClearFamilyCode(QSqlDatabase cnCon, qint32 lngCustomer_PK) {
    // Unlike SetFamilyID, a key that matches no patient still gives 0. Only a failure gives -1.
    return writeInTransaction(cnCon,
                              QStringLiteral("UPDATE Customer SET regFamily=0 WHERE Customer_PK=?"),
                              {lngCustomer_PK}) < 0
               ? -1
               : 0;
}

int clsCustData::GetFamilyList(QSqlDatabase cnCon, qint32 lngCustomerPK, qint32 lngFamilyID,
                               QStringList& cboFamily, QStringList& lstFamily) {
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT Customer_PK, Name FROM Customer WHERE "
                                        "regFamily=? ORDER BY Name, Customer_PK"),
                         {lngFamilyID}))
        return -1;
    // The lists are cleared only after the query has run, so on -1 they keep their old content.
    cboFamily.clear();
    lstFamily.clear();
    while (q.next()) {
        const qint64 key = SqlUtil::number(q.value(0));
        // The patient asked about is skipped, so three family members including that patient give
        // a count of 2. cboFamily and lstFamily stay parallel: entry i is a name and the same
        // row's key as text.
        if (key == lngCustomerPK)
            continue;
        cboFamily << SqlUtil::text(q.value(1));
        lstFamily << QString::number(key);
    }
    return static_cast<int>(cboFamily.size());
}

int clsCustData::GetFamilyListToXArray(QSqlDatabase cnCon, qint32 lngFamilyID, GridArray& xResult) {
    // The grid is redimensioned before the query runs, so it is reset even when -1 is returned.
    xResult.redim(0, 6);
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT Customer_PK, Name, Sn, VIP, Birth, insu_relation "
                                        "FROM Customer WHERE regFamily=? ORDER BY Name, "
                                        "Customer_PK"),
                         {lngFamilyID}))
        return -1;
    // The clock is read once, so every age in the list is counted to the same moment.
    const QDateTime now = Services::clock().now();
    while (q.next()) {
        const int r = xResult.appendRow();
        // Grid columns: 0 name, 1 chart number, 2 key, 3 VIP, 4 age in full years, 5 relation to
        // the insured. Column 4 is set only for a readable birth date.
        xResult.setValue(r, 0, SqlUtil::text(q.value(1)));
        xResult.setValue(r, 1, SqlUtil::text(q.value(2)));
        xResult.setValue(r, 2, static_cast<qint32>(SqlUtil::number(q.value(0))));
        xResult.setValue(r, 3, SqlUtil::text(q.value(3)));
        if (!SqlUtil::isNull(q.value(4))) {
            const QDate birth = SqlUtil::readPaddedDate(q.value(4));
            if (birth.isValid()) {
                try {
                    // The age runs from midnight of the birth date to now. clsMyDate::FullAge may
                    // throw EdiError, which only leaves this cell unset.
                    xResult.setValue(
                        r, 4,
                        static_cast<int>(clsMyDate().FullAge(QDateTime(birth, QTime(0, 0)), now)));
                } catch (const EdiError&) {
                    // An age that does not fit leaves the cell empty, like any unreadable column.
                }
            }
        }
        xResult.setValue(r, 5, SqlUtil::text(q.value(5)));
    }
    // The result is the number of rows in the grid, one for each family member found, with no row
    // skipped.
    return xResult.rowCount();
}

int clsCustData::GetCustMainDiseaseNoteForDocNoteForNurseByPK(QSqlDatabase cnCon,
                                                              qint32 lngfCustomer_PK,
                                                              QString& strfMainDisease,
                                                              QString& strfNoteForDoc,
                                                              QString& strfNoteForNurse) {
    QSqlRecord row;
    const int found = firstRow(cnCon,
                               QStringLiteral("SELECT MAINDISEASE, NOTEFORDOC, NOTEFORNURSE FROM "
                                              "Customer WHERE Customer_PK=?"),
                               {lngfCustomer_PK}, row);
    // Uses the 0/-1/-2 codes of GetCustNameByPK. The outputs are not cleared, so on -1 or -2 they
    // keep their values, while a Null column becomes empty text.
    if (found < 0)
        return -2;
    if (found == 0)
        return -1;
    asText(row, QStringLiteral("MAINDISEASE"), strfMainDisease);
    asText(row, QStringLiteral("NOTEFORDOC"), strfNoteForDoc);
    asText(row, QStringLiteral("NOTEFORNURSE"), strfNoteForNurse);
    return 0;
}

int clsCustData::SetCustMainDiseaseByPK(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                        const QString& strfMainDisease) {
    // textOrEmpty stores a null QString as empty text, not Null. -1 means that no patient has the
    // key.
    return writeCounted(cnCon,
                        QStringLiteral("UPDATE Customer SET MAINDISEASE=? WHERE Customer_PK=?"),
                        {SqlUtil::textOrEmpty(strfMainDisease), lngfCustomer_PK});
}

int clsCustData::SetCustNoteForDoc(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                   const QString& strfNoteForDoc) {
    return writeCounted(cnCon,
                        QStringLiteral("UPDATE Customer SET NOTEFORDOC=? WHERE Customer_PK=?"),
                        {SqlUtil::textOrEmpty(strfNoteForDoc), lngfCustomer_PK});
}

int clsCustData::SetCustNoteForNurse(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                     const QString& strfNoteForNurse) {
    return writeCounted(cnCon,
                        QStringLiteral("UPDATE Customer SET NOTEFORNURSE=? WHERE Customer_PK=?"),
                        {SqlUtil::textOrEmpty(strfNoteForNurse), lngfCustomer_PK});
}

int clsCustData::GetCustMainDocVipLevel(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                        QString& strfMainDoc, QString& strfVIPLevel) {
    QSqlRecord row;
    const int found =
        firstRow(cnCon, QStringLiteral("SELECT MainDoctor, VIP FROM Customer WHERE Customer_PK=?"),
                 {lngfCustomer_PK}, row);
    // Uses the same 0/-1/-2 codes, and the outputs are left as they were on -1 or -2.
    if (found < 0)
        return -2;
    if (found == 0)
        return -1;
    asText(row, QStringLiteral("MainDoctor"), strfMainDoc);
    asText(row, QStringLiteral("VIP"), strfVIPLevel);
    return 0;
}

int clsCustData::SetCustMainDocByPK(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                    const QString& strfMainDoc) {
    // writeUncounted returns 0 even when no patient has the key. The same holds for the VIP,
    // suggestion and job writers below.
    return writeUncounted(cnCon,
                          QStringLiteral("UPDATE Customer SET MainDoctor=? WHERE Customer_PK=?"),
                          {SqlUtil::textOrEmpty(strfMainDoc), lngfCustomer_PK});
}

int clsCustData::SetCustVIPLevelByPK(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                     const QString& strfVIPLevel) {
    return writeUncounted(cnCon, QStringLiteral("UPDATE Customer SET VIP=? WHERE Customer_PK=?"),
                          {SqlUtil::textOrEmpty(strfVIPLevel), lngfCustomer_PK});
}

int clsCustData::SetCustSuggestByPk(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                    const QString& strfSuggest) {
    return writeUncounted(cnCon,
                          QStringLiteral("UPDATE Customer SET SUGGEST=? WHERE Customer_PK=?"),
                          {SqlUtil::textOrEmpty(strfSuggest), lngfCustomer_PK});
}

int clsCustData::SetCustJobByPk(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                const QString& strfJob) {
    return writeUncounted(cnCon, QStringLiteral("UPDATE Customer SET JOB=? WHERE Customer_PK=?"),
                          {SqlUtil::textOrEmpty(strfJob), lngfCustomer_PK});
}

int clsCustData::GetCustBohoInfoByPk(QSqlDatabase cnCon, qint32 lngfCustomer_PK, int& intBohoInfo) {
    // The result starts at 0. It is set to 1 to 4 only when insu_type is exactly "보호" and
    // insu_boho_type is exactly that digit, so " 2" or "5" leave 0.
    intBohoInfo = 0;
    QSqlRecord row;
    const int found = firstRow(
        cnCon, QStringLiteral("SELECT insu_type, insu_boho_type FROM Customer WHERE Customer_PK=?"),
        {lngfCustomer_PK}, row);
    if (found < 0)
        return -2;
    if (found == 0)
        return -1;
    QString insuType;
    asText(row, QStringLiteral("insu_type"), insuType);
    if (insuType == QStringLiteral("보호")) {
        QString bohoType;
        asText(row, QStringLiteral("insu_boho_type"), bohoType);
        if (bohoType == QLatin1String("1"))
            intBohoInfo = 1;
        else if (bohoType == QLatin1String("2"))
            intBohoInfo = 2;
        else if (bohoType == QLatin1String("3"))
            intBohoInfo = 3;
        else if (bohoType == QLatin1String("4"))
            intBohoInfo = 4;
    }
    return 0;
}

int clsCustData::GetCustInsuInfoByPK(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                     QString& strfCustCode, QString& strfName, QString& strfSSN1,
                                     QString& strfSSN2, QString& strfInsu_Symbol,
                                     QString& strfInsu_Name, QString& strfInsu_No,
                                     QString& strfInsu_Owner, QString& strfInsu_Relation,
                                     int& intfInsu_New, QString& strfInsu_Type,
                                     QString& strfInsu_Boho_Type) {
    QSqlRecord row;
    const int found = firstRow(cnCon, QStringLiteral("SELECT * FROM Customer WHERE Customer_PK=?"),
                               {lngfCustomer_PK}, row);
    // Uses the same 0/-1/-2 codes, and as in GetCustInfoByPK nothing is cleared first.
    if (found < 0)
        return -2;
    if (found == 0)
        return -1;
    strict(row, QStringLiteral("sn"), strfCustCode);
    asText(row, QStringLiteral("name"), strfName);
    asText(row, QStringLiteral("ssn1"), strfSSN1);
    asText(row, QStringLiteral("ssn2"), strfSSN2);
    asText(row, QStringLiteral("insu_symbol"), strfInsu_Symbol);
    asText(row, QStringLiteral("insu_name"), strfInsu_Name);
    asText(row, QStringLiteral("insu_no"), strfInsu_No);
    asText(row, QStringLiteral("insu_owner"), strfInsu_Owner);
    asText(row, QStringLiteral("insu_relation"), strfInsu_Relation);
    // insu_new goes through strict16, so Null or an out-of-range value keeps intfInsu_New.
    strict16(row, QStringLiteral("insu_new"), intfInsu_New);
    asText(row, QStringLiteral("insu_type"), strfInsu_Type);
    asText(row, QStringLiteral("insu_boho_type"), strfInsu_Boho_Type);
    return 0;
}

int clsCustData::SetCustInsuInfoByPK(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                     const QString& strfInsu_Symbol, const QString& strfInsu_Name,
                                     const QString& strfInsu_No, const QString& strfInsu_Owner,
                                     const QString& strfInsu_Relation, int intfInsu_New,
                                     const QString& strfInsu_Type,
                                     const QString& strfInsu_Boho_Type) {
    // Each text is stripped of spaces only at its ends and stored as empty text rather than Null.
    // intfInsu_New is bound as given, with no 16-bit check.
    return writeCounted(cnCon,
                        QStringLiteral("UPDATE Customer SET insu_symbol=?, insu_name=?, insu_no=?, "
                                       "insu_owner=?, insu_relation=?, insu_new=?, "
                                       "insu_type=?, insu_boho_type=? WHERE Customer_PK=?"),
                        {SqlUtil::textOrEmpty(TextUtil::trimBlanks(strfInsu_Symbol)),
                         SqlUtil::textOrEmpty(TextUtil::trimBlanks(strfInsu_Name)),
                         SqlUtil::textOrEmpty(TextUtil::trimBlanks(strfInsu_No)),
                         SqlUtil::textOrEmpty(TextUtil::trimBlanks(strfInsu_Owner)),
                         SqlUtil::textOrEmpty(TextUtil::trimBlanks(strfInsu_Relation)),
                         intfInsu_New, SqlUtil::textOrEmpty(TextUtil::trimBlanks(strfInsu_Type)),
                         SqlUtil::textOrEmpty(TextUtil::trimBlanks(strfInsu_Boho_Type)),
                         lngfCustomer_PK});
}

qint32 clsCustData::SetCustAddressTelByPk(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                          const QString& strZipCode, const QString& strAddress,
                                          const QString& strHomeTel) {
    // Returns writeCounted's codes: 0 changed, -1 no patient with that key, -2 failed. The texts
    // are stripped of spaces and stored as never Null.
    return writeCounted(
        cnCon,
        QStringLiteral("UPDATE Customer SET zipcode=?, address=?, tel=? WHERE Customer_PK=?"),
        {SqlUtil::textOrEmpty(TextUtil::trimBlanks(strZipCode)),
         SqlUtil::textOrEmpty(TextUtil::trimBlanks(strAddress)),
         SqlUtil::textOrEmpty(TextUtil::trimBlanks(strHomeTel)), lngCustomerPK});
}

int clsCustData::SetCustSNByPK(QSqlDatabase cnCon, qint32 lngCustomerPK, const QString& strNewSN) {
    // Both visit tables carry the chart number; changing one without the other would split a
    // patient's visits between two numbers.
    SqlTransaction tr(cnCon);
    if (!tr.active())
        return -1;
    // Either update failing returns -1 before commit. An update that changes no row is no error,
    // so a patient with no visits gives 0.
    if (!SqlUtil::exec(cnCon, QStringLiteral("UPDATE Receipt SET SN=? WHERE Customer_PK=?"),
                       {SqlUtil::textOrEmpty(strNewSN), lngCustomerPK}))
        return -1;
    if (!SqlUtil::exec(cnCon, QStringLiteral("UPDATE Detail SET SN=? WHERE Customer_PK=?"),
                       {SqlUtil::textOrEmpty(strNewSN), lngCustomerPK}))
        return -1;
    return tr.commit() ? 0 : -1;
}

int clsCustData::GetCountOfCustSN(QSqlDatabase cnCon, const QString& strSN) {
    QSqlRecord row;
    // COUNT(*) always yields one row, so 0 means no patient has this number, and -1 only a failed
    // query. strSN is compared as given, with no trimming.
    if (firstRow(cnCon, QStringLiteral("SELECT COUNT(*) AS Result FROM Customer WHERE SN=?"),
                 {strSN}, row) != 1)
        return -1;
    return static_cast<int>(SqlUtil::number(row.value(0)));
}
