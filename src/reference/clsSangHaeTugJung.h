#pragma once

#include "platform/GridArray.h"

#include <QString>

// The fixed code lists of the claim form: injury external causes (상해외인), special symbols
// (특정기호) with their texts, and treatment subjects (진료과목) with their names. Built into the
// program; keeps no state.
class clsSangHaeTugJung {
public:
    // Resize the caller's table to exactly its list (5 x 1, 32 x 2, 9 x 2) and fill it; 1.
    int SetupSangHae(GridArray& xTarget) const;
    int SetupTugJung(GridArray& xTarget) const;
    int SetupKwaMok(GridArray& xTarget) const;

    // The first row whose column 0, blanks at both ends removed, equals strSearch with its blanks
    // removed, exactly and with case; -1 when none does (also for an empty table). A table
    // without column 0 raises RangeError to the caller.
    int SearchSangHae(const QString& strSearch, const GridArray& xTarget) const;
    int SearchTugJung(const QString& strSearch, const GridArray& xTarget) const;
    // Also sets strDisplay (when given) to the found row's column 1 without its blanks, or to
    // empty text when nothing is found.
    int SearchKwaMok(const QString& strSearch, const GridArray& xTarget,
                     QString* strDisplay = nullptr) const;

    // Fills a table from a code list of one or two columns; shared with the host's special-note
    // lists.
    struct CodeRow {
        const char* code;
        const char* text; // nullptr for a one-column list
    };
    static void FillList(GridArray& xTarget, const CodeRow* rows, int count, int cols);

private:
    static int SearchColumn0(const QString& strSearch, const GridArray& xTarget);
};
