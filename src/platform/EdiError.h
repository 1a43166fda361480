#pragma once

#include <QString>
#include <stdexcept>

// Errors that a member raises to its caller. Every window event handler and both public entry
// classes catch EdiError at their boundary, so none reaches the Qt event loop or the host.
class EdiError : public std::runtime_error {
public:
    enum class Kind { Database, Range, Argument, File, Component, Conversion, Operation };

    EdiError(Kind kind, const QString& description)
        : std::runtime_error(description.toStdString()), m_kind(kind), m_description(description) {}

    Kind kind() const { return m_kind; }
    const QString& description() const { return m_description; }

private:
    Kind m_kind;
    QString m_description;
};

class DatabaseError : public EdiError {
public:
    explicit DatabaseError(const QString& d) : EdiError(Kind::Database, d) {}
};

class RangeError : public EdiError {
public:
    explicit RangeError(const QString& d) : EdiError(Kind::Range, d) {}
};

class ArgumentError : public EdiError {
public:
    explicit ArgumentError(const QString& d) : EdiError(Kind::Argument, d) {}
};

class FileError : public EdiError {
public:
    explicit FileError(const QString& d) : EdiError(Kind::File, d) {}
};

class ComponentError : public EdiError {
public:
    explicit ComponentError(const QString& d) : EdiError(Kind::Component, d) {}
};

class ConversionError : public EdiError {
public:
    explicit ConversionError(const QString& d) : EdiError(Kind::Conversion, d) {}
};
