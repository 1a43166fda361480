#pragma once

#include "platform/GuardedFolder.h"

#include <QString>

// A disk that grants fallocate sparsely, for as long as the object lives: every file the module has
// a disk give its room in folder (or below it) only gets its length, no block, as a share without
// strict allocation (SMB) grants it. No disk this machine can mount does so, hence the module's
// test hook around the grant.
class SparseGrants {
public:
    explicit SparseGrants(const QString& folder) {
        const QString under =
            folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        GuardedFolder::SparseGrantTestHook() = [under](const QString& path) {
            return path.startsWith(under);
        };
    }
    ~SparseGrants() { GuardedFolder::SparseGrantTestHook() = {}; }
    SparseGrants(const SparseGrants&) = delete;
    SparseGrants& operator=(const SparseGrants&) = delete;
};
