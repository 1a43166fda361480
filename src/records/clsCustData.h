#pragma once

#include "platform/GridArray.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The clinic's patients (table Customer of the main database), shared by the module and the
// host. Stateless: every member takes the open connection to the main database, runs a few
// statements and reports through a result code and out-parameters; none shows a message or
// throws. Serial and PK mean the key Customer_PK, Code the chart number sn.
//
// Readers read a column in one of three ways:
//  - as text: Null gives empty text;
//  - as a number: Null gives 0;
//  - strictly: Null (or a value that does not convert) leaves the out-parameter as it was.
// A column that cannot be read leaves its out-parameter unchanged; the row still counts as found.
class clsCustData {
public:
    // 1 the row exists, 0 no row, -1 the query failed.
    static int CUST_ValidCustomerPK(QSqlDatabase cnCon, qint32 lngCustPK);
    // Key of the first patient with that chart number (set to 0 first); true when found.
    static bool GetCustSerialByCode(QSqlDatabase cnCon, const QString& strCustCode,
                                    qint32& lngCustSerial);
    // Chart number (emptied first, then read strictly); true when found.
    static bool GetCustCodeBySerial(QSqlDatabase cnCon, qint32 lngCustSerial, QString& strCustCode);
    // Chart number and name (both emptied first, read as text); true when found.
    static bool GetCustCodeNameBySerial(QSqlDatabase cnCon, qint32 lngCustSerial,
                                        QString& strCustCode, QString& strCustName);
    // Every column of the patient; nothing is cleared first. True when found.
    static bool
    GetCustInfoByPK(QSqlDatabase cnCon, qint32 lngfCustomer_PK, QString& strfCustCode,
                    QString& strfName, QString& strfSSN1, QString& strfSSN2, bool& lfSex,
                    QDate& dfBirth, bool& lfSolar, QString& strfZipCode, QString& strfAdd,
                    QString& strfTel, QString& strfCell, QDate& dfReg_Date, QDate& dfReserve,
                    QDate& dfRecent, QString& strfInsu_Symbol, QString& strfInsu_Name,
                    QString& strfInsu_No, QString& strfInsu_Owner, QString& strfInsu_Relation,
                    QString& strfConst4, QString& strfConst8, QString& strfConstUngiBefore,
                    QString& strfConstUngiAfter, QString& strfBloodType, int& intfBloodPressureMax,
                    int& intfBloodPressureMin, int& intfPulse, float& sglfHeight, float& sglfWeight,
                    QString& strfBodyStyle);
    // tel, zipcode, address, cell as text; all four emptied whatever the query's outcome.
    // 1 found, 0 no row, -1 the query failed.
    static int GetCustContactInfoByPK(QSqlDatabase cnCon, qint32 lngCustomer_PK, QString& strTel,
                                      QString& strZip, QString& strAddress, QString& strCell);
    // birth strictly (an empty birth keeps dfBirth); true when the row was found.
    static bool GetCustBirthByPK(QSqlDatabase cnCon, qint32 lngCustomer_PK, QDate& dfBirth);
    // Name strictly. 0 found, -1 no row, -2 the query failed.
    static int GetCustNameByPK(QSqlDatabase cnCon, qint32 lngCustomer_PK, QString& strCustName);

