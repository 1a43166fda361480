/*
 * Builds the month's health-insurance or medical-aid receipts into a candidate grid. The clerk
 * moves visits from it into a selected list, which is kept sorted by name, SN and date and holds
 * no two rows with the same patient key and date. The candidate, selected and check grids share
 * their leading column indices, so MakeCheckList and UnflaggedRows copy cells by index.
 * TestPreCheongGu comes after the selection. It asks for an earlier claim, hands a check list with
 * a false flag on each row to the IMirrun component, and reports on the result. When the result is
 * 1 and the clerk agrees, it replaces the selection with the rows whose flag is not set.
 */
#include "clsInsuCustSelection.h"

#include "IMirrun.h"
#include "ISelectOldCheongGuDialog.h"
#include "modDialogSupport.h"
#include "platform/ComponentRegistry.h"
#include "platform/EdiError.h"
#include "platform/Services.h"
#include "platform/SqlUtil.h"

#include <QSqlQuery>

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString kCheckTitle = QStringLiteral("누락분 원청구 대상 검사");
const QString kCheckErrorTitle = QStringLiteral("누락분 원청구 대상 검사 오류");
const QString kSearchTitle = QStringLiteral("수진자 성명 검색");

// Amounts and keys both go through this cast. A key read from a candidate row and a key read from
// a selected row therefore compare the same way.
qint32 wholeCell(const QVariant& v) {
    return static_cast<qint32>(SqlUtil::number(v));
}

// Accepts a QDate, a QDateTime or ISO text, so a date stored in either grid compares equal to a
// QDate.
QDate dateOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(SqlUtil::text(v).left(10), Qt::ISODate);
}

// The component's result as a 16-bit whole number; nothing when it is none.
std::optional<int> resultNumber(const QVariant& v) {
    // None, as well as any value that is not a finite number, leads to the component-failure
    // notice.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    // The value is rounded to the nearest whole number: 1.4 gives 1 and -0.6 gives -1. A value
    // outside qint16, such as 40000, gives nothing.
    const double r = std::nearbyint(d);
    if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<int>(r);
}

} // namespace

QStringList clsInsuCustSelection::Captions() {
    return {QStringLiteral("수진자"), QStringLiteral("챠트번호"), QStringLiteral("진료일"),
            QStringLiteral("청구액"), QStringLiteral("본인부담"), QStringLiteral("Customer_PK")};
}

QString clsInsuCustSelection::WindowCaption(int intInsuSelect, int intYear, int intMonth) {
    // Arguments 0, 2024 and 3 give "...-2024년 3월 [보험]". Any other insurance value gives "[보호]".
    return QStringLiteral("보험급여 누락원청구 수진자 선택-") + QString::number(intYear) +
           QStringLiteral("년 ") + QString::number(intMonth) +
           (intInsuSelect == 0 ? QStringLiteral("월 [보험]") : QStringLiteral("월 [보호]"));
}

QStringList clsInsuCustSelection::CalcuTypes(int intInsuSelect) {
    // Any value other than 0 takes the second set. Both sets hold four codes, and MakeInsuCustList
    // binds all four.
    if (intInsuSelect == 0)
        return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("6")};
    return {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("9")};
}

