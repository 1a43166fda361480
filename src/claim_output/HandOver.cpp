#include "HandOver.h"

#include "HandOverStaging.h"
#include "SamDictionary.h"
#include "claim_build/ClaimWorkLock.h"
#include "clsData2SAM.h"
#include "clsEDICheongGu060.h"
#include "platform/ClaimDataNames.h"
#include "platform/Cp949.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "platform/SqlUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

using namespace HandOverStaging;

namespace {

using Kind = GuardedFolder::Kind;

// "청구 데이터베이스를 둘 폴더를 쓸 수 없습니다: CAUSE"
QString dataFolderRefused(const QString& cause) {
    return QStringLiteral("청구 데이터베이스를 둘 폴더를 쓸 수 없습니다: %1").arg(cause);
}

// An input folder that takes no new file, or gives none up again: who mends it and what to look
// at follow from the kind of the cause, which names the folder and the system's text.
QString inputFolderRefused(FileCause::Kind kind, const QString& cause) {
    QString check;
    switch (kind) {
    case FileCause::Kind::NoSpace:
    case FileCause::Kind::NoEntries:
        check = FileCause::DiskCheck(kind);
        break;
    case FileCause::Kind::ReadOnlyDisk:
    case FileCause::Kind::DeviceError:
        check = QStringLiteral("병원 전산 담당자가 이 폴더가 있는 디스크의 상태를 확인하십시오.");
        break;
    case FileCause::Kind::ModeRefused:
        // The cause says who looks at what.
        return QStringLiteral("KTEDI 입력 폴더에 청구 파일을 쓸 수 없습니다: %1").arg(cause);
    default:
        check = QStringLiteral("병원 전산 담당자가 이 폴더의 권한과 속성을 확인하십시오.");
        break;
    }
    return QStringLiteral("KTEDI 입력 폴더에 청구 파일을 쓸 수 없습니다. %1 %2").arg(check, cause);
}

// Whether name in folder can be replaced or removed as the run will (GuardedFolder::Replaceable);
// a file that cannot is told with what to look at, where names the place in the clerk's words.
bool tryReplaceable(const GuardedFolder& folder, const QString& name, const QString& where,
                    QString* cause) {
    QString why;
    if (folder.Replaceable(name, &why))
        return true;
    const Kind kind = folder.kindOf(name);
    if (cause)
        *cause = kind == Kind::File || kind == Kind::Link
                     ? QStringLiteral("%1에 바꾸거나 지울 수 없는 파일이 있습니다. 병원 전산 "
                                      "담당자가 이 파일의 속성과 소유자(%2)를 확인하십시오. %3")
                           .arg(where, folder.OwnerOf(name), folder.shown(why))
                     : why;
    return false;
}

// A hidden folder another account made: that account's run put it there and it may still hold
// that run's hand-over, which only that account can finish.
QString otherAccountsFolder(const GuardedFolder& input, const QString& owner) {
    return QStringLiteral("KTEDI 입력 폴더의 숨은 폴더는 다른 사용자 계정(%1)의 것이며 그 계정의 "
                          "청구용 파일 생성 작업이 정리하지 못한 파일이 남아 있을 수 있습니다. "
                          "그 계정으로 청구용 파일 생성 작업을 한 번 더 진행하여 정리하거나, 병원 "
                          "전산 담당자가 확인한 뒤 이 폴더를 지우고 다시 진행하십시오: %2")
        .arg(owner, input.pathOf(QString::fromLatin1(SamFileSet::kStagingFolder)));
}

// The file an older version's lock made beside the lock while it removed a stale one
// ("lock.rmlock"), left by a process killed at that moment: judged as every lock file is, and
// taken over (and given back at once, which removes it) when no live holder of this computer
// holds it.
void clearDeadRemovalLock(const GuardedFolder& staging) {
    const QString rmlock = ClaimWorkLock::RemovalLockName(name(kLock));
    if (staging.kindOf(rmlock) != Kind::File)
        return;
    HeldLockFile lock;
    ClaimWorkLock::TakeLockFile(lock, staging, rmlock);
}

// What the tries that write on the disks gave: all passed, a disk too full for one (short of
// bytes or of entries: CheckRoom tells it with the room the run needs), or a cause.
enum class Tried { Passed, ShortOfRoom, Failed };

bool forWantOfRoom(FileCause::Kind kind) {
    return FileCause::ForWantOfRoom(kind);
}

// The tries before recording that write on the disks, with the hand-over's lock held: the hidden
// folder, "new/" and "old/" take a new file and give it up, each with a block; every earlier claim
// file can be moved aside as the hand-over will move it; EDI_DATA_060 takes a file of the module's
// and gives it up. Whatever they made is gone again however they end, so that a refusal leaves the
// input folder and EDI_DATA_060 as the run found them. A try the disk refuses for want of room
// stops the tries that need room (the rest are not told apart from it there) and gives
// ShortOfRoom; any other refusal gives Failed with the cause in the clerk's words, and the file
// and place it stopped at.
Tried tryWrites(const GuardedFolder& input, const GuardedFolder& staging, const QStringList& names,
                const QString& strDataFolder, QString& cause, QString& failedFile,
                SamFileSet::HandOver::Place& failedPlace, FileCause::Kind* roomKind = nullptr) {
    using Place = SamFileSet::HandOver::Place;
    failedFile = SamFileSet::Files().first().file;
    failedPlace = Place::InputFolder;
    const QString hiddenFolder = QStringLiteral("KTEDI 입력 폴더의 숨은 폴더");
    const QString cannotWrite =
        QStringLiteral("KTEDI 입력 폴더의 숨은 폴더에 청구 파일을 쓸 수 없습니다: %1");
    Tried tried = Tried::Passed;
    const auto refused = [&](const GuardedFolder& folder, const QString& told) {
        if (forWantOfRoom(folder.lastFailure())) {
            if (roomKind)
                *roomKind = folder.lastFailure();
            return Tried::ShortOfRoom;
        }
        cause = told;
        return Tried::Failed;
    };
    // The hidden folder, "new/" and "old/" take a new file and give it up, each with a block.
    GuardedFolder newFolder = staging.Own(name(kNew), &cause);
    GuardedFolder oldFolder;
    if (!newFolder.isOpen())
        tried = refused(staging, cause);
    if (tried == Tried::Passed) {
        oldFolder = staging.Own(name(kOld), &cause);
        if (!oldFolder.isOpen())
            tried = refused(staging, cause);
    }
    for (const GuardedFolder* folder : {&newFolder, &oldFolder}) {
        if (tried != Tried::Passed || !folder->isOpen())
            break;
        for (const QString& n : names)
            for (const QString& at : {n, GuardedFolder::PartName(n)})
                if (tried == Tried::Passed && folder->has(at) &&
                    !tryReplaceable(*folder, at, hiddenFolder, &cause))
                    tried = Tried::Failed;
    }
    for (const GuardedFolder* folder :
         std::initializer_list<const GuardedFolder*>{&staging, &newFolder, &oldFolder}) {
        if (tried != Tried::Passed)
            break;
        if (!folder->RemovalAllowed(&cause)) {
            cause = cannotWrite.arg(folder->shown(cause));
            tried = Tried::Failed;
        } else if (!folder->ProbeBlock(4096, &cause)) {
            tried = refused(*folder, cannotWrite.arg(folder->shown(cause)));
        }
    }
    // What stayed in "new/" and "old/" is gone once tried: the hand-over starts from empty ones.
    for (const GuardedFolder* folder : {&newFolder, &oldFolder})
        if (folder->isOpen())
            for (const QString& n : setNames())
                for (const QString& at : {n, GuardedFolder::PartName(n)})
                    folder->RemoveFile(at, nullptr, true);
    staging.RemoveFolder(name(kNew));
    staging.RemoveFolder(name(kOld));
    if (tried == Tried::Failed)
        return tried;
    // Every earlier claim file can be moved aside as the hand-over will move it. The file itself
    // stays where it is (the EDI client may read the folder at any moment): a second name of it
    // is made beside it, which a file that may not change refuses, and that name is moved into
    // the hidden folder, which another account's file in a shared folder refuses, and removed.
    for (const QString& n : names) {
        if (tried != Tried::Passed)
            break;
        const Kind kind = input.kindOf(n);
        if (kind != Kind::File && kind != Kind::Link)
            continue;
        failedFile = n;
        const QString probe = GuardedFolder::ProbeName();
        QString why;
        if (!input.HardLink(n, probe, &why) ||
            (input.has(probe) && !input.Move(probe, staging, probe, &why))) {
            input.RemoveFile(probe, nullptr, true);
            tried = refused(
                input, QStringLiteral("KTEDI 입력 폴더의 이전 청구 파일을 옮겨 둘 수 "
                                      "없습니다. 병원 전산 담당자가 이 파일의 속성과 "
                                      "소유자(%1)를 확인하십시오. %2")
                           .arg(input.OwnerOf(n),
                                input.shown(why).replace(input.pathOf(probe), input.pathOf(n))));
            if (tried == Tried::Failed)
                return tried;
        }
        staging.RemoveFile(probe, nullptr, true);
    }
    failedFile = SamFileSet::Files().first().file;

    // EDI_DATA_060, where the claim database is made and renamed.
    if (!strDataFolder.isEmpty()) {
        failedPlace = Place::DataFolder;
        const GuardedFolder data = GuardedFolder::Open(strDataFolder, &cause);
        if (!data.isOpen()) {
            cause = dataFolderRefused(cause);
            return Tried::Failed;
        }
        data.ClearDeadProbes();
        if (!data.RemovalAllowed(&cause))
            return Tried::Failed;
        if (!data.ProbeWritable(&cause)) {
            const Tried dataTried = refused(
                data, QStringLiteral("청구 데이터베이스를 둘 폴더에 파일을 만들 수 없습니다: %1")
                          .arg(cause));
            // The input folder's disk too full as well is told first.
            if (dataTried == Tried::Failed || tried == Tried::Passed)
                return dataTried;
        }
        failedPlace = Place::InputFolder;
    }
    return tried;
}

} // namespace

