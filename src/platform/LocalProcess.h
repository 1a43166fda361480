#pragma once

#include <QtGlobal>

// A process of this computer named by its number in a file the module left behind (a lock, a
// probe): whether it has ended decides whether what it left may be cleared.
class LocalProcess {
public:
    // Whether the process pid has ended; false for one that lives or cannot be asked (another
    // account's process that the system will not signal still lives).
    static bool Gone(qint64 pid);
};
