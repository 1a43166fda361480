#pragma once

#include <QString>

namespace modGeneralSQL {

// Doubles every single quote; adds no quotes around the result. Every text value that must stand
// as a literal inside SQL text goes through it.
QString SqlQuote(const QString& text);

} // namespace modGeneralSQL