struct SamFileSet::HandOver::Held {
    GuardedFolder input;
    GuardedFolder staging;
    HeldLockFile lock;
    QString recovered;
    bool withMedlog = true; // MEDLOG.ENC's names were tried
    // A disk was too full for Take's tries that write (tryWrites): CheckRoom tries them again
    // once its count has passed, and tells the room the run needs.
    bool triesWait = false;
    // The input folder's disk was too full for what Take makes before it can count (its probe,
    // the hidden folder, the lock file): the kind of that refusal (NoSpace, NoEntries) and its
    // cause. Nothing is held then but the input folder; CheckRoom refuses the run with the room
    // it needs.
    FileCause::Kind shortAtTake = FileCause::Kind::Other;
    QString shortCause;
    // What the input folder's disk had when Take began, before the run made anything there:
    // CheckRoom tells the room left as the run found it, which is what the disk has again after
    // a refusal, and counts what the run took of it before it counted.
    qint64 foundBytes = -1;
    qint64 foundEntries = -1;
    // The room CheckRoom had the disks give: in the input folder the set's part files in "new/",
    // "old/", the journal's two part files and a spare file (spare) for the folders' growth,
    // while inputReserved; in EDI_DATA_060 (or the nearest folder of its path that stands) a
    // file (dataReserve) given back just before the claim database is made.
    bool inputReserved = false;
    QString spare;
    GuardedFolder data;
    QString dataReserve;
    qint64 inputGranted = 0;
    qint64 dataGranted = 0;
    QString inputKind;
    QString dataKind;
};

SamFileSet::HandOver::HandOver() = default;

SamFileSet::HandOver::~HandOver() {
    Release();
}

QString SamFileSet::HandOver::LockFile(const QString& strFolder) {
    return QDir(strFolder).filePath(QString::fromLatin1(kStagingFolder) + QLatin1Char('/') +
                                    name(kLock));
}

bool SamFileSet::HandOver::IsTaken() const {
    return m && m->lock.isLocked();
}

bool SamFileSet::HandOver::ShortOfRoom() const {
    return m && forWantOfRoom(m->shortAtTake);
}

QString SamFileSet::HandOver::Recovered() const {
    return m ? m->recovered : QString();
}

namespace {

// Gives the room of the input folder's reservation back while it is unused: the part files in
// "new/" and those folders, the journal's part files and the spare file.
void dropInputRoom(SamFileSet::HandOver::Held& held) {
    if (!held.inputReserved)
        return;
    held.inputReserved = false;
    if (!held.spare.isEmpty())
        held.staging.RemoveFile(held.spare);
    held.spare.clear();
    clearStaging(held.staging);
}

// Gives the claim database's room back, its removal made durable: on a copy-on-write disk the
// room comes free only once the file system has written that out.
void dropDataRoom(SamFileSet::HandOver::Held& held) {
    if (held.dataReserve.isEmpty())
        return;
    held.data.RemoveFile(held.dataReserve);
    held.data.Sync();
    held.data.SyncDisk();
    held.dataReserve.clear();
}

} // namespace

void SamFileSet::HandOver::ReleaseDataBaseRoom() {
    if (m)
        dropDataRoom(*m);
}

qint64 SamFileSet::HandOver::ReservedBytes(Place place) const {
    return !m ? 0 : place == Place::InputFolder ? m->inputGranted : m->dataGranted;
}

QString SamFileSet::HandOver::DiskKind(Place place) const {
    return !m ? QString() : place == Place::InputFolder ? m->inputKind : m->dataKind;
}

void SamFileSet::HandOver::Release() {
    if (!m)
        return;
    const std::unique_ptr<Held> held = std::move(m);
    // What was reserved and not used goes before the lock that keeps it the run's.
    dropDataRoom(*held);
    dropInputRoom(*held);
    held->lock.Unlock();
    // Only an empty folder goes: one that holds a hand-over to finish, or anything that is not
    // the module's, stays for the next run. The lock file was open until just now: a disk that
    // still keeps it under a name of its own is waited for a moment, or the folder would stay.
    held->staging = GuardedFolder();
    held->input.RemoveEmptiedFolder(QString::fromLatin1(kStagingFolder));
}

