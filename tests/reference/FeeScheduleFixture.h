#pragma once

#include "support/TestSupport.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <ostream>

// Readable failure messages for Qt text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A small fee schedule (insupx.db) and clinic-codes database (insuuspx.db) holding the cases the
// lookups must tell apart: apostrophes in names, names differing only in case, a point without a
// name, Null flags and prices, periods with exact first and last days, a procedure link whose
// procedure is missing, hidden analogous codes, prescriptions with and without lines.
class FeeScheduleFixture {
public:
    FeeScheduleFixture();
    QSqlDatabase insuPx() const { return m_insuPx->db(); }
    QSqlDatabase insuUsPx() const { return m_insuUsPx->db(); }

private:
    std::unique_ptr<TempDatabase> m_insuPx;
    std::unique_ptr<TempDatabase> m_insuUsPx;
};

// Points the module-wide cnInsuPx and cnInsuUsPx at the given handles for the life of the object.
class ModuleConnections {
public:
    ModuleConnections(QSqlDatabase insuPx, QSqlDatabase insuUsPx);
    ~ModuleConnections();

private:
    QSqlDatabase m_oldInsuPx;
    QSqlDatabase m_oldInsuUsPx;
};
