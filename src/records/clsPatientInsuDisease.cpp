/*
 * Moves a patient's monthly disease list between the t_InsuDisease table and a 13-column
 * GridArray, and edits that list in memory. Loading goes through appendIDXRow, which copies the
 * key columns as integers and the text columns as stored, and numbers the rows from 1 in column
 * 12. Writing sorts the rows, deletes the month and inserts each row again inside one transaction,
 * with column 12 stored as IDX_Order. Rows added by InsertOrEditList carry no position, so
 * positionKey places them after the numbered rows of their group when the list is written.
 */
#include "clsPatientInsuDisease.h"

#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "platform/TextUtil.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// A cell is empty when it is Null or its text is empty; a cell holding only blanks does not count
// as empty here.
bool isEmptyCell(const QVariant& v) {
    return SqlUtil::isNull(v) || v.toString().isEmpty();
}

// A day count of 0, as a number or as text.
bool isZeroCount(const QVariant& v) {
    bool ok = false;
    // The text is trimmed and then parsed, so 0, "0", " 0 " and "0.0" all count as zero, while
    // empty or non-numeric text does not.
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && d == 0.0;
}

// Position of a row for writing: an empty cell has none and sorts after the positioned rows of
// its group, so a disease added in memory keeps its place at the end of the main diseases.
qint64 positionKey(const QVariant& v) {
    if (isEmptyCell(v))
        return std::numeric_limits<qint64>::max();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    // A fractional position is cut toward zero, so "2.7" gives 2, and text that is no number sorts
    // with the empty cells. Example: positions 2, empty and 1 give keys 2, max and 1, so those
    // rows are written in the order 1, 2, empty.
    return ok ? static_cast<qint64>(d) : std::numeric_limits<qint64>::max();
}

} // namespace

namespace {

// The stored columns of a list row, in the order of the list's columns 0 to 11: the keys (IDX_PK,
// IDX_Customer_PK, IDX_Year, IDX_Month), then the texts as stored.
const QString kIDXColumns =
    QStringLiteral("SELECT IDX_PK, IDX_Customer_PK, IDX_Year, IDX_Month, IDX_DxName, IDX_DxCode, "
                   "IDX_DxKwaMok, IDX_TukJung, IDX_SangHae, IDX_StartDate, IDX_DateCount, "
                   "IDX_Main FROM t_InsuDisease WHERE ");
// Indexes into kIDXColumns: columns 0 to 3 are the keys copied as integers and 4 to 11 the texts.
// idxStoredColumns counts the selected columns, one fewer than kColumns, because column 12 is
// computed.
enum IDXColumn { idxPk, idxCustomerPk, idxFirstText = 4, idxStoredColumns = 12 };

// Appends a stored row to the list: a key that is Null or no whole number stays empty, column 12
// is the position from 1 in load order.
template <typename Row> void appendIDXRow(GridArray& list, const Row& row) {
    // Only value(int) is used, so this works with both QSqlQuery and QSqlRecord. Because r is the
    // row's index in the target list, the position in column 12 restarts at 1 for each list.
    const int r = list.appendRow();
    for (int c = 0; c < idxFirstText; ++c) {
        const QVariant v = row.value(c);
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!SqlUtil::isNull(v) && ok)
            list.setValue(r, c, static_cast<qint32>(n));
    }
    for (int c = idxFirstText; c < idxStoredColumns; ++c)
        list.setValue(r, c, SqlUtil::text(row.value(c)));
    list.setValue(r, 12, static_cast<qint32>(r + 1));
}

} // namespace

bool clsPatientInsuDisease::GetIDXInfo(QSqlDatabase cnCon, qint32 lngCustPK, int intYear,
                                       int intMonth, GridArray& xIDXList) {
    xIDXList.redim(0, kColumns);
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q,
                         kIDXColumns + QStringLiteral("IDX_Customer_PK=? AND IDX_Year=? AND "
                                                      "IDX_Month=? ORDER BY IDX_Main DESC, "
                                                      "IDX_Order, IDX_PK"),
                         {lngCustPK, intYear, intMonth}))
        return false;
    while (q.next())
        appendIDXRow(xIDXList, q);
    return true;
}