int clsInsuCustSelection::MakeInsuCustList(QSqlDatabase cnCon, int intInsuSelect, int intYear,
                                           int intMonth, GridArray& xCandidates) {
    // The result is -1 for a bad month or a closed connection, and 0 on success, even when no rows
    // match.
    xCandidates.redim(0, CandidateColumns);
    const QDate first(intYear, intMonth, 1);
    if (!first.isValid() || !cnCon.isValid() || !cnCon.isOpen())
        return -1;
    // The next month's first day closes the range, so a visit date written with a time of day
    // on the month's last day still belongs to the month.
    const QDate next = first.addMonths(1);
    const QStringList types = CalcuTypes(intInsuSelect);
    // GROUP BY runs over every selected column, so receipts that are identical in patient, date,
    // amounts and type merge into one candidate.
    const QString sql = QStringLiteral(
        "SELECT Receipt.Customer_PK, Receipt.TxDate, Receipt.Bonin_Money, "
        "Receipt.CheongGu_Money, Receipt.Calcu_Type, Customer.Name, Customer.SN "
        "FROM Receipt INNER JOIN Customer ON (Receipt.Customer_PK=Customer.Customer_PK) "
        "WHERE (Receipt.TxDate >= ? AND Receipt.TxDate < ?) AND "
        "(Receipt.Calcu_Type=? Or Receipt.Calcu_Type=? Or Receipt.Calcu_Type=? Or "
        "Receipt.Calcu_Type=?) "
        "GROUP BY Customer.Name, Customer.SN, Receipt.TxDate, Receipt.Customer_PK, "
        "Receipt.Bonin_Money, Receipt.CheongGu_Money, Receipt.Calcu_Type "
        "ORDER BY Customer.Name, Receipt.Customer_PK, Receipt.TxDate, Receipt.CheongGu_Money, "
        "Receipt.Bonin_Money, Receipt.Calcu_Type");
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q, sql,
                         {first.toString(Qt::ISODate), next.toString(Qt::ISODate), types.at(0),
                          types.at(1), types.at(2), types.at(3)}))
        return -1;
    while (q.next()) {
        const QDate d = dateOf(q.value(1));
        if (!d.isValid() || SqlUtil::isNull(q.value(0)))
            continue; // a receipt without a visit date or patient cannot be claimed
        const int r = xCandidates.appendRow();
        xCandidates.setValue(r, colName, SqlUtil::text(q.value(5)));
        xCandidates.setValue(r, colSN, SqlUtil::text(q.value(6)));
        xCandidates.setValue(r, colTxDate, d);
        xCandidates.setValue(r, colCheongGu, wholeCell(q.value(3)));
        xCandidates.setValue(r, colBonin, wholeCell(q.value(2)));
        xCandidates.setValue(r, colCustomerPK, wholeCell(q.value(0)));
        xCandidates.setValue(r, colCalcuType, SqlUtil::text(q.value(4)));
    }
    return 0;
}

GridArray clsInsuCustSelection::EmptySelected() {
    // Zero rows and SelectedColumns columns: the shape that AppendInsuCustSelected and
    // UnflaggedRows expect.
    return GridArray(0, SelectedColumns);
}

int clsInsuCustSelection::FindInsuCustSelected(const GridArray& xSelected, qint32 lngCustomerPK,
                                               const QDate& dTxDate) {
    // A linear scan that matches on patient key and on the date, which is read through dateOf.
    for (int r = 0; r < xSelected.rowCount(); ++r) {
        if (wholeCell(xSelected.value(r, colCustomerPK)) == lngCustomerPK &&
            dateOf(xSelected.value(r, colTxDate)) == dTxDate)
            return r;
    }
    return -1;
}

int clsInsuCustSelection::AppendInsuCustSelected(GridArray& xSelected, const QString& strName,
                                                 const QString& strSN, const QDate& dTxDate,
                                                 qint32 lngCheongGu, qint32 lngBonin,
                                                 qint32 lngCustomerPK) {
    const int found = FindInsuCustSelected(xSelected, lngCustomerPK, dTxDate);
    // On a duplicate, the existing row's index is returned. Nothing is added, and the amounts
    // passed in are ignored.
    if (found >= 0)
        return found;
    // A grid that is too narrow is widened, and its rows are kept.
    if (xSelected.colCount() < SelectedColumns)
        xSelected.redimPreserve(xSelected.rowCount(), SelectedColumns);
    const int r = xSelected.appendRow();
    xSelected.setValue(r, colName, strName);
    xSelected.setValue(r, colSN, strSN);
    xSelected.setValue(r, colTxDate, dTxDate);
    xSelected.setValue(r, colCheongGu, lngCheongGu);
    xSelected.setValue(r, colBonin, lngBonin);
    xSelected.setValue(r, colCustomerPK, lngCustomerPK);
    // Dates are held as dates, whose text is YYYY-MM-DD, so text order is date order.
    xSelected.sort(
        {GridArray::SortKey{colName}, GridArray::SortKey{colSN}, GridArray::SortKey{colTxDate}});
    // The sort can move the new row, so it is looked up again. The result is its index after
    // sorting.
    return FindInsuCustSelected(xSelected, lngCustomerPK, dTxDate);
}

