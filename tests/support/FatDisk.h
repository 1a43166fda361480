#pragma once

#include <QString>
#include <QTemporaryDir>

// A disk that keeps no file modes: a FAT image mounted through fusefat on a temporary folder, as a
// clinic's USB disk or a share of another system is. A mode change there is refused with ENOSYS,
// hard links with EPERM. fusefat (0.1a) also loses what is appended to a file of two or more whole
// clusters it had closed, and a FAT32 image through it tells no size (0 blocks). Needs fusefat,
// mkfs.vfat and /dev/fuse; a test skips when mounted() is false. Unmounted on destruction.
class FatDisk {
public:
    // How the disk is mounted: under fusefat's own name (fuse.fusefat), by a link to the program
    // named fatfs (fuse.fatfs), or with "-o subtype=vfat" (fuse.vfat). The same program serves
    // each.
    enum class Mount { Fusefat, LinkNamedFatfs, SubtypeVfat };
    struct Options {
        qint64 clusterBytes = 0; // 512-byte sectors, so 512 to 64 KiB; 0 for mkfs's choice
        int fatBits = 0;         // 12, 16 or 32; 0 for mkfs's choice (FAT12 on 8 MB)
        qint64 imageBytes = 8 * 1024 * 1024; // FAT16 needs 16 MB or so, FAT32 about 34 MB
        Mount mount = Mount::Fusefat;
    };

    // clusterBytes: the disk's cluster (512-byte sectors, so 512 to 64 KiB); 0 for mkfs's choice.
    explicit FatDisk(qint64 clusterBytes = 0);
    explicit FatDisk(const Options& options);
    ~FatDisk();
    FatDisk(const FatDisk&) = delete;
    FatDisk& operator=(const FatDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.filePath(QStringLiteral("mnt")); }
    QString file(const QString& name) const { return path() + QLatin1Char('/') + name; }
    // The disk's kind as the mount table names it: "fuse.fusefat", "fuse.fatfs" or "fuse.vfat".
    static QString KindOf(Mount mount);
    // A name for the mount, as a test's rows show it.
    static const char* NameOf(Mount mount);

    // Fills the disk with a file of its own until no more than leftBytes stay free (whole
    // clusters); release frees it.
    void fill(qint64 leftBytes);
    void release();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
