#include "FatDisk.h"

#include "SmallDisk.h"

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

FatDisk::FatDisk(qint64 clusterBytes) {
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
    QStringList format;
    if (clusterBytes > 0)
        format << QStringLiteral("-S") << QStringLiteral("512") << QStringLiteral("-s")
               << QString::number(clusterBytes / 512);
    if (!QDir().mkpath(path()) || !runQuietly(mkfs, format << image))
        return;
    m_mounted = runQuietly(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, path()});
}

FatDisk::~FatDisk() {
    if (m_mounted)
        runQuietly(QStringLiteral("fusermount"), {QStringLiteral("-u"), path()});
}

void FatDisk::fill(qint64 leftBytes) {
    if (m_mounted)
        SmallDisk::fillWith(file(QStringLiteral(".filler")), leftBytes);
}

void FatDisk::release() {
    QFile::remove(file(QStringLiteral(".filler")));
}
