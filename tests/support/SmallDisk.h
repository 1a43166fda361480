#pragma once

#include <QString>
#include <QTemporaryDir>

// A small file system of its own (a tmpfs of a few hundred kilobytes mounted on a temporary
// folder), to see what the module does when the disk fills up under it. Mounting needs the
// rights of root; a test skips when mounted() is false. Unmounted on destruction.
class SmallDisk {
public:
    // A disk of bytes; with inodes, one whose table holds no more files and folders than that.
    explicit SmallDisk(qint64 bytes, qint64 inodes = 0);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Fills the disk with a file of its own until no more than leftBytes stay free.
    void fill(qint64 leftBytes = 0);
    // Makes empty files of its own until no more than leftEntries files or folders can be made.
    void fillEntries(qint64 leftEntries);
    // Frees what fill and fillEntries took.
    void release();
    // Frees count of the entries fillEntries took (as many as it has when fewer).
    void releaseEntries(qint64 count);
    // Frees bytes of what fill took (all of it when it took fewer): the filler is cut short by
    // that much, which gives the disk back exactly that room in its whole pages.
    void releaseBytes(qint64 bytes);

    // fill for any disk: file grows until no more than leftBytes stay free on its disk, in the
    // disk's own units (a FAT disk's clusters too).
    static void fillWith(const QString& file, qint64 leftBytes);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