int clsInsuCustSelection::AddVisit(const GridArray& xCandidates, int intRow, GridArray& xSelected) {
    if (intRow < 0 || intRow >= xCandidates.rowCount())
        return -1;
    // Calcu_Type is not carried into the selected list.
    return AppendInsuCustSelected(xSelected, xCandidates.text(intRow, colName),
                                  xCandidates.text(intRow, colSN),
                                  dateOf(xCandidates.value(intRow, colTxDate)),
                                  wholeCell(xCandidates.value(intRow, colCheongGu)),
                                  wholeCell(xCandidates.value(intRow, colBonin)),
                                  wholeCell(xCandidates.value(intRow, colCustomerPK)));
}

int clsInsuCustSelection::AddPatient(const GridArray& xCandidates, int intRow,
                                     GridArray& xSelected) {
    if (intRow < 0 || intRow >= xCandidates.rowCount())
        return -1;
    const qint32 pk = wholeCell(xCandidates.value(intRow, colCustomerPK));
    int last = -1;
    for (int r = 0; r < xCandidates.rowCount(); ++r)
        if (wholeCell(xCandidates.value(r, colCustomerPK)) == pk)
            last = AddVisit(xCandidates, r, xSelected);
    return last;
}

int clsInsuCustSelection::AddAll(const GridArray& xCandidates, GridArray& xSelected) {
    int last = -1;
    for (int r = 0; r < xCandidates.rowCount(); ++r)
        last = AddVisit(xCandidates, r, xSelected);
    return last;
}

int clsInsuCustSelection::FindName(const GridArray& xCandidates, int intFromRow,
                                   const QString& strText) {
    // A negative start is clamped to 0. The match is a case-insensitive substring of the name.
    for (int r = std::max(0, intFromRow); r < xCandidates.rowCount(); ++r)
        if (xCandidates.text(r, colName).contains(strText, Qt::CaseInsensitive))
            return r;
    return -1;
}

int clsInsuCustSelection::SearchName(const GridArray& xCandidates, int intCurrentRow,
                                     const QString& strText, bool* bSelect) {
    // Defaults to true, so the early returns below leave the flag set.
    if (bSelect)
        *bSelect = true;
    // Blank text, an empty grid or a current row past the end returns -1 without any message.
    if (strText.trimmed().isEmpty() || intCurrentRow >= xCandidates.rowCount() ||
        xCandidates.rowCount() == 0)
        return -1;
    // The search starts below the current row, so searching again steps to the next match.
    const int found = FindName(xCandidates, intCurrentRow + 1, strText);
    if (found >= 0)
        return found;
    // Declining the restart returns -1.
    if (!Services::messages().ask(kSearchTitle,
                                  {QStringLiteral("더 이상 [") + strText +
                                       QStringLiteral("] 수진자를 검색할 수 없습니다."),
                                   QStringLiteral("처음부터 다시 검색하시겠습니까?")},
                                  true, MessageService::Icon::Information))
        return -1;
    // A search from row 0 can find the current row again when it is the only match.
    const int again = FindName(xCandidates, 0, strText);
    if (again >= 0)
        return again;
    // Nowhere at all: the search stays on the first row, where it looked last, but selects
    // nothing, so no row looks found.
    Services::messages().notice(kSearchTitle, {QStringLiteral("[") + strText +
                                               QStringLiteral("] 수진자를 검색할 수 없습니다.")});
    if (bSelect)
        *bSelect = false;
    return 0;
}

GridArray clsInsuCustSelection::MakeCheckList(const GridArray& xSelected) {
    // Each row copies the selected columns, and its flag column starts false.
    GridArray check(xSelected.rowCount(), CheckColumns);
    for (int r = 0; r < xSelected.rowCount(); ++r) {
        // Cells missing from a narrower selected grid are left unset.
        for (int c = 0; c < SelectedColumns && c < xSelected.colCount(); ++c)
            check.setValue(r, c, xSelected.value(r, c));
        check.setValue(r, colClaimed, false);
    }
    return check;
}

