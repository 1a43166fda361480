#include "clsKTEDIClient.h"

#include "startup/clsUserSetting.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <memory>

namespace {

const QString kSettingKey = QStringLiteral("Velmora/KTEDI 설치 폴더");

// The same per-user store as clsUserSetting (its INI file when tests set one).
// The settings store, or none when something that is no file stands at it (a FIFO would keep
// the read waiting for ever); the client's folder then comes from the other places.
std::unique_ptr<QSettings> openStore() {
    if (!clsUserSetting::storeIsUsable())
        return nullptr;
    const QString file = clsUserSetting::storeFile();
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Velmora"), QStringLiteral("Velmora"));
}

clsKTEDIClient::Starter& starter() {
    static clsKTEDIClient::Starter s;
    return s;
}

} // namespace

QString clsKTEDIClient::Root() {
    const QString env = qEnvironmentVariable(kRootVariable);
    if (!env.trimmed().isEmpty())
        return env;
    const QString setting = UserSettingRoot();
    if (!setting.trimmed().isEmpty())
        return setting;
    return QDir(QDir::homePath()).filePath(QStringLiteral("ktedi"));
}

QString clsKTEDIClient::UserSettingRoot() {
    auto store = openStore();
    return store ? store->value(kSettingKey).toString() : QString();
}

void clsKTEDIClient::SetUserSettingRoot(const QString& strRoot) {
    auto store = openStore();
    if (!store)
        return;
    store->setValue(kSettingKey, strRoot);
    store->sync();
}

QString clsKTEDIClient::PathOf(const QString& strRelativePath) {
    QString path = Root();
    QString relative = strRelativePath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    bool found = true;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString name = part;
        if (found) {
            found = false;
            const QDir dir(path);
            // An exact match wins over one that differs in case only.
            if (QFileInfo::exists(dir.filePath(part))) {
                found = true;
            } else {
                const QStringList entries = dir.entryList(
                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
                for (const QString& entry : entries) {
                    if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                        name = entry;
                        found = true;
                        break;
                    }
                }
            }
        }
        path = QDir(path).filePath(name);
    }
    return path;
}

QString clsKTEDIClient::InputFolder() {
    return PathOf(QStringLiteral("tr\\GEN_IN"));
}

void clsKTEDIClient::SetStarter(Starter s) {
    starter() = std::move(s);
}

bool clsKTEDIClient::Start(const QString& strProgram, const QStringList& args) {
    if (starter())
        return starter()(strProgram, args);
    return QProcess::startDetached(strProgram, args, QFileInfo(strProgram).absolutePath());
}
