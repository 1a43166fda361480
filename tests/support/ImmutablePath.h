#pragma once

#include <QString>

// A file or folder that nobody may change for the life of the object, root included: the tests
// run as root, who ignores permission bits, so the path gets the immutable attribute of the file
// system (as chattr +i sets it) besides losing its write bits. Writes into or onto it then fail
// with EPERM or EACCES as they would for a clerk's account on a read-only share. Restored on
// destruction.
//
// With AppendOnly the path gets the append-only attribute instead (chattr +a) and keeps its mode:
// a folder then takes new files but never gives one up again, a file takes only appended bytes.
class ImmutablePath {
public:
    enum class Attribute { Immutable, AppendOnly };
    explicit ImmutablePath(const QString& path, Attribute attribute = Attribute::Immutable);
    ~ImmutablePath();
    ImmutablePath(const ImmutablePath&) = delete;
    ImmutablePath& operator=(const ImmutablePath&) = delete;

    // Whether a write (for AppendOnly: a removal) really is refused now (the file system may not
    // know the attribute); a test skips when it is not.
    bool holds() const { return m_holds; }

private:
    bool setImmutable(bool on) const;

    QString m_path;
    Attribute m_kind = Attribute::Immutable;
    bool m_attribute = false;
    bool m_holds = false;
    unsigned m_mode = 0;
};
