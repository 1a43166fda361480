#pragma once

#include "platform/FileCause.h"
#include "platform/GridArray.h"
#include "reference/clsInsuJunYongData.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

class QSqlQuery;
class clsRowAppender;

// The claim builder: turns one month of the clinic's records into the statements of a claim in
// the temporary claim database EDITEMP.MDB. The wizard creates one per entry call and drives it
// step by step; each step is one public member. The staging half reads the clinic's databases
// (through the module-wide connections) and fills the staging tables, statement heads, diagnoses
// and raw lines; the completion half works on the temporary claim database alone.
//
// The implementation is spread over several source files, one per group of steps
// (clsEDITemp060*.cpp), so that each file stays readable.
class clsEDITemp060 : public QObject {
    Q_OBJECT
public:
    explicit clsEDITemp060(QObject* parent = nullptr);
    ~clsEDITemp060() override;

    // The open connection to the temporary claim database; invalid until EW_CreateConnect. The
    // wizard runs its own transactions on it and lends it to the claim-database writer.
    QSqlDatabase m_cnEDI;

    // ---- Settings and the temporary claim database ----

    // Stores the kinds and the claim period (both ends included) of the run. No check.
    void EP_SetSelectPeriod(int intInsuSelect, int intCheongGuSelect, const QDate& dStartDate,
                            const QDate& dEndDate);
    // The temporary claim database becomes EDI_DATA_060/EDITEMP.MDB in the component's folder
    // (the folder is created when missing).
    void EP_SetTempDataBaseFileName();
    // Empty until EP_SetTempDataBaseFileName.
    QString EP_GetTempDataBaseFileName() const;
    // Closes the connection, removes the previous temporary claim database (with its journal
    // files) and copies the template EDISTRCT060.MDB in its place. False, without a message and
    // with the failure recorded, when no path is set, the template is missing or damaged or the
    // file cannot be replaced; after such a failure EW_CreateConnect refuses to open whatever
    // file is left, so no step appends to the rows of an earlier run.
    bool EW_CopyEDITempDataBase();
    // Opens m_cnEDI on the temporary claim database (releasing the connection held before).
    // False, with the failure recorded, when the file is missing, the last copy failed, the open
    // fails or the file is no readable database.
    bool EW_CreateConnect();
    // The journal of m_cnEDI kept in memory while the build runs (true), on the disk once it is
    // built (false); always true.
    bool EW_SetJournalInMemory(bool bInMemory);
    // Closes and clears m_cnEDI; always true.
    bool EW_CloseConnect();

    // Loads the eleven claim tables of an earlier claim database into the temporary claim
    // database, columns matched by name. Throws DatabaseError, with the failure recorded, when the
    // earlier database or one of the tables cannot be opened or a row cannot be saved; the tables
    // before it stay loaded. The result carries nothing.
    int EW_CopyCheongguForBrowse(const QString& strPathFileName);
    // The customer condition of a claim of left-out patients: one
    // "(Receipt.Customer_PK=<pk> AND Receipt.TxDate='<YYYY-MM-DD>')" per row (column 5 the patient
    // key, column 2 the visit date), joined by " OR ". Throws ArgumentError when a cell is not a
    // whole number or a date.
    static QString MakeCustomerSQLCondition(const GridArray& xSelectedCustomer);

private:
    // EDI_DATA_060 in the component's folder, created when no entry of that name exists.
    QString EP_GetTempFolder() const;
    // Copies every row of one table, columns matched by name; throws DatabaseError when the table
    // cannot be opened on either side. Values a target column refuses and rows that cannot be
    // saved are skipped.
    void EW_CopyTableByName(QSqlDatabase cnSource, QSqlDatabase cnTarget, const QString& strTable);
    // What the staging queries put in place of "[SELECTEDCUSTOMER]": a condition made by
    // MakeCustomerSQLCondition becomes one row-value IN list over its visits, so any number of
    // picked visits fits in one statement; any other text is used as it stands.
    static QString EW_SelectedVisitsSql(const QString& strCustomerCondition);
    // The number of rows a statement gives (for MaxInfo); -1 when it cannot run.
    static int EW_CountRows(QSqlDatabase cn, const QString& sql, const QVariantList& binds);
    // Every row of a read-only statement, each as its values in column order, so that a step
    // knows its row count (MaxInfo) without running its source twice. False when it cannot run
    // or a row cannot be fetched, with the cause in strCause when given.
    static bool EW_ReadRows(QSqlDatabase cn, const QString& sql, const QVariantList& binds,
                            QList<QVariantList>& rows, QString* strCause = nullptr);
    // The four payer categories of the run's insurance kind.
    QStringList EW_CalcuTypeGroup() const;

