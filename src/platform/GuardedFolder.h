#pragma once

#include "FileCause.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// A folder of the module's held open by descriptor, and the one place where the module removes,
// moves, makes private or writes a path of its own.
//
// The EDI client's input folder and the component folder are shared: other programs and other
// accounts of the clinic's machine can put anything there, a symbolic link to a clerk's home
// folder included. Every action here therefore works on a name inside a folder that is held
// open: what stands at the name is looked at without following a link (fstatat with
// AT_SYMLINK_NOFOLLOW, openat with O_NOFOLLOW) and acted on through the same folder (unlinkat,
// renameat, mkdirat, fchmod on a descriptor), so a link or an object swapped in between the look
// and the act is never followed. A link, a folder where a file belongs, a file where a folder
// belongs, a FIFO or a device at a place of the module's is a stranger's: it is never removed,
// moved, made private or written through; the failure names the path and what stands there.
//
// The folder a caller opens by its path (Open, OpenData) may itself be a link an administrator
// made on purpose (EDI_DATA_060 or the input folder on another disk): it is followed, and the
// module then works inside it without changing its permissions.
class GuardedFolder {
public:
    // What stands at a name, the link itself when it is one.
    enum class Kind { None, File, Folder, Link, Other };

    GuardedFolder() = default;
    GuardedFolder(const GuardedFolder&) = delete;
    GuardedFolder& operator=(const GuardedFolder&) = delete;
    GuardedFolder(GuardedFolder&& other) noexcept;
    GuardedFolder& operator=(GuardedFolder&& other) noexcept;
    ~GuardedFolder();

    // The folder at path, links in the path followed. Not open, with the cause, when nothing or no
    // folder stands there.
    static GuardedFolder Open(const QString& path, QString* cause = nullptr);

    // A data folder of the module's (EDI_DATA_060): made, with its parents, readable by the user
    // alone when missing; a real folder of the running user's is made owner-only; a link to a
    // folder or a folder of another account's is used as it stands, its permissions untouched.
    static GuardedFolder OpenData(const QString& path, QString* cause = nullptr);

    // A working folder of the module's inside this one (the hand-over's folders): made owner-only
    // when missing (unless create is false: then a missing one leaves the result closed with no
    // cause). One found there must be a real folder owned by the running user (made owner-only
    // when it is not); anything else is a stranger's and leaves the result closed with the cause.
    GuardedFolder Own(const QString& name, QString* cause = nullptr, bool create = true) const;

    // The same folder held by a descriptor of its own, for an owner that outlives this object (a
    // lock held in it); closed, with nothing to say, when this one is closed.
    GuardedFolder Again() const;

    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    QString pathOf(const QString& name) const;

    // A path that reaches name through the held descriptor, for writers that only take a path
    // (a lock file, the transfer of a stored file): what they write lands in this very folder
    // even when its path is changed meanwhile. The plain path where the system offers no such path.
    QString anchored(const QString& name) const;
    // text with every anchored path written as the folder's own path, for the clerk's eyes.
    QString shown(const QString& text) const;

    Kind kindOf(const QString& name) const;
    bool has(const QString& name) const { return kindOf(name) != Kind::None; }
    // Every name in the folder but "." and "..".
    QStringList names() const;

