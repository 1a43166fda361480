#pragma once

#include "platform/GridArray.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class AnnotationControl;
class ImageControl;
class PictureBox;

// Access to the clinic's treatment records: one Detail row per treatment item of a visit with
// its SubDetail rows (herbs or acupuncture points). Stateless; every member takes the open
// connection to the clinic's main database and opens and closes its own result sets.
//
// Sub-detail list: a GridArray of six columns, one row per SubDetail row:
//   0 DrugName, 1 herb quantity, 2 DrugUnit, 3 DrugHand, 4 PointName, 5 PointBosa.
// Point-list text: point names joined by "," without blanks, in list order.
//
// Number lists (visit days, patient keys) hold the values from index 0 in result order; an
// empty list means none (upper bound size() - 1 = -1).
class clsProgressData {
public:
    // Writes one treatment record (the Detail row and one SubDetail row per list row) in one
    // transaction. Column 1 of the list is read as the number of the text "0" followed by the
    // cell ("04" gives 4, an empty cell 0); a cell that is not a number fails the call. True when
    // committed; false when rolled back, and then no row of the record remains.
    static bool AddProgress(QSqlDatabase cnCon, qint32 lngfCustomer_PK, const QString& strfSN,
                            const QDate& dfTxDate, const QString& strfTxTime,
                            const QString& strfTxItem, const QString& strfDxName,
                            const QString& strfPxCode, const QString& strfPxName, int intfTxCount,
                            bool bfInsuYes, bool bfInsuDone, const QString& strfTxDoctor,
                            const QString& strfInsuCode, int intfIsDrug, qint32 lngfMoney,
                            const GridArray& xSubDetail, float sglDayTu = 0.0f,
                            int intChimETCTag = 0, int intBoninPercent = 0,
                            bool bIsYakChimDrug = false);

    // Writes a treatment record with the prescription columns (ChupSu, PakSu, Weight and the four
    // notes) instead of the needling tag, patient share and herbal-acupuncture flag, all or
    // nothing in one transaction. The new Detail_PK, or -1 when anything failed (nothing stays).
    static qint32 AddProgressNewVersion(
        QSqlDatabase cnCon, qint32 lngfCustomer_PK, const QString& strfSN, const QDate& dfTxDate,
        const QString& strfTxTime, const QString& strfTxItem, const QString& strfDxName,
        const QString& strfPxCode, const QString& strfPxName, int intfTxCount, bool bfInsuYes,
        bool bfInsuDone, const QString& strfTxDoctor, const QString& strfInsuCode, int intfIsDrug,
        qint32 lngfMoney, const GridArray& xSubDetail, float sglDayTu = 0.0f, int intChupSu = 0,
        int intPakSu = 0, int intWeight = 0, const QString& strETCNote = QString(),
        const QString& strEatDirection = QString(), const QString& strNote1 = QString(),
        const QString& strNote2 = QString());

    // The herbal drug items of the patient on that date as text ("보험처방 : ..." or
    // "일반진료 : ..." lines, the herbs of a general item four to a line) and the doctor of the
    // last one. strDrugDoctor keeps its value when there is none. Throws on a database failure.
    static bool GetDrugProgress2String(QSqlDatabase cnCon, qint32 lngCustomer_PK,
                                       const QDate& dTxDate, QString& strDrug,
                                       QString& strDrugDoctor);

    // Reads the Detail row with that key and its SubDetail rows (largest DrugWeight first).
    // Column 1 of the list holds the text "0" followed by the weight's decimal text ("04",
    // "03.5", "0" for none); readers that need the number take its numeric value. Empty
    // TxCount, DayTu, IsDrug, ChimETCTag and BoninPercent read as 0, an empty IsYakChim as false.
    // Always true when it returns; a database failure, a key without a row or an empty InsuYes
    // or TxMoney throws DatabaseError, outputs set before that keep their values.
    static bool GetProgress(QSqlDatabase cnCon, qint32 lngDetail_PK, QString& strTxItem,
                            QString& strDxName, QString& strPxCode, QString& strPxName,
                            int& intTxCount, float& sglTxDayTu, bool& bInsuYes, int& intIsDrug,
                            qint32& lngMoney, QString& strTxDoctor, GridArray& xSubDetail,
                            int* intChimETCTag = nullptr, int* intBoninBudam = nullptr,
                            bool* bYakChimDrug = nullptr);

