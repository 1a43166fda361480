#pragma once

#include <QString>
#include <QTemporaryDir>

// A small file system of its own (a tmpfs of a few hundred kilobytes mounted on a temporary
// folder), to see what the module does when the disk fills up under it. Mounting needs the
// rights of root; a test skips when mounted() is false. Unmounted on destruction.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Fills the disk with a file of its own until no more than leftBytes stay free.
    void fill(qint64 leftBytes = 0);
    // Frees what fill took.
    void release();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