    // Set by a failed EW_CopyEDITempDataBase, cleared by a successful one.
    bool m_bTempCopyFailed = false;
    // The build runs in memory (EW_SetMeasuring); the template's size and page count as
    // loaded, from which EW_BuildBytes counts the growth.
    bool m_bMeasuring = false;
    qint64 m_lngTemplateBytes = 0;
    qint64 m_lngTemplatePages = 0;
    // Loads the template into the in-memory database m_cnEDI is open on.
    bool EW_LoadTemplateInMemory(const QString& templatePath, FileCause::Cause& cause);

public:
    // ---- Staging: visits, treatment lines, diagnoses, patients ----

    // Visits of the period (or of the customer condition) into T_Alpha, one row per visit day
    // and rate part.
    bool ET_MakeAlpha(const QString& strCustomerCondition = QString());
    // Every T_Alpha day count becomes 1 (social-welfare clinics). False when the update fails.
    bool ET_RemakeAlphaForSocialWelfare();
    // Treatment lines of the claim into T_Gamma, classified, with their acupuncture points.
    bool ET_MakeGamma(const QString& strCustomerCondition = QString());
    // Distinct diagnoses per statement and visit date of T_Gamma into T_Beta.
    bool ET_MakeBeta();
    // Patients of the claim into T_Master with the statement sort key EDI_OrderKey.
    bool ET_MakeMaster(const QString& strCustomerCondition = QString());

private:
    // The visit source of ET_MakeAlpha, read on cnMaster in one pass: one row per receipt of
    // the period (or of the visits of a customer condition) with qualifying lines, carrying the
    // money and payer category of both rate parts and, per part, the largest time and count and
    // the number of its lines. Without a condition it also reads the claim month's receipts
    // whose date is no date, so that the step can list them. False, with the failure recorded,
    // when the source cannot be read.
    bool ET_OpenAlphaParts(QList<QVariantList>& rows, const QString& strCondition);
    // The treatment lines of both rate parts of ET_MakeGamma, read on cnMaster in one pass (each
    // line once with both payer categories of its visit); the step sorts them into the parts.
    bool ET_OpenGammaLines(QList<QVariantList>& rows, const QString& strCondition);
    // The point names (SubDetail) of the point-acupuncture lines among the staged lines of both
    // parts, by Detail_PK, in stored order. False when they cannot be read.
    bool ET_ReadPointNames(const QList<QVariantList>& lines, const QList<qsizetype> parts[2],
                           QHash<qint32, QStringList>& pointNames);
    // The insurance-code classifier of ET_MakeGamma: 항번호, 목번호, 코드구분 and 타입12구분 of a
    // code; an output the code's rule does not name is left as it is. junYong is the step's
    // analogous-code reader on cnInsuUsPx. False when an analogous code was needed and could not
    // be read (the reader says why).
    static bool EW_GetHangMokByInsuCode(const QString& strInsuCode,
                                        clsInsuJunYongData::JunYongReader& junYong,
                                        QString& strHang, QString& strMok, QString& strCodeGubun,
                                        QString& str12Gubun);

public:
    // ---- Staging: statement heads, diagnoses and raw treatment lines ----

    // One K0201 head per statement identity of T_Alpha, numbered in EDI_OrderKey order.
    bool EW_MakeK0201();
    // The diagnoses of every statement into K0202: the stored disease list of the month merged
    // with the staged diagnoses of T_Beta.
    bool EW_MakeK0202();
    // The insured lines of T_Gamma grouped per statement into K0203_C, numbered and priced.
    bool EW_MakeK0203_C();

private:
    // Care days, visit days, day map and special-time list of one statement identity from
    // T_Alpha (qAlpha prepared on m_cnEDI): 1 described, 0 no rows, -1 the query failed.
    qint16 EW_GetVisitSummary(QSqlQuery& qAlpha, qint32 lngCustomerPK, const QString& strCalcuType,
                              int intTreatType, int& intDays, int& intVisits, QString& strDayMap,
                              QString& strSpecialTimes);
    // Adds one statement head with the values of a new statement. qKnownCode writes the three
    // payer-code columns, qOtherCode leaves them at the template's defaults.
    bool EW_AppendK0201(clsRowAppender& qKnownCode, clsRowAppender& qOtherCode,
                        qint32 lngCustomerPK, const QString& strCalcuType, int intTreatType,
                        int intOrder, int intDays, int intVisits, const QString& strDayMap,
                        const QString& strNote);
    // The diagnosis list of one statement (7 columns, statement order) from the patient's stored
    // disease list of the month (xStored, 13 columns as clsPatientInsuDisease keeps it) and the
    // staged diagnoses (qBeta prepared on m_cnEDI). False when the staged diagnoses cannot be
    // read; the list is then left untouched.
    bool EW_MakeK0202List(QSqlQuery& qBeta, const GridArray& xStored, qint32 lngCustomerPK,
                          const QString& strCalcuType, int intTreatType, GridArray& xList);

public:
    // ---- Completion: final lines, money, claim sheet, counts, insurance data, remarks ----