    // Number of Detail rows of the patient on that date; 0 when none or the query fails.
    static int ExistProgress(QSqlDatabase cnCon, qint32 lngCustomerPK, const QDate& dTxDate);

    // "first date / last date / count회" of the patient's records for one diagnosis (count
    // right-aligned in five characters); empty when nothing is found or the query fails.
    static QString GetSummaryTreatInfo(QSqlDatabase cnCon, const QString& strCustSN,
                                       const QString& strDxName);

    // The patient's insured visits of the month (Bonin_Money or CheongGu_Money above 0) as a list
    // of two columns: day of the month, Calcu_Type. False (with a message) when the query fails.
    // Throws ArgumentError when year and month do not form a date.
    static bool GetInsuVisited(QSqlDatabase cnCon, qint32 CustSerial, int YearNum, int MonthNum,
                               GridArray& xVisitedDate);

    // The days of the patient's general visits of the month (General_Money above 0).
    static bool GetGeneralVisited(QSqlDatabase cnCon, qint32 CustSerial, int YearNum, int MonthNum,
                                  QList<int>& VisitedDate);

    // First and last visit with money (any money column other than 0). Both outputs are first
    // set to 30 December 1899. 1 found, 0 none, -1 the query failed.
    static int GetFirstAndLastTreatDate(QSqlDatabase cnCon, qint32 lngCustPK, QDate& dFirstTreat,
                                        QDate& dLastTreat);

    // Chart history: free notes, visit pictures and chart images (clsProgressDataHistory.cpp).
    // None of these shows a message; dates are compared as 'YYYY-MM-DD'.

    // Free chart notes (DetailComment), per patient and visit date. AddComment writes the two
    // key columns only and does not look for an existing row (ExistComment serves the caller).
    // True when inserted / when a row exists / when the delete ran (also with nothing to delete).
    static bool AddComment(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate);
    static bool ExistComment(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate);
    // The two notes of the first row (Null as empty text): 1 read, 0 no row, -1 query failed;
    // both texts are emptied first.
    static int ReadComment(QSqlDatabase cnCon, qint32 lngCustPK, const QDate& dTxDate,
                           QString& strMemo1, QString& strMemo2);
    static bool DeleteComment(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate);
    // SQL text listing name, sn and recent of the patients with a note row whose Comment1 (or
    // whose Comment2) holds all words (bAndConn) or any word. Empty words are skipped, the others
    // pass through SqlQuote; '%' and '_' keep their LIKE meaning. An empty text when all three
    // words are empty: there is nothing to search.
    static QString MakeCommentSearchSQL(const QString& strSearch1, const QString& strSearch2,
                                        const QString& strSearch3, bool bAndConn);

    // Visit pictures (DetailPicture): per patient and visit date one row of slots "Picture" +
    // slot number, each a ZIP archive of one bitmap. Load and save work on the first row.
    static bool AddPicture(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate);
    static bool ExistPicture(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate);
    static bool DeletePicture(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate);
    // True when the slot held a picture and the box now shows it; otherwise the box keeps what
    // it showed.
    static bool LoadProgressPicture(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate,
                                    int intSlot, PictureBox& picTarget);
    // True when the box's image is stored in the slot. False, with the slot unchanged, when there
    // is no row, the picture cannot be made or the row cannot be written.
    static bool SaveProgressPicture(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate,
                                    int intSlot, PictureBox& picSource);

