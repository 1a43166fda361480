#pragma once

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
    // there after. A folder found there is made owner-only only when it is a real folder of the
    // running user's: a link an administrator made to a folder elsewhere, or another account's
    // folder, is used as it stands.
    static bool makePrivateFolder(const QString& path);
};
