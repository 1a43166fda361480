#pragma once

#include "platform/GuardedFolder.h"

#include <QString>

// A disk that refuses the mode of the module's files, for as long as the object lives: every mode
// change of a file in folder (or below it) is refused with errnum, as a FAT disk mounted without
// "quiet" or a share refuses it (EPERM), or as a disk that keeps no modes says it (ENOSYS, ...).
// No kernel file system this machine can mount refuses it so, hence the module's test hook.
class ModeRefusal {
public:
    ModeRefusal(const QString& folder, int errnum) {
        const QString under =
            folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        GuardedFolder::ModeTestHook() = [under, errnum](const QString& path) {
            return path.startsWith(under) ? errnum : 0;
        };
    }
    ~ModeRefusal() { GuardedFolder::ModeTestHook() = {}; }
    ModeRefusal(const ModeRefusal&) = delete;
    ModeRefusal& operator=(const ModeRefusal&) = delete;
};