GridArray clsInsuCustSelection::UnflaggedRows(const GridArray& xCheckList) {
    // The precondition is that the grid has the flag column. Without it, RangeError is thrown.
    if (xCheckList.colCount() < CheckColumns)
        throw RangeError(QStringLiteral("The check list has no flag column."));
    GridArray kept = EmptySelected();
    for (int r = 0; r < xCheckList.rowCount(); ++r) {
        const QVariant flag = xCheckList.value(r, colClaimed);
        // A null flag counts as not claimed, so the row is kept.
        if (!SqlUtil::isNull(flag) && flag.toBool())
            continue;
        const int k = kept.appendRow();
        // Only the selected columns are copied, so the flag is dropped and the kept rows match
        // EmptySelected's shape.
        for (int c = 0; c < SelectedColumns; ++c)
            kept.setValue(k, c, xCheckList.value(r, c));
    }
    return kept;
}

void clsInsuCustSelection::TestPreCheongGu(QWidget* frmOwner, int intInsuSelect, int intYear,
                                           int intMonth, GridArray& xSelected) {
    QString cheongGuNum, insuType, gubun, doctorCount, dateCount, chadungJisu, fileName;
    // A cancelled choice returns with xSelected unchanged.
    if (!ISelectOldCheongGuDialog::instance().RetrieveOldCheongGuSelect(
            frmOwner, intInsuSelect, intYear, intMonth, cheongGuNum, insuType, gubun, doctorCount,
            dateCount, chadungJisu, fileName))
        return;

    GridArray checkList;
    std::optional<int> result;
    try {
        // The component is created on every check. A failure to create it, an exception it throws,
        // and any exception from MakeCheckList are all caught below.
        std::shared_ptr<IMirrun> mirrun =
            ComponentRegistry::create<IMirrun>(QString::fromLatin1(IMirrun::ProgId));
        // Scoped to the try block, so the cursor is restored before any message shows.
        modDialogSupport::WaitCursor wait;
        checkList = MakeCheckList(xSelected);
        QString path = fileName;
        result = resultNumber(mirrun->RemoveEDICustomerTxDate(checkList, path));
    } catch (...) {
        // Any exception is treated as having no result, which leads to the component-failure
        // notice.
        result.reset();
    }

    const auto componentFailed = [] {
        Services::messages().notice(
            kCheckErrorTitle,
            {QStringLiteral(
                 "누락분 원청구 대상 검사를 위한 구성요소가 제대로 설치되어 있지 않습니다."),
             QStringLiteral("다시 시도해 보시고 오류가 지속되면 개발사로 문의하십시오.")});
    };
    if (!result) {
        componentFailed();
        return;
    }
    // From the messages: -1 means the file is not a proper claim file, 0 means every row was
    // checked and none was claimed already, and 1 means some rows were claimed already. Other
    // values return silently.
    switch (*result) {
    case -1:
        Services::messages().notice(
            kCheckErrorTitle,
            {QStringLiteral("누락분 원청구 검사 대상 파일이 적정한 청구서 파일이 아닙니다.")});
        return;
    case 0:
        Services::messages().notice(
            kCheckTitle,
            {QStringLiteral("누락분 원청구 대상 목록의 내용을 모두 검사하였습니다."),
             QStringLiteral("현재 목록으로 누락분 원청구를 수행하거나, 다른 청구서를"),
             QStringLiteral("선택하여 누락분 원청구 대상 검사 작업을 수행할 수 있습니다.")});
        return;
    case 1: {
        if (!Services::messages().ask(
                kCheckTitle,
                {QStringLiteral("누락분 원청구 대상 목록에 기존에 이미 청구된 내용이 있습니다."),
                 QStringLiteral("중복된 목록을 자동으로 제거하시겠습니까?")},
                true))
            return;
        // The filtering goes into a temporary, so an EdiError leaves xSelected unchanged.
        GridArray kept;
        try {
            kept = UnflaggedRows(checkList);
        } catch (const EdiError&) {
            componentFailed();
            return;
        }
        // The kept rows come in check-list order, which is xSelected's sorted order, so the sort
        // still holds.
        xSelected = kept;
        return;
    }
    default:
        return;
    }
}
