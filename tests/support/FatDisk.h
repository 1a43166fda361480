#pragma once

#include <QString>
#include <QTemporaryDir>

// A disk that keeps no file modes: a FAT image of a few megabytes mounted through fusefat on a
// temporary folder, as a clinic's USB disk or a share of another system is. A mode change there is
// refused with ENOSYS, hard links with EPERM. Needs fusefat, mkfs.vfat and /dev/fuse; a test skips
// when mounted() is false. Unmounted on destruction.
class FatDisk {
public:
    // clusterBytes: the disk's cluster (512-byte sectors, so 512 to 64 KiB); 0 for mkfs's choice.
    explicit FatDisk(qint64 clusterBytes = 0);
    ~FatDisk();
    FatDisk(const FatDisk&) = delete;
    FatDisk& operator=(const FatDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.filePath(QStringLiteral("mnt")); }
    QString file(const QString& name) const { return path() + QLatin1Char('/') + name; }

    // Fills the disk with a file of its own until no more than leftBytes stay free (whole
    // clusters); release frees it.
    void fill(qint64 leftBytes);
    void release();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
