#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

// The single claim-sheet row (K010) of a claim: the form identifiers, the insurer kind, the claim
// kind, the claim month and the totals of every statement head (K0201) of the same database.
//
// Both the temporary claim database (at build time) and each claim database (built from the
// selected statements only) get their sheet through this class, so the two rows are filled the
// same way. The class shows no message: the caller decides what a failure means to the clerk.
class clsK010RowBuilder {
public:
    // The statement totals that the sheet carries twice (as the sums and as their "계" copies).
    struct Totals {
        qint16 intCount = 0;
        qint32 lngCost = 0;     // 요양급여비용총액
        qint32 lngBonin = 0;    // 본인일부부담금
        qint32 lngCheonggu = 0; // 청구액
        qint32 lngHandicap = 0; // 장애인의료비
    };

    // The same totals as they are summed, before they are narrowed to the sheet's fields.
    struct Sums {
        qint64 count = 0;
        qint64 cost = 0;
        qint64 bonin = 0;
        qint64 cheonggu = 0;
        qint64 handicap = 0;
    };

    enum class Result {
        Appended,          // the row was added
        TableUnavailable,  // K010 cannot be opened: nothing read, nothing written
        TotalsUnavailable, // the statement totals cannot be read: no row
        RowNotSaved,       // totals read, but the row could not be written
        FigureTooLarge,    // a total is beyond its field of the sheet: no row
    };

    // intInsuKind: 0 health insurance, anything else medical aid. intCheongGuKind: 0 to 3. The
    // claim month is intYear and intMonth.
    clsK010RowBuilder(int intInsuKind, int intCheongGuKind, int intYear, int intMonth);

    // Sums the K0201 rows of db (only those with EDI_Select set when bSelectedOnly): Null sums
    // give 0, no row gives all 0. False, with the database's cause, when they cannot be read.
    static bool ReadSums(QSqlDatabase db, bool bSelectedOnly, Sums& sums,
                         QString* strCause = nullptr);

    // Whether every figure fits its field of the sheet: the count its 16 bits, each amount its
    // 32 bits and its digits in the claim file H010 (a minus sign takes one of them). False, with
    // a sentence for the clerk naming the first figure that does not, otherwise. Nothing is ever
    // wrapped or cut to make it fit: a claim sheet with a wrong total is a rejected claim.
    static bool Fits(const Sums& sums, QString* strCause = nullptr);

    // Reads the totals of every K0201 row of db. False, with the cause, when the query cannot be
    // run or a figure is beyond its field; totals are then all 0.
    static bool ReadTotals(QSqlDatabase db, Totals& totals, QString* strCause = nullptr);

    // Whether the claim sheet of the statements of cnEDI (only the selected ones, EDI_Select
    // set, when bSelectedOnly) fits its fields: the statement count and every money total.
    // False, with a sentence for the clerk in strCause, when a figure is beyond its field or
    // the statements cannot be read.
    static bool CheckFits(QSqlDatabase cnEDI, bool bSelectedOnly, QString* strCause = nullptr);

    // Appends one K010 row to db from its own K0201 totals. Nothing is deleted first: a database
    // made fresh from the template ends up with exactly one row. Any result but Appended comes
    // with its cause in strCause (the database's words, or the clerk's sentence of Fits).
    Result Append(QSqlDatabase db, QString* strCause = nullptr) const;

    // The row's identifying texts, as written.
    static QString FormNumber(int intInsuKind);           // "H010" / "H011"
    static QString InsurerKind(int intInsuKind);          // "4" / "1"
    static QString ClaimKind(int intCheongGuKind);        // 0 " ", 1 "1", 2 "2", other " "
    static QString ClaimMonth(int intYear, int intMonth); // "YYYYMM"

private:
    int m_insuKind;
    int m_cheongGuKind;
    int m_year;
    int m_month;
};