bool SamFileSet::HandOver::Take(const QString& strFolder, const QString& strDataFolder,
                                QString* strCause, bool bWithMedlog) {
    Release();
    m_strFailedFile = Files().first().file;
    m_failedPlace = Place::InputFolder;
    auto held = std::make_unique<Held>();
    auto fail = [&](const QString& cause) {
        if (strCause)
            *strCause = cause;
        m = std::move(held);
        Release();
        return false;
    };
    const QString stagingName = QString::fromLatin1(kStagingFolder);
    // The disk too full (of bytes or entries, kind) for what Take makes before it can count: what
    // was made goes as after any refusal, and the input folder is kept for CheckRoom, which
    // counts what the run needs against what the disk had and refuses the run with that.
    auto failShort = [&](const QString& cause, FileCause::Kind kind) {
        if (strCause)
            *strCause = cause;
        held->lock.Unlock();
        held->staging = GuardedFolder();
        held->input.RemoveEmptiedFolder(stagingName);
        if (held->foundBytes < 0 && held->foundEntries < 0) {
            held->input.SyncDisk();
            const GuardedFolder::DiskRoom found = held->input.Room();
            held->foundBytes = found.freeBytes;
            held->foundEntries = found.freeEntries;
        }
        held->shortAtTake = kind;
        held->shortCause = cause;
        held->withMedlog = bWithMedlog;
        m = std::move(held);
        return false;
    };
    // Another hand-over of this account makes the hidden folder and removes it again when it ends
    // (a run that found the lock held removes it too when it finds it empty): a folder that
    // appears or vanishes between the looks here is looked for anew, and one still doing so after
    // the last look is that hand-over at work.
    const QString busy = ClaimWorkLock::BusyMessage(ClaimWorkLock::Which::HandOver, strFolder);
    constexpr int kLooks = 4;
    QString cause;
    for (int look = 1;; ++look) {
        const bool lastLook = look == kLooks;
        // The input folder: an administrator's link to a folder elsewhere is followed.
        held->input = GuardedFolder::Open(strFolder, &cause);
        if (!held->input.isOpen())
            return fail(QStringLiteral("KTEDI 입력 폴더를 쓸 수 없습니다: %1").arg(cause));
        const GuardedFolder& input = held->input;
        // The input folder takes a new file (with the mode the claim files get) and gives it up,
        // tried before the hidden folder is made in it: a folder that keeps what is made in it
        // (append-only) would keep an empty hidden folder after the refusal.
        if (!input.RemovalAllowed(&cause))
            return fail(cause);
        if (!input.ProbeWritable(&cause)) {
            const QString refused = inputFolderRefused(input.lastFailure(), cause);
            return forWantOfRoom(input.lastFailure()) ? failShort(refused, input.lastFailure())
                                                      : fail(refused);
        }
        // Another account's hidden folder: an empty one is left over and goes; one that holds
        // anything (or cannot be looked into) is that account's to finish. Its owner is judged
        // by one look each time: the folder may be removed and made anew by this account's
        // other hand-over between two looks, and that one is at work, not another account.
        if (input.kindOf(stagingName) == Kind::Folder &&
            !input.OtherOwnerOf(stagingName).isEmpty() && !input.RemoveEmptiedFolder(stagingName)) {
            if (const QString owner = input.OtherOwnerOf(stagingName); !owner.isEmpty())
                return fail(otherAccountsFolder(input, owner));
            if (lastLook)
                return fail(busy);
            continue;
        }
        if (look == 1) {
            input.SyncDisk();
            const GuardedFolder::DiskRoom found = input.Room();
            held->foundBytes = found.freeBytes;
            held->foundEntries = found.freeEntries;
        }
        held->staging = input.Own(stagingName, &cause);
        if (!held->staging.isOpen()) {
            if (forWantOfRoom(input.lastFailure()))
                return failShort(cause, input.lastFailure());
            // Removed by a run that ended between its making here and its opening: made anew.
            if (input.lastFailure() != FileCause::Kind::Missing)
                return fail(cause);
            if (lastLook)
                return fail(busy);
            continue;
        }
        const ClaimWorkLock::Taking taking =
            ClaimWorkLock::TakeLockFile(held->lock, held->staging, name(kLock));
        using Lock = ClaimWorkLock::Outcome;
        if (taking.outcome == Lock::Taken)
            break;
        if (taking.outcome == Lock::OtherComputer)
            return fail(
                ClaimWorkLock::OtherComputerMessage(ClaimWorkLock::Which::HandOver, taking.other)
                    .join(QLatin1Char(' ')));
        if (taking.outcome == Lock::HeldHere)
            return fail(ClaimWorkLock::BusyMessage(ClaimWorkLock::Which::HandOver, strFolder,
                                                   taking.strLockFile));
        if (taking.outcome == Lock::LeftBehind)
            return fail(
                ClaimWorkLock::LeftBehindMessage(ClaimWorkLock::Which::HandOver, taking.strCause)
                    .join(QLatin1Char(' ')));
        // The hidden folder removed by a run that ended just now: it is made anew.
        if (taking.outcome == Lock::FolderVanished) {
            if (lastLook)
                return fail(busy);
            continue;
        }
        const QString cannotMake =
            ClaimWorkLock::CannotMakeMessage(ClaimWorkLock::Which::HandOver,
                                             held->staging.shown(taking.strCause), taking.kind)
                .join(QLatin1Char(' '));
        if (forWantOfRoom(taking.kind))
            return failShort(cannotMake, taking.kind);
        return fail(cannotMake);
    }
    const GuardedFolder& input = held->input;
    const GuardedFolder& staging = held->staging;
    const QStringList names = setNames(bWithMedlog);

    // A killed run's hand-over, completed or undone under the lock.
    // A probe a killed run left says nothing of a hand-over: it goes first, with the folder it
    // leaves empty, and the lock-removal lock of an older version killed while it took a stale
    // lock.
    staging.ClearDeadProbes();
    for (const char* sub : {kNew, kOld}) {
        staging.Own(name(sub), nullptr, false).ClearDeadProbes();
        staging.RemoveFolder(name(sub));
    }
    clearDeadRemovalLock(staging);
    // A stranger's object in the hidden folder is named as one before a recovery could take it
    // for a killed run's leftover.
    if (const QString stranger = strangerInHandOver(input, staging, names, &m_strFailedFile);
        !stranger.isEmpty())
        return fail(stranger);
    bool pending = false;
    held->recovered = recoverLocked(input, staging, pending);
    if (pending)
        return fail(held->recovered);
    input.ClearDeadProbes();

    if (const QString stranger = strangerInHandOver(input, staging, names, &m_strFailedFile);
        !stranger.isEmpty())
        return fail(stranger);
    m_strFailedFile = Files().first().file;
    const QString hiddenFolder = QStringLiteral("KTEDI 입력 폴더의 숨은 폴더");
    // What a writer leaves beside its file, and what stays in "new/" and "old/" after the
    // clearing: the writers replace it, so it must give way.
    for (const QString& n : {GuardedFolder::PartName(name(kJournal)), undoPart(), name(kJournal),
                             ClaimWorkLock::RemovalLockName(name(kLock))})
        if (!tryReplaceable(staging, n, hiddenFolder, &cause))
            return fail(cause);

    // What writes on the disks: a disk too full for it is told by CheckRoom, with the room the
    // run needs, and the tries wait for it.
    const Tried tried =
        tryWrites(input, staging, names, strDataFolder, cause, m_strFailedFile, m_failedPlace);
    if (tried == Tried::Failed)
        return fail(cause);
    held->triesWait = tried == Tried::ShortOfRoom;
    m_strFailedFile = Files().first().file;
    m_failedPlace = Place::InputFolder;
    held->withMedlog = bWithMedlog;
    m = std::move(held);
    return true;
}

bool SamFileSet::HandOver::CheckClaimDataBase(const QString& strDataBase, QString* strCause) {
    m_failedPlace = Place::DataFolder;
    const QFileInfo info(strDataBase);
    QString cause;
    const GuardedFolder folder = GuardedFolder::Open(info.path(), &cause);
    if (!folder.isOpen()) {
        if (strCause)
            *strCause = dataFolderRefused(cause);
        return false;
    }
    folder.ClearDeadProbes();
    const QString working = QFileInfo(clsEDICheongGu060::WorkingFileName(strDataBase)).fileName();
    QStringList names{info.fileName(), working, GuardedFolder::PartName(working)};
    for (const QString& base : {info.fileName(), working})
        for (const QString& suffix : SqlUtil::journalSuffixes())
            names << base + suffix;
    // The run replaces or removes a file or a link at each of these names; anything else there,
    // or a file that may not change, stops it here, named.
    for (const QString& n : names) {
        if (!tryReplaceable(folder, n, QStringLiteral("청구 데이터베이스를 둘 폴더"), strCause))
            return false;
    }
    return true;
}