    // Removes the module's file name: a regular file, or the link itself (never what it points
    // to) when replaceLink. Nothing there is fine. A folder, FIFO, device, or a link without
    // replaceLink, is a stranger's: left as it is, false with the cause.
    bool RemoveFile(const QString& name, QString* cause = nullptr, bool replaceLink = false) const;
    // Removes the empty folder name; never anything inside it, never a link.
    bool RemoveFolder(const QString& name, QString* cause = nullptr) const;
    // RemoveFolder for a folder the module has just emptied, a file in it closed only a moment
    // ago. A disk that keeps a removed file that was still open under a name of its own until it
    // has handled the close (a FUSE disk's ".fuse_hidden...", an NFS share's ".nfs..."), which the
    // system passes on without waiting, refuses the removal until then: while nothing but such
    // names stands in the folder, the removal is tried again with short pauses for up to about
    // two seconds (a folder found empty after a refusal a few times only: the name may have gone
    // in between, or the refusal has another cause). Anything else in it leaves it at once, false
    // with the cause.
    bool RemoveEmptiedFolder(const QString& name, QString* cause = nullptr) const;
    // Whether name is one a disk gives a removed file it still holds open.
    static bool IsHeldRemovedName(const QString& name);
    // Moves the file name of this folder to toName in to (the same file system). A link moves as
    // itself; a folder, FIFO or device is a stranger's and stays. What stands at toName is
    // replaced when it is a file or a link.
    bool Move(const QString& name, const GuardedFolder& to, const QString& toName,
              QString* cause = nullptr) const;
    // Writes bytes as the file name, readable by the user alone and synced: made under the name
    // ".<name>.part" (created afresh, never through a link) and renamed over name, so a reader
    // sees the earlier file or the whole new one, and a link at name is replaced, not followed.
    // With reserved, the part file Reserve gave its room is written into, as OpenPart does.
    bool WriteFile(const QString& name, const QByteArray& bytes, QString* cause = nullptr,
                   bool reserved = false) const;
    // WriteFile in pieces, for a writer that streams a large file: OpenPart makes ".<name>.part"
    // afresh (owner-only where the disk keeps modes, never through a link; a stranger's object at
    // name refuses) and gives its
    // descriptor, -1 with the cause otherwise; WritePart writes all of a piece, a short write
    // followed by the system's refusal (a full disk told as one); PublishPart syncs and closes the
    // part and renames it over name; DropPart closes and removes it. Every failure names the path
    // of name and removes the part.
    // With reserved, a part file of the running user's already standing at ".<name>.part" (the
    // room Reserve had the disk give it) is opened as it stands, not truncated, so that what is
    // written goes into the units the disk granted; PublishPart cuts it to what was written.
    int OpenPart(const QString& name, QString* cause = nullptr, bool reserved = false) const;
    bool WritePart(int fd, const QString& name, const char* data, qsizetype size,
                   QString* cause = nullptr) const;
    bool PublishPart(int fd, const QString& name, QString* cause = nullptr) const;
    void DropPart(int fd, const QString& name) const;
    // The bytes of the regular file name; never read through a link.
    bool ReadFile(const QString& name, QByteArray& bytes, QString* cause = nullptr) const;
    // Makes the regular file name readable by the user alone; never through a link, never on a
    // file of another account's. On a disk that keeps no modes (a FAT disk, a network share) the
    // file keeps the mode the disk gives.
    bool MakeFilePrivate(const QString& name, QString* cause = nullptr) const;
    // The same with the mode bits given (0644, ...); a disk that keeps no modes is accepted the
    // same way, one that refuses the mode for another reason is told with name's path.
    bool SetFileMode(const QString& name, unsigned int mode, QString* cause = nullptr) const;
    // Whether a system error of a mode change says the disk keeps no modes at all.
    static bool KeepsNoModes(int errnum);
    // Flushes the folder's entries to disk.
    bool Sync() const;
    // Whether a file can be made here: a probe (ProbeName) is made, given the owner-only mode the
    // module's files get, and removed at once. Mode bits do not stop the superuser, a read-only
    // disk or a folder that may not change does. A disk that keeps no modes (the mode change
    // refused as not supported) is accepted; one that refuses the mode change for any other reason
    // (a FAT disk that refuses modes it cannot hold, a share) is not: every file the module writes
    // there would be refused the same way.
    bool ProbeWritable(QString* cause = nullptr) const;

