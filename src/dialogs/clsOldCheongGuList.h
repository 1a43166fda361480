#pragma once

#include "platform/GridArray.h"

#include <QString>
#include <QStringList>

// The claim databases that earlier claim-file runs left in the claim-database folder, as the
// earlier-claim list of the claim-choice window: one row per claim database with the figures of
// its claim sheet. No window and no state.
class clsOldCheongGuList {
public:
    enum Column {
        colCheongGuNum = 0,
        colInsuType,
        colGubun,
        colCount,
        colTotal,
        colBonin,
        colCheonggu,
        colDateCount,
        colDoctorCount,
        colChadungJisu,
        colChadungCheonggu,
        colFileName,
        ColumnCount
    };

    // The grid's captions, column by column.
    static QStringList Captions();

    // EDI_DATA_060 in the component's folder, with a closing separator.
    static QString ClaimFolder();

    // Refills the list from the folder: every *.MDB that reads as a claim database, in file-name
    // order. Unless bAll, only the claims of the month (the claim number begins with YYYYMM) and
    // of the insurance kind ("보험" for 0, "보호" for any other value); every claim kind is kept.
    static void MakeOldEDIList(GridArray& xList, bool bAll, int intInsuSelect, int intYear,
                               int intMonth, const QString& strFolder = ClaimFolder());

    // Newest claim number first.
    static void SortNewestFirst(GridArray& xList);

    // What a confirmed choice hands back, read again from the file itself.
    struct Selection {
        QString strCheongGuNum;
        QString strInsuType;
        QString strGubun;
        QString strDoctorCount;
        QString strDateCount;
        QString strChadungJisu;
        QString strFileName;
    };
    static Selection ReadSelection(const QString& strFileName);

    // Removes the claim database from the disk. True when no file of that name is left (also when
    // it was already gone); false when it could not be removed.
    static bool DeleteClaimFile(const QString& strFileName);
};
