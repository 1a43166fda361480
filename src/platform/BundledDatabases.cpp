#include "BundledDatabases.h"

#include "ComponentHome.h"
#include "SqlUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

QString BundledDatabases::script(const QString& name) {
    QFile file(QStringLiteral(":/edi060/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

namespace {
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}
} // namespace

bool BundledDatabases::createFromScript(const QString& scriptName, const QString& targetPath,
                                        QString* error) {
    const QString text = script(scriptName);
    if (text.isEmpty()) {
        setError(error, QStringLiteral("No bundled script named %1").arg(scriptName));
        return false;
    }
    return createAtomically(
        targetPath,
        [&](QSqlDatabase db, QString* fillError) {
            QString runError;
            if (!SqlUtil::runScript(db, text, &runError)) {
                setError(fillError, QStringLiteral("%1: %2").arg(scriptName, runError));
                return false;
            }
            return true;
        },
        error);
}

bool BundledDatabases::createAtomically(const QString& targetPath,
                                        const std::function<bool(QSqlDatabase, QString*)>& fill,
                                        QString* error,
                                        std::optional<QFileDevice::Permissions> permissions) {
    const QFileInfo target(targetPath);
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("Cannot create the folder %1").arg(folder));
        return false;
    }

    // Reserve a unique name beside the target; SQLite then writes into that empty file.
    QString partPath;
    {
        QTemporaryFile reserve(folder + QStringLiteral("/.") + target.fileName() +
                               QStringLiteral(".XXXXXX.part"));
        reserve.setAutoRemove(false);
        if (!reserve.open()) {
            setError(error, QStringLiteral("Cannot create a file in %1: %2")
                                .arg(folder, reserve.errorString()));
            return false;
        }
        partPath = reserve.fileName();
    }

    bool ok = false;
    {
        QString openError;
        QSqlDatabase db = SqlUtil::openSqlite(partPath, &openError);
        if (!db.isValid() || !db.isOpen())
            setError(error, QStringLiteral("Cannot open %1: %2").arg(partPath, openError));
        else
            ok = fill(db, error);
        SqlUtil::closeAndRemove(db);
    }
    if (ok) {
        // One rename replaces the target at once: readers see the old file or the finished one.
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(partPath).toStdString(),
                                QFile::encodeName(targetPath).toStdString(), ec);
        if (ec) {
            setError(error, QStringLiteral("Cannot rename %1 to %2: %3")
                                .arg(partPath, targetPath, QString::fromStdString(ec.message())));
            ok = false;
        }
    }
    if (!ok)
        QFile::remove(partPath);
    else if (permissions)
        QFile::setPermissions(targetPath, *permissions);
    return ok;
}

bool BundledDatabases::ensureTemplate(QString* error) {
    const QString path = ComponentHome::path(QString::fromLatin1(kTemplateFile));
    if (QFileInfo::exists(path))
        return true;
    return createFromScript(QString::fromLatin1(kTemplateScript), path, error);
}
