#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The five claim files of one claim, written together: H010 (K010), K020.1 (K0201), K020.2
// (K0202), K020.3 (K0203) and K020.4 (K0204), each by its own converter, in that order, each only
// after the previous one succeeded. They are written under temporary names in the target folder
// and moved to their names only when all five succeeded, so the EDI client never finds a mix of
// this claim's files and an earlier claim's, nor a claim without all its files.
class SamFileSet {
public:
    struct ClaimFile {
        QString file;      // "H010", "K020.1", ...
        QString table;     // "K010", "K0201", ...
        QStringList order; // sort columns
    };

    // The five files in the order they are written.
    static const QList<ClaimFile>& Files();

    // Converts the claim database strDataBase with the dictionary strDictionary into the five
    // files of strFolder. True when all five stand under their names. When a conversion fails,
    // nothing under the five names has changed, no temporary file is left, and strFailedFile
    // (when given) names the file that could not be made. (Only a failing rename inside the one
    // folder, after all five were made, could leave the set half moved.)
    static bool WriteAll(const QString& strDataBase, const QString& strDictionary,
                         const QString& strFolder, QString* strFailedFile = nullptr);
};
