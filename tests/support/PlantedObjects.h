#pragma once

// What a hostile neighbour plants at the module's places (links, a file where a folder belongs,
// a folder where a file belongs, a FIFO), the neighbour's own folder the links lead to, and a
// folder made unwritable even for the superuser: the tests run as root, whom mode bits do not stop.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace planted {

enum class Object { LinkToFolder, LinkToFile, DanglingLink, WrongKind, Fifo };

inline const char* nameOf(Object o) {
    switch (o) {
    case Object::LinkToFolder:
        return "link to a folder";
    case Object::LinkToFile:
        return "link to a file";
    case Object::DanglingLink:
        return "dangling link";
    case Object::WrongKind:
        return "object of the wrong kind";
    case Object::Fifo:
        return "FIFO";
    }
    return "?";
}

// Every object a test plants.
inline constexpr Object kObjects[] = {Object::LinkToFolder, Object::LinkToFile,
                                      Object::DanglingLink, Object::WrongKind, Object::Fifo};

// The places of the claim files' hand-over in the EDI client's input folder.
struct HandOverPlace {
    const char* path; // below the input folder
    bool folder;      // the module keeps a folder there
    bool replaced;    // a link there is the module's to replace: a claim file's name
};
inline constexpr HandOverPlace kHandOverPlaces[] = {
    {".edi060-handover", true, false},
    {".edi060-handover/new", true, false},
    {".edi060-handover/old", true, false},
    {".edi060-handover/journal", false, false},
    {".edi060-handover/lock", false, false},
    {"K020.2", false, true},
    // Where a finished hand-over set the earlier file aside: no run stands behind an object there.
    {".edi060-handover/old/K020.2", false, false},
};

// What the check before a claim is recorded must catch.
enum class CheckFault { InputReadOnly, FileAtInput, InputMissing, JournalUnreadable, DataReadOnly };
struct CheckFaultCase {
    const char* name;
    CheckFault fault;
};
inline constexpr CheckFaultCase kCheckFaults[] = {
    {"input folder read-only", CheckFault::InputReadOnly},
    {"a file in the input folder's place", CheckFault::FileAtInput},
    {"input folder missing", CheckFault::InputMissing},
    {"journal unreadable", CheckFault::JournalUnreadable},
    {"EDI_DATA_060 read-only", CheckFault::DataReadOnly}};

inline bool isLink(Object o) {
    return o == Object::LinkToFolder || o == Object::LinkToFile || o == Object::DanglingLink;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A neighbour's folder with files and a subfolder, in modes the module must never change.
class Victim {
public:
    Victim() {
        QDir().mkpath(m_dir.filePath(QStringLiteral("sub")));
        writeBytes(file(), "a clerk's own letter");
        writeBytes(m_dir.filePath(QStringLiteral("sub/notes.txt")), "kept in a subfolder");
        ::chmod(QFile::encodeName(folder()).constData(), 0755);
        ::chmod(QFile::encodeName(m_dir.filePath(QStringLiteral("sub"))).constData(), 0750);
        ::chmod(QFile::encodeName(file()).constData(), 0644);
    }
    QString folder() const { return m_dir.path(); }
    QString file() const { return m_dir.filePath(QStringLiteral("letter.txt")); }
    QString missing() const { return m_dir.filePath(QStringLiteral("not-yet")); }

    // Every entry with its mode and bytes, the folder itself included.
    std::map<QString, QString> state() const {
        std::map<QString, QString> out;
        auto add = [&out, this](const QString& path) {
            struct stat st {};
            if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
                return;
            QString entry = QString::number(st.st_mode, 8);
            if (S_ISREG(st.st_mode)) {
                QFile f(path);
                if (f.open(QIODevice::ReadOnly))
                    entry += QLatin1Char(':') + QString::fromUtf8(f.readAll());
            }
            out[QDir(folder()).relativeFilePath(path)] = entry;
        };
        add(folder());
        QDirIterator it(folder(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            add(it.next());
        return out;
    }

private:
    QTemporaryDir m_dir;
};

// Plants o at path. isFolderPlace says whether the module keeps a folder there (then the wrong
// kind is a file) or a file (then it is a folder holding a file).
inline bool plant(Object o, const QString& path, bool isFolderPlace, const Victim& victim) {
    const QByteArray p = QFile::encodeName(path);
    switch (o) {
    case Object::LinkToFolder:
        return ::symlink(QFile::encodeName(victim.folder()).constData(), p.constData()) == 0;
    case Object::LinkToFile:
        return ::symlink(QFile::encodeName(victim.file()).constData(), p.constData()) == 0;
    case Object::DanglingLink:
        return ::symlink(QFile::encodeName(victim.missing()).constData(), p.constData()) == 0;
    case Object::WrongKind:
        if (isFolderPlace)
            return writeBytes(path, "a neighbour's file");
        return QDir().mkpath(path) &&
               writeBytes(QDir(path).filePath(QStringLiteral("inside.txt")), "a neighbour's file");
    case Object::Fifo:
        return ::mkfifo(p.constData(), 0644) == 0;
    }
    return false;
}

} // namespace planted