bool clsPatientInsuDisease::GetMonthIDXInfo(QSqlDatabase cnCon, int intYear, int intMonth,
                                            QHash<qint32, GridArray>& lists, QString& strCause) {
    lists.clear();
    QList<QSqlRecord> rows;
    if (!SqlUtil::readAll(cnCon,
                          kIDXColumns + QStringLiteral("IDX_Year=? AND IDX_Month=? ORDER BY "
                                                       "IDX_Customer_PK, IDX_Main DESC, "
                                                       "IDX_Order, IDX_PK"),
                          {intYear, intMonth}, rows, strCause))
        return false;
    for (const QSqlRecord& row : rows) {
        const qint32 pk = static_cast<qint32>(SqlUtil::number(row.value(idxCustomerPk)));
        auto it = lists.find(pk);
        if (it == lists.end())
            it = lists.insert(pk, GridArray(0, kColumns));
        // Rows arrive sorted by customer first, so each patient's list receives its rows in the
        // same order GetIDXInfo would load them.
        appendIDXRow(*it, row);
    }
    return true;
}

int clsPatientInsuDisease::GetLastYearMonth(QSqlDatabase cnCon, qint32 lngCustPK, int intBaseYear,
                                            int intBaseMonth, int& intLastYear, int& intLastMonth) {
    intLastYear = 0;
    intLastMonth = 0;
    QSqlQuery q(cnCon);
    // Picks the latest year and month strictly before the base. For base month 3 of year Y, any
    // earlier year qualifies, and within year Y only months 1 and 2.
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT idx_year, idx_month From t_InsuDisease WHERE "
                                        "idx_customer_pk=? AND ((idx_year<?) OR (idx_year<=? AND "
                                        "idx_month<?)) ORDER BY idx_year DESC, idx_month DESC "
                                        "LIMIT 1"),
                         {lngCustPK, intBaseYear, intBaseYear, intBaseMonth}))
        return -1;
    if (!q.next())
        return 0;
    intLastYear = static_cast<int>(SqlUtil::number(q.value(0)));
    intLastMonth = static_cast<int>(SqlUtil::number(q.value(1)));
    return 1;
}

bool clsPatientInsuDisease::DeleteMonth(QSqlDatabase cnCon, qint32 lngCustPK, int intYear,
                                        int intMonth) {
    return SqlUtil::exec(cnCon,
                         QStringLiteral("DELETE FROM t_InsuDisease WHERE IDX_Customer_PK=? AND "
                                        "IDX_Year=? AND IDX_Month=?"),
                         {lngCustPK, intYear, intMonth});
}

bool clsPatientInsuDisease::InsertRow(QSqlDatabase cnCon, qint32 lngCustPK, int intYear,
                                      int intMonth, const GridArray& xList, int row) {
    QVariantList values{lngCustPK, intYear, intMonth};
    // Only text columns 4 to 11 come from the list. Customer, year and month come from the
    // arguments, so columns 0 to 3 of the row are never written.
    for (int c = 4; c <= 11; ++c)
        values << SqlUtil::textOrEmpty(TextUtil::trimBlanks(xList.text(row, c)));
    const QVariant position = xList.value(row, 12);
    qint64 order = 0;
    // An empty position is stored as 0. A position that is no whole number fails the row, and with
    // it the whole of WriteIDXInfo before commit.
    if (!isEmptyCell(position)) {
        bool ok = false;
        order = position.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return false;
    }
    values << order;
    return SqlUtil::exec(cnCon,
                         QStringLiteral("INSERT INTO t_InsuDisease (IDX_Customer_PK, IDX_Year, "
                                        "IDX_Month, IDX_DxName, IDX_DxCode, IDX_DxKwaMok, "
                                        "IDX_TukJung, IDX_SangHae, IDX_StartDate, IDX_DateCount, "
                                        "IDX_Main, IDX_Order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                        "?, ?, ?)"),
                         values);
}

