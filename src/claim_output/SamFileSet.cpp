#include "SamFileSet.h"

#include "SamDictionary.h"
#include "claim_build/ClaimWorkLock.h"
#include "clsData2SAM.h"
#include "clsEDICheongGu060.h"
#include "platform/Cp949.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "platform/SqlUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cerrno>
#include <cstring>

// How a set is handed over. The EDI client reads the input folder, so nothing may ever stand
// there that mixes two claims, and a failure or a kill must leave either the earlier set or the
// new one, whole.
//
// Everything happens inside the hidden folder ".edi060-handover" of the input folder (on the same
// file system, so every move is one rename). Before the claim is recorded the disk gives the
// room (HandOver::CheckRoom): "new/" and "old/" are made, every file of the set stands in "new/"
// under its part name at its size, and the journal's two part files beside "new/"; then
//   1. The new set is written into "new/", each file into its part file (synced to disk by its
//      writer, then the folder). A failure or a kill here leaves the input folder untouched; "new/"
//      is dropped.
//   2. The file "journal" is written (synced) with the word "commit" and the set's names. From
//      this moment on the hand-over is committed: a kill is completed by the next run.
//   3. For each name: the earlier file, if any, is moved into "old/", then the new one from
//      "new/" into its place. Each step can be told from the files that stand where, so the walk
//      can be taken up again at any point.
//   4. The input folder is synced, the journal removed, "old/" and "new/" dropped.
// When a move fails, the journal is rewritten with "undo" and the walk runs backwards: each new
// file goes back into "new/" and each earlier file from "old/" into its place. A kill during the
// undo is undone by the next run. RecoverHandOver reads the journal and completes ("commit") or
// undoes ("undo") what it finds; without a journal it only drops what a killed run left in the
// hidden folder. A lock file in the hidden folder keeps two hand-overs (and a recovery) apart.
// The claim-file run takes that lock (HandOver::Take) before it records anything and holds it to
// its end: a lock whose holder is gone is taken over, one of another computer is told with that
// computer's name; under the lock a killed run's hand-over is recovered and every folder and
// earlier file the hand-over needs is tried for real. When the run ends the hidden folder goes
// too, once nothing in it is left to recover, so that the next account can make its own.
//
// The input folder is shared with the EDI client, other programs and other accounts. Every step
// acts through the input folder, the hidden folder and "new/" and "old/" held open by descriptor
// (GuardedFolder), never through a path that could have been turned into a link meanwhile; the
// hidden folder and its folders must be real folders of the running user's; clearing removes only
// the names written there, one by one. A stranger's object at any of these places stops the
// hand-over before it starts, named, before a claim is recorded at all.

