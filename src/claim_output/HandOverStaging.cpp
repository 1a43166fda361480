#include "HandOverStaging.h"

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

namespace HandOverStaging {

using Kind = GuardedFolder::Kind;

QString name(const char* text) {
    return QString::fromLatin1(text);
}

QString systemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// The names a hand-over writes: the five claim files and, unless told otherwise, MEDLOG.ENC.
QStringList setNames(bool withMedlog) {
    QStringList names;
    for (const SamFileSet::ClaimFile& f : SamFileSet::Files())
        names << f.file;
    if (withMedlog)
        names << name(kMedlog);
    return names;
}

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

namespace {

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

} // namespace

bool removeJournal(const GuardedFolder& staging, QString* cause) {
    const bool ok = staging.RemoveFile(name(kJournal), cause);
    staging.Sync();
    return ok;
}

namespace {

// Whether entry of a working folder is the module's: a name of the set, or what the writers leave
// beside one while they write it ("H010.AbCdEf", ".H010.part").
bool ownWorkingName(const QString& entry) {
    for (const QString& n : setNames())
        if (entry == n || entry.startsWith(n + QLatin1Char('.')) ||
            entry == GuardedFolder::PartName(n))
            return true;
    return false;
}

} // namespace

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

namespace {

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

} // namespace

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
                           const QStringList& names, QString* file) {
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

} // namespace HandOverStaging
