#pragma once

#include "platform/GridArray.h"

#include <QString>
#include <QVariant>

// The product's outside component "prjMirrun.clsMirrun": tells which visits of a claim of
// left-out patients an earlier claim database already claims. It is created by that name through
// the ComponentRegistry for each check and released when the check ends.
class IMirrun {
public:
    static constexpr const char* ProgId = "prjMirrun.clsMirrun";

    virtual ~IMirrun() = default;

    // xCheckList: seven columns, columns 0 to 5 as the selected list (name, chart number, visit
    // date, claimed amount, patient share, patient key) and column 6 a flag, false on entry. The
    // component sets column 6 of every visit the claim database claims, in place or by handing
    // back another seven-column list. strFileName: the full path of the claim database.
    // Result, read as a whole number: -1 not a claim database, 0 none claimed, 1 some claimed.
    virtual QVariant RemoveEDICustomerTxDate(GridArray& xCheckList, QString& strFileName) = 0;
};