    // Chart images with annotations (ChartImage). AddPictureNew returns the key of the row this
    // call inserted; it, DeletePictureNew and LoadPictureNew throw DatabaseError when the
    // database fails.
    static qint32 AddPictureNew(QSqlDatabase cnCon, qint32 lngCustomer_PK,
                                const QDate& dCreateDate);
    static bool DeletePictureNew(QSqlDatabase cnCon, qint32 lngImage_PK);
    // Sets both sizes (bytes, 0 for none) when the row exists. True when the row has an image and
    // the image (and the annotations, when there are any) were loaded into the controls; a row
    // without an image leaves both controls alone.
    static bool LoadPictureNew(QSqlDatabase cnCon, qint32 lngImage_PK, ImageControl& ixpTarget,
                               qint32& lngImageSize, AnnotationControl& nxpTarget,
                               qint32& lngAnnotationSize);
    // Stores the image and the annotations together: True when both were made and the row was
    // written; otherwise False and the row keeps what it held (also for a key without a row).
    static bool SavePictureNew(QSqlDatabase cnCon, qint32 lngImage_PK, ImageControl& ixpSource,
                               AnnotationControl& nxpSource);
    // As LoadPictureNew, with the image's bytes written to the file (replacing it).
    static bool LoadPictureNewFile(QSqlDatabase cnCon, qint32 lngImage_PK,
                                   const QString& strTargetFileName, qint32& lngImageSize,
                                   AnnotationControl& nxpTarget, qint32& lngAnnotationSize);
    // As SavePictureNew, with the image taken byte for byte from the file.
    static bool SavePictureNewFile(QSqlDatabase cnCon, qint32 lngImage_PK,
                                   const QString& strSourceFileName, AnnotationControl& nxpSource);
    // The image of a period, loaded as LoadPictureNew does. First: the earliest image in the
    // period, else the latest on or before the start, else the earliest on or after the end.
    // Last: the latest in the period, else the earliest on or after the end, else the latest on
    // or before the start. 1 loaded; 0 no image at all (dTargetDate untouched) or the chosen
    // one could not be shown (dTargetDate set); -1 the images could not be read. Never throws.
    static int GetPictureNewFirstPeriod(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                        const QDate& dStartDate, const QDate& dEndDate,
                                        QDate& dTargetDate, ImageControl& ixpTarget,
                                        qint32& lngImageSize, AnnotationControl& nxpTarget,
                                        qint32& lngAnnotationSize);
    static int GetPictureNewLastPeriod(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                       const QDate& dStartDate, const QDate& dEndDate,
                                       QDate& dTargetDate, ImageControl& ixpTarget,
                                       qint32& lngImageSize, AnnotationControl& nxpTarget,
                                       qint32& lngAnnotationSize);

    // Deletes the SubDetail rows of one Detail row; the Detail row stays. Throws on failure.
    static bool DeleteProgressDetail(QSqlDatabase cnCon, qint32 lngDetailPK);

    // Delete a visit's treatment records (sub rows and Detail rows together, all or nothing).
    // The first three throw DatabaseError when the deletion fails; nothing is deleted then.
    static bool DeleteProgressDate(QSqlDatabase cnCon, qint32 lngCustomerPK, const QDate& dfTxDate);
    static bool DeleteProgressInsu(QSqlDatabase cnCon, qint32 lngCustomerPK, const QDate& dfTxDate);
    static bool DeleteProgressGen(QSqlDatabase cnCon, qint32 lngCustomerPK, const QDate& dfTxDate);
    // Insured records that are herbal drug items or whose InsuCode begins with 30. False with a
    // message when the selection fails; false without one when the deletion fails (rolled back).
    static bool DeleteProgressInsuDrug(QSqlDatabase cnCon, qint32 lngCustPK, const QDate& dTxDate);

    // 1 when the record has a SubDetail row with that herb (point) name, 0 not, -1 query failed.
    static int UsedDrugInProgress(QSqlDatabase cnCon, const QString& strDrugName,
                                  qint32 lngDetailPK);
    static int UsedPointInProgress(QSqlDatabase cnCon, const QString& strPointName,
                                   qint32 lngDetailPK);

    // Distinct diagnosis names of the patient's insured records in the period (both ends
    // included), one column. 0 found, -1 none, -2 the query failed.
    static int GetInsuDxName(QSqlDatabase cnCon, qint32 lngCustomerPK, const QDate& dTxDateStart,
                             const QDate& dTxDateEnd, GridArray& XDxName);

    // Distinct patients with Detail rows in the period; false when the query failed.
    static bool GetTreatedCustomer(QSqlDatabase cnCon, const QDate& dStart, const QDate& dEnd,
                                   QList<qint32>& lngTreatedPK);