namespace {

const char* const kNew = "new";
const char* const kOld = "old";
const char* const kJournal = "journal";
const char* const kLock = "lock";
const char* const kMedlog = "MEDLOG.ENC";

using Action = SamFileSet::StepAction;
using Kind = GuardedFolder::Kind;

enum class Outcome { Done, Failed, Abandoned };

QString name(const char* text) {
    return QString::fromLatin1(text);
}

QString systemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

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

// The names a hand-over writes: the five claim files and, unless told otherwise, MEDLOG.ENC.
QStringList setNames(bool withMedlog = true) {
    QStringList names;
    for (const SamFileSet::ClaimFile& f : SamFileSet::Files())
        names << f.file;
    if (withMedlog)
        names << name(kMedlog);
    return names;
}

// The steps of one run, with the test hook where WriteSet runs them.
struct Steps {
    bool hooked = false;
    Action operator()(const QString& step) const {
        const auto& hook = SamFileSet::TestHook();
        return hooked && hook ? hook(step) : Action::Run;
    }
};

// The file a step of the hand-over stopped at and why; fileFirst when the text form of the cause
// puts the file's name in front of it.
struct Failure {
    QString file;
    FileCause::Cause cause;
    bool fileFirst = false;
};

// The journal's second part file: the room of the journal's rewrite ("undo"), given by the disk
// before the claim is recorded beside the first one's, so that the hand-over never needs a new
// file or block of the disk after recording.
QString undoPart() {
    return GuardedFolder::PartName(name(kJournal), QStringLiteral("undo"));
}

// The bytes of the journal of names at its longest.
qint64 journalBytes(const QStringList& names) {
    return qint64{8} + names.join(QLatin1Char(',')).toUtf8().size();
}

bool writeJournal(const GuardedFolder& staging, const QString& state, const QStringList& names,
                  QString* cause) {
    const QByteArray text =
        (state + QLatin1Char('\n') + names.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
    // The two part files reserved before recording are used in turn: the first is renamed into
    // place as the journal, the second takes its name for the rewrite.
    const QString part = GuardedFolder::PartName(name(kJournal));
    if (!staging.has(part) && staging.kindOf(undoPart()) == Kind::File)
        staging.Move(undoPart(), staging, part);
    // Written whole under a part name and renamed into place, synced with the folder: a kill
    // leaves the journal as it was or the new one, never a torn one.
    return staging.WriteFile(name(kJournal), text, cause, true);
}

enum class Journal { None, Read, Unreadable };

Journal readJournal(const GuardedFolder& staging, QString& state, QStringList& names,
                    QString* cause) {
    if (!staging.has(name(kJournal)))
        return Journal::None;
    QByteArray bytes;
    if (!staging.ReadFile(name(kJournal), bytes, cause))
        return Journal::Unreadable;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    state = lines.value(0).trimmed();
    names = lines.value(1).trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Only the names of a set are ever moved, whatever the journal says.
    const QStringList known = setNames();
    bool sound =
        !names.isEmpty() && (state == QLatin1String("commit") || state == QLatin1String("undo"));
    for (const QString& n : names)
        sound = sound && known.contains(n);
    if (!sound) {
        if (cause)
            *cause = QStringLiteral("%1: 기록된 내용을 알 수 없습니다")
                         .arg(staging.pathOf(name(kJournal)));
        return Journal::Unreadable;
    }
    return Journal::Read;
}

bool removeJournal(const GuardedFolder& staging, QString* cause = nullptr) {
    const bool ok = staging.RemoveFile(name(kJournal), cause);
    staging.Sync();
    return ok;
}

// Whether entry of a working folder is the module's: a name of the set, or what the writers leave
// beside one while they write it ("H010.AbCdEf", ".H010.part").
bool ownWorkingName(const QString& entry) {
    for (const QString& n : setNames())
        if (entry == n || entry.startsWith(n + QLatin1Char('.')) ||
            entry == GuardedFolder::PartName(n))
            return true;
    return false;
}

// Drops what a hand-over left in the hidden folder, the lock excepted: the module's own names in
// "new/" and "old/" one by one, those folders once empty, and the journal. Never recursively and
// never through a link: anything else found there stays where it is.
void clearStaging(const GuardedFolder& staging) {
    for (const char* sub : {kNew, kOld}) {
        const GuardedFolder folder = staging.Own(name(sub), nullptr, false);
        if (!folder.isOpen())
            continue;
        for (const QString& entry : folder.names())
            if (ownWorkingName(entry))
                folder.RemoveFile(entry, nullptr, true);
        folder.ClearDeadProbes();
        folder.Sync();
        staging.RemoveFolder(name(sub));
    }
    staging.RemoveFile(name(kJournal));
    staging.RemoveFile(GuardedFolder::PartName(name(kJournal)), nullptr, true);
    staging.RemoveFile(undoPart(), nullptr, true);
    staging.ClearDeadProbes();
    staging.Sync();
}

// Step 3 of the hand-over, from wherever it stands.
Outcome moveForward(const GuardedFolder& input, const GuardedFolder& staging,
                    const QStringList& names, const Steps& step, Failure& failure) {
    QString cause;
    const GuardedFolder oldFolder = staging.Own(name(kOld), &cause);
    if (!oldFolder.isOpen()) {
        failure = {names.value(0),
                   FileCause::Told(staging.lastFailure(), cause, staging.pathOf(name(kOld)))};
        return Outcome::Failed;
    }
    const GuardedFolder newFolder = staging.Own(name(kNew), &cause, false);
    if (!newFolder.isOpen() && !cause.isEmpty()) {
        failure = {names.value(0),
                   FileCause::Told(staging.lastFailure(), cause, staging.pathOf(name(kNew)))};
        return Outcome::Failed;
    }
    for (const QString& n : names) {
        if (!newFolder.has(n))
            continue; // already in its place
        const Kind target = input.kindOf(n);
        if (target != Kind::None && !oldFolder.has(n)) {
            const Action a = step(QStringLiteral("backup ") + n);
            if (a == Action::Abandon)
                return Outcome::Abandoned;
            bool moved = false;
            // The kind of the refusal, and the path its text names (none for the system's bare
            // text).
            FileCause::Kind kind = FileCause::Kind::DeviceError;
            QString named;
            if (target == Kind::Folder || target == Kind::Other) {
                cause = input.strangerAt(n);
                kind = FileCause::Kind::Stranger;
                named = input.pathOf(n);
            } else if (a == Action::Fail) {
                cause = systemText(EIO);
            } else {
                moved = input.Move(n, oldFolder, n, &cause);
                kind = input.lastFailure();
                named = input.pathOf(n);
            }
            if (!moved) {
                failure = {n,
                           FileCause::Told(
                               kind,
                               QStringLiteral("이전 파일을 옮겨 둘 수 없습니다: %1").arg(cause),
                               named),
                           true};
                return Outcome::Failed;
            }
        }
        const Action a = step(QStringLiteral("move ") + n);
        if (a == Action::Abandon)
            return Outcome::Abandoned;
        // Only the file the module wrote goes into the input folder: a link put in its place
        // would hand the EDI client whatever it leads to as the claim.
        if (newFolder.kindOf(n) != Kind::File) {
            failure = {n, FileCause::Told(FileCause::Kind::Stranger, newFolder.strangerAt(n),
                                          newFolder.pathOf(n))};
            return Outcome::Failed;
        }
        const bool moved = a == Action::Fail ? (cause = systemText(EIO), false)
                                             : newFolder.Move(n, input, n, &cause);
        if (!moved) {
            const FileCause::Kind kind =
                a == Action::Fail ? FileCause::Kind::DeviceError : newFolder.lastFailure();
            failure = {
                n,
                FileCause::Told(kind, QStringLiteral("입력 폴더로 옮길 수 없습니다: %1").arg(cause),
                                a == Action::Fail ? QString() : newFolder.pathOf(n)),
                true};
            return Outcome::Failed;
        }
    }
    input.Sync();
    return Outcome::Done;
}

// The hand-over walked backwards: every new file back into "new/", every earlier file back into
// its place. False, with the cause, when a file cannot be moved back.
bool moveBack(const GuardedFolder& input, const GuardedFolder& staging, const QStringList& names,
              QString* cause) {
    const GuardedFolder newFolder = staging.Own(name(kNew), cause);
    if (!newFolder.isOpen())
        return false;
    const GuardedFolder oldFolder = staging.Own(name(kOld), cause, false);
    if (!oldFolder.isOpen() && cause && !cause->isEmpty())
        return false;
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        const QString& n = names.at(i);
        // While a new file is missing from "new/", the file in its place is the new one: the
        // earlier file only returns after it.
        if (!newFolder.has(n) && input.has(n) && !input.Move(n, newFolder, n, cause)) {
            if (cause)
                *cause = n + QStringLiteral(": ") + *cause;
            return false;
        }
        if (oldFolder.has(n) && !oldFolder.Move(n, input, n, cause)) {
            if (cause)
                *cause = n + QStringLiteral(": ") + *cause;
            return false;
        }
    }
    input.Sync();
    return true;
}

// cause names the file that could not be moved or removed, with the system's text.
QString stuckMessage(const QString& cause) {
    return QStringLiteral("지난번 청구용 파일 생성 작업이 중단된 뒤 KTEDI 입력 폴더의 청구 파일을 "
                          "정리하지 못했습니다. 이 폴더의 파일을 송신하지 마시고, 병원 전산 "
                          "담당자가 이 파일을 확인한 뒤에 청구용 파일 생성 작업을 다시 "
                          "진행하십시오: %1")
        .arg(cause);
}

// A journal that cannot be read is never guessed at: trying again does not help, so the clerk is
// told what to have looked at.
QString unreadableJournalMessage(const GuardedFolder& staging, const QString& cause) {
    return QStringLiteral(
               "KTEDI 입력 폴더의 숨은 폴더 %1에 남은 지난번 작업 기록을 읽을 수 없어, 지난번 "
               "청구용 파일 생성 작업이 청구 파일을 어디까지 옮겼는지 알 수 없습니다(%2). 입력 "
               "폴더의 청구 파일을 송신하지 마십시오. 병원 전산 담당자가 입력 폴더의 청구 파일을 "
               "지우고 %1 폴더를 지운 뒤에 청구용 파일 생성 작업을 다시 진행하십시오.")
        .arg(staging.path(), cause);
}

// RecoverHandOver with the lock held. pending is set when a hand-over is still unfinished after.
QString recoverLocked(const GuardedFolder& input, const GuardedFolder& staging, bool& pending) {
    pending = false;
    QString state;
    QStringList names;
    QString why;
    switch (readJournal(staging, state, names, &why)) {
    case Journal::Read: {
        if (state == QLatin1String("commit")) {
            Failure failure;
            if (moveForward(input, staging, names, Steps{}, failure) == Outcome::Done &&
                removeJournal(staging)) {
                clearStaging(staging);
                return QStringLiteral(
                    "지난번 청구용 파일 생성 작업이 청구 파일을 KTEDI 입력 폴더로 옮기던 중에 "
                    "중단되었습니다. 남은 파일을 마저 옮겨 그 작업의 청구 파일 한 벌을 모두 "
                    "제자리에 두었습니다.");
            }
            writeJournal(staging, QStringLiteral("undo"), names, nullptr);
        }
        QString cause;
        if (moveBack(input, staging, names, &cause) && removeJournal(staging, &cause)) {
            clearStaging(staging);
            return QStringLiteral("지난번 청구용 파일 생성 작업이 청구 파일을 KTEDI 입력 폴더로 "
                                  "옮기던 중에 중단되었습니다. 옮긴 파일을 되돌려 입력 폴더에는 "
                                  "그 이전의 청구 파일이 그대로 있습니다.");
        }
        pending = true;
        return stuckMessage(cause);
    }
    case Journal::Unreadable:
        pending = true;
        return unreadableJournalMessage(staging, why);
    case Journal::None:
        break;
    }
    QString message;
    // Only what a finished hand-over set aside tells of one: anything else in "old/" stays there
    // and says nothing of a run, as in "new/".
    const GuardedFolder oldFolder = staging.Own(name(kOld), nullptr, false);
    const QStringList setAside = oldFolder.isOpen() ? oldFolder.names() : QStringList();
    if (std::any_of(setAside.begin(), setAside.end(), ownWorkingName))
        message = QStringLiteral(
            "지난번 청구용 파일 생성 작업은 청구 파일을 모두 옮긴 뒤 마무리하던 중에 "
            "중단되었습니다. KTEDI 입력 폴더의 청구 파일은 그 작업의 것으로 온전합니다.");
    else if (staging.kindOf(name(kNew)) == Kind::Folder)
        message = QStringLiteral(
            "지난번 청구용 파일 생성 작업이 청구 파일을 만들던 중에 중단되었습니다. 만들던 "
            "파일을 지웠으며 KTEDI 입력 폴더의 청구 파일은 바뀌지 않았습니다.");
    clearStaging(staging);
    return message;
}

// Whatever stands in the hand-over's own places that is not the module's: the names of the set in
// the input folder must be files or links (a link there is replaced, never followed), the hidden
// folder's "new/" and "old/" real folders of the running user's, its journal and lock files, and
// what stands in "new/" at the set's names and their part files must be files the module wrote (it
// never puts a link there: one found there is a stranger's, not a killed run's leftover).
// "old/" holds only what a hand-over moved aside from the set's names of the input folder: files,
// and links while a journal says the hand-over may still be undone. Without a journal nothing in
// "old/" is needed any more, so a link there is named as what it is, an object the module did not
// make, rather than told as a finished run's leftover (that it might be one, moved aside by a run
// killed between dropping its journal and emptying "old/", costs only the technician's moving it).
// Empty when all is in order; else the first stranger's object, named, and in file the name of
// names it stands at (the first of names for the hidden folder's places).
QString strangerInHandOver(const GuardedFolder& input, const GuardedFolder& staging,
                           const QStringList& names, QString* file = nullptr) {
    if (file)
        *file = names.first();
    for (const QString& n : names) {
        if (file)
            *file = n;
        const Kind kind = input.kindOf(n);
        if (kind == Kind::Folder || kind == Kind::Other)
            return input.strangerAt(n);
    }
    if (file)
        *file = names.first();
    if (!staging.isOpen())
        return {};
    for (const char* f : {kLock, kJournal}) {
        const Kind kind = staging.kindOf(name(f));
        if (kind != Kind::None && kind != Kind::File)
            return staging.strangerAt(name(f));
    }
    for (const char* sub : {kNew, kOld}) {
        QString cause;
        const GuardedFolder folder = staging.Own(name(sub), &cause, false);
        if (!cause.isEmpty())
            return cause;
        if (!folder.isOpen())
            continue;
        const bool linksAside = sub == kOld && staging.has(name(kJournal));
        for (const QString& n : setNames())
            for (const QString& at : {n, GuardedFolder::PartName(n)}) {
                const Kind kind = folder.kindOf(at);
                if (kind != Kind::None && kind != Kind::File && !(linksAside && kind == Kind::Link))
                    return folder.strangerAt(at);
            }
    }
    return {};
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
    return kind == FileCause::Kind::NoSpace || kind == FileCause::Kind::NoEntries;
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
    for (const QString& file : names)
        asks.input << Ask{Ask::Where::New, GuardedFolder::PartName(file), file,
                          fileBytes.value(file), inputRoom.stored(fileBytes.value(file))};
    if (withData) {
        qint64 reserved = 0;
        asks.dataNeed = dataBaseNeed(dataBaseBytes, foldersToMake, dataRoom, &reserved);
        asks.data << Ask{Ask::Where::Data, QString(), QStringLiteral("청구 데이터베이스"), reserved,
                         asks.dataNeed.bytes};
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

// "디스크 공간이 부족합니다: <what>에 약 N KB가 필요하지만 M KB만 남아 있습니다: <where> (...)"
// and who looks at what.
QString roomCause(const QString& what, qint64 needed, qint64 free, const QString& where,
                  bool folders) {
    return QStringLiteral("디스크 공간이 부족합니다: %1에 약 %2 KB가 필요하지만 %3 KB만 남아 "
                          "있습니다: %4 (%5) %6")
        .arg(what)
        .arg((needed + 1023) / 1024)
        .arg(free / 1024)
        .arg(where, systemText(ENOSPC), FileCause::DiskCheck(FileCause::Kind::NoSpace, folders));
}

// The same for a disk whose table of files and folders is short, whatever bytes it has left.
QString entriesCause(const QString& what, qint64 needed, qint64 free, const QString& where,
                     bool folders) {
    return QStringLiteral("디스크의 파일 항목이 부족합니다: %1에 파일과 폴더 %2개를 만들어야 "
                          "하지만 %3개만 더 만들 수 있습니다: %4 (%5) %6")
        .arg(what)
        .arg(needed)
        .arg(free)
        .arg(where, systemText(ENOSPC), FileCause::DiskCheck(FileCause::Kind::NoEntries, folders));
}

// What the run tells of one disk: what it needs there (the count, with what the run makes there
// before it counts, Take's hidden folder and lock, at worst) and what the disk has as the run
// found it (what is free now, and what that making took of it, up to its worst: the disk may have
// lost more meanwhile to others), which is what the disk has again once a refusal has removed
// that making. A technician who frees the difference gives the next run what it needs, however
// much of it that run's making takes within its worst.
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

// The sentence for a disk short of rest, what the run still asks of it, its bytes told first
// (room made there usually frees entries too), with the figures of told; none when it has room
// (or cannot tell). folders: where names two folders on that disk.
QStringList shortOf(const Need& rest, const GuardedFolder::DiskRoom& room, const Told& told,
                    const QString& what, const QString& where, bool folders = false) {
    if (room.freeBytes >= 0 && room.freeBytes < rest.bytes)
        return {roomCause(what, told.needed.bytes, told.left.bytes, where, folders)};
    if (room.freeEntries >= 0 && room.freeEntries < rest.entries)
        return {entriesCause(what, told.needed.entries, told.left.entries, where, folders)};
    return {};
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
    const QString files = QStringLiteral("청구 파일");
    const QString dataBase = QStringLiteral("청구 데이터베이스");
    const QStringList names = setNames(m->withMedlog);
    // EDI_DATA_060 is measured where it will be: the nearest folder of its path that stands, with
    // the folders below it still to be made.
    GuardedFolder data;
    int foldersToMake = 0;
    if (!strDataFolder.isEmpty()) {
        QString existing = QFileInfo(strDataFolder).absoluteFilePath();
        while (!QFileInfo(existing).isDir() && QFileInfo(existing).path() != existing) {
            existing = QFileInfo(existing).path();
            ++foldersToMake;
        }
        data = GuardedFolder::Open(existing);
    }
    // One file system for both (one disk, or two subvolumes of one btrfs pool): one free space.
    const QByteArray inputDisk = m->input.DiskIdentity();
    const bool oneDisk = data.isOpen() && !inputDisk.isEmpty() && inputDisk == data.DiskIdentity();
    // What a run removed (Take's tries, an earlier run's files) comes free on some disks only
    // once the disk has written it out (btrfs commits it, XFS frees a removed file's blocks in the
    // background): the free space is read once it has, so that what is told left is what a next
    // run finds.
    m->input.SyncDisk();
    if (data.isOpen() && !oneDisk)
        data.SyncDisk();
    GuardedFolder::DiskRoom inputRoom = m->input.Room();
    // A disk may give larger units than it tells (ext4 with clusters tells its blocks): the lock
    // file Take made, a few bytes, shows the unit it really gives; where the disk was too full for
    // it, the input folder itself shows it as far as it can.
    inputRoom.unit = std::max(inputRoom.unit, forWantOfRoom(m->shortAtTake)
                                                  ? m->input.UnitShown()
                                                  : m->staging.AllocatedBytes(name(kLock)));
    const GuardedFolder::DiskRoom dataRoom = oneDisk         ? inputRoom
                                             : data.isOpen() ? data.Room()
                                                             : GuardedFolder::DiskRoom{};
    const RunAsks asks = whatTheRunAsks(setFileBytes, names, data.isOpen(), lngDataBaseBytes,
                                        foldersToMake, inputRoom, dataRoom);
    const Need& inputNeed = asks.inputNeed;
    const Need& dataNeed = asks.dataNeed;
    // The input folder's disk (with EDI_DATA_060's on one free space), and EDI_DATA_060's apart,
    // where the run made nothing before it counted.
    Need inputRest = inputNeed;
    if (oneDisk)
        inputRest += dataNeed;
    const Need took = tookBefore(*m, inputRoom);
    const Told inputTold = toldOf(inputRest, asks.takeNeed, took, inputRoom);
    const Told dataTold = toldOf(dataNeed, {}, {}, dataRoom);
    const QString both = dataBase + QStringLiteral("와 ") + files;
    const QString bothWhere = strDataFolder + QStringLiteral(", ") + m->input.path();
    // Take could not make the hidden folder or its lock file for want of room: the input folder's
    // disk must still take them beside the rest, and the run, which holds no hand-over, is refused
    // whatever the count finds.
    const bool shortAtTake = forWantOfRoom(m->shortAtTake);
    Need inputAsked = inputNeed;
    Need inputRestAsked = inputRest;
    if (shortAtTake) {
        inputAsked += asks.takeNeed;
        inputRestAsked += asks.takeNeed;
    }
    QStringList causes;
    Shortage found = Shortage::None;
    if (oneDisk) {
        causes = shortOf(inputRestAsked, inputRoom, inputTold, both, bothWhere, true);
        if (!causes.isEmpty())
            found = Shortage::Both;
    } else {
        if (data.isOpen()) {
            causes = shortOf(dataNeed, dataRoom, dataTold, dataBase, strDataFolder);
            if (!causes.isEmpty())
                found = Shortage::DataFolder;
        }
        const QStringList inputCauses =
            shortOf(inputAsked, inputRoom, inputTold, files, m->input.path());
        if (!inputCauses.isEmpty()) {
            causes << inputCauses;
            found = found == Shortage::None ? Shortage::InputFolder : Shortage::Both;
        }
    }
    if (shortAtTake && found != Shortage::Both && found != Shortage::InputFolder) {
        // The disk refused what Take made while it shows room for the whole count: told as short
        // of a unit (an entry) more than it has, what it showed it needs at least.
        const QString what = oneDisk ? both : files;
        const QString where = oneDisk ? bothWhere : m->input.path();
        const Need& needed = inputTold.needed;
        const Need& left = inputTold.left;
        if (m->shortAtTake == FileCause::Kind::NoEntries && left.entries >= 0)
            causes << entriesCause(what, std::max(needed.entries, left.entries + 1), left.entries,
                                   where, oneDisk);
        else if (m->shortAtTake == FileCause::Kind::NoSpace && left.bytes >= 0)
            causes << roomCause(
                what, std::max(needed.bytes, left.bytes + std::max<qint64>(inputRoom.unit, 1)),
                left.bytes, where, oneDisk);
        else
            causes << m->shortCause;
        found = oneDisk || found == Shortage::DataFolder ? Shortage::Both : Shortage::InputFolder;
    }
    if (found != Shortage::None) {
        if (strCause)
            *strCause = causes.join(QLatin1Char('\n'));
        if (shortage)
            *shortage = found;
        return false;
    }

    // The count is the disk's kind's at worst; whether the disk gives that room is asked of the
    // disk itself: every file the run writes after recording is made now and given its whole
    // room, both folders' at once, so that two folders of one free space are served from it
    // together. After recording the run writes into what it was given.
    const GuardedFolder& staging = m->staging;
    Granting input;
    input.unit = std::max<qint64>(inputRoom.unit, 1);
    Granting dataGranting;
    dataGranting.unit = std::max<qint64>(dataRoom.unit, 1);
    // The tries Take could not make for want of room, now that the count has passed: a disk
    // still too full for them has refused the first thing asked of it.
    if (m->triesWait) {
        QString cause;
        FileCause::Kind roomKind = FileCause::Kind::NoSpace;
        switch (tryWrites(m->input, staging, names, strDataFolder, cause, m_strFailedFile,
                          m_failedPlace, &roomKind)) {
        case Tried::Passed:
            m->triesWait = false;
            break;
        case Tried::Failed:
            if (strCause)
                *strCause = cause;
            if (shortage)
                *shortage = m_failedPlace == Place::DataFolder ? Shortage::DataFolder
                                                               : Shortage::InputFolder;
            return false;
        case Tried::ShortOfRoom:
            if (m_failedPlace == Place::DataFolder)
                dataGranting.refuse(data, 0, roomKind);
            else
                input.refuse(m->input, 0, roomKind);
            break;
        }
        m_strFailedFile = Files().first().file;
        m_failedPlace = Place::InputFolder;
    }
    m->inputReserved = true;
    GuardedFolder newFolder;
    for (qsizetype i = 0; i < asks.input.size() && !input.refused() && !input.abandoned; ++i) {
        const Ask& ask = asks.input.at(i);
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
                file = m->spare = GuardedFolder::ProbeName();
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
    if (data.isOpen() && !input.refused() && !input.abandoned && !dataGranting.refused()) {
        m->dataReserve = GuardedFolder::ProbeName();
        m->data = std::move(data);
        if (!grant(m->data, m->dataReserve, asks.data.first(), 0, dataGranting))
            m->dataReserve.clear();
    }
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

    // Refused: nothing reserved stays, and the clerk is told what the run needs of that disk
    // against what was free before it asked.
    dropDataRoom(*m);
    dropInputRoom(*m);
    const bool dataRefused = dataGranting.refused();
    const Granting& refused = dataRefused ? dataGranting : input;
    const Told& told = dataRefused && !oneDisk ? dataTold : inputTold;
    const QString what = oneDisk ? both : dataRefused ? dataBase : files;
    const QString where = oneDisk ? bothWhere : dataRefused ? strDataFolder : m->input.path();
    const Shortage which = oneDisk       ? Shortage::Both
                           : dataRefused ? Shortage::DataFolder
                                         : Shortage::InputFolder;
    QString cause;
    if (refused.kind == FileCause::Kind::NoEntries) {
        // The count of entries passed: the disk kept back what it still showed free.
        const qint64 needed = std::max(
            told.needed.entries + std::max<qint64>(refused.entriesThen, 0), told.left.entries + 1);
        cause = entriesCause(what, needed, told.left.entries, where, oneDisk);
    } else if (refused.kind == FileCause::Kind::NoSpace) {
        // The count passed and the disk refused: everything asked of it counted again in the
        // unit it showed it gives, and what it showed when it refused.
        GuardedFolder::DiskRoom inputShown = inputRoom;
        GuardedFolder::DiskRoom dataShown = dataRoom;
        if (oneDisk)
            inputShown.unit = dataShown.unit = std::max(input.unit, dataGranting.unit);
        else
            (dataRefused ? dataShown : inputShown).unit = refused.unit;
        const RunAsks shownAsks =
            whatTheRunAsks(setFileBytes, names, !asks.data.isEmpty(), lngDataBaseBytes,
                           foldersToMake, inputShown, dataShown);
        Need rest = dataRefused && !oneDisk ? shownAsks.dataNeed : shownAsks.inputNeed;
        QList<Ask> asked = dataRefused && !oneDisk ? shownAsks.data : shownAsks.input;
        qsizetype at = refused.refusedAt;
        if (oneDisk) {
            rest += shownAsks.dataNeed;
            asked += shownAsks.data;
            if (dataRefused)
                at += shownAsks.input.size();
        }
        const Told shown = dataRefused && !oneDisk
                               ? toldOf(rest, {}, {}, dataRoom)
                               : toldOf(rest, shownAsks.takeNeed, took, inputRoom);
        const qint64 needed =
            std::max(shownNeed(asked, at, shown.needed.bytes, told.left.bytes, refused.freeThen),
                     told.left.bytes + std::max<qint64>(refused.unit, 1));
        cause = roomCause(what, needed, told.left.bytes, where, oneDisk);
    } else {
        cause = dataRefused ? dataFolderRefused(refused.cause)
                            : inputFolderRefused(refused.kind, refused.cause);
    }
    if (strCause)
        *strCause = cause;
    if (shortage)
        *shortage = which;
    return false;
}

std::function<SamFileSet::StepAction(const QString&)>& SamFileSet::TestHook() {
    static std::function<StepAction(const QString&)> hook;
    return hook;
}

const QList<SamFileSet::ClaimFile>& SamFileSet::Files() {
    static const QList<ClaimFile> files = {
        {QStringLiteral("H010"), QStringLiteral("K010"), {QStringLiteral("청구번호")}},
        {QStringLiteral("K020.1"),
         QStringLiteral("K0201"),
         {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호")}},
        {QStringLiteral("K020.2"),
         QStringLiteral("K0202"),
         {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호")}},
        // Treatment lines by 항번호 and 목번호 within a statement, not by 줄번호.
        {QStringLiteral("K020.3"),
         QStringLiteral("K0203"),
         {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호"), QStringLiteral("항번호"),
          QStringLiteral("목번호")}},
        {QStringLiteral("K020.4"),
         QStringLiteral("K0204"),
         {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호"), QStringLiteral("줄번호")}},
    };
    return files;
}

bool SamFileSet::WriteAll(const QString& strDataBase, const QString& strDictionary,
                          const QString& strFolder, QString* strFailedFile) {
    return WriteSet(strDataBase, strDictionary, strFolder, {}, {}, strFailedFile);
}

bool SamFileSet::WriteSet(const QString& strDataBase, const QString& strDictionary,
                          const QString& strFolder, const QStringList& medlogLines,
                          const std::function<void(const QString&)>& onFile, QString* strFailedFile,
                          QString* strCause) {
    HandOver handOver;
    QString cause;
    if (!handOver.Take(strFolder, QString(), &cause, !medlogLines.isEmpty())) {
        if (strFailedFile)
            *strFailedFile = handOver.FailedFile();
        if (strCause)
            *strCause = cause;
        return false;
    }
    return handOver.WriteSet(strDataBase, strDictionary, medlogLines, onFile, strFailedFile,
                             strCause);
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

QString SamFileSet::RecoverHandOver(const QString& strFolder) {
    const GuardedFolder input = GuardedFolder::Open(strFolder);
    if (!input.isOpen())
        return {};
    // Nothing is made here, and a stranger's object in the hand-over's places is left as it
    // stands (the claim-file run names it before it records anything).
    GuardedFolder staging = input.Own(QString::fromLatin1(kStagingFolder), nullptr, false);
    if (!staging.isOpen() || !strangerInHandOver(input, staging, setNames()).isEmpty())
        return {};
    HeldLockFile lock;
    // A hand-over running right now in another window or process is not an interrupted one.
    if (ClaimWorkLock::TakeLockFile(lock, staging, name(kLock)).outcome !=
        ClaimWorkLock::Outcome::Taken)
        return {};
    staging.ClearDeadProbes();
    bool pending = false;
    // Looked at again under the lock: what the first look saw may have changed before the lock
    // was free, and the recovery acts only on what stands now.
    const QString told = strangerInHandOver(input, staging, setNames()).isEmpty()
                             ? recoverLocked(input, staging, pending)
                             : QString();
    lock.Unlock();
    staging = GuardedFolder();
    input.RemoveEmptiedFolder(QString::fromLatin1(kStagingFolder));
    return told;
}

namespace {

// Whether cp949 holds every character of the text (a character it lacks is written as "?").
bool encodable(const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            continue;
        if (ch.isSurrogate() || Cp949::charByteLength(ch) != 2)
            return false;
    }
    return true;
}

// The fields of the claim files as the bundled layouts lay them out, for their names alone (the
// writer's widths come from the clinic's dictionary, SamDictionary::readFields); false with the
// cause.
bool claimFields(QList<SamDictionary::Field>& fields, QString* cause) {
    QString layoutError;
    if (SamDictionary::parseLayouts(SamDictionary::bundledLayouts(), fields, &layoutError) &&
        !fields.isEmpty())
        return true;
    if (cause)
        *cause = QStringLiteral("청구 파일 서식을 읽을 수 없습니다: %1").arg(layoutError);
    return false;
}

} // namespace

bool SamFileSet::FindUnencodable(QSqlDatabase cn, bool bSelectedOnly,
                                 QList<UnencodableValue>& values, QString* strCause) {
    values.clear();
    auto fail = [&](const QString& cause) {
        if (strCause)
            *strCause = cause;
        values.clear();
        return false;
    };
    QList<SamDictionary::Field> fields;
    QString layoutCause;
    if (!claimFields(fields, &layoutCause))
        return fail(layoutCause);
    if (!cn.isValid() || !cn.isOpen())
        return fail(QStringLiteral("청구 데이터베이스가 열려 있지 않습니다"));

    const QString serial = QStringLiteral("명세서일련번호");
    for (const ClaimFile& f : Files()) {
        const QStringList have = SqlUtil::columns(cn, f.table);
        if (have.isEmpty())
            return fail(QStringLiteral("%1: 표를 읽을 수 없습니다").arg(f.table));
        QStringList columns;
        for (const SamDictionary::Field& field : fields)
            if (field.table == f.table && have.contains(field.name, Qt::CaseInsensitive) &&
                !columns.contains(field.name))
                columns << field.name;
        if (columns.isEmpty())
            continue;
        const bool statementTable = f.table != QLatin1String("K010");
        QStringList select;
        select << (statementTable ? QStringLiteral("t.") + SqlUtil::quoteName(serial)
                                  : QStringLiteral("''"));
        for (const QString& c : columns)
            select << QStringLiteral("t.") + SqlUtil::quoteName(c);
        QString sql = QStringLiteral("SELECT %1 FROM %2 AS t")
                          .arg(select.join(QLatin1String(", ")), SqlUtil::quoteName(f.table));
        if (bSelectedOnly && statementTable) {
            if (f.table == QLatin1String("K0201"))
                sql += QStringLiteral(" WHERE t.EDI_Select<>0");
            else
                sql += QStringLiteral(" WHERE t.%1 IN (SELECT %1 FROM K0201 WHERE EDI_Select<>0)")
                           .arg(SqlUtil::quoteName(serial));
        }
        sql += statementTable
                   ? QStringLiteral(" ORDER BY t.%1, t.rowid").arg(SqlUtil::quoteName(serial))
                   : QStringLiteral(" ORDER BY t.rowid");
        QSqlQuery q(cn);
        if (!SqlUtil::select(q, sql))
            return fail(QStringLiteral("%1: %2").arg(f.table, SqlUtil::driverText(q.lastError())));
        while (q.next()) {
            for (qsizetype i = 0; i < columns.size(); ++i) {
                const QVariant v = q.value(static_cast<int>(i + 1));
                if (v.typeId() != QMetaType::QString)
                    continue;
                const QString text = v.toString();
                if (!encodable(text))
                    values.append({f.table, SqlUtil::text(q.value(0)), columns.at(i), text});
            }
        }
        if (q.lastError().isValid())
            return fail(QStringLiteral("%1: %2").arg(f.table, SqlUtil::driverText(q.lastError())));
    }
    return true;
}

bool SamFileSet::SetSize(QSqlDatabase cn, const QString& strDictionary, qint64& lngBytes,
                         QString* strCause) {
    QMap<QString, qint64> fileBytes;
    const bool ok = SetSizes(cn, strDictionary, fileBytes, strCause);
    lngBytes = 0;
    for (const qint64 bytes : std::as_const(fileBytes))
        lngBytes += bytes;
    return ok;
}

bool SamFileSet::SetSizes(QSqlDatabase cn, const QString& strDictionary,
                          QMap<QString, qint64>& fileBytes, QString* strCause) {
    fileBytes.clear();
    auto fail = [&](const QString& cause) {
        if (strCause)
            *strCause = cause;
        fileBytes.clear();
        return false;
    };
    if (!cn.isValid() || !cn.isOpen())
        return fail(QStringLiteral("임시 청구 데이터베이스가 열려 있지 않습니다"));
    const QString selected =
        QStringLiteral("명세서일련번호 IN (SELECT 명세서일련번호 FROM K0201 WHERE EDI_Select<>0)");
    for (const ClaimFile& f : Files()) {
        // The widths the writer lays the records out by.
        QList<SamDictionary::Field> fields;
        QString layoutCause;
        if (!SamDictionary::readFields(strDictionary, f.table, fields, &layoutCause))
            return fail(QStringLiteral("청구 파일 서식을 읽을 수 없습니다: %1").arg(layoutCause));
        qint64 width = 2; // CR LF
        for (const SamDictionary::Field& field : fields)
            width += field.length;
        // One claim sheet whatever the temporary database holds.
        qint64 records = 1;
        if (f.table != QLatin1String("K010")) {
            QSqlQuery q(cn);
            const QString where =
                f.table == QLatin1String("K0201") ? QStringLiteral("EDI_Select<>0") : selected;
            if (!SqlUtil::select(q, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                        .arg(SqlUtil::quoteName(f.table), where)) ||
                !q.next())
                return fail(QStringLiteral("%1: %2").arg(f.table, SqlUtil::cause(cn, q)));
            records = q.value(0).toLongLong();
        }
        fileBytes.insert(f.file, records * width);
    }
    // MEDLOG.ENC: a receiver code, "NULL" and a title of at most 20 characters.
    fileBytes.insert(name(kMedlog), 8 + 4 + 40 + 6);
    return true;
}
