#pragma once

#include <QSqlDatabase>
#include <QString>

// The host's way into the claim module.
class clsEDI060Interface {
public:
    // The first creation of either public class in the process runs the start-up routine. Every
    // creation registers the module's own already-claimed check under its outside name, unless
    // the host or a test has registered another one there before.
    clsEDI060Interface();

    // Keeps the four connections for the module (each replacing the one held before), then places,
    // resets and shows the claim wizard. Returns at once; reports nothing to the host.
    void EDICheongGu060(QSqlDatabase cnMaster, QSqlDatabase cnInsuPx, QSqlDatabase cnInsuUsPx,
                        QSqlDatabase cnEDIHistory);

    // Shows an earlier claim database read-only and returns when it is loaded; leaves the
    // module's connections as they are. A claim database that cannot be read is reported to the
    // clerk; the window then stays, read-only, as far as the load got. When another window or
    // program holds the claim work, or no claim database file stands at the path, the wizard
    // closes before the clerk is told, so no window stands behind the message.
    void BrowseOldEDI(const QString& strSelectedCheongGuNum, const QString& strSelectedInsuType,
                      const QString& strSelectedGubun, const QString& strSelectedFileName);
};
