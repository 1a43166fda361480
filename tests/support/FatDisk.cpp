#include "FatDisk.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

bool runQuietly(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

FatDisk::FatDisk() {
    const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
    QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"));
    if (mkfs.isEmpty())
        mkfs = QStandardPaths::findExecutable(
            QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (!m_dir.isValid() || fusefat.isEmpty() || mkfs.isEmpty() || !QFile::exists("/dev/fuse"))
        return;
    const QString image = m_dir.filePath(QStringLiteral("disk.img"));
    QFile f(image);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(8 * 1024 * 1024))
        return;
    f.close();
    if (!QDir().mkpath(path()) || !runQuietly(mkfs, {image}))
        return;
    m_mounted = runQuietly(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, path()});
}

FatDisk::~FatDisk() {
    if (m_mounted)
        runQuietly(QStringLiteral("fusermount"), {QStringLiteral("-u"), path()});
}
