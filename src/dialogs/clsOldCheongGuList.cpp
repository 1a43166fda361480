/*
 * Builds the earlier-claim list by scanning a folder for claim databases and reading each one's
 * claim-sheet figures through clsExtractEDIInformation. Each readable file becomes one grid row,
 * with its full path in the last column. Unless all are wanted, rows are filtered by month and
 * insurance kind; SortNewestFirst orders them as a separate step. ReadSelection reads a chosen row
 * again from its file, and DeleteClaimFile removes one database and reports whether its name is
 * now free.
 */
#include "clsOldCheongGuList.h"

#include "claim_output/clsEDICheongGu060.h"
#include "claim_output/clsExtractEDIInformation.h"
#include "platform/ComponentHome.h"
#include "platform/GuardedFolder.h"

#include <QDir>
#include <QFileInfo>

QStringList clsOldCheongGuList::Captions() {
    return {QStringLiteral("청구번호"), QStringLiteral("종별"),       QStringLiteral("구분"),
            QStringLiteral("건수"),     QStringLiteral("총진료비"),   QStringLiteral("본인부담"),
            QStringLiteral("청구액"),   QStringLiteral("진료일"),     QStringLiteral("진료의사"),
            QStringLiteral("차등지수"), QStringLiteral("차등청구액"), QStringLiteral("FileName")};
}

QString clsOldCheongGuList::ClaimFolder() {
    return ComponentHome::pathOf(clsEDICheongGu060::DataFolder(), QString());
}

void clsOldCheongGuList::MakeOldEDIList(GridArray& xList, bool bAll, int intInsuSelect, int intYear,
                                        int intMonth, const QString& strFolder) {
    // Clears earlier rows so a refill never keeps files that have since gone.
    xList.redim(0, ColumnCount);
    // The zero-padded claim-number prefix a claim must match: 2004 and 5 give "200405".
    const QString monthPrefix = QStringLiteral("%1%2")
                                    .arg(intYear, 4, 10, QLatin1Char('0'))
                                    .arg(intMonth, 2, 10, QLatin1Char('0'));
    const QString insuText = intInsuSelect == 0 ? QStringLiteral("보험") : QStringLiteral("보호");

    const QStringList files =
        QDir(strFolder).entryList({QStringLiteral("*.MDB")}, QDir::Files, QDir::Name);
    clsExtractEDIInformation extract;
    for (const QString& file : files) {
        const QString path = ComponentHome::pathOf(strFolder, file);
        QString cheongGuNum, insu, gubun, dateCount, doctorCount, chadungJisu, chadungCheonggu;
        qint32 count = 0, total = 0, bonin = 0, cheonggu = 0;
        // A file the extraction cannot read as a claim database (a non-zero return) is skipped
        // rather than listed.
        if (extract.ExtractOldEDIInformation(path, cheongGuNum, insu, gubun, count, total, bonin,
                                             cheonggu, dateCount, doctorCount, chadungJisu,
                                             chadungCheonggu) != 0)
            continue;
        if (!bAll && (cheongGuNum.left(6) != monthPrefix || insu != insuText))
            continue;
        const int r = xList.appendRow();
        xList.setValue(r, colCheongGuNum, cheongGuNum);
        xList.setValue(r, colInsuType, insu);
        xList.setValue(r, colGubun, gubun);
        xList.setValue(r, colCount, count);
        xList.setValue(r, colTotal, total);
        xList.setValue(r, colBonin, bonin);
        xList.setValue(r, colCheonggu, cheonggu);
        xList.setValue(r, colDateCount, dateCount);
        xList.setValue(r, colDoctorCount, doctorCount);
        xList.setValue(r, colChadungJisu, chadungJisu);
        xList.setValue(r, colChadungCheonggu, chadungCheonggu);
        xList.setValue(r, colFileName, path);
    }
}

void clsOldCheongGuList::SortNewestFirst(GridArray& xList) {
    // A list without the claim-number column is left unsorted instead of being sorted on a column
    // it lacks.
    if (xList.colCount() > colCheongGuNum)
        xList.sort({GridArray::SortKey{colCheongGuNum, false, false, Qt::CaseSensitive}});
}

clsOldCheongGuList::Selection clsOldCheongGuList::ReadSelection(const QString& strFileName) {
    Selection s;
    s.strFileName = strFileName;
    QString chadungCheonggu;
    qint32 count = 0, total = 0, bonin = 0, cheonggu = 0;
    // The count and money figures are read only to fill the call's arguments and are not handed
    // back. The extraction's return value is not tested here.
    clsExtractEDIInformation().ExtractOldEDIInformation(
        strFileName, s.strCheongGuNum, s.strInsuType, s.strGubun, count, total, bonin, cheonggu,
        s.strDateCount, s.strDoctorCount, s.strChadungJisu, chadungCheonggu);
    return s;
}

bool clsOldCheongGuList::DeleteClaimFile(const QString& strFileName) {
    // A claim database (or a link at its name, as itself); never what a link points to, never a
    // folder.
    GuardedFolder::RemoveFileAt(strFileName, nullptr, true);
    // Success is judged by what is at the path afterwards, so a file that was already missing also
    // gives true.
    return GuardedFolder::KindAt(strFileName) == GuardedFolder::Kind::None;
}