namespace {

// What the run makes on one disk after it records the claim, at its fullest, as that disk counts
// it: bytes in the disk's whole units, and entries (files and folders) of its table of them.
struct Need {
    qint64 bytes = 0;
    qint64 entries = 0;
    Need& operator+=(const Need& other) {
        bytes += other.bytes;
        entries += other.entries;
        return *this;
    }
};

// The one account of what stands at the same time while the run writes after recording; the room
// counted before recording is this, and what the disk is then asked to give is the same files.
//
// In the input folder (the hidden folder stands already: Take made it and holds its lock in it):
//   - "new/" is made, and the set's files are written into it, each under its part name
//     (".H010.part") renamed over its name when whole: while the last is written, every earlier
//     file stands beside its part file, so every file of the set stands at once;
//   - then the journal is written under its first part name and renamed into place; a failed
//     move has it rewritten ("undo") under its second, so the journal and both part files count;
//   - "old/" is made; the earlier files move into it and the new ones into the input folder by
//     renames on the same disk, which take no room and no entry. The earlier set is never copied.
//   Every file takes whole units (one at least) and, on a disk whose free units lie scattered,
//   the blocks that map them (DiskRoom::stored): the set's files, the journal's two part files.
//   Every folder takes what its names take (DiskRoom::folder): "new/" with the set's names and
//   their part names, "old/" with the set's names, both made; the hidden folder gaining the
//   journal, its part files, "new/" and "old/", and the input folder gaining the set's names, each
//   counted as growing from a full last unit.
// The folders' part of it: what "new/" and "old/" take, made, and what the hidden folder and the
// input folder grow by.
qint64 foldersNeed(const QStringList& names, const GuardedFolder::DiskRoom& room) {
    QStringList parts;
    for (const QString& file : names)
        parts << GuardedFolder::PartName(file);
    const QString journal = name(kJournal);
    return room.folder(names + parts, true) + // "new/"
           room.folder(names, true) +         // "old/"
           room.folder(
               {journal, GuardedFolder::PartName(journal), undoPart(), name(kNew), name(kOld)},
               false) +
           room.folder(names, false);
}

// What the folders grow by once the reservation has made "new/" and "old/" (a unit each) and
// every file in them: "new/" and "old/" beyond their first unit, the hidden folder by the
// journal's name, the input folder by the set's names.
qint64 foldersGrowth(const QStringList& names, const GuardedFolder::DiskRoom& room) {
    QStringList parts;
    for (const QString& file : names)
        parts << GuardedFolder::PartName(file);
    const qint64 made = room.folder({}, true);
    return room.folder(names + parts, true) - made + room.folder(names, true) - made +
           room.folder({name(kJournal)}, false) + room.folder(names, false);
}

Need handOverNeed(const QMap<QString, qint64>& fileBytes, const QStringList& names,
                  const GuardedFolder::DiskRoom& room) {
    Need need;
    for (const QString& file : names)
        need.bytes += room.stored(fileBytes.value(file));
    // The journal's two part files: a line of its state and a line of the set's names each.
    need.bytes += 2 * room.stored(journalBytes(names));
    need.bytes += foldersNeed(names, room);
    // The inodes of the files and folders the run makes, where the disk makes them as it goes:
    // in "new/" and in "old/" (the hidden folder's are counted with it, made before the count).
    need.bytes += room.inodeChunks(2);
    // The set's part files, "new/", "old/", the journal's two part files, and the spare file that
    // holds the folders' growth where they take room of the disk's.
    need.entries = names.size() + 2 + 2 + (foldersGrowth(names, room) > 0 ? 1 : 0);
    return need;
}

// In EDI_DATA_060: the claim database is made as its working file, written under the working
// file's part name and renamed (the part never stands beside it), and filled with SQLite's
// rollback journal beside it while each transaction runs; published, the working file is renamed
// to the claim database's name. dataBaseBytes (clsEDICheongGu060::EC_DataBaseRoom) are the two at
// their largest together: however they split, two files take at most a unit more than their sum
// rounded up, and a unit more for each level of the blocks that map them. The folder gains those
// names (the claim database, its working file, that file's part file, the journal: four, none
// longer than kDataNameLength); the folders of EDI_DATA_060's path still to be made take a unit
// and an entry each. On a copy-on-write disk (btrfs) every page SQLite rewrites takes new room
// while the page it replaces is kept until the file system commits: that room comes on top
// (DiskRoom::rewrites). The whole is given before recording as one file (the claim database's
// room), which takes its own mapping blocks where its units lie scattered.
constexpr int kDataNameLength = 64;
Need dataBaseNeed(qint64 dataBaseBytes, int foldersToMake, const GuardedFolder::DiskRoom& room,
                  qint64* reserved = nullptr) {
    const QStringList dataNames(4, QString(kDataNameLength, QLatin1Char('x')));
    const qint64 made = room.storedApart(dataBaseBytes, 2) + room.folder(dataNames, false) +
                        foldersToMake * room.folder({}, true);
    const qint64 bytes = made + room.rewrites(made);
    if (reserved)
        *reserved = bytes;
    // The inodes of the claim database and its journal, and of the folders still to be made.
    return {room.stored(bytes) + room.inodeChunks(1 + foldersToMake), 2 + foldersToMake};
}

// One thing the run asks a disk for before it records the claim, in the order the reservation
// asks for it: a folder made in the hidden folder ("new/", "old/"), or a file given its room in
// the hidden folder, in "new/" or in EDI_DATA_060. worst is what the count takes it to need there
// at worst (its units and the blocks that map them); the folders' names are counted with the
// items that make them grow.
struct Ask {
    enum class Where { MadeFolder, Staging, New, Data };
    Where where = Where::Staging;
    QString file;
    QString step; // the test hook's step: "reserve <step>"
    qint64 bytes = 0;
    qint64 worst = 0;
};

// What the run asks of each disk before it records the claim, in one place: the count is the sum
// of it (the input folder's disk and EDI_DATA_060's, summed where both take their room from one
// free space), the reservation asks the disks for exactly these items in this order, and a
// refusal's figure is made of the same.
struct RunAsks {
    QList<Ask> input;
    QList<Ask> data;
    Need inputNeed;
    Need dataNeed;
    // What every run makes on the input folder's disk before it counts (Take): the hidden folder
    // with its lock file (the input folder finds its name again where the last run removed it).
    Need takeNeed;
};

// Each ask makes a file or a folder, and a disk that holds back more for a making than it takes
// (DiskRoom::makingHeld) refuses one with less shown free: the last making of asks needs that much
// free beside what the earlier ones took, which the count of them need falls short of by what
// the last ask's own room is less than it. That shortfall is counted with the last ask.
void heldForTheLast(QList<Ask>& asks, Need& need, const GuardedFolder::DiskRoom& room) {
    if (asks.isEmpty())
        return;
    const qint64 held = std::max<qint64>(room.makingHeld() - asks.last().worst, 0);
    asks.last().worst += held;
    need.bytes += held;
}

RunAsks whatTheRunAsks(const QMap<QString, qint64>& fileBytes, const QStringList& names,
                       bool withData, qint64 dataBaseBytes, int foldersToMake,
                       const GuardedFolder::DiskRoom& inputRoom,
                       const GuardedFolder::DiskRoom& dataRoom) {
    RunAsks asks;
    asks.inputNeed = handOverNeed(fileBytes, names, inputRoom);
    asks.takeNeed = {
        inputRoom.folder({name(kLock)}, true) + inputRoom.stored(1) + inputRoom.inodeChunks(1), 2};
    const qint64 made = inputRoom.folder({}, true);
    asks.input << Ask{Ask::Where::MadeFolder, name(kNew), QString(), 0, made}
               << Ask{Ask::Where::MadeFolder, name(kOld), QString(), 0, made};
    // The small files first: what the disk gives them tells its real unit.
    const qint64 journal = journalBytes(names);
    asks.input << Ask{Ask::Where::Staging, GuardedFolder::PartName(name(kJournal)), name(kJournal),
                      journal, inputRoom.stored(journal)}
               << Ask{Ask::Where::Staging, undoPart(), QStringLiteral("journal undo"), journal,
                      inputRoom.stored(journal)};
    // The room the folders grow by, given back as the hand-over begins.
    if (const qint64 folders = foldersGrowth(names, inputRoom); folders > 0)
        asks.input << Ask{Ask::Where::Staging, QString(), QStringLiteral("folders"), folders,
                          inputRoom.stored(folders)};
    // The set's files smallest first: the disk makes each as it gives its room, and the last is
    // made while the room of the largest is still free (see heldForTheLast).
    QStringList bySize = names;
    std::stable_sort(bySize.begin(), bySize.end(), [&](const QString& a, const QString& b) {
        return fileBytes.value(a) < fileBytes.value(b);
    });
    for (const QString& file : bySize)
        asks.input << Ask{Ask::Where::New, GuardedFolder::PartName(file), file,
                          fileBytes.value(file), inputRoom.stored(fileBytes.value(file))};
    heldForTheLast(asks.input, asks.inputNeed, inputRoom);
    if (withData) {
        qint64 reserved = 0;
        asks.dataNeed = dataBaseNeed(dataBaseBytes, foldersToMake, dataRoom, &reserved);
        asks.data << Ask{Ask::Where::Data, QString(), QStringLiteral("청구 데이터베이스"), reserved,
                         asks.dataNeed.bytes};
        heldForTheLast(asks.data, asks.dataNeed, dataRoom);
    }
    return asks;
}

// The worst of asks from the first-th on.
qint64 worstFrom(const QList<Ask>& asks, qsizetype first) {
    qint64 sum = 0;
    for (qsizetype i = std::max<qsizetype>(first, 0); i < asks.size(); ++i)
        sum += asks.at(i).worst;
    return sum;
}

// The room a disk that refused an ask (at, of asks, whose count is total) showed the run needs,
// from the free space it had before the run asked (before) and when it refused (then): what it
// kept back and would not give (all it still had then), what it took until then or the count of
// what it had given, whichever is more, and everything not yet given at worst. A disk that keeps
// back no more than it showed, given that much, gives everything at worst.
qint64 shownNeed(const QList<Ask>& asks, qsizetype at, qint64 total, qint64 before, qint64 then) {
    const qint64 rest = worstFrom(asks, at);
    const qint64 took = before >= 0 && then >= 0 ? std::max<qint64>(before - then, 0) : 0;
    return std::max<qint64>(then, 0) + std::max(total - rest, took) + rest;
}

// What the run tells of one disk: what it needs there (the count, with what the run makes there
// before it counts, Take's hidden folder and lock and the claim work lock, at worst) and what the
// disk has as the run found it (what is free now, and what that making took of it, up to its
// worst: the disk may have lost more meanwhile to others), which is what the disk has again once
// a refusal has removed that making and the claim work is given up. A technician who frees the
// difference gives the next run what it needs, however much of it that run's making takes within
// its worst.
struct Told {
    Need needed;
    Need left;
};
Told toldOf(const Need& rest, const Need& made, const Need& took,
            const GuardedFolder::DiskRoom& room) {
    Told told;
    told.needed.bytes = rest.bytes + made.bytes;
    told.needed.entries = rest.entries + made.entries;
    told.left.bytes = room.freeBytes < 0 ? -1 : room.freeBytes + std::min(took.bytes, made.bytes);
    told.left.entries =
        room.freeEntries < 0 ? -1 : room.freeEntries + std::min(took.entries, made.entries);
    return told;
}

// The sentences for a disk short of rest, what the run still asks of it, with the figures of
// told: one for its bytes and one for its entries, each it is short of, the bytes first; none
// when it has room (or cannot tell). A disk short of both is told both at once: room made there
// need not free entries (a disk of few entries), so a technician who made the one alone would
// meet the other on the next run, whatever the kind of disk (where its free entries follow from
// its free bytes, as on XFS, freeing the bytes gives the entries too). A disk that counts no
// entries (FAT, btrfs) is told its bytes alone. folders: where names two folders on that disk.
QStringList shortOf(const Need& rest, const GuardedFolder::DiskRoom& room, const Told& told,
                    const QString& what, const QString& where, bool folders = false) {
    QStringList causes;
    if (room.freeBytes >= 0 && room.freeBytes < rest.bytes)
        causes << FileCause::RoomShort(what, told.needed.bytes, told.left.bytes, where, folders);
    if (room.freeEntries >= 0 && room.freeEntries < rest.entries)
        causes << FileCause::EntriesShort(what, told.needed.entries, told.left.entries, where,
                                          folders);
    return causes;
}

// What one disk's reservation was given and where it stopped when the disk refused: the kind and
// cause of the refusal, the ask it refused and what the disk still showed free then, and the unit
// it gave in, as far as the units it gave tell (a disk may give larger units than it says: an
// ext4 disk with clusters tells its blocks).
struct Granting {
    qint64 granted = 0; // bytes the disk gave (their blocks)
    qint64 unit = 1;    // the unit it gave them in, at least the one it tells
    qsizetype refusedAt = -1;
    qint64 freeThen = -1;    // bytes it still showed free when it refused
    qint64 entriesThen = -1; // entries it still showed free then
    FileCause::Kind kind = FileCause::Kind::Other;
    QString cause;
    bool abandoned = false; // stopped by the test hook as if killed
    bool refused() const { return refusedAt >= 0; }
    // The disk of folder refused the ask at, for want of kind: what it still has is read at once.
    void refuse(const GuardedFolder& folder, qsizetype at, FileCause::Kind why) {
        refusedAt = at;
        kind = why;
        const GuardedFolder::DiskRoom room = folder.Room();
        freeThen = room.freeBytes;
        entriesThen = room.freeEntries;
    }
};

// Has folder give file the bytes of the ask at, counted into granting (the ask's step names it
// for the test hook: a refusal there is the disk's want of room); false once the disk refuses.
bool grant(const GuardedFolder& folder, const QString& file, const Ask& ask, qsizetype at,
           Granting& granting) {
    if (granting.refused() || granting.abandoned)
        return false;
    const Action a = Steps{true}(QStringLiteral("reserve ") + ask.step);
    if (a == Action::Abandon) {
        granting.abandoned = true;
        return false;
    }
    if (a == Action::Fail) {
        granting.cause = folder.CauseOf(ENOSPC, file);
        granting.refuse(folder, at, FileCause::Kind::NoSpace);
        return false;
    }
    if (!folder.Reserve(file, ask.bytes, &granting.cause)) {
        granting.refuse(folder, at, folder.lastFailure());
        return false;
    }
    const qint64 given = folder.AllocatedBytes(file);
    granting.granted += given;
    // A file of one unit or less tells the unit the disk really gives.
    if (ask.bytes > 0 && ask.bytes <= granting.unit && given > granting.unit)
        granting.unit = given;
    return true;
}

// What the run took of the input folder's disk before it counted (Take's hidden folder and lock,
// and whatever else the disk lost since the run began), against what it has now.
Need tookBefore(const SamFileSet::HandOver::Held& held, const GuardedFolder::DiskRoom& now) {
    Need took;
    if (held.foundBytes >= 0 && now.freeBytes >= 0)
        took.bytes = std::max<qint64>(held.foundBytes - now.freeBytes, 0);
    if (held.foundEntries >= 0 && now.freeEntries >= 0)
        took.entries = std::max<qint64>(held.foundEntries - now.freeEntries, 0);
    return took;
}

} // namespace

