#pragma once

#include "IMirrun.h"

// The module's own already-claimed check: which visits of a claim of left-out patients an
// earlier claim database of this module already claims. The claim database is only read, never
// created or changed.
//
// A visit counts as claimed when a statement head (K0201) of the same patient key marks the
// visit's day in its visit-day map (내원일) and the visit lies in the claim's month
// (K010.진료년월).
class clsMirrun : public IMirrun {
public:
    // -1 when the file is missing, no SQLite database, or lacks the claim sheet, the statement
    // heads or a well-formed claim month and visit-day maps; otherwise sets column 6 of every row
    // to whether that visit is claimed there and returns 1 when any is, else 0. Throws
    // ArgumentError when the list has fewer than seven columns.
    QVariant RemoveEDICustomerTxDate(GridArray& xCheckList, QString& strFileName) override;

    // Registers this implementation under "prjMirrun.clsMirrun" unless the host or a test has
    // already put another one there.
    static void RegisterAsDefault();
};