    // Every Customer_PK of Customer; false when the query failed.
    static bool GetAllCustomerPK(QSqlDatabase cnCon, QList<qint32>& lngCustPK);

    // Chart-history grid rows of a patient's notes and treatment items, and the day's detail
    // lists (clsProgressDataHistory.cpp). Period list: four columns (visit date text, kind label,
    // text, kind code), both ends of the period included; day summary: three columns (kind label,
    // text, kind code). Note rows come first (kind 11 "프리노트"), then item rows: 102 "보험진료",
    // 103 "보험/본인" (not insured, patient share 100), 101 "일반진료". False when the notes or the
    // items cannot be queried; an item that cannot be read keeps a row of its own (the date alone)
    // and the call goes on.
    static bool GetTreatInfoByCustomerPKDate(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                             const QDate& dStart, const QDate& dEnd,
                                             GridArray& xTreatInfo);
    static bool GetTreatSummaryByCustomerPKDate(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                                const QDate& dTxDate, GridArray& xTreatInfo);

    // The items of one visit day with their herb or point rows, read with one joined query.
    // Result: 1 at least one item, 0 none, -1 the query failed.
    // GetTreatWithSubUsingSQL: xDetail becomes a new table of 14 columns (TxItem, DxName, PxName,
    // TxCount, DAYTU, TxMoney, TxDoctor, InsuYes, InsuCode, Detail_PK, IsDrug, "0"+ChimETCTag,
    // "0"+BoninPercent, IsYakChim), insured items first; xSubDetail gets one 6-column table per
    // item (herb rows of IsDrug 1 and point rows of IsDrug 2 with a name that is not blank) and
    // is left alone when the result is not 1.
    static int GetTreatWithSubUsingSQL(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                       const QDate& dTxDate, GridArray& xDetail,
                                       QList<GridArray>& xSubDetail);
    // The caller's table is emptied to 12 columns (TxItem, DxName, PxName, joined herbs or points,
    // TxCount, DAYTU, TxMoney, TxDoctor, InsuYes, InsuCode, Detail_PK, IsDrug) and refilled,
    // general items first; -1 without a table. The Insu variant lists insured items only and
    // joins point names without their 보사 mark.
    static int GetTreatUsingSQLByCustomerPKDate(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                                const QDate& dTxDate, GridArray* xTreatInfo);
    static int GetInsuTreatUsingSQLByCustomerPKDate(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                                    const QDate& dTxDate, GridArray* xTreatInfo);

    // Latest insured visit (Calcu_NotAdd or Calcu_Add above 0) strictly before dTxDate.
    // 0 found, -1 none (dLastTxDate unchanged), -2 the query failed.
    static int GetRecentInsuVisit(QSqlDatabase cnCon, qint32 lngCustomerPK, const QDate& dTxDate,
                                  QDate& dLastTxDate);

    // Point-list text of the newest insured Detail row of any patient with that diagnosis and
    // needling treatment name. 1 found, 0 none, -1 the query failed.
    static int GetInsuPointByDxNameCatagory(QSqlDatabase cnCon, const QString& strDxName,
                                            const QString& strChimCatagory, QString& strAutoPoint);

    // Point names of column 4 joined by "," in row order, neither trimmed nor sorted. Result:
    // the number of rows of the list.
    static qint32 XPointSubDetail2String(const GridArray& xSubDetail, QString& strTarget);

    // The sub-detail list of a point-list text: one row per ","-separated piece (trimmed), empty
    // texts in columns 0, 2, 3, 5 and the number 0 in column 1. Result: the rows made (0 for a
    // blank text).
    static qint32 String2XPointSubDetail(const QString& strSource, GridArray& xSubDetail);

    // Sets PointName of every SubDetail row of that Detail row; 0. Throws on failure.
    static int EditSubDetailPoint(QSqlDatabase cnCon, qint32 lngDetail_PK,
                                  const QString& strPointName);

private:
    // Identity value of the Detail row inserted last on this connection; -1 (with a message)
    // when it cannot be read.
    static qint32 GetInsertedDetailPK(QSqlDatabase cnCon);
};
