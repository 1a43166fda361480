#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// State the whole component shares for the life of the process: the host's four connections and
// the clinic identity read once from MAININIT.INI.
namespace modGlobal {

// Set by the host entry only; empty (invalid) until then. The host owns them: the module never
// opens, closes or replaces them on its own.
extern QSqlDatabase cnMaster;
extern QSqlDatabase cnInsuPx;
extern QSqlDatabase cnInsuUsPx;
extern QSqlDatabase cnEDIHistory;

extern QString strHospitalName; // line 1
extern QString strOfficeRegNo;  // line 3
extern QString strYoyanNo;      // line 4
extern QString strWriterName;   // line 5
extern QString strWriterSSN;    // line 6

// The start-up routine: reads MAININIT.INI into the values above and shows the set-up message
// when the file is missing or shorter than seven lines.
void Main();

// The set-up message (title and lines) that Main shows when MAININIT.INI cannot be read; the
// staging tool refuses with the same words. problem (as ReadMainInit tells it) follows the two
// lines when given, so that whoever mends the file knows which one was read and what is wrong.
QString SetUpTitle();
QStringList SetUpLines(const QString& problem = QString());

// Runs Main the first time either public class is created in this process.
void EnsureStarted();

// Reads the seven lines of MAININIT.INI, each stored into its output as soon as it is read.
// False when the file is missing, unreadable or ends before the seventh line; problem then gets
// one line naming the file's full path and which of these it is.
bool ReadMainInit(QString& line1, QString& line2, QString& line3, QString& line4, QString& line5,
                  QString& line6, QString& line7, QString* problem = nullptr);

// Lets go of the module's copies of the host's four connections. The host calls it once the
// wizard is gone and before it closes and removes its connections, which QtSql would otherwise
// report as still in use.
void ReleaseConnections();

// Clears the nine values and lets EnsureStarted run Main again; for tests only.
void ResetForTests();

// Loads Qt's own Korean texts (file, print and preview dialogs) once per process, when the
// system has them; Main calls it. True when they are in use.
bool InstallQtTranslations();

} // namespace modGlobal
