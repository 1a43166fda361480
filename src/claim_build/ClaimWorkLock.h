#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class GuardedFolder;
class QLockFile;

// One claim's work at a time per component folder. The temporary claim database
// EDI_DATA_060/EDITEMP.MDB is replaced by every build and reload and read by the claim-file run;
// two windows or processes working on it at once would spoil each other's claim without a word.
// Whoever builds, reloads or makes claim files takes this lock first and keeps it while it works
// on that file. A lock left behind by a process that died is taken over.
//
// The rules by which a lock file is judged live here for every lock file of the module (this one
// and the hand-over's lock in the EDI client's input folder): TakeLockFile.
class ClaimWorkLock {
public:
    // The lock file in strFolder (normally EDI_DATA_060 of the component's folder).
    explicit ClaimWorkLock(const QString& strFolder);
    ~ClaimWorkLock();
    ClaimWorkLock(const ClaimWorkLock&) = delete;
    ClaimWorkLock& operator=(const ClaimWorkLock&) = delete;

    // Takes the lock without waiting; true when it is held (also when this object held it
    // already). False when another window or process holds it (HeldElsewhere), when another
    // computer's lock stands (HeldByOtherComputer), or when the lock file cannot be made: the
    // folder is missing, is no folder or cannot be written, or something that is not a plain
    // file stands at the lock file's name (a folder, a link, a FIFO), which is left as it
    // stands, never opened, followed or removed.
    bool TryLock();
    void Unlock();
    bool IsLocked() const;

    // After a failed TryLock: whether a live holder has the lock, so that waiting for it helps.
    bool HeldElsewhere() const { return m_refusal == Refusal::Busy; }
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
    // name, since when the file stands and the lock file's path. Such a lock is never taken
    // over: whether that computer still works is not known here.
    struct OtherComputer {
        QString strHost;
        QDateTime since;
        QString strPath;
    };

    // What taking a lock file came to.
    enum class Outcome {
        Taken,
        HeldHere,       // a live holder on this computer: waiting for it helps
        OtherComputer,  // another computer's lock, never taken over
        FolderVanished, // the held folder was removed meanwhile (another run cleared it)
        CannotMake,     // the lock file cannot be made; why is in strCause
    };
    struct Taking {
        Outcome outcome = Outcome::CannotMake;
        QString strCause;    // FolderVanished, CannotMake: in the clerk's words, with the path
        OtherComputer other; // OtherComputer
    };

    // Takes lock, the lock file strName in folder (lock made with LockFor on folder.anchored or
    // the plain path of that name), without waiting.
    //
    // On this computer a live holder holds the file's native lock from the moment it made the
    // file (QLockFile locks it before it writes its id); a lock file nobody holds so has no
    // holder, whatever process it names, and is taken over at once: an empty or garbled one
    // after a short second look (a holder in its first instant has made it and not locked it
    // yet). A lock that another computer made (another machine id, or without one another host
    // name) is told with that computer's name and never taken over. A stale lock goes only while
    // this process holds its native lock and only when the file at the name is still the one
    // judged, so two takers meeting one dead lock never both hold it. A stranger's object at the
    // name (folder, link, FIFO) is never opened, followed or removed; a folder whose files cannot
    // be removed again, a full disk or a folder that cannot be written refuse with the cause.
    static Taking TakeLockFile(QLockFile& lock, const GuardedFolder& folder,
                               const QString& strName);
    // A lock object on strFile as TakeLockFile takes it: never taken over for its age alone.
    static std::unique_ptr<QLockFile> LockFor(const QString& strFile);

    // What a lock file names: the process that made it, its program, its computer's host name
    // and machine id (empty when the file carries none).
    struct Holder {
        qint64 pid = 0;
        QString strApp;
        QString strHost;
        QByteArray machineId;
    };
    // The holder the bytes of a lock file name; false for a file that names no process (empty or
    // garbled).
    static bool ReadHolder(const QByteArray& bytes, Holder& holder);
    // Whether a lock file's holder is this computer: by the machine id where both sides know
    // one (two computers cloned from one image share a host name, never a machine id), else by
    // the host name; a lock naming no host is this computer's.
    static bool IsThisComputer(const Holder& holder);

    // Which lock a sentence is about.
    enum class Which { ClaimWork, HandOver };
    // What the clerk is told of another computer's lock, for either lock: one line per sentence.
    static QStringList OtherComputerMessage(Which which, const OtherComputer& other);

    // After a failed TryLock: the other computer whose lock stands (empty host when none).
    const OtherComputer& HeldByOtherComputer() const { return m_otherComputer; }

    // For tests: called by TakeLockFile when it has judged a lock file stale and holds its native
    // lock (Judged), and right before it makes the lock file at a free name (BeforeTake).
    enum class Step { Judged, BeforeTake };
    static std::function<void(Step)>& TestHook();

private:
    enum class Refusal { None, Busy, Folders, OtherComputer, CannotMake };

    QString m_strFolder;
    QString m_strFile;
    std::unique_ptr<QLockFile> m_lock;
    Refusal m_refusal = Refusal::None;
    QString m_strCause;
    OtherComputer m_otherComputer;
};