    // Final treatment lines (K0203) from the grouped raw lines (K0203_C): lines numbered afresh
    // per statement, analogous codes written as "JJJJJJ", the clinic's own prescriptions expanded
    // into a header line and one component line per extract. All lines or none: False when
    // K0203_C cannot be read, a line cannot be saved or the clinic's codes or the fee schedule
    // cannot answer (a prescription that is not there is claimed as it stands). Remembers, for
    // every raw line, the first final line made from it (FirstK0203Line).
    bool EW_MakeK0203FromK0203_C();
    // The K0203 line number of the first final line made from the raw line (statement serial,
    // K0203_C line number) by the last EW_MakeK0203FromK0203_C of this builder; empty when none.
    QString FirstK0203Line(const QString& strMyeong, const QString& strRawLine) const;

    // The seven money columns of every statement head, all or none. False when a statement or
    // its lines cannot be read or saved, or its money is beyond 32 bits.
    bool EW_RefillK0201MoneySum();
    // Appends the claim sheet (K010) from the totals of every statement. False, without a row,
    // when it cannot be written or a total is beyond its field (clsK010RowBuilder::Fits).
    bool EW_MakeK010();
    // Recounts first and return visits (and their night/holiday parts) of every statement.
    bool EW_ReFillK0201JinchalCount();
    // Copies every patient's insurance data from T_Master into its statements.
    bool EW_ReFillK0201InsuInfo();
    // One patient's five insurance columns on all of its statements: 0 done, -1 failed. Opens no
    // transaction of its own (the wizard's save wraps both setters in one).
    int EW_SetK0201InsuInfo(qint32 lngfCustomer_PK, const QString& strfName,
                            const QString& strfSSN1, const QString& strfSSN2,
                            const QString& strfInsu_Symbol, const QString& strfInsu_Name,
                            const QString& strfInsu_No, const QString& strfInsu_Owner);
    // One patient's treatment result on all of its statements: 0 done, -1 failed.
    int EW_SetK0201TreatResult(qint32 lngfCustomer_PK, const QString& strfTreatResult);
    // Statement remarks as one line without leading blanks: 1 changed, 0 none, -1 failed.
    int EW_TrimLeadingSpaceReturnOfK0201Note();
    // Statements whose visit days differ from their consultations, into a four-column list:
    // 1 listed, 0 none, -1 failed (the list is then left as it was).
    int EW_CheckK0201Jinchal(GridArray& xErrorReport);
    // "V008" on the diagnoses of home-nursing lines: 1 found, 0 none, -1 failed.
    int EW_SetTugJungForNurse();

private:
    // (statement serial, K0203_C line number) -> first K0203 line number made from it.
    QHash<QPair<QString, QString>, QString> m_firstK0203Line;

public:
    // ---- Completion: special notes, summaries and the claim note ----