namespace {

// What CheckRoom looks at: where EDI_DATA_060 will be, whether it shares the input folder's free
// space, what each disk has and tells of its units, what the run asks of each, and what it tells
// of each in a refusal.
struct RoomLook {
    QStringList names;
    QString files = QStringLiteral("청구 파일");
    QString dataBase = QStringLiteral("청구 데이터베이스");
    QString both;
    QString dataWhere; // EDI_DATA_060 as the run was given it
    QString bothWhere;
    // EDI_DATA_060 is measured where it will be: the nearest folder of its path that stands, with
    // the folders below it still to be made.
    GuardedFolder data;
    int foldersToMake = 0;
    bool oneDisk = false;
    GuardedFolder::DiskRoom inputRoom;
    GuardedFolder::DiskRoom dataRoom;
    RunAsks asks;
    // What the run took of the input folder's disk before it counted.
    Need took;
    // The claim work lock, which stands in EDI_DATA_060 while the run counts and is given up
    // with the claim work: a unit and an entry at worst, and what it took.
    Need claimLock;
    Need claimLockTook;
    // The temporary claim database's room at worst beyond what it takes now: it stays, and the
    // next build makes it anew.
    qint64 tempGrowth = 0;
    // The input folder's disk (with EDI_DATA_060's on one free space), and EDI_DATA_060's apart,
    // where the run made nothing before it counted.
    Need inputRest;
    Told inputTold;
    Told dataTold;
};

// What the run made on the input folder's disk before it counted, at worst (takeNeed: Take's
// hidden folder and lock), with the claim work lock where EDI_DATA_060 lies on that disk too; and
// what that took of it.
Need madeOnInputDisk(const RoomLook& look, Need takeNeed) {
    if (look.oneDisk)
        takeNeed += look.claimLock;
    return takeNeed;
}
Need tookOfInputDisk(const RoomLook& look) {
    Need took = look.took;
    if (look.oneDisk)
        took += look.claimLockTook;
    return took;
}

// What a refusal tells the run needs of EDI_DATA_060's disk beside rest, what it still asks: the
// temporary claim database's growth, which the next build may take.
Need withTempGrowth(const RoomLook& look, Need rest) {
    rest.bytes += look.tempGrowth;
    return rest;
}

// The first step: where the folders are, and what their disks have, read once the disks have
// written out what was removed; the count of what the run asks of each.
RoomLook lookAtTheDisks(const SamFileSet::HandOver::Held& held,
                        const QMap<QString, qint64>& setFileBytes, const QString& strDataFolder,
                        qint64 lngDataBaseBytes) {
    RoomLook look;
    look.names = setNames(held.withMedlog);
    look.both = look.dataBase + QStringLiteral("와 ") + look.files;
    look.dataWhere = strDataFolder;
    look.bothWhere = strDataFolder + QStringLiteral(", ") + held.input.path();
    if (!strDataFolder.isEmpty()) {
        QString existing = QFileInfo(strDataFolder).absoluteFilePath();
        while (!QFileInfo(existing).isDir() && QFileInfo(existing).path() != existing) {
            existing = QFileInfo(existing).path();
            ++look.foldersToMake;
        }
        look.data = GuardedFolder::Open(existing);
    }
    // One file system for both (one disk, or two subvolumes of one btrfs pool): one free space.
    const QByteArray inputDisk = held.input.DiskIdentity();
    look.oneDisk =
        look.data.isOpen() && !inputDisk.isEmpty() && inputDisk == look.data.DiskIdentity();
    // What a run removed (Take's tries, an earlier run's files) comes free on some disks only
    // once the disk has written it out (btrfs commits it, XFS frees a removed file's blocks in the
    // background): the free space is read once it has, so that what is told left is what a next
    // run finds.
    // The temporary claim database the claim work holds open was grown by appending: XFS keeps
    // blocks given past its end until its last holder closes it, room the disk does not show free
    // now and gives back once the claim window is closed. It is given back now, so that what is
    // told left is what the disk has, and what the run then asks of it is really there.
    if (look.data.isOpen() && look.foldersToMake == 0)
        look.data.LetGoPastEnd(QString::fromLatin1(ClaimDataNames::kTempFile));
    held.input.SyncDisk();
    if (look.data.isOpen() && !look.oneDisk)
        look.data.SyncDisk();
    look.inputRoom = held.input.Room();
    // A disk may give larger units than it tells (ext4 with clusters tells its blocks): the lock
    // file Take made, a few bytes, shows the unit it really gives; where the disk was too full for
    // it, the input folder itself shows it as far as it can.
    look.inputRoom.unit =
        std::max(look.inputRoom.unit, forWantOfRoom(held.shortAtTake)
                                          ? held.input.UnitShown()
                                          : held.staging.AllocatedBytes(name(kLock)));
    look.dataRoom = look.oneDisk         ? look.inputRoom
                    : look.data.isOpen() ? look.data.Room()
                                         : GuardedFolder::DiskRoom{};
    // EDI_DATA_060's disk may give larger units than it tells too: the claim work lock standing
    // there, a few bytes, or the folder itself shows the unit it gives. The claim database's
    // units are then mapped by the blocks the disk tells, each mapping block taking a unit.
    const QString claimLock = QString::fromLatin1(ClaimDataNames::kLockFile);
    if (look.data.isOpen()) {
        const qint64 told = look.data.Room().unit;
        look.dataRoom.unit = std::max(
            {look.dataRoom.unit, look.data.UnitShown(), look.data.AllocatedBytes(claimLock)});
        look.dataRoom.block = look.dataRoom.unit > told ? told : 0;
        if (look.foldersToMake == 0 && look.data.kindOf(claimLock) == Kind::File) {
            look.claimLock = {look.dataRoom.taken(1), 1};
            look.claimLockTook = {
                std::min(look.data.AllocatedBytes(claimLock), look.claimLock.bytes), 1};
        }
        // The next build makes the temporary claim database anew, and where free units lie
        // scattered it takes more blocks mapping them than it took where it was made: that is
        // the claim work's too, so that the room freed for the next run is not taken by it.
        const QString temp = QString::fromLatin1(ClaimDataNames::kTempFile);
        if (look.foldersToMake == 0 && look.data.kindOf(temp) == Kind::File)
            look.tempGrowth =
                std::max<qint64>(look.dataRoom.stored(QFileInfo(look.data.pathOf(temp)).size()) -
                                     look.data.AllocatedBytes(temp),
                                 0);
    }
    look.asks = whatTheRunAsks(setFileBytes, look.names, look.data.isOpen(), lngDataBaseBytes,
                               look.foldersToMake, look.inputRoom, look.dataRoom);
    look.inputRest = look.asks.inputNeed;
    if (look.oneDisk)
        look.inputRest += look.asks.dataNeed;
    look.took = tookBefore(held, look.inputRoom);
    look.inputTold =
        toldOf(look.oneDisk ? withTempGrowth(look, look.inputRest) : look.inputRest,
               madeOnInputDisk(look, look.asks.takeNeed), tookOfInputDisk(look), look.inputRoom);
    look.dataTold = toldOf(withTempGrowth(look, look.asks.dataNeed), look.claimLock,
                           look.claimLockTook, look.dataRoom);
    return look;
}

// The second step: the count against what each disk has. The sentences of the disks short of it,
// and which they are in found (None when the count passes).
QStringList shortByCount(const SamFileSet::HandOver::Held& held, const RoomLook& look,
                         SamFileSet::HandOver::Shortage& found) {
    using Shortage = SamFileSet::HandOver::Shortage;
    // Take could not make the hidden folder or its lock file for want of room: the input folder's
    // disk must still take them beside the rest, and the run, which holds no hand-over, is refused
    // whatever the count finds.
    const bool shortAtTake = forWantOfRoom(held.shortAtTake);
    Need inputAsked = look.asks.inputNeed;
    Need inputRestAsked = look.inputRest;
    if (shortAtTake) {
        inputAsked += look.asks.takeNeed;
        inputRestAsked += look.asks.takeNeed;
    }
    QStringList causes;
    found = Shortage::None;
    if (look.oneDisk) {
        causes = shortOf(inputRestAsked, look.inputRoom, look.inputTold, look.both, look.bothWhere,
                         true);
        if (!causes.isEmpty())
            found = Shortage::Both;
    } else {
        if (look.data.isOpen()) {
            causes = shortOf(look.asks.dataNeed, look.dataRoom, look.dataTold, look.dataBase,
                             look.dataWhere);
            if (!causes.isEmpty())
                found = Shortage::DataFolder;
        }
        const QStringList inputCauses =
            shortOf(inputAsked, look.inputRoom, look.inputTold, look.files, held.input.path());
        if (!inputCauses.isEmpty()) {
            causes << inputCauses;
            found = found == Shortage::None ? Shortage::InputFolder : Shortage::Both;
        }
    }
    if (shortAtTake && found != Shortage::Both && found != Shortage::InputFolder) {
        // The disk refused what Take made while it shows room for the whole count: told as short
        // of a unit (an entry) more than it has, what it showed it needs at least.
        const QString what = look.oneDisk ? look.both : look.files;
        const QString where = look.oneDisk ? look.bothWhere : held.input.path();
        const Need& needed = look.inputTold.needed;
        const Need& left = look.inputTold.left;
        if (held.shortAtTake == FileCause::Kind::NoEntries && left.entries >= 0)
            causes << FileCause::EntriesShort(what, std::max(needed.entries, left.entries + 1),
                                              left.entries, where, look.oneDisk);
        else if (held.shortAtTake == FileCause::Kind::NoSpace && left.bytes >= 0)
            causes << FileCause::RoomShort(
                what, std::max(needed.bytes, left.bytes + std::max<qint64>(look.inputRoom.unit, 1)),
                left.bytes, where, look.oneDisk);
        else
            causes << held.shortCause;
        found =
            look.oneDisk || found == Shortage::DataFolder ? Shortage::Both : Shortage::InputFolder;
    }
    return causes;
}

// The fourth step: the disks give the room. Every file the run writes after recording is made
// now and given its whole room, both folders' at once, so that two folders of one free space are
// served from it together: the input folder's asks in their order, then the claim database's.
void reserve(SamFileSet::HandOver::Held& held, RoomLook& look, Granting& input,
             Granting& dataGranting) {
    const GuardedFolder& staging = held.staging;
    held.inputReserved = true;
    GuardedFolder newFolder;
    for (qsizetype i = 0; i < look.asks.input.size() && !input.refused() && !input.abandoned; ++i) {
        const Ask& ask = look.asks.input.at(i);
        switch (ask.where) {
        case Ask::Where::MadeFolder: {
            GuardedFolder made = staging.Own(ask.file, &input.cause);
            if (!made.isOpen())
                input.refuse(staging, i, staging.lastFailure());
            else if (ask.file == name(kNew))
                newFolder = std::move(made);
            break;
        }
        case Ask::Where::Staging: {
            QString file = ask.file;
            if (file.isEmpty())
                file = held.spare = GuardedFolder::ProbeName();
            grant(staging, file, ask, i, input);
            break;
        }
        case Ask::Where::New:
            grant(newFolder, ask.file, ask, i, input);
            break;
        case Ask::Where::Data:
            break;
        }
    }
    if (look.data.isOpen() && !input.refused() && !input.abandoned && !dataGranting.refused()) {
        held.dataReserve = GuardedFolder::ProbeName();
        held.data = std::move(look.data);
        if (!grant(held.data, held.dataReserve, look.asks.data.first(), 0, dataGranting))
            held.dataReserve.clear();
    }
}

// The last step, when a disk refused what the count let through: what the run needs of that disk
// against what was free before it asked, and which disk that is.
QString refusalOfTheDisk(const SamFileSet::HandOver::Held& held, const RoomLook& look,
                         const Granting& input, const Granting& dataGranting,
                         const QMap<QString, qint64>& setFileBytes, qint64 lngDataBaseBytes,
                         SamFileSet::HandOver::Shortage& which) {
    using Shortage = SamFileSet::HandOver::Shortage;
    const bool oneDisk = look.oneDisk;
    const bool dataRefused = dataGranting.refused();
    const Granting& refused = dataRefused ? dataGranting : input;
    const Told& told = dataRefused && !oneDisk ? look.dataTold : look.inputTold;
    const QString what = oneDisk ? look.both : dataRefused ? look.dataBase : look.files;
    const QString where = oneDisk       ? look.bothWhere
                          : dataRefused ? look.dataWhere
                                        : held.input.path();
    which = oneDisk ? Shortage::Both : dataRefused ? Shortage::DataFolder : Shortage::InputFolder;
    if (!forWantOfRoom(refused.kind))
        return dataRefused ? dataFolderRefused(refused.cause)
                           : inputFolderRefused(refused.kind, refused.cause);
    // The count passed and the disk refused: everything asked of it counted again in the unit it
    // showed it gives, and what it showed when it refused.
    GuardedFolder::DiskRoom inputShown = look.inputRoom;
    GuardedFolder::DiskRoom dataShown = look.dataRoom;
    if (oneDisk)
        inputShown.unit = dataShown.unit = std::max(input.unit, dataGranting.unit);
    else
        (dataRefused ? dataShown : inputShown).unit = refused.unit;
    const RunAsks shownAsks =
        whatTheRunAsks(setFileBytes, look.names, !look.asks.data.isEmpty(), lngDataBaseBytes,
                       look.foldersToMake, inputShown, dataShown);
    Need rest = dataRefused && !oneDisk ? shownAsks.dataNeed : shownAsks.inputNeed;
    QList<Ask> asked = dataRefused && !oneDisk ? shownAsks.data : shownAsks.input;
    qsizetype at = refused.refusedAt;
    if (oneDisk) {
        rest += shownAsks.dataNeed;
        asked += shownAsks.data;
        if (dataRefused)
            at += shownAsks.input.size();
    }
    const Told shown = dataRefused && !oneDisk ? toldOf(withTempGrowth(look, rest), look.claimLock,
                                                        look.claimLockTook, look.dataRoom)
                                               : toldOf(oneDisk ? withTempGrowth(look, rest) : rest,
                                                        madeOnInputDisk(look, shownAsks.takeNeed),
                                                        tookOfInputDisk(look), look.inputRoom);
    // Refused for the one, the disk may still show too little of the other for what it has not
    // given yet: each it is short of is told, so that one round of freeing is enough.
    qint64 entriesLeft = 0;
    for (qsizetype i = std::max<qsizetype>(at, 0); i < asked.size(); ++i)
        entriesLeft += asked.at(i).where == Ask::Where::Data ? shownAsks.dataNeed.entries : 1;
    QStringList causes;
    if (refused.kind == FileCause::Kind::NoSpace ||
        (refused.freeThen >= 0 && refused.freeThen < worstFrom(asked, at))) {
        const qint64 needed =
            std::max(shownNeed(asked, at, shown.needed.bytes, told.left.bytes, refused.freeThen),
                     told.left.bytes + std::max<qint64>(refused.unit, 1));
        causes << FileCause::RoomShort(what, needed, told.left.bytes, where, oneDisk);
    }
    if (refused.kind == FileCause::Kind::NoEntries ||
        (refused.entriesThen >= 0 && refused.entriesThen < entriesLeft)) {
        // The count of entries passed: the disk kept back what it still showed free.
        const qint64 needed = std::max(
            told.needed.entries + std::max<qint64>(refused.entriesThen, 0), told.left.entries + 1);
        causes << FileCause::EntriesShort(what, needed, told.left.entries, where, oneDisk);
    }
    return causes.join(QLatin1Char('\n'));
}

} // namespace

