#pragma once

#include <QString>

// The product's outside component "prjTesslan.clsKelvoPrint": prints a claim database on paper.
// It is created by that name through the ComponentRegistry for each print and released after
// it; creation fails when no implementation is registered.
class IKelvoPrint {
public:
    static constexpr const char* ProgId = "prjTesslan.clsKelvoPrint";

    virtual ~IKelvoPrint() = default;

    // Prints the claim database at the path; true when the print was made.
    virtual bool KELVO_PRINT(QString& strFileName) = 0;
};
