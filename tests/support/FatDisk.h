#pragma once

#include <QString>
#include <QTemporaryDir>

// A disk that keeps no file modes: a FAT image of a few megabytes mounted through fusefat on a
// temporary folder, as a clinic's USB disk or a share of another system is. A mode change there is
// refused with ENOSYS, hard links with EPERM. Needs fusefat, mkfs.vfat and /dev/fuse; a test skips
// when mounted() is false. Unmounted on destruction.
class FatDisk {
public:
    FatDisk();
    ~FatDisk();
    FatDisk(const FatDisk&) = delete;
    FatDisk& operator=(const FatDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.filePath(QStringLiteral("mnt")); }
    QString file(const QString& name) const { return path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