// The room the run needs, in the steps a technician reads of it: the disks looked at and counted,
// the count against what they have, the tries that waited for room, the room given by the disks,
// and a refusal's figure when a disk would not give it.
bool SamFileSet::HandOver::CheckRoom(const QMap<QString, qint64>& setFileBytes,
                                     const QString& strDataFolder, qint64 lngDataBaseBytes,
                                     QString* strCause, Shortage* shortage) {
    if (shortage)
        *shortage = Shortage::None;
    if (!m)
        return true;
    dropDataRoom(*m);
    dropInputRoom(*m);
    m->inputGranted = m->dataGranted = 0;
    auto refuse = [&](const QString& cause, Shortage which) {
        if (strCause)
            *strCause = cause;
        if (shortage)
            *shortage = which;
        return false;
    };

    // 1. The disks looked at and the run's room counted.
    RoomLook look = lookAtTheDisks(*m, setFileBytes, strDataFolder, lngDataBaseBytes);
    // An input folder whose disk does not tell its free room (a FAT32 disk through fusefat tells
    // 0 blocks in all, whatever it holds): the count has nothing to be held to, nor could the
    // clerk be told what to free.
    if (look.inputRoom.freeBytes < 0)
        return refuse(QStringLiteral("KTEDI 입력 폴더가 있는 디스크가 남은 공간을 알려 주지 않아 "
                                     "청구 파일이 들어갈 자리를 셀 수 없습니다. 병원 전산 담당자가 "
                                     "KTEDI 입력 폴더를 남은 공간을 알려 주는 디스크로 옮긴 뒤에 "
                                     "다시 진행하십시오: %1")
                          .arg(m->input.path()),
                      Shortage::InputFolder);

    // 2. The count against what the disks have.
    Shortage found = Shortage::None;
    const QStringList causes = shortByCount(*m, look, found);
    if (found != Shortage::None)
        return refuse(causes.join(QLatin1Char('\n')), found);

    // 3. The tries Take could not make for want of room, now that the count has passed: a disk
    // still too full for them has refused the first thing asked of it.
    Granting input;
    input.unit = std::max<qint64>(look.inputRoom.unit, 1);
    Granting dataGranting;
    dataGranting.unit = std::max<qint64>(look.dataRoom.unit, 1);
    if (m->triesWait) {
        QString cause;
        FileCause::Kind roomKind = FileCause::Kind::NoSpace;
        switch (tryWrites(m->input, m->staging, look.names, strDataFolder, cause, m_strFailedFile,
                          m_failedPlace, &roomKind)) {
        case Tried::Passed:
            m->triesWait = false;
            break;
        case Tried::Failed:
            return refuse(cause, m_failedPlace == Place::DataFolder ? Shortage::DataFolder
                                                                    : Shortage::InputFolder);
        case Tried::ShortOfRoom:
            if (m_failedPlace == Place::DataFolder)
                dataGranting.refuse(look.data, 0, roomKind);
            else
                input.refuse(m->input, 0, roomKind);
            break;
        }
        m_strFailedFile = Files().first().file;
        m_failedPlace = Place::InputFolder;
    }

    // 4. The count is the disk's kind's at worst; whether the disk gives that room is asked of
    // the disk itself. After recording the run writes into what it was given.
    reserve(*m, look, input, dataGranting);
    // A kill here leaves what was given: the next run clears it (Take).
    if (input.abandoned || dataGranting.abandoned ||
        Steps{true}(QStringLiteral("reserved")) == Action::Abandon) {
        m->inputReserved = false;
        m->spare.clear();
        m->dataReserve.clear();
        return false;
    }
    if (!input.refused() && !dataGranting.refused()) {
        m->inputGranted = input.granted;
        m->dataGranted = dataGranting.granted;
        m->inputKind = m->input.DiskKind();
        m->dataKind = m->data.isOpen() ? m->data.DiskKind() : QString();
        return true;
    }

    // 5. Refused by the disk: nothing reserved stays, and the clerk is told what the run needs of
    // that disk against what was free before it asked.
    dropDataRoom(*m);
    dropInputRoom(*m);
    Shortage which = Shortage::None;
    const QString cause =
        refusalOfTheDisk(*m, look, input, dataGranting, setFileBytes, lngDataBaseBytes, which);
    return refuse(cause, which);
}

