#pragma once

#include <QString>
#include <QtGlobal>

// The product's outside component "prjDovrik.clsDovrik": asks the insurer's web service for a
// patient's eligibility. It is created by that name through the ComponentRegistry for each check
// and released after it; creation fails when no implementation is registered.
class IDovrik {
public:
    static constexpr const char* ProgId = "prjDovrik.clsDovrik";

    virtual ~IDovrik() = default;

    // All nine arguments by reference, in this order: insurer-site user name and password, the
    // 13-digit resident number, the patient's name (read back: the name the insurer holds), the
    // insured person, a further text, the institution symbol, the card number (the last four read
    // back) and a flag. Result: 0 found; 1, -1, -2, -3, -4 the component's failure codes.
    virtual qint16 GetDovrik(QString& strUserName, QString& strPassWord, QString& strSSN,
                             QString& strName, QString& strInsuOwner, QString& strEtc,
                             QString& strInsuSymbol, QString& strInsuNo, bool& bFlag) = 0;
};
