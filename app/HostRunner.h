#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The host program's part in this stand-in: it owns the clinic's four database connections and
// hands them to the claim module.
class HostRunner {
public:
    struct Connections {
        QSqlDatabase master;
        QSqlDatabase insuPx;
        QSqlDatabase insuUsPx;
        QSqlDatabase ediHistory;
    };

    // The four database files of a clinic folder, in the order the entry takes them.
    static QStringList databaseFiles();

    // The tables the module reads in one of the four files (by file name): those its bundled
    // schema creates.
    static QStringList requiredTables(const QString& fileName);

    // Opens the four databases of the folder without creating or changing any file. False with a
    // message naming the file when one is missing, unreadable, empty, not a database or without
    // a table the module reads (named too).
    static bool openClinic(const QString& dir, Connections& out, QString& error);
    // Makes the module let go of its copies of the connections, then closes them.
    static void closeClinic(Connections& connections);

    // The whole program: parses the arguments, opens the clinic, calls the entry and runs the
    // event loop until the wizard closes. Returns the process exit code.
    static int run(int argc, char** argv);
};