    // Whether files made here can be removed again: false, with the cause, for a folder with the
    // append-only attribute (which stops the superuser too). True when the file
    // system keeps no such attributes.
    bool RemovalAllowed(QString* cause = nullptr) const;
    // Writes a block of bytes zero bytes into a new probe (ProbeName), owner-only and synced, and
    // removes it again: what a real write needs (room on the disk, a folder that takes new files
    // and gives them up) is tried, not looked at. False, with the cause, when any of it is
    // refused; the probe is removed then too where the folder allows it.
    bool ProbeBlock(qint64 bytes, QString* cause = nullptr) const;
    // Whether what is appended to a file of this folder's disk, closed and opened again, reads
    // back whole, as SQLite needs of every database it grows there: a probe (ProbeName) of two of
    // the disk's units (its block size, at most 64 KiB) is written and closed, opened again and
    // given one byte past its end, and read back through a descriptor of its own; it is removed
    // again whatever came of it (probes a killed run left here are cleared first). False when what
    // is read back differs, or the byte is refused for anything but want of room. True when it
    // reads back whole, and when the probe cannot be made or written at all (no room, a folder that
    // takes no files): the run's own making meets that and tells it. A disk found losing it is
    // remembered for the process's life by its line in the mount table and not probed again: each
    // probe there costs the disk the unit the fault loses.
    bool KeepsAppends() const;
    // Whether what stands at name can be replaced or removed as the module will replace it: true
    // for nothing there; for a file or link, a second name of it is made (HardLink) and removed
    // again, which a file that may not change (immutable, append-only) or another account's in a
    // folder where only owners may remove refuses. False, with the cause naming name, for that
    // and for a stranger's object (a folder, FIFO, device).
    bool Replaceable(const QString& name, QString* cause = nullptr) const;
    // A name for a probe of this process, unique within it (".edi060-probe-PID-N-BOOT": the
    // process id, a number and this boot's id); what is left of one by a killed process is
    // cleared by ClearDeadProbes.
    static QString ProbeName();
    // Removes the probes here whose process is gone (a kill in the middle of a probe, or of the
    // run that holds a reserve under a probe's name, leaves one): those of another boot whatever
    // lives under their number now, those naming no boot (older versions') by their number.
    void ClearDeadProbes() const;
    // Makes toName in this folder a second name of the file (or link) name, as a hard link: the
    // system refuses it for a file that may not change (immutable, append-only) and for another
    // account's file it protects. Nothing is followed. On a disk without hard links it is true
    // without a second name when the file's attributes and owner allow it to be moved.
    bool HardLink(const QString& name, const QString& toName, QString* cause = nullptr) const;
    // Has the disk itself give the file name (made afresh, owner-only, never through a link; a
    // file or link of the module's there is replaced) the room of bytes: fallocate, or on a disk
    // without one of its own (a FAT disk through FUSE) the bytes written as zeros; synced. What
    // the disk gave is then asked of it (the file's blocks): a disk that says it gave the room
    // but holds fewer blocks than bytes (a share that grants fallocate sparsely) has the bytes
    // written as zeros too. The file then holds bytes zero bytes in units the disk has taken from
    // its free space, so that writing them over later needs no room the disk could refuse. False,
    // with the cause (a full disk told as one), and nothing left at name, when the disk will not
    // give it.
    bool Reserve(const QString& name, qint64 bytes, QString* cause = nullptr) const;
    // The bytes the disk has given the regular file name (its blocks, as stat counts them); 0
    // when nothing or no file stands there.
    qint64 AllocatedBytes(const QString& name) const;
    // Gives the disk back what it keeps given past the end of the regular file name of the
    // running user's (XFS keeps blocks past the end of a file that was appended to while it is
    // open, and frees them only once the last holder closes it): the file is cut to its own length,
    // which leaves its bytes as they are. Nothing is done where the file holds no more than its
    // length takes, or where anything else stands at name. Opening and closing the file drops
    // this process's POSIX locks on it, so a caller does this only while no other process may
    // take them (the claim work lock held).
    void LetGoPastEnd(const QString& name) const;
    // The unit this folder's disk gives as the folder itself shows it: a folder no larger than a
    // unit the disk tells (Room) that takes more of the disk (its blocks, as stat counts them)
    // shows the unit the disk really gives (an ext4 disk with clusters gives a folder of one
    // block a whole cluster); else the unit the disk tells.
    qint64 UnitShown() const;
    // The kind of this folder's disk as the system's mount table names it ("ext4", "xfs",
    // "btrfs", "vfat", "tmpfs", "fuse.fusefat", ...); empty when it cannot be told.
    QString DiskKind() const;
    // What tells this folder's file system from another: two folders with the same identity
    // take their room from the same free space. The pool of a btrfs disk (its subvolumes have a
    // device number each), the device number otherwise; empty when it cannot be told.
    QByteArray DiskIdentity() const;
    // Flushes the whole file system of this folder to disk: on a copy-on-write disk (btrfs) the
    // room of a file removed comes free only once that is done. It waits for every other
    // program's unwritten data there as well, so it runs through SlowCall.
    bool SyncDisk() const;
    // The bytes an unprivileged writer can still put on this folder's disk; -1 when unknown.
    qint64 FreeBytes() const;
    // What this folder's disk has left, as the disk tells it: it gives room in whole allocation
    // units (a FAT disk's cluster; a disk may give larger ones than it tells, ext4 with clusters
    // tells its blocks), every file taking whole units and every folder at least one,
    // and a file system with a table of files and folders (an inode table) makes no more of them
    // than it has free entries. On a well-used disk the free units lie scattered one by one: a
    // file written there also takes the blocks that map its units, and a folder given new names
    // grows by a unit when its last one is full. The bounds of both, by the kind of disk, are
    // here and nowhere else.
    struct DiskRoom {
        // What the disk keeps beside a file's data: nothing on the disk at all (tmpfs), its
        // folders' entries alone (FAT), the mapping blocks and folder blocks of ext2/3/4, XFS or
        // btrfs, or, on a disk whose kind cannot be told (a share, another program's disk through
        // FUSE), the most any of those keeps.
        enum class Layout { Memory, Fat, Ext, Xfs, Btrfs, Unknown };

