/*
 * Sorts file names found in the claim-data folder by their endings, ignoring letter case, so the
 * folder checks can tell a run's working databases and any database journal from other files.
 */
#include "ClaimDataNames.h"

#include "SqlUtil.h"

bool ClaimDataNames::IsWorkingFileName(const QString& fileName) {
    return fileName.startsWith(QLatin1Char('.')) &&
           fileName.contains(QLatin1String(kDataBaseSuffix) + QLatin1String(kWorkingSuffix),
                             Qt::CaseInsensitive);
}

bool ClaimDataNames::IsJournalName(const QString& fileName) {
    for (const QString& suffix : SqlUtil::journalSuffixes()) {
        if (!fileName.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        // The text before the journal suffix must itself be a database name or a working-file
        // name, so a journal of any other file is not counted.
        const QString database = fileName.chopped(suffix.size());
        if (database.endsWith(QLatin1String(kDataBaseSuffix), Qt::CaseInsensitive) ||
            database.endsWith(QLatin1String(kDataBaseSuffix) + QLatin1String(kWorkingSuffix),
                              Qt::CaseInsensitive))
            return true;
    }
    return false;
}