bool clsPatientInsuDisease::WriteIDXInfo(QSqlDatabase cnCon, qint32 lngCustPK, int intYear,
                                         int intMonth, const GridArray& xIDXList) {
    // Main rows first (flag descending as text), then by position.
    std::vector<int> order(static_cast<size_t>(xIDXList.rowCount()));
    std::iota(order.begin(), order.end(), 0);
    if (order.size() >= 2) {
        // Row indexes are sorted, so the list itself stays untouched. Comparing the flag text in
        // descending order puts "M" before an empty flag, and stable_sort keeps equal rows in list
        // order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int flag = xIDXList.text(a, 11).compare(xIDXList.text(b, 11));
            if (flag != 0)
                return flag > 0;
            return positionKey(xIDXList.value(a, 12)) < positionKey(xIDXList.value(b, 12));
        });
    }
    // The month's list is replaced whole: a failure keeps the earlier list instead of leaving
    // the month without diseases or with half of them.
    SqlTransaction tr(cnCon);
    if (!tr.active())
        return false;
    if (!DeleteMonth(cnCon, lngCustPK, intYear, intMonth))
        return false;
    for (int row : order)
        if (!InsertRow(cnCon, lngCustPK, intYear, intMonth, xIDXList, row))
            return false;
    return tr.commit();
}

int clsPatientInsuDisease::ExistInList(const GridArray& xTest, const QString& strDxName) {
    // Both sides are trimmed with TextUtil::trimBlanks, so names that differ only in surrounding
    // blanks match; the comparison is case-sensitive.
    const QString wanted = TextUtil::trimBlanks(strDxName);
    for (int r = 0; r < xTest.rowCount(); ++r)
        if (TextUtil::trimBlanks(xTest.text(r, 4)) == wanted)
            return r;
    return -1;
}

qint32 clsPatientInsuDisease::InsertOrEditList(GridArray& xTarget, const QString& strDxName,
                                               const QString& strDxCode, const QString& strDxKwaMok,
                                               const QString& strStartDate, int intDateCount) {
    // A narrower list is widened to 13 columns with its rows kept, so the writes below to columns
    // up to 11 stay in range.
    if (xTarget.colCount() < kColumns)
        xTarget.redimPreserve(xTarget.rowCount(), kColumns);
    const QString wanted = TextUtil::trimBlanks(strDxName);
    int lastMain = -1;
    for (int r = 0; r < xTarget.rowCount(); ++r) {
        // A matching name only gets its start date and day count replaced; its code, subject code
        // and flag stay as they are. lastMain matters only when no row matches.
        if (TextUtil::trimBlanks(xTarget.text(r, 4)) == wanted) {
            xTarget.setValue(r, 9, strStartDate);
            xTarget.setValue(r, 10, intDateCount);
            return r;
        }
        if (xTarget.text(r, 11) == QLatin1String("M"))
            lastMain = r;
    }
    // Example: flags M, M, empty give lastMain 1, so the new disease goes to row 2, after the main
    // rows; with no main row it goes to row 0. Columns 0 to 3 and the position stay empty.
    const int row = lastMain + 1;
    xTarget.insertRow(row);
    xTarget.setValue(row, 4, wanted);
    xTarget.setValue(row, 5, TextUtil::trimBlanks(strDxCode));
    xTarget.setValue(row, 6, TextUtil::trimBlanks(strDxKwaMok));
    xTarget.setValue(row, 7, QStringLiteral(""));
    xTarget.setValue(row, 8, QStringLiteral(""));
    xTarget.setValue(row, 9, strStartDate);
    xTarget.setValue(row, 10, intDateCount);
    xTarget.setValue(row, 11, QStringLiteral("M"));
    return row;
}

int clsPatientInsuDisease::RefillStartDateAndDateCount(GridArray& xTarget,
                                                       const QString& strStartDate,
                                                       int intDateCount) {
    for (int r = 0; r < xTarget.rowCount(); ++r) {
        if (isEmptyCell(xTarget.value(r, 9)))
            xTarget.setValue(r, 9, strStartDate);
        const QVariant& count = xTarget.value(r, 10);
        if (isEmptyCell(count) || isZeroCount(count))
            xTarget.setValue(r, 10, intDateCount);
    }
    return 1;
}