        qint64 unit = 1; // the allocation unit in bytes
        // The block the disk maps its units by, where it gives larger units than that (an ext4
        // disk with clusters maps each cluster by its blocks: a tree block holds as many extents
        // as a block does, and takes a whole unit); 0 where it maps them by the unit itself.
        qint64 block = 0;
        // What an unprivileged writer can still put there; -1 unknown, also where the disk tells
        // no size at all (0 blocks).
        qint64 freeBytes = -1;
        qint64 freeEntries = -1; // files and folders that can still be made; -1 when not counted
        Layout layout = Layout::Unknown;

        // The bytes a file of bytes takes there: whole units, one at least.
        qint64 taken(qint64 bytes) const;
        // The bytes a file of bytes takes there at worst, written into units that lie scattered:
        // its units and the blocks that map them.
        qint64 stored(qint64 bytes) const;
        // The same for files that hold bytes together, however they share them out.
        qint64 storedApart(qint64 bytes, int files) const;
        // The bytes a folder takes for the names put in it: one made now (made: at least one unit
        // with its own entries), or the growth of one that stands (its last unit counted as full).
        qint64 folder(const QStringList& names, bool made) const;
        // The blocks that map a file of units data units lying one by one, each taking a unit.
        qint64 mappingUnits(qint64 units) const;
        // The bytes the disk takes for the table entries (inodes) of the files and folders made
        // in folders folders (each folder made, and each that gets files): none where every entry
        // has its place already (ext2/3/4 make their inode tables when formatted, FAT keeps its
        // entries in its folders, tmpfs in memory, btrfs with each file's metadata, counted in
        // its mapping); XFS makes inodes only when none is free, 64 at a time in contiguous
        // blocks (512 bytes each, its default on a checksummed disk), in the allocation group of
        // the folder they are made in, and a folder made may land in a group of its own: a chunk
        // for each folder.
        qint64 inodeChunks(int folders) const;
        // The bytes the disk must still show free, beyond what it then takes, to make a file or
        // a folder: XFS holds back for each making the worst it could take (an inode chunk, the
        // splits of its inode btrees, a folder entry's blocks and their mapping) and refuses it
        // with less shown free, whatever the making then takes; other disks hold back nothing.
        qint64 makingHeld() const;
        // The room a database of bytes needs there beyond its own while its pages are rewritten
        // in place: none where a page is written over where it stands; on a copy-on-write disk
        // (btrfs) a rewritten page takes new room while the extent it was first written in stays
        // held, and on mixed block groups the metadata btrfs holds back while a file is written
        // takes room of the data's.
        qint64 rewrites(qint64 bytes) const;
    };
    DiskRoom Room() const;
    // The account that owns what stands at name (its login name, or its number when the system
    // knows no name for it); empty when nothing stands there.
    QString OwnerOf(const QString& name) const;
    // The account that owns what stands at name when that is not the running user, as OwnerOf
    // names it, from one look; empty when nothing stands there or it is the running user's.
    QString OtherOwnerOf(const QString& name) const;

