#pragma once

#include "platform/GridArray.h"

#include <QString>

// Converts a medical-aid patient's insurance symbol, which names the local authority that
// provides the medical aid, from the old five-digit form into the current seven-digit one and
// names the authority. The table (old symbol, new symbol, name; ascending old symbols) is the
// module's data file medical-aid-authorities.csv, built into the library and loaded at creation.
class clsChangeBohoOld2New {
public:
    clsChangeBohoOld2New();

    // 0: strOld is a new symbol (strNew = strOld, strName its name);
    // 1: strOld is an old symbol (strNew its new symbol, strName its name);
    // 2: neither (strNew = strOld, strName empty).
    // Exact text comparison without trimming; new symbols are searched first, so a symbol in the
    // new form is never converted again. Where rows share a new symbol the first row's name counts.
    int ChangeBohoOld2New(const QString& strOld, QString& strNew, QString& strName) const;

private:
    void FillTable();

    GridArray m_table; // 0 old, 1 new, 2 name
};
