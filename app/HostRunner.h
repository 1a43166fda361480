#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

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
    // a table the module reads (named too), or when a FIFO, device, folder or socket stands at
    // it or at one of its journals (named as what it is, and never opened). When the folder or
    // one of the files is not there at all, advice gets what to do about it (ClinicAdvice).
    static bool openClinic(const QString& dir, Connections& out, QString& error,
                           QStringList* advice = nullptr);
    // What to do when the clinic folder or one of its databases is not there: which folder the
    // host was given, the four files it must hold and what makes them.
    static QStringList ClinicAdvice(const QString& dir);
    // Makes the module let go of its copies of the connections, then closes them.
    static void closeClinic(Connections& connections);

    // What the program was asked for: a new claim, or the browse of browseFile when it is set.
    struct Request {
        QString clinic;
        QString browseFile;
        QString claimNumber;
        QString insuType;
        QString gubun;
    };

    // A start-up failure (the clinic cannot be opened, no clinic folder given), with what to do
    // about it when there is advice: on the error stream, and in a message box under
    // StartUpTitle() with StartUpLines(error, advice) wherever a widget application shows
    // windows (every platform but "minimal"), so that a clerk who starts the host from a desktop
    // launcher is told why nothing opens.
    static void tellStartUpFailure(const QString& error, const QStringList& advice = {});
    static QString StartUpTitle();
    static QStringList StartUpLines(const QString& error, const QStringList& advice = {});

    // Opens the clinic, calls the entry (for a new claim, or the browse alone, which opens no
    // new claim) and runs eventLoop while the wizard is open for the clerk; then closes the wizard
    // and the clinic. Returns the exit code: eventLoop's, or 1 when the clinic cannot be opened
    // (told by tellStartUpFailure) or a browse did not come about (the claim work is held
    // elsewhere, the claim database cannot be read), in which case it returns as soon as the
    // clerk has closed the message.
    static int serve(const Request& request, const std::function<int()>& eventLoop);

    // The whole program: parses the arguments and serves them with the application's event
    // loop. Returns the process exit code.
    static int run(int argc, char** argv);
};
