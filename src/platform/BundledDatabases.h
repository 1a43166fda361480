#pragma once

#include "FileCause.h"

#include <QFileDevice>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The SQL scripts of the clinic databases and of the claim-database template travel inside the
// library, so a database can be built wherever the module runs, without the source tree.
class BundledDatabases {
public:
    // The text of a bundled script by its name under data/ ("schema/master.sql",
    // "template/EDISTRCT060.sql"); empty when there is no such script.
    static QString script(const QString& name);

    // Builds a fresh SQLite database from a bundled script at targetPath. The database is made
    // under a temporary name in the target's folder and renamed over the target only once the
    // whole script ran, so a half-made file never stands under the target's name. False, with the
    // reason in error, when the script is unknown or any step fails; the target is then as it was.
    static bool createFromScript(const QString& scriptName, const QString& targetPath,
                                 QString* error = nullptr);

    // Builds a fresh SQLite database at targetPath: a temporary file is reserved beside the
    // target, opened with SQLite and handed to fill, closed, and renamed over the target only when
    // fill succeeded, so a half-made file never stands under the target's name. When given, the
    // permissions are set on the finished file. False, with the reason in error (fill writes its
    // own), when any step fails; the part file is then removed and the target is as it was.
    static bool
    createAtomically(const QString& targetPath,
                     const std::function<bool(QSqlDatabase, QString*)>& fill,
                     QString* error = nullptr,
                     std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    // Makes sure the empty claim-database template EDISTRCT060.MDB in the component folder is
    // sound: created when missing; when it is not a readable SQLite database or lacks a table or
    // column of the bundled script, it is set aside (ensureSound) and made anew, and the clerk is
    // told once. A sound template is left untouched, and so is one another program holds locked
    // or one that cannot be read (False with the cause). True when a sound file stands there
    // after.
    static bool ensureTemplate(QString* error = nullptr);

    // Tables (lower case) and their columns (lower case, declared order) of a database.
    using Structure = QMap<QString, QStringList>;
    static bool readStructure(QSqlDatabase db, Structure& structure, QString* error = nullptr);

    // The structure of a database built from a bundled script (built once, in memory).
    static const Structure& scriptStructure(const QString& scriptName);

    // What a look at a bundled database's file found. Only a file that SQLite reads and finds
    // wrong is Damaged; one that another program holds locked for the moment is InUse, and one
    // that cannot be read at all (no permission, an I/O error, a folder or FIFO in its place)
    // is Unreadable: neither is the file's fault, and neither may be set aside or made anew.
    enum class Verdict { Sound, Damaged, InUse, Unreadable };

    // Whether the file at path opens as an SQLite database, passes SQLite's own quick check and
    // holds every table and column of expected (more are allowed). False, with the first
    // shortcoming in why and what it means in verdict, otherwise.
    static bool hasStructure(const QString& path, const Structure& expected, QString* why = nullptr,
                             Verdict* verdict = nullptr);

    // The verdict of a failed query on a bundled database: InUse for a lock held elsewhere,
    // Damaged for a file SQLite finds malformed or not a database, Unreadable for the rest.
    static Verdict verdictOf(const QSqlError& error);

    // Why a bundled database at path cannot be read, from the driver's words: a journal that an
    // interrupted write left beside it is named (FileCause::StaleJournal), else the database.
    static QString unreadableCause(const QString& path, const QString& driverText);

    // What SqlUtil's own look at the place of a database finds wrong there (a FIFO or folder at
    // the file or a journal: NotAFile; a file the module made, swapped: Replaced), the reason
    // SqlUtil::openSqlite refuses to open it before the driver is asked; empty when the place is
    // sound and a failed open is the driver's.
    static FileCause::Cause refusedPlace(const QString& path);
    // Why SqlUtil::openSqlite could not open a bundled database at path, openError being what
    // it said: refusedPlace's cause, else unreadableCause of the driver's text.
    static QString openFailureCause(const QString& path, const QString& openError);

    // Installs a bundled database at path: create(path, error) makes it when it is missing; when it
    // is there but check(path, why) finds it Damaged, the file (and any journal beside it) is
    // renamed to "<name>.damaged-YYYYMMDD-HHMMSS" so nothing is lost, the database is made anew
    // and the clerk is told once under the title "보험 청구 작업". A sound file is left untouched;
    // so is one InUse (False, error says it is in use and to try again later) or Unreadable
    // (False, error names the path and the cause). Nothing is made or set aside on a disk that
    // loses what is appended to a file it had closed (ComponentHome::CheckDiskKeepsAppends, tried
    // first): False with its refusal, the file as it was.
    using Check = std::function<Verdict(const QString& path, QString* why)>;
    static bool ensureSound(const QString& path, const Check& check,
                            const std::function<bool(const QString&, QString*)>& create,
                            QString* error = nullptr);

    // Flushes a folder's entries to disk, so that a rename or removal inside it survives a power
    // cut. False when the folder cannot be opened or flushed.
    static bool syncFolder(const QString& folder);

    static constexpr const char* kTemplateScript = "template/EDISTRCT060.sql";
    static constexpr const char* kTemplateFile = "EDISTRCT060.MDB";
};