    // Counts and amounts of one statement's grouped lines by treatment category, in the order
    // the statement panel shows them.
    struct K0203CSummary {
        qint16 intChojin = 0;
        qint16 intJejin = 0;
        qint16 intJinchalETC = 0;
        qint16 intJinchalNurse = 0;
        qint16 intChojinYagan = 0;
        qint16 intJejinYagan = 0;
        qint32 lngChojinMoney = 0;
        qint32 lngJejinMoney = 0;
        qint32 lngJinchalETCMoney = 0;
        qint32 lngJinchalETCNurse = 0;
        qint32 lngDrugMoney = 0;
        qint32 lngDrugMakeMoney = 0;
        qint16 intChimCount = 0;
        qint32 lngChimMoney = 0;
        qint16 intGuCount = 0;
        qint32 lngGuMoney = 0;
        qint16 intBuCount = 0;
        qint32 lngBuMoney = 0;
        qint16 intChuchiCount = 0;
        qint32 lngChuchiMoney = 0;
        qint32 lngBungMoney = 0;
        qint32 lngArtMoney = 0;
        qint16 intYangCount = 0;
        qint32 lngYangMoney = 0;
        qint16 intMacCount = 0;
        qint32 lngMacMoney = 0;
        qint16 intKyeongCount = 0;
        qint32 lngKyeongMoney = 0;
    };
    // Sums the K0203_C lines of statement strIlbun into summary (left as it was on failure).
    bool EW_K0203_CSummaryDetail(const QString& strIlbun, K0203CSummary& summary);
    // Number of statements and their cost, patient share and claim, of all statements or of
    // the selected ones. All outputs 0 first; False, with them 0, when the totals cannot be read
    // or one is beyond its field of the claim sheet.
    bool ET_TotalSummary(qint16& intCount, qint32& lngCost, qint32& lngBonin, qint32& lngCheonggu,
                         bool bSelected);
    // The claim note of the claim sheet; strNote unchanged when there is none. Editing fails
    // when there is no claim sheet to keep the note.
    bool EW_GetNoteOfK010(QString& strNote);
    bool EW_EditNoteOfK010(const QString& strNote);

    // Special notes (K0204). Deleting fails whenever a hidden note is left behind; each writer
    // appends all of its notes or none.
    bool EW_DeleteHiddenTugJung();
    bool EW_AppendTugJung4SangHaeTugJung();      // MT001, MT002 (hidden)
    bool EW_AppendTugJung4MyeongNote();          // MX999 (hidden)
    bool EW_AppendTugJung4Bonin100();            // MT998
    bool EW_AppendTugJung4JunYongOrDiscretion(); // JS009
    bool EW_AppendTugJung4Yagan();               // JS010
    bool EW_AppendTugJung4PointCode();           // JS011

    // ---- Review recordsets ----

    // The editable views behind the review grids (platform/SqlRecordset.h). Each closes the
    // view when it is open and opens it again on m_cnEDI; the view object stays the same, so
    // a grid bound to it keeps its binding. True when the view is open on its query; a failed
    // open leaves it closed (its grid empty), without a message. Edits, appends and deletes
    // through the views are written to the temporary claim database at once.
    // Every statement head, in 명세서일련번호 order.
    bool ERS_MakeK0201(class SqlRecordset& rsTarget);
    // The diagnoses of statement strIlbun, stored order (main diagnosis first).
    bool ERS_MakeK0202(class SqlRecordset& rsTarget, const QString& strIlbun);
    // The final lines of statement strIlbun with the computed (read-only) columns 분류계산,
    // 단가계산, 투여횟수계산 and 확인코드계산, stored order.
    bool ERS_MakeK0203(class SqlRecordset& rsTarget, const QString& strIlbun);
    // The shown statement-level notes of strIlbun, in K0204_PK order.
    bool ERS_MakeK0204_M(class SqlRecordset& rsTarget, const QString& strIlbun);
    // The shown notes of line strJulbun of statement strIlbun, in K0204_PK order.
    bool ERS_MakeK0204_J(class SqlRecordset& rsTarget, const QString& strIlbun,
                         const QString& strJulbun);

    // ---- Failures and passed-over input ----

    // Why a step of this builder could not do its work: the step (its member name) and the cause
    // (the database's own error text, with the file it concerns where there is one). A step that
    // fails records its failure and returns its failure value (False, or -1 for the steps that
    // return a code); the builder shows no message of its own, so that the caller tells the clerk
    // once. Only the first failure since EW_ClearFailure is kept: later steps of a run that went
    // on regardless must not hide the cause.
    // The kind is what the cause tells of (a database another program holds, a full disk, ...),
    // carried from where the step failed: the caller chooses its advice by it, never by the
    // cause's words. Other for a fault of the data or a refusal in the module's own words.
    struct Failure {
        QString strStep;
        QString strCause;
        FileCause::Kind kind = FileCause::Kind::Other;
        bool isEmpty() const { return strStep.isEmpty(); }
        FileCause::Cause cause() const { return FileCause::Told(kind, strCause); }
    };
    const Failure& EW_LastFailure() const { return m_failure; }
    void EW_ClearFailure() {
        m_failure = Failure();
        m_skippedVisits.clear();
    }

