#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The claim history: one row per claim-file run in EDIHistory of the claim-history database
// (the module-wide connection cnEDIHistory, read at each call). A claim is identified by year,
// month and its serial within the month; the serials of a month form one sequence for every
// insurance and claim kind. No member shows a message; the caller decides what to tell the clerk.
class clsEDIHistory {
public:
    // The serial the next claim of the month takes: the largest of the month plus one, 1 for a
    // month without rows. False, with the output unchanged, when the query cannot run.
    bool EH_GetNextSerialKey(int intYear, int intMonth, qint32& lngNextSerial);

    // The newest claim (largest serial) of the month and kinds: its serial (0 when none) and at
    // most one of its flags, decided beating received beating sent. False, with the outputs
    // unchanged, when the query cannot run.
    bool EH_GetStatus(int intYear, int intMonth, int intInsuType, int intCheongGuType,
                      bool& bBalSong, bool& bJeobSu, bool& bSimKyeol, qint32& lngSerialKey);

    // Appends the row of a new claim with its three flags clear. False when the row could not be
    // inserted, also when the serial of that month is already taken (another run took it).
    bool EH_AppendHistory(int intYear, int intMonth, int intInsuType, int intCheongGuType,
                          qint32 lngSerialKey);

    // Set the sent, received or decided flag of one claim. True also when no row matches.
    bool EH_SetBalSong(int intYear, int intMonth, qint32 lngSerialKey);
    bool EH_SetJeobSu(int intYear, int intMonth, qint32 lngSerialKey);
    bool EH_SetSimKyeol(int intYear, int intMonth, qint32 lngSerialKey);

    // Why the latest member failed: the database file (edihistory.db) and the driver's text, a
    // full disk in the clerk's words. Empty after a member that succeeded.
    QString EH_LastError() const { return m_strLastError; }
    // Whether the latest EH_AppendHistory failed because the serial was taken meanwhile (the
    // table's unique key refused the row): another workstation made a claim of the month, and
    // running the claim-file run again takes the next serial.
    bool EH_SerialTaken() const { return m_bSerialTaken; }
    // What the clerk is told of a serial taken meanwhile, naming it, and what to do about it; no
    // lines when EH_SerialTaken() is false. Every place that records a claim words the race so.
    QStringList EH_SerialTakenLines() const;

private:
    bool SetFlag(const char* column, int intYear, int intMonth, qint32 lngSerialKey);
    bool Fail(const QString& strCause);

    QString m_strLastError;
    bool m_bSerialTaken = false;
    qint32 m_lngTakenSerial = 0;
};
