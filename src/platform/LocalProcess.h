#pragma once

#include <QString>
#include <QtGlobal>

// A process of this computer named by its number in a file the module left behind (a lock, a
// probe): whether it has ended decides whether what it left may be cleared, and where nothing
// else tells, whether the process living under that number now is the one that wrote the file.
class LocalProcess {
public:
    // Whether the process pid has ended; false for one that lives or cannot be asked (another
    // account's process that the system will not signal still lives).
    static bool Gone(qint64 pid);
    // The moment the process pid started, in clock ticks since this boot (/proc/PID/stat): a
    // number under which another process started later has another; -1 when it cannot be read
    // (the process is gone, or hidden from this account).
    static qint64 StartTicks(qint64 pid);
    // The same as seconds since the epoch on this computer's clock, never later than the moment
    // the process started (the system keeps the boot's moment in whole seconds); -1 when it
    // cannot be told.
    static qint64 StartedAt(qint64 pid);
    // Whether the process pid runs the program named program (its file name, as a program's
    // name is given by default): the file name of its executable, or where that cannot be read
    // (another account's process) the name the system keeps for it, which holds the first 15
    // bytes. True when neither can be read or program is empty: then nothing tells otherwise.
    static bool RunsProgram(qint64 pid, const QString& program);
};
