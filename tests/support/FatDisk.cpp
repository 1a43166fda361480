/*
 * Builds a FAT image in a temporary folder, formats it with mkfs.vfat and mounts it through
 * fusefat on the folder's "mnt" subfolder. The constructor goes through its steps in a fixed
 * order: find the tools, size the image, format it, make the mount point, then mount. Any failed
 * step returns early and leaves m_mounted false, so a test can skip. The destructor unmounts with
 * fusermount only after a successful mount. fill lends SmallDisk's filler loop to this disk.
 */
#include "FatDisk.h"

#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Succeeds only when the program exits normally with code 0 within 30 seconds; a failed start, a
// crash or a timeout all count as failure, and the merged output is never read.
bool runQuietly(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

FatDisk::FatDisk(qint64 clusterBytes) : FatDisk(Options{clusterBytes}) {}

FatDisk::FatDisk(const Options& options) {
    const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
    QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"));
    // The sbin folders are searched only when PATH does not already hold mkfs.vfat.
    if (mkfs.isEmpty())
        mkfs = QStandardPaths::findExecutable(
            QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (!m_dir.isValid() || fusefat.isEmpty() || mkfs.isEmpty() || !QFile::exists("/dev/fuse"))
        return;
    const QString image = m_dir.filePath(QStringLiteral("disk.img"));
    QFile f(image);
    // The file is only sized here, and mkfs formats whatever size it finds; for example, the
    // default 8 MB gives FAT12 when no fatBits is set.
    if (!f.open(QIODevice::WriteOnly) || !f.resize(options.imageBytes))
        return;
    f.close();
    QStringList format;
    if (options.fatBits > 0)
        format << QStringLiteral("-F") << QString::number(options.fatBits);
    // The cluster is given as 512-byte sectors per cluster, so 4096 bytes becomes "-S 512 -s 8"; a
    // size that is not a multiple of 512 is rounded down.
    if (options.clusterBytes > 0)
        format << QStringLiteral("-S") << QStringLiteral("512") << QStringLiteral("-s")
               << QString::number(options.clusterBytes / 512);
    // The image path is appended last, after any format switches.
    if (!QDir().mkpath(path()) || !runQuietly(mkfs, format << image))
        return;
    // The program names the mount's kind after the name it is started by.
    QString program = fusefat;
    QStringList mountOptions{QStringLiteral("-o"), QStringLiteral("rw+")};
    if (options.mount == Mount::LinkNamedFatfs) {
        // The link lives in the temporary folder and is removed with it.
        program = m_dir.filePath(QStringLiteral("fatfs"));
        if (!QFile::link(fusefat, program))
            return;
    } else if (options.mount == Mount::SubtypeVfat) {
        mountOptions << QStringLiteral("-o") << QStringLiteral("subtype=vfat");
    }
    // With the defaults this runs "fusefat -o rw+ disk.img mnt"; with SubtypeVfat the second -o
    // comes before the image.
    m_mounted = runQuietly(program, mountOptions << image << path());
}

FatDisk::~FatDisk() {
    if (m_mounted)
        runQuietly(QStringLiteral("fusermount"), {QStringLiteral("-u"), path()});
}

QString FatDisk::KindOf(Mount mount) {
    switch (mount) {
    case Mount::LinkNamedFatfs:
        return QStringLiteral("fuse.fatfs");
    case Mount::SubtypeVfat:
        return QStringLiteral("fuse.vfat");
    case Mount::Fusefat:
        break;
    }
    // Mount::Fusefat reaches this line by breaking out of the switch.
    return QStringLiteral("fuse.fusefat");
}

const char* FatDisk::NameOf(Mount mount) {
    switch (mount) {
    case Mount::LinkNamedFatfs:
        return "fusefat through a link named fatfs";
    case Mount::SubtypeVfat:
        return "fusefat with -o subtype=vfat";
    case Mount::Fusefat:
        break;
    }
    return "fusefat under its own name";
}

void FatDisk::fill(qint64 leftBytes) {
    // Does nothing when the disk is not mounted; otherwise the filler file lies on the FAT disk
    // itself.
    if (m_mounted)
        SmallDisk::fillWith(file(QStringLiteral(".filler")), leftBytes);
}

void FatDisk::release() {
    // Runs whether or not fill wrote anything; removing a missing file simply fails.
    QFile::remove(file(QStringLiteral(".filler")));
}