    // The same for one path: its folder opened by path (links followed), its last name guarded.
    static bool RemoveFileAt(const QString& path, QString* cause = nullptr,
                             bool replaceLink = false);
    static bool MoveAt(const QString& from, const QString& to, QString* cause = nullptr);
    static bool MakeFilePrivateAt(const QString& path, QString* cause = nullptr);
    static bool SetFileModeAt(const QString& path, unsigned int mode, QString* cause = nullptr);
    static Kind KindAt(const QString& path);

    // The name a file of the module's is written under until it is whole (".<name>.part"), or
    // with a tag between (".<name>.<tag>.part": a writer that needs a name of its own each time
    // gives "XXXXXX" for QTemporaryFile to fill in).
    static QString PartName(const QString& name, const QString& tag = QString());

    // For tests: called with the path of every file of the module's before its mode is set (the
    // probes, the part files, MakeFilePrivate, SetFileMode); a non-zero system error returned is
    // taken as the disk's refusal of that mode change, as a disk that refuses modes gives it.
    static std::function<int(const QString& path)>& ModeTestHook();
    // For tests: called with the path of every file Reserve has the disk give its room; true
    // makes that disk grant it as one that grants fallocate sparsely does (the file's length set,
    // no block given).
    static std::function<bool(const QString& path)>& SparseGrantTestHook();
    // For tests: called with the name of a folder of the module's when Own has made it (or found
    // it made) and not yet opened it (Made), before every try of RemoveEmptiedFolder (Removing)
    // and after every refused one, before what is left in the folder is looked at (Refused).
    enum class FolderStep { Made, Removing, Refused };
    static std::function<void(FolderStep step, const QString& name)>& FolderTestHook();

    // The name of a stranger's object at name, as the clerk is told it.
    QString strangerAt(const QString& name) const;
    // The cause of a system error at name in this folder (the folder itself when name is empty),
    // for a writer of its own here: a disk whose table of files and folders is used up while it
    // has bytes left is told as short of entries, not of space. Its kind is the latest failure's
    // (lastFailure).
    QString CauseOf(int errnum, const QString& name = QString()) const;
    // The kind of the cause this folder's latest failure gave (a closed folder Open returned:
    // why it could not be opened), so that a caller decides by it and not by the cause's words.
    FileCause::Kind lastFailure() const { return m_lastFailure; }

    // The device and inode of the regular file name (never through a link), so that a database
    // made here can be told from one swapped in at its name later. False for anything else.
    bool fileIdentity(const QString& name, quint64& device, quint64& inode) const;

private:
    GuardedFolder(int fd, const QString& path);
    bool fail(int errnum, const QString& name, QString* cause) const;
    // The same for the folder itself, named by its path.
    bool failHere(int errnum, QString* cause) const;
    // The cause of errnum at path, kept as the latest failure's kind and given in cause: false.
    bool failAt(int errnum, const QString& path, QString* cause) const;
    FileCause::Cause causeAt(int errnum, const QString& path) const;
    // A descriptor of the regular file name (of the running user's when mustBeMine), opened
    // without following a link; -1 with the cause otherwise.
    int openOwnFile(const QString& name, bool mustBeMine, QString* cause) const;
    // fchmod of the file fd, known here as name: 0, or the system error of its refusal.
    int changeMode(int fd, const QString& name, unsigned int mode) const;

    int m_fd = -1;
    QString m_path;
    mutable FileCause::Kind m_lastFailure = FileCause::Kind::Other;
};
