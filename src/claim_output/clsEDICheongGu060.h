#pragma once

#include "platform/FileCause.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

// The claim-database writer: makes the claim database of one claim-file run,
// EDI_DATA_060/<claim number><BOHUM|BOHO><WON|BO|CHU|NUWON>.MDB, as a fresh copy of the template
// EDISTRCT060.MDB, copies into it the statements left selected in the temporary claim database
// (renumbered from "00001") with their rows, gives it its claim sheet and stamps the claim number
// and writer data on it. One object serves one run; it owns the connection to the claim database
// from EC_CreateConnect to EC_CloseConnect (or its destruction).
class clsEDICheongGu060 : public QObject {
    Q_OBJECT
public:
    explicit clsEDICheongGu060(QObject* parent = nullptr);
    ~clsEDICheongGu060() override;

    // Opens the claim database: before EC_PublishDataBase the one under its working name, after it
    // the one at the stored path. False when there is no such file or it does not open. An
    // earlier connection of this object is closed first.
    bool EC_CreateConnect();
    // Closes the connection if open; true always.
    bool EC_CloseConnect();

    // Stores the claim year, month, serial and kinds; no range test.
    void EC_SetYearMonthSerial(int intNewYear, int intNewMonth, qint32 lngNewSerial,
                               int intInsuSelect, int intCheongGuSelect);
    // Makes sure the folder EDI_DATA_060 exists (created readable by the user alone) and stores
    // the claim database's path. False when the folder could not be made; the path is stored all
    // the same and the later members then fail.
    bool EC_SetDataBaseFileName();
    // The stored path; empty before EC_SetDataBaseFileName.
    QString EC_GetDataBaseFileName() const;

    // Copies the template to the working name of the stored path (WorkingFileName), readable by
    // the user alone. Working files that a killed run left in EDI_DATA_060 are removed first (the
    // claim work lock keeps every other run out of that folder meanwhile). False when the
    // template is missing or the copy fails; the stored path itself is not touched before
    // EC_PublishDataBase.
    bool EC_CreateEDIDataBase();

    // Copies the selected statements of the temporary claim database (cnTemp, only read) and
    // their rows into the claim database, in nine table copies; statements are renumbered
    // "00001", "00002", ... in their serial order and every statement row follows its statement.
    // All nine copies form one transaction: true when every row was copied, false (and the claim
    // database's tables as the template left them) when any row or table could not be copied or
    // more statements are selected than five digits can number (99,999).
    // Raises MaxInfo with a table's row count before its copy and CurrentInfo with the same
    // count when it is done (no event for a table without rows). The counts are those
    // EC_DataBaseRoom gave in lngCopyCounts, when given, else counted here.
    bool EC_CopyTemp2CheongGu(QSqlDatabase cnTemp, const QList<int>& lngCopyCounts = {});

    // The room in EDI_DATA_060 that making the claim database of the selected statements of
    // cnTemp (the temporary claim database, only read) takes at its height: the template's copy
    // with the pages the nine copies' rows and index entries take at most, whatever their sizes
    // (records that fit several, two or one to a page, or run on to overflow pages), after the
    // claim number is stamped on every statement row, and the journal beside it while that is
    // done (or while the rows are copied in, when that is more). Never less than what the claim
    // database takes. lngCopyCounts, when given, receives the nine copies' progress counts for
    // EC_CopyTemp2CheongGu. False, with the cause, when the template or the tables cannot be read.
    static bool EC_DataBaseRoom(QSqlDatabase cnTemp, qint64& lngBytes, QString* strCause = nullptr,
                                QList<int>* lngCopyCounts = nullptr);

    // Appends the claim sheet K010 built from the claim database's own statements. False when
    // K010 cannot be written or the totals cannot be read (the latter with the builders' message
    // "데이터베이스 접속에 문제가 발생했습니다. 네트워크를 확인하세요.").
    bool EC_MakeK010();

    // Stamps the claim number (stored year and month, lngCheongGuNum in four digits) into K010,
    // K0201, K0202, K0203 and K0204 and the writer data into K010; the differential-fee figures,
    // approval number and agency code only for claim-rule versions 1 and 2 (the four figures 0
    // for medical aid). One transaction: false, with nothing changed, when any update fails or a
    // figure does not fit its 32-bit column.
    bool EC_RefillWriteInfo(qint32 lngCheongGuNum, const QString& strYoyang,
                            const QString& strCheongGuName, const QString& strName,
                            const QString& strSSN, const QDate& dWriteDate, int intDayCount,
                            int intDoctorCount, double dblChadungJisu, qint32 lngChadungCheoggu,
                            const QString& strTestSungin, const QString& strDaeHaeng,
                            const QString& strNoteForK010);

    // Gives the finished claim database its final name (EC_GetDataBaseFileName). Until then it
    // stands under a working name that no list of earlier claims offers, so a run that stops or
    // is killed half-way never leaves a half-made claim database where a finished one belongs.
    // Called after EC_RefillWriteInfo succeeded; closes the connection first. False, with the
    // cause in EC_LastError, when the file cannot be renamed.
    bool EC_PublishDataBase();

    // Why the latest member that returned False failed: the step and the cause (file name and
    // the database's or the system's own text). Empty when nothing failed.
    QString EC_LastError() const { return m_strLastError; }
    // What kind of trouble that was: whether the clinic can mend it (a full disk, a stranger's
    // object, ...) is told by this kind, never by EC_LastError's words.
    FileCause::Kind EC_LastErrorKind() const { return m_lastErrorKind; }

    // The claim number: year "0000", month "00", serial "0000".
    static QString CheongGuNumber(int intYear, int intMonth, qint32 lngSerial);
    // The claim database's file name, e.g. "2004110002BOHUMBO.MDB".
    static QString DataBaseFileName(int intYear, int intMonth, qint32 lngSerial, int intInsuSelect,
                                    int intCheongGuSelect);
    // EDI_DATA_060 inside the component folder: the claim databases and the temporary claim
    // database are kept there.
    static QString DataFolder();
    // The working name under which the claim database of path is made: hidden, and not ending in
    // ".MDB", so that no list of earlier claims offers a half-made one.
    static QString WorkingFileName(const QString& path);
    // The most statements one claim can number.
    static constexpr int kMaxStatements = 99999;

    // The open connection to the claim database (invalid when not connected).
    QSqlDatabase Connection() const { return m_cnCheongGu; }

signals:
    void MaxInfo(int lngCount);
    void CurrentInfo(int lngCurrent);

private:
    bool CopyTables(const QList<int>& counts);
    // Records why strStep failed on the claim database's file and returns false.
    bool Fail(const char* strStep, const FileCause::Cause& cause);
    // The same for a refusal in the module's own words (a member called out of order, a claim
    // too large, a table without its columns), of kind Other: its words are never read for a
    // kind.
    bool Refuse(const char* strStep, const QString& strSentence);
    // Removes the working file and its journals; false, with the cause, when something that is
    // not the module's to remove (a FIFO, a folder) stands at one of those names.
    bool RemoveWorkingFile(FileCause::Cause* cause = nullptr);

    QString m_strLastError;
    FileCause::Kind m_lastErrorKind = FileCause::Kind::Other;
    bool m_bPublished = false;

    int m_intYear = 0;
    int m_intMonth = 0;
    qint32 m_lngSerial = 0;
    int m_intInsuSelect = 0;
    int m_intCheongGuSelect = 0;
    QString m_strDataBaseFileName;
    QSqlDatabase m_cnCheongGu;
};