    // A visit of the claim month that the build passed over because its data cannot be read
    // (a visit date that is no date, a receipt without a payer category, ...): the clerk is told
    // of each after the build.
    struct SkippedVisit {
        qint32 lngCustomerPK = 0;
        QString strName;   // the patient's name, when it can be read
        QString strTxDate; // the visit date as it is stored
        QString strReason; // why it was passed over, in the clerk's words
    };
    const QList<SkippedVisit>& EW_SkippedVisits() const { return m_skippedVisits; }
    // The clerk's lines about the passed-over visits: the patient, the stored date and the
    // reason, at most intCap of them and "외 N건" for the rest; empty when there are none. The
    // window shows them after a build, the staging tool prints them.
    QStringList EW_SkippedVisitLines(int intCap = 20) const;

    // ---- The room of a build ----

    // With measuring set, EW_CopyEDITempDataBase touches no disk and EW_CreateConnect opens
    // m_cnEDI on a copy of the template held in memory: the build's steps then run as they
    // would on the disk, so that EW_BuildBytes tells what the build needs there. Cleared, the
    // next copy is on the disk again.
    void EW_SetMeasuring(bool bMeasuring);
    bool EW_IsMeasuring() const { return m_bMeasuring; }
    // The bytes the temporary claim database takes on the disk once built as m_cnEDI is now: the
    // template's file and the pages the steps added to it. -1 when they cannot be read.
    qint64 EW_BuildBytes();
    // Whether a failure of the build is the disk's want of room (of bytes or of entries).
    static bool EW_IsShortOfRoom(const Failure& failure);
    // After a build refused for want of room: removes what it made on the disk (the temporary
    // claim database, its journals and its part file; never the lock file) and tells the room
    // it needs there (lngBytes from EW_BuildBytes; -1 when it could not be measured) against
    // what the disk has without it, in the disk's unit, with who looks at it. The cause the build
    // failed with when the disk has that room after all or the room cannot be told.
    // The room counted is the database's and, beside it, what the clerk's corrections of it need
    // (each journalled on the disk), so that freeing the difference once gives a whole build the
    // clerk can correct. Every shortage is told at once, the bytes' and the entries' sentences on
    // lines of their own, each with its figures; a disk that refused while it shows room for it
    // all is told as short of a unit (an entry) more than it has.
    FileCause::Cause EW_RoomRefusal(qint64 lngBytes, const Failure& failure);
    // After a write to the built temporary claim database failed (a correction of the clerk's, a
    // step of the claim-file run): when its disk is short of the room a correction's journal needs
    // (its bytes, XFS's hold-back to make it, an entry), that shortage with its figures and who
    // looks at it; refused, the kind the write failed with, has such a disk told as short of a unit
    // (an entry) more than it has even where it shows room (SQLite tells a journal it could not
    // make for want of an entry as a file it cannot open). An empty cause when the disk has the
    // room and refused nothing for want of it.
    FileCause::Cause EW_WriteRoomRefusal(FileCause::Kind refused = FileCause::Kind::Other);

signals:
    // Raised once before a step walks its rows (only when there is at least one), then per row
    // with its 1-based position.
    void MaxInfo(int lngCount);
    void CurrentInfo(int lngCurrent);

protected:
    // Records a failure of strStep (kept only when none is recorded yet) and returns false, so a
    // step can end with "return EW_Fail(...)".
    bool EW_Fail(const QString& strStep, const FileCause::Cause& cause) {
        if (m_failure.isEmpty())
            m_failure = Failure{strStep, cause.text(), cause.kind};
        return false;
    }
    // The same for a cause in the module's own words (kind Other), or one a reader handed on as
    // text without its kind.
    bool EW_Fail(const QString& strStep, const QString& strCause) {
        return EW_Fail(strStep, FileCause::Told(FileCause::Kind::Other, strCause));
    }
    void EW_AddSkippedVisit(const SkippedVisit& visit) { m_skippedVisits.append(visit); }

private:
    Failure m_failure;
    QList<SkippedVisit> m_skippedVisits;

protected:
    // Walks a counted result, raising MaxInfo once (when it has rows) and CurrentInfo per row
    // before calling handle for that row.
    template <class Handle> void WalkWithProgress(QSqlQuery& query, int rowCount, Handle handle);

    int intInsuSelect = 0;
    int intCheongGuSelect = 0;
    QDate dStartDate;
    QDate dEndDate;
    QString m_strTempDataBaseFileName;
};

#include <QSqlQuery>

template <class Handle>
void clsEDITemp060::WalkWithProgress(QSqlQuery& query, int rowCount, Handle handle) {
    if (rowCount > 0)
        emit MaxInfo(rowCount);
    int position = 0;
    while (query.next()) {
        emit CurrentInfo(++position);
        handle(query);
    }
}
