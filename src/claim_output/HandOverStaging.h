#pragma once

#include "SamFileSet.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"

#include <QString>
#include <QStringList>

// The hidden folder's own machinery, shared by the hand-over (SamFileSet::HandOver) and the set's
// static entry points: its names, the journal, the walk of the moves forward and back, the
// recovery of a killed run's hand-over, and the look for a stranger's object in its places.
namespace HandOverStaging {

inline constexpr const char* kNew = "new";
inline constexpr const char* kOld = "old";
inline constexpr const char* kJournal = "journal";
inline constexpr const char* kLock = "lock";
inline constexpr const char* kMedlog = "MEDLOG.ENC";

using Action = SamFileSet::StepAction;

enum class Outcome { Done, Failed, Abandoned };

QString name(const char* text);
QString systemText(int err);

// The names a hand-over writes: the five claim files and, unless told otherwise, MEDLOG.ENC.
QStringList setNames(bool withMedlog = true);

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
QString undoPart();
// The bytes of the journal of names at its longest.
qint64 journalBytes(const QStringList& names);
// The journal with state ("commit", "undo") and names, written whole and synced.
bool writeJournal(const GuardedFolder& staging, const QString& state, const QStringList& names,
                  QString* cause);
bool removeJournal(const GuardedFolder& staging, QString* cause = nullptr);
// Drops what a hand-over left in the hidden folder, the lock excepted.
void clearStaging(const GuardedFolder& staging);
// Step 3 of the hand-over (the moves into the input folder), from wherever it stands.
Outcome moveForward(const GuardedFolder& input, const GuardedFolder& staging,
                    const QStringList& names, const Steps& step, Failure& failure);
// The hand-over walked backwards; false, with the cause, when a file cannot be moved back.
bool moveBack(const GuardedFolder& input, const GuardedFolder& staging, const QStringList& names,
              QString* cause);
// A killed run's hand-over completed or undone, with the lock held; pending is set when a
// hand-over is still unfinished after. Empty when there was nothing to do, else what was done.
QString recoverLocked(const GuardedFolder& input, const GuardedFolder& staging, bool& pending);
// The first stranger's object in the hand-over's places, named; empty when all is in order.
QString strangerInHandOver(const GuardedFolder& input, const GuardedFolder& staging,
                           const QStringList& names, QString* file = nullptr);

} // namespace HandOverStaging
