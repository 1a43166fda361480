#include "ComponentHome.h"

#include "GuardedFolder.h"

#include <QCoreApplication>
#include <QDir>

QString ComponentHome::folder() {
    const QByteArray env = qgetenv("EDI060_HOME");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString ComponentHome::pathOf(const QString& folder, const QString& fileName) {
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

QString ComponentHome::path(const QString& fileName) {
    return pathOf(folder(), fileName);
}

bool ComponentHome::makePrivateFolder(const QString& path) {
    // Claim data holds resident registration numbers: owner access only, but never through an
    // administrator's link nor on another account's folder (GuardedFolder::OpenData).
    return GuardedFolder::OpenData(path).isOpen();
}
