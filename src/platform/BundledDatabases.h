#pragma once

#include <QFileDevice>
#include <QSqlDatabase>
#include <QString>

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

    // Creates the empty claim-database template EDISTRCT060.MDB in the component folder when it
    // is missing there; an existing file is left untouched. True when the file exists after.
    static bool ensureTemplate(QString* error = nullptr);

    static constexpr const char* kTemplateScript = "template/EDISTRCT060.sql";
    static constexpr const char* kTemplateFile = "EDISTRCT060.MDB";
};
