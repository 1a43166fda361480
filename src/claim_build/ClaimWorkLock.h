#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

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
    // already). False when another window or process holds it (HeldElsewhere), or when the lock
    // file cannot be made: the folder is missing, is no folder or cannot be written, or
    // something that is not a plain file stands at the lock file's name (a folder, a link, a
    // FIFO), which is left as it stands, never opened, followed or removed.
    bool TryLock();
    void Unlock();
    bool IsLocked() const;

    // After a failed TryLock: whether a live holder has the lock, so that waiting for it helps.
    bool HeldElsewhere() const { return m_bHeldElsewhere; }
    // After a failed TryLock that was not for a live holder: what stops the lock file, in the
    // clerk's words with the path and the system's text (FileCause).
    QString Cause() const { return m_strCause; }
    // What the clerk is told after a failed TryLock: BusyMessage() for a live holder, else that
    // the lock cannot be taken and why.
    QStringList RefusalMessage() const;

    // The path of the lock file.
    QString FilePath() const;

    // What a clerk is told when the lock is held elsewhere.
    static QString BusyMessage();

    // Who holds a lock file that another computer made (the folder on a shared disk): its host
    // name and since when the file stands. Such a lock is never taken over: whether that
    // computer still works is not known here.
    struct OtherComputer {
        QString strHost;
        QDateTime since;
    };

    // Takes lock, a lock file strFile in strFolder, without waiting, as TryLock does: False with
    // bHeldElsewhere for a live holder on this computer; with otherComputer set (when given) and
    // strCause for a lock of another computer; else with strCause for a lock file that cannot be
    // made (the folder missing, no folder, not writable or one whose files cannot be removed
    // again, a full disk, a stranger's object at strFile, which is never opened, followed or
    // removed). A lock file without a live holder on this computer (its process gone, or empty
    // or garbled and not held by any process) is taken over at once. lock must have been made
    // with LockFor.
    static bool TakeLockFile(QLockFile& lock, const QString& strFolder, const QString& strFile,
                             bool& bHeldElsewhere, QString& strCause,
                             OtherComputer* otherComputer = nullptr);
    // A lock object on strFile as TakeLockFile takes it.
    static std::unique_ptr<QLockFile> LockFor(const QString& strFile);

    // After a failed TryLock: the other computer whose lock stands (empty host when none).
    const OtherComputer& HeldByOtherComputer() const { return m_otherComputer; }

private:
    QString m_strFolder;
    QString m_strFile;
    std::unique_ptr<QLockFile> m_lock;
    bool m_bHeldElsewhere = false;
    QString m_strCause;
    OtherComputer m_otherComputer;
};
