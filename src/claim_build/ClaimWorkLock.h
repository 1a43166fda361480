#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One claim's work at a time per component folder. The temporary claim database
// EDI_DATA_060/EDITEMP.MDB is replaced by every build and reload and read by the claim-file run;
// two windows or processes working on it at once would spoil each other's claim without a word.
// Whoever builds, reloads or makes claim files takes this lock first and keeps it while it works
// on that file. A lock left behind by a process that died is taken over.
class ClaimWorkLock {
public:
    // The lock file in strFolder (normally EDI_DATA_060 of the component's folder).
    explicit ClaimWorkLock(const QString& strFolder);
    ~ClaimWorkLock();
    ClaimWorkLock(const ClaimWorkLock&) = delete;
    ClaimWorkLock& operator=(const ClaimWorkLock&) = delete;

    // Takes the lock without waiting; true when it is held (also when this object held it
    // already). False when another window or process holds it, or the lock file cannot be made.
    bool TryLock();
    void Unlock();
    bool IsLocked() const;

    // The path of the lock file.
    QString FilePath() const;

    // What a clerk is told when the lock is held elsewhere.
    static QString BusyMessage();

    // How old a lock file that names no process must be before it is taken over.
    static constexpr int kUnreadableLockAgeMs = 30000;

private:
    QString m_strFile;
    std::unique_ptr<QLockFile> m_lock;
};