bool SamFileSet::HandOver::WriteSet(const QString& strDataBase, const QString& strDictionary,
                                    const QStringList& medlogLines,
                                    const std::function<void(const QString&)>& onFile,
                                    QString* strFailedFile, QString* strCause) {
    QString file;
    FileCause::Cause cause;
    bool fileFirst = false;
    if (writeSet(strDataBase, strDictionary, medlogLines, onFile, file, cause, fileFirst))
        return true;
    if (strFailedFile)
        *strFailedFile = file;
    if (strCause)
        *strCause = fileFirst ? file + QStringLiteral(": ") + cause.text() : cause.text();
    return false;
}

bool SamFileSet::HandOver::WriteSet(const QString& strDataBase, const QString& strDictionary,
                                    const QStringList& medlogLines,
                                    const std::function<void(const QString&)>& onFile,
                                    QString& strFailedFile, FileCause::Cause& cause) {
    bool fileFirst = false;
    return writeSet(strDataBase, strDictionary, medlogLines, onFile, strFailedFile, cause,
                    fileFirst);
}

bool SamFileSet::HandOver::writeSet(const QString& strDataBase, const QString& strDictionary,
                                    const QStringList& medlogLines,
                                    const std::function<void(const QString&)>& onFile,
                                    QString& strFailedFile, FileCause::Cause& failedCause,
                                    bool& bFileFirst) {
    auto fail = [&](const QString& file, const FileCause::Cause& why, bool fileFirst = false) {
        strFailedFile = file;
        failedCause = why;
        bFileFirst = fileFirst;
        return false;
    };
    QStringList names;
    for (const ClaimFile& f : Files())
        names << f.file;
    if (!medlogLines.isEmpty())
        names << name(kMedlog);
    if (!IsTaken())
        return fail(names.first(),
                    FileCause::Plain(QStringLiteral("KTEDI 입력 폴더의 잠금을 잡지 않았습니다")));
    const GuardedFolder& input = m->input;
    const GuardedFolder& staging = m->staging;
    QString cause;
    if (!QFileInfo(strDataBase).isFile())
        return fail(
            names.first(),
            FileCause::Plain(QStringLiteral("청구 데이터베이스가 없습니다: %1").arg(strDataBase)));

    // Anything but a plain file (or a link, replaced as itself) under a claim file's name is not
    // the clerk's to lose.
    for (const QString& n : names) {
        const Kind target = input.kindOf(n);
        if (target == Kind::Folder || target == Kind::Other)
            return fail(n, FileCause::Told(FileCause::Kind::Stranger, input.strangerAt(n),
                                           input.pathOf(n)));
    }

    // From here on the reservation is the hand-over's: its part files are written into, and the
    // spare room the folders grow by is given back (synced, so that a copy-on-write disk frees
    // it) for the names the hand-over adds.
    m->inputReserved = false;
    if (!m->spare.isEmpty()) {
        staging.RemoveFile(m->spare);
        staging.Sync();
        staging.SyncDisk();
        m->spare.clear();
    }
    // 1. The new set in "new/", written through the folder held open.
    const Steps step{true};
    const GuardedFolder newFolder = staging.Own(name(kNew), &cause);
    if (!newFolder.isOpen())
        return fail(names.first(),
                    FileCause::Told(staging.lastFailure(), cause, staging.pathOf(name(kNew))));
    // A file of the new set that could not be made: "new/" is emptied again.
    auto dropNew = [&](const QString& file, const FileCause::Cause& why) {
        clearStaging(staging);
        return fail(file, why, true);
    };
    for (const ClaimFile& f : Files()) {
        if (onFile)
            onFile(f.file);
        const Action a = step(QStringLiteral("convert ") + f.file);
        if (a == Action::Abandon)
            return fail(f.file, {});
        clsData2SAM converter;
        converter.DSP_SetDataBase(strDataBase);
        converter.DSP_SetSamFile(newFolder, f.file);
        converter.DSP_SetDictionary(strDictionary);
        converter.DSP_SetTableName(f.table);
        converter.DSP_SetOrder(f.order);
        if (a == Action::Fail)
            return dropNew(f.file, FileCause::Told(FileCause::Kind::DeviceError, systemText(EIO)));
        if (!converter.DSW_Convert()) {
            FileCause::Cause why = converter.DSW_LastCause();
            why.told = newFolder.shown(why.told);
            return dropNew(f.file, why);
        }
        if (!newFolder.MakeFilePrivate(f.file, &cause))
            return dropNew(
                f.file,
                FileCause::Told(newFolder.lastFailure(),
                                QStringLiteral("파일 권한을 정할 수 없습니다: %1").arg(cause),
                                newFolder.pathOf(f.file)));
    }
    if (!medlogLines.isEmpty()) {
        const QString medlog = name(kMedlog);
        if (onFile)
            onFile(medlog);
        const Action a = step(QStringLiteral("write ") + medlog);
        if (a == Action::Abandon)
            return fail(medlog, {});
        // Written as the claim files are: a part file made through the folder held open, never
        // through a link, renamed over its name.
        QString why;
        if (a == Action::Fail || !m->withMedlog ||
            !newFolder.WriteFile(medlog, Cp949::encodeLines(medlogLines), &why, true))
            return dropNew(medlog,
                           why.isEmpty()
                               ? FileCause::Plain(QStringLiteral("파일을 쓸 수 없습니다"))
                               : FileCause::Told(newFolder.lastFailure(), newFolder.shown(why),
                                                 newFolder.pathOf(medlog)));
    }
    newFolder.Sync();

    // 2. The commit point.
    {
        const Action a = step(QStringLiteral("journal"));
        if (a == Action::Abandon)
            return fail(names.first(), {});
        cause = systemText(EIO);
        if (a == Action::Fail || !writeJournal(staging, QStringLiteral("commit"), names, &cause)) {
            const FileCause::Kind kind =
                a == Action::Fail ? FileCause::Kind::DeviceError : staging.lastFailure();
            staging.RemoveFile(name(kJournal));
            clearStaging(staging);
            return fail(names.first(),
                        FileCause::Told(kind, QStringLiteral("%1: 작업 기록을 쓸 수 없습니다: %2")
                                                  .arg(staging.path(), cause)));
        }
    }

    // 3. The moves; on a failure, back to the earlier set.
    Failure failure;
    switch (moveForward(input, staging, names, step, failure)) {
    case Outcome::Abandoned:
        return fail(failure.file, {});
    case Outcome::Failed: {
        writeJournal(staging, QStringLiteral("undo"), names, nullptr);
        QString why;
        if (moveBack(input, staging, names, &why) && removeJournal(staging)) {
            clearStaging(staging);
            return fail(failure.file, failure.cause, failure.fileFirst);
        }
        return fail(failure.file,
                    FileCause::Told(failure.cause.kind,
                                    failure.cause.text() + QStringLiteral(" / ") +
                                        QStringLiteral("입력 폴더를 이전 상태로 되돌리지 "
                                                       "못했습니다(%1). 다음 작업을 시작할 때 "
                                                       "다시 되돌립니다")
                                            .arg(why),
                                    failure.cause.path),
                    failure.fileFirst);
    }
    case Outcome::Done:
        break;
    }

    // 4. Done: the journal goes, then what the hand-over kept aside.
    if (step(QStringLiteral("finish")) == Action::Abandon)
        return fail(names.last(), {});
    removeJournal(staging);
    clearStaging(staging);
    return true;
}
