#pragma once

// The clinic product's visit-fee calculator. The month's fee recalculation mark lives on the
// day receipts (Receipt.VERSION: 1 written by the calculator, 2 the month's mark, Null never
// set) of the insured payer categories "1" to "6", "8" and "9"; both members work on the
// module-wide main connection.
class clsTreatMoney {
public:
    // Sets VERSION 2 on every insured receipt of the month in one transaction. True when
    // committed; false when anything failed, and then nothing is changed.
    static bool TM_MarkRecalculated(int intYear, int intMonth);

    // True when no insured receipt of the month has a VERSION other than 2 (Null counts as
    // other); false when one has or when the query cannot run. intMonth is not changed.
    static bool TM_IsRecalculated(int intYear, const int& intMonth);
};