    // Moves recent of the patients with that chart number forward to dLastVisited (comparing
    // date and time with the first row's stored date); true only when a row was changed.
    static bool SetCustLastVisitedByCode(QSqlDatabase cnCon, const QString& strCustCode,
                                         const QDateTime& dLastVisited);
    // Removes the patient's chart data from eight tables in one transaction; the Customer row,
    // its claim notes and disease lists stay. False when anything failed (nothing removed).
    static bool DeleteCustomer(QSqlDatabase cnCon, qint32 lngCustomerPK);
    // regFamily; 0 when no row or empty, -1 when the query failed.
    static qint32 GetFamilyID(QSqlDatabase cnCon, qint32 lngCustomerPK);
    // 0 a row changed, -1 no row, -2 failed.
    static int SetFamilyID(QSqlDatabase cnCon, qint32 lngCustomerPK, qint32 lngFamilyID);
    // 0 done (whether or not a row matched), -1 failed.
    static int ClearFamilyCode(QSqlDatabase cnCon, qint32 lngCustomer_PK);
    // Names (cboFamily) and keys as decimal text (lstFamily) of the family's other members in
    // name order; both lists are cleared first. The number listed, -1 when the query failed
    // (lists untouched).
    static int GetFamilyList(QSqlDatabase cnCon, qint32 lngCustomerPK, qint32 lngFamilyID,
                             QStringList& cboFamily, QStringList& lstFamily);
    // Every member of the family in name order, six columns: 0 Name, 1 Sn, 2 Customer_PK, 3 VIP,
    // 4 age in full years now (empty without a birth date), 5 insu_relation. Rows, -1 failed.
    static int GetFamilyListToXArray(QSqlDatabase cnCon, qint32 lngFamilyID, GridArray& xResult);
    // MAINDISEASE, NOTEFORDOC, NOTEFORNURSE as text. 0 found, -1 no row, -2 failed.
    static int GetCustMainDiseaseNoteForDocNoteForNurseByPK(QSqlDatabase cnCon,
                                                            qint32 lngfCustomer_PK,
                                                            QString& strfMainDisease,
                                                            QString& strfNoteForDoc,
                                                            QString& strfNoteForNurse);
    // Writers of one text column, the text stored as given. 0 a row changed, -1 no row, -2 failed.
    static int SetCustMainDiseaseByPK(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                      const QString& strfMainDisease);
    static int SetCustNoteForDoc(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                 const QString& strfNoteForDoc);
    static int SetCustNoteForNurse(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                   const QString& strfNoteForNurse);
    // MainDoctor, VIP as text. 0 found, -1 no row, -2 failed.
    static int GetCustMainDocVipLevel(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                      QString& strfMainDoc, QString& strfVIPLevel);
    // Writers of one text column. 0 done (whether or not a row matched), -2 failed.
    static int SetCustMainDocByPK(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                  const QString& strfMainDoc);
    static int SetCustVIPLevelByPK(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                   const QString& strfVIPLevel);
    static int SetCustSuggestByPk(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                  const QString& strfSuggest);
    static int SetCustJobByPk(QSqlDatabase cnCon, qint32 lngfCustomer_PK, const QString& strfJob);
    // Medical-aid class: 1 to 4 when insu_type is exactly "보호" and insu_boho_type "1" to "4",
    // else 0 (also on every failure). 0 found, -1 no row, -2 the query failed.
    static int GetCustBohoInfoByPk(QSqlDatabase cnCon, qint32 lngfCustomer_PK, int& intBohoInfo);
    // The insurance data as stored, untrimmed; nothing is cleared first (outputs unchanged when
    // the row is missing). 0 found, -1 no row, -2 the query failed.
    static int GetCustInsuInfoByPK(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                   QString& strfCustCode, QString& strfName, QString& strfSSN1,
                                   QString& strfSSN2, QString& strfInsu_Symbol,
                                   QString& strfInsu_Name, QString& strfInsu_No,
                                   QString& strfInsu_Owner, QString& strfInsu_Relation,
                                   int& intfInsu_New, QString& strfInsu_Type,
                                   QString& strfInsu_Boho_Type);
    // Writes the insurance data, texts trimmed of blanks. 0 a row changed, -1 no row, -2 failed.
    static int SetCustInsuInfoByPK(QSqlDatabase cnCon, qint32 lngfCustomer_PK,
                                   const QString& strfInsu_Symbol, const QString& strfInsu_Name,
                                   const QString& strfInsu_No, const QString& strfInsu_Owner,
                                   const QString& strfInsu_Relation, int intfInsu_New,
                                   const QString& strfInsu_Type, const QString& strfInsu_Boho_Type);
    // zipcode, address, tel trimmed of blanks. 0 a row changed, -1 no row, -2 failed.
    static qint32 SetCustAddressTelByPk(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                        const QString& strZipCode, const QString& strAddress,
                                        const QString& strHomeTel);
    // Writes the chart number into SN of the patient's Receipt and Detail rows, both or neither.
    // 0 done, -1 failed. Customer.sn is not changed.
    static int SetCustSNByPK(QSqlDatabase cnCon, qint32 lngCustomerPK, const QString& strNewSN);
    // Number of patients with that chart number; -1 when the query failed.
    static int GetCountOfCustSN(QSqlDatabase cnCon, const QString& strSN);

private:
    // Sets recent of every patient with that chart number. 0 a row changed, -1 no row, -2 failed.
    static int SetCustRecentByCode(QSqlDatabase cnCon, const QString& strCustCode,
                                   const QDateTime& dLastVisited);
};
