/*
 * Mounts a size-limited tmpfs on a temporary folder and lets a test use up its free space or
 * inodes, then give them back. fill writes a filler file until at most leftBytes stay free, and
 * fillEntries creates empty ".entry-N" files until at most leftEntries inodes stay free. release,
 * releaseBytes and releaseEntries undo that. The mount needs the right to call mount(2); without
 * it m_mounted stays false.
 */
#include "SmallDisk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
const char* const kFiller = ".filler";
const char* const kEntries = ".entry-";

bool statOf(const QString& path, struct statvfs& vfs) {
    return ::statvfs(QFile::encodeName(path).constData(), &vfs) == 0;
}
} // namespace

SmallDisk::SmallDisk(qint64 bytes, qint64 inodes) {
    if (!m_dir.isValid())
        return;
    // For 1048576 bytes and 64 inodes this gives "size=1048576,mode=0755,nr_inodes=64"; an inode
    // count of 0 keeps tmpfs's own limit.
    QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (inodes > 0)
        options += ",nr_inodes=" + QByteArray::number(inodes);
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                        options.constData()) == 0;
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH lets the unmount go ahead even while a test still holds files open there.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallDisk::fill(qint64 leftBytes) {
    if (m_mounted)
        fillWith(file(QString::fromLatin1(kFiller)), leftBytes);
}

void SmallDisk::fillWith(const QString& path, qint64 leftBytes) {
    const QByteArray filler = QFile::encodeName(path);
    // O_APPEND lets a repeated fill add to the filler already there.
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'f');
    for (;;) {
        struct statvfs vfs {};
        if (::fstatvfs(fd, &vfs) != 0)
            break;
        // Example: with 20480 bytes free and leftBytes 8192, take is 12288, so three 4096-byte
        // writes are made and then take reaches 0.
        const qint64 free = static_cast<qint64>(vfs.f_bavail) * static_cast<qint64>(vfs.f_frsize);
        const qint64 take = free - leftBytes;
        if (take <= 0)
            break;
        const qint64 n = ::write(fd, block.constData(),
                                 static_cast<size_t>(std::min<qint64>(take, block.size())));
        // A full disk (ENOSPC) or any other write error ends the loop instead of spinning.
        if (n <= 0)
            break;
    }
    ::close(fd);
}

void SmallDisk::fillEntries(qint64 leftEntries) {
    if (!m_mounted)
        return;
    // Each empty file uses one inode; the loop stops at the target or when a create fails.
    for (int i = 0;; ++i) {
        struct statvfs vfs {};
        if (!statOf(path(), vfs) || static_cast<qint64>(vfs.f_favail) <= leftEntries)
            break;
        const QByteArray name =
            QFile::encodeName(file(QString::fromLatin1(kEntries) + QString::number(i)));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            break;
        ::close(fd);
    }
}

void SmallDisk::release() {
    ::unlink(QFile::encodeName(file(QString::fromLatin1(kFiller))).constData());
    // The largest count removes every entry file.
    releaseEntries(std::numeric_limits<qint64>::max());
}

void SmallDisk::releaseBytes(qint64 bytes) {
    const QByteArray filler = QFile::encodeName(file(QString::fromLatin1(kFiller)));
    struct stat st {};
    if (::stat(filler.constData(), &st) != 0 ||
        ::truncate(filler.constData(), std::max<qint64>(st.st_size - bytes, 0)) != 0)
        return;
}

void SmallDisk::releaseEntries(qint64 count) {
    for (const QString& entry : QDir(path()).entryList(
             {QString::fromLatin1(kEntries) + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        // Removes up to count entries, in the listing's order.
        if (count-- <= 0)
            break;
        ::unlink(QFile::encodeName(file(entry)).constData());
    }
}
