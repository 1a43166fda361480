#pragma once

#include "platform/GuardedFolder.h"

#include <QString>

#include <sys/types.h>

// A lock file this process holds: an open descriptor of the file, whose native lock (flock) is
// held, in the folder that holds it. Made by ClaimWorkLock::TakeLockFile, which judges who may
// hold a lock file; given back by Unlock or when the object goes.
//
// The native lock is the truth of who holds the lock, the file's lines only tell who that is. So
// the holder removes its file while it still holds the native lock, and only while the name still
// is the file it holds: a taker that gets the native lock afterwards finds the file gone from its
// name (or another one there) and looks again, and no taker ever finds a named lock without its
// native lock in between.
class HeldLockFile {
public:
    HeldLockFile() = default;
    ~HeldLockFile();
    HeldLockFile(const HeldLockFile&) = delete;
    HeldLockFile& operator=(const HeldLockFile&) = delete;
    HeldLockFile(HeldLockFile&& other) noexcept;
    HeldLockFile& operator=(HeldLockFile&& other) noexcept;

    // Holds the lock file name of folder, open as fd (its native lock taken, or none where the
    // disk keeps no native locks), as the file of device and inode: the object owns fd from here
    // on. False, with errno set and fd left to the caller, when the folder cannot be held for
    // the removal (no descriptor left).
    bool Hold(const GuardedFolder& folder, const QString& name, int fd, dev_t device, ino_t inode);

    bool isLocked() const { return m_fd >= 0; }
    // The path of the lock file held, as the clerk would be shown it; empty when none is held.
    QString FilePath() const;

    // Removes the lock file (when its name still is the file held) and gives back its native lock.
    void Unlock();

private:
    GuardedFolder m_folder;
    QString m_name;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
