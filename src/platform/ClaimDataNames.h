#pragma once

#include <QString>

// The names the module gives its files in the claim-data folder. The claim classes make and
// remove these files; the platform judges what stands at them before a run starts, so the names
// live here, below both.
class ClaimDataNames {
public:
    // The claim-data folder inside the component folder: the claim databases and the temporary
    // claim database are kept there.
    static constexpr const char* kDataFolder = "EDI_DATA_060";
    // The temporary claim database's file name in the claim-data folder.
    static constexpr const char* kTempFile = "EDITEMP.MDB";
    // The claim work lock's file name in the claim-data folder.
    static constexpr const char* kLockFile = "EDITEMP.LCK";
    // The ending of a claim database's name.
    static constexpr const char* kDataBaseSuffix = ".MDB";
    // The ending added to a claim database's name while it is made; it takes its ".MDB" name
    // only when it is finished.
    static constexpr const char* kWorkingSuffix = ".making";

    // Whether a name in the claim-data folder is a claim database's working file or one of its
    // journals (".<name>.MDB.making", ".<name>.MDB.making-journal", ...), in any case of its
    // letters.
    static bool IsWorkingFileName(const QString& fileName);
    // Whether a name in the claim-data folder is the journal of one of the module's databases
    // there ("EDITEMP.MDB-journal", "<claim>.MDB-wal", ".<claim>.MDB.making-shm", ...), in any
    // case of its letters. SQLite follows a link at such a name and writes the transaction
    // wherever it leads.
    static bool IsJournalName(const QString& fileName);
};
