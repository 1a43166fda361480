#pragma once

#include "FileCause.h"

#include <QString>

// The component's own folder: MAININIT.INI, the claim-database template, the claim-file
// dictionary, EDI_DATA_060 and the picture folder live there.
class ComponentHome {
public:
    // EDI060_HOME when set, else the folder of the running executable.
    static QString folder();

    // The folder followed by the file name, with no separator doubled when the folder text already
    // ends in one (a filesystem root).
    static QString pathOf(const QString& folder, const QString& fileName);

    // pathOf(folder(), fileName).
    static QString path(const QString& fileName);

    // Creates the folder (and its parents) readable by the user alone; true when a folder stands
    // there after. A missing folder is made only on a disk that keeps what is appended to its
    // files (CheckDiskKeepsAppends). A folder found there is made owner-only only when it is a real
    // folder of the running user's: a link an administrator made to a folder elsewhere, or another
    // account's folder, is used as it stands.
    static bool makePrivateFolder(const QString& path);

    // Whether the disk of folder (the nearest folder of its path that stands) keeps what is
    // appended to a file it had closed, tried there (GuardedFolder::KeepsAppends): a disk that
    // loses it (fusefat, under whatever name it is mounted) damages every database SQLite grows
    // there. False with the refusal in the clerk's words, naming the folder and who acts; the
    // probe leaves nothing there.
    static bool CheckDiskKeepsAppends(const QString& folder, FileCause::Cause& cause);

    // What a claim run asks of its folders, looked at before it records or writes anything:
    // the component folder and the claim-data folder dataFolder (the folders an administrator's
    // links lead to, when they are links) may be written by no account but the running user's
    // and root: owned by one of them, not writable by others, and group-writable only when the
    // group holds the running user alone. And nothing but a regular file stands where a database
    // of the run or one of its journals belongs in dataFolder (EDITEMP.MDB, the working files of
    // the claim databases): a FIFO there would keep the run waiting for ever. Nor a link at the
    // name of any journal there (of EDITEMP.MDB, of a claim database or of its working file):
    // SQLite would follow it, and the module neither follows nor removes it. Neither folder may
    // lie on a disk that loses what is appended to a file it had closed (CheckDiskKeepsAppends),
    // which damages the databases grown there. A folder that does not exist yet passes (it is made
    // private, on a disk judged the same). False with the cause in the clerk's words, naming the
    // folder and its permissions, or the path of what stands there.
    static bool CheckClaimFolders(const QString& dataFolder, QString* cause = nullptr);
    // The same with the cause as a value (OthersCanWrite, NotAFile, or DeviceError for a disk that
    // loses what is appended).
    static bool CheckClaimFolders(const QString& dataFolder, FileCause::Cause& cause);
    // The same look at one folder's permissions.
    static bool CheckFolderPermissions(const QString& folder, FileCause::Cause& cause);
};
