#pragma once

#include "HeldLockFile.h"
#include "platform/FileCause.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class GuardedFolder;

// One claim's work at a time per component folder. The temporary claim database
// EDI_DATA_060/EDITEMP.MDB is replaced by every build and reload and read by the claim-file run;
// two windows or processes working on it at once would spoil each other's claim without a word.
// Whoever builds, reloads or makes claim files takes this lock first and keeps it while it works
// on that file. A lock left behind by a process of this computer that died is taken over (on a
// disk whose native locks fail, or one found without its lines on a disk that makes a lock file
// at its name, it is left for the technician).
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
    // The same, and for a lock file left behind (LeftBehind) also the hand-over's lock file at
    // strHandOverLock when one is left there too (one kill of the claim-file run leaves both):
    // both paths in one message, so that the technician clears both at once.
    QStringList RefusalMessage(const QString& strHandOverLock) const;

    // The path of the lock file.
    QString FilePath() const;

    // Which lock a sentence is about.
    enum class Which { ClaimWork, HandOver };
    // What a clerk is told when the lock is held elsewhere; for the hand-over's lock with the EDI
    // client's input folder strFolder. With strLockFile (a disk whose native locks fail, where the
    // named process's life is all that tells someone at work) the lock file's path is named.
    static QString BusyMessage(Which which = Which::ClaimWork, const QString& strFolder = QString(),
                               const QString& strLockFile = QString());
    // What a clerk is told when the lock file cannot be made, with the cause of kind kind: one line
    // per sentence. A disk short of room or of free entries (NoSpace, NoEntries) is told with who
    // looks at what (FileCause::DiskCheck).
    static QStringList CannotMakeMessage(Which which, const QString& strCause,
                                         FileCause::Kind kind = FileCause::Kind::Other);
    // What a clerk is told of a lock file left behind that the module does not take over
    // (LeftBehind), with the cause that names it: one line per sentence.
    static QStringList LeftBehindMessage(Which which, const QString& strCause);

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
        LeftBehind,     // a lock file without a live holder that is left for the technician
    };
    struct Taking {
        Outcome outcome = Outcome::CannotMake;
        QString strCause; // FolderVanished, CannotMake, LeftBehind: in the clerk's words, with
                          // the path
        // CannotMake: the kind of its cause (a full disk, a disk out of free entries, ...) where
        // the system told one, so that a caller decides by it and not by the words.
        FileCause::Kind kind = FileCause::Kind::Other;
        OtherComputer other; // OtherComputer
        QString strLockFile; // HeldHere on a disk whose native locks fail: the lock file's path
    };

    // Takes lock, the lock file strName in folder, without waiting (lock holds none yet).
    //
    // Where the disk has hard links (or a rename that does not replace), a lock file stands at its
    // name only whole: it is made under a name of its own (a probe's, which the clean-up of the
    // module's folders clears once its maker is gone), its lines written and synced and its
    // native lock taken, and then given the lock's name in one step that refuses a name already
    // taken. Where the disk offers neither (a FAT disk), the file is made at the name itself
    // (O_CREAT|O_EXCL) and its lines written after: the run whose making made the file holds the
    // lock, however late its making returns or its lines come, and yields to no one; a file found
    // there without whole lines is never taken over, since nothing tells a maker held up before
    // its lines (on this computer or another whose native locks do not pass) from one killed
    // there: it is left for the technician, its path named (LeftBehind).
    //
    // On this computer the file's native lock (flock) is the truth of who holds the lock: a live
    // holder keeps it until it has removed the file again. A lock file of this computer whose
    // native lock a taker gets has no holder, whatever process it names: it is taken over in
    // place, its lines written over by the taker's own, and never removed, so that no taker
    // removes a file another may hold (only another account's file that this one may not write
    // goes, while its native lock is held here, and is made anew). Where files stand only whole,
    // a file that names no process (an older version's in its first instant, or another
    // computer's whose lines this one does not see yet) gets a second look some seconds later
    // (UnfinishedLookMs) and is taken only when it is still the same unnamed file. A lock that
    // another computer made (a lock naming a machine id other than this computer's, or naming
    // one where this computer has none; without one another host name) is told with that
    // computer's name and never taken over. A lock of this computer from an earlier boot has no
    // holder. On a disk whose native locks fail (a share without its lock service) the named
    // process decides: the process of this boot living under that number holds the lock only
    // when it is the one that wrote it (NamedProcessHolds), and the clerk told of it is given the
    // lock file's path (strLockFile); a lock without such a holder is left for the technician,
    // its path named (LeftBehind). So is a lock an older version wrote on a computer whose D-Bus
    // copy of the machine id differs from /etc/machine-id (OlderVersionsLock): it may be this
    // computer's or its clone's. A stranger's object at the name (folder, link, FIFO) is never
    // opened, followed or removed; a folder whose files cannot be removed again, a full disk or a
    // folder that cannot be written refuse with the cause.
    static Taking TakeLockFile(HeldLockFile& lock, const GuardedFolder& folder,
                               const QString& strName);

    // The name of the file an older version's lock left beside lock file strName while it removed
    // a stale one ("lock.rmlock"); judged and cleared as every lock file is.
    static QString RemovalLockName(const QString& strName);

    // What a lock file names: the process that made it, its program, its computer's host name,
    // machine id and boot id (each empty when the file carries none), and the moment the process
    // started in clock ticks since that boot (-1 when the file carries none: an older version's).
    struct Holder {
        qint64 pid = 0;
        QString strApp;
        QString strHost;
        QByteArray machineId;
        QByteArray bootId;
        qint64 startTicks = -1;
    };
    // The holder the bytes of a lock file name; false for a file that names no process (empty or
    // garbled).
    static bool ReadHolder(const QByteArray& bytes, Holder& holder);
    // Whether a lock file's holder is this computer: a lock naming a machine id is this
    // computer's only when this computer has that very id (two computers cloned from one image
    // share a host name, never a machine id; a computer without one cannot tell its own); a lock
    // naming none is this computer's by the host name, and one naming no host is this computer's.
    static bool IsThisComputer(const Holder& holder);
    // Whether a lock of this computer (IsThisComputer) was made in an earlier boot: its process
    // is gone whatever number it names. A lock naming no boot id, or on a computer that cannot
    // read its own, is not.
    static bool IsEarlierBoot(const Holder& holder);
    // Whether the process a lock of this computer names (IsThisComputer) lives and is the one that
    // wrote the lock file (last written at writtenAt, seconds since the epoch), so that it holds
    // the lock where the native locks cannot tell: not of an earlier boot, alive, and the very
    // process: the one that started at the moment the lock names, or for a lock naming none (an
    // older version's), one that started no later than the file was written and runs the
    // program the lock names. A number another process took after the lock was written holds
    // nothing. Where the system does not tell a process's start or program, the number alone
    // decides.
    static bool NamedProcessHolds(const Holder& holder, qint64 writtenAt);
    // Whether a lock that names another machine id is one an older version of the module may
    // have made on this very computer: it names this host name and the machine id of D-Bus's
    // copy (which older versions read first) where that differs from /etc/machine-id, in a boot
    // other than this one. It may as well be a clone's that kept that copy: it is neither taken
    // over nor told as another computer's, but left for the technician with its path.
    static bool OlderVersionsLock(const Holder& holder);
    // This computer's machine id: /etc/machine-id (systemd's own, the one a technician gives a
    // clone anew), D-Bus's copy /var/lib/dbus/machine-id only where that is missing or holds no
    // id yet; empty when it has none.
    static QByteArray ThisMachineId();
    // The machine id of D-Bus's copy alone; empty when it has none.
    static QByteArray DBusMachineId();
    // This computer's boot id (SystemIds::ThisBoot); empty when it cannot be read.
    static QByteArray ThisBootId();
    // For tests: when set, what ThisMachineId gives.
    static std::function<QByteArray()>& TestMachineId();
    // For tests: the files the machine id is read from, systemd's first and D-Bus's copy (the
    // boot id's is SystemIds::BootIdFile).
    struct IdFiles {
        QString strMachineId;
        QString strDBusMachineId;
    };
    static IdFiles& TestIdFiles();
    // The lines a lock file of this process carries, as QLockFile writes them: the process id,
    // the program's name, the host name, the machine id and the boot id; and after them the
    // moment the process started, in clock ticks since the boot (a line QLockFile and older
    // versions do not write and do not read).
    static QByteArray OwnLines();
    // What the clerk is told of another computer's lock, for either lock: one line per sentence.
    static QStringList OtherComputerMessage(Which which, const OtherComputer& other);

    // After a failed TryLock: the other computer whose lock stands (empty host when none).
    const OtherComputer& HeldByOtherComputer() const { return m_otherComputer; }

    // For tests: called by TakeLockFile right before it makes the lock file at a free name
    // (BeforeTake), when it has made it (at the lock's name, or whole under a name of its own) and
    // not yet taken its native lock nor written its lines (Made), when its lines are written and
    // synced (Written; under its own name: before it stands at the lock's name; at the name or
    // taken over: before it is held), when it has opened a lock file it found and not yet tried
    // its native lock (Opened), when it has found one without its lines on a disk where files
    // stand only whole and is about to give it its second look (Unfinished), and when it has
    // judged a lock file it found to have no holder and holds its native lock (Judged); by the
    // holder giving it back while it still holds the native lock, before it removes the file
    // (Unlocking) and after (Removed); and right before it writes its lines into a lock file at
    // the lock's name (one it made there, or one it takes over: Writing). Created comes the
    // moment the system's making call has made the file at the lock's name itself (a disk
    // without the one step), before this run does anything with it: a hold-up there is one of
    // the making call itself, as a share slow to answer it makes.
    enum class Step {
        BeforeTake,
        Made,
        Written,
        Opened,
        Unfinished,
        Judged,
        Unlocking,
        Removed,
        Writing,
        Created
    };
    static std::function<void(Step)>& TestHook();
    // For tests: when set, asked for a lock file's native lock in place of the system: 0 when it
    // is granted, else the system error it answers with (EWOULDBLOCK for a holder, ENOLCK for a
    // disk without its lock service). A share whose native locks do not pass between computers
    // grants every one.
    static std::function<int(int fd)>& TestNativeLock();
    // How long a file that names no process is left before its second look where files stand
    // only whole, in milliseconds (3000); tests that do what happens meanwhile at the step
    // Unfinished shorten it.
    static int& UnfinishedLookMs();
    // For tests: when set, called in place of fsync(2) on a lock file whose lines were just
    // written, before the file is given the lock's name; 0 or the system error.
    static std::function<int(int fd)>& TestSync();

    // How a taker of this thread passes the time until the second look: waiter is given the
    // lock file's path and the milliseconds to wait, and returns when they are over. A window
    // sets one that keeps itself painted and tells the clerk what it waits for; without one
    // the thread sleeps. Set for the life of the object.
    using Waiter = std::function<void(const QString& strLockFile, int ms)>;
    class Waiting {
    public:
        explicit Waiting(Waiter waiter);
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        Waiter m_previous;
    };
    // The sentence a window shows while it waits for the second look.
    static QString WaitingSentence();

    // Whether the file at strPath is a lock file that a taker would leave for the technician
    // (LeftBehind), judged without taking or changing it; the cause naming it in strCause.
    static bool LeftBehindAt(const QString& strPath, QString* strCause = nullptr);

private:
    enum class Refusal { None, Busy, Folders, OtherComputer, CannotMake, LeftBehind };

    QString m_strFolder;
    QString m_strFile;
    HeldLockFile m_lock;
    Refusal m_refusal = Refusal::None;
    QString m_strCause;
    FileCause::Kind m_causeKind = FileCause::Kind::Other; // CannotMake: the kind of m_strCause
    QString m_strBusyFile; // Busy on a disk whose native locks fail: the lock file's path
    OtherComputer m_otherComputer;
};
