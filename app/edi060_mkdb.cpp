// edi060-mkdb --script NAME --out FILE: builds an SQLite database from a script bundled in the
// module ("schema/master.sql", "template/EDISTRCT060.sql", ...).
#include "platform/BundledDatabases.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Builds one database from a bundled script and reports the outcome only through stderr and the
// exit code.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Builds a database from a bundled SQL script."));
    parser.addHelpOption();
    const QCommandLineOption scriptOption(
        QStringLiteral("script"), QStringLiteral("Bundled script name."), QStringLiteral("NAME"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Database file."),
                                       QStringLiteral("FILE"));
    parser.addOption(scriptOption);
    parser.addOption(outOption);
    parser.process(app);
    // Both options are required; a missing one prints the usage line and exits with 2, kept apart
    // from 1, which means the build itself failed.
    if (!parser.isSet(scriptOption) || !parser.isSet(outOption)) {
        std::fprintf(stderr, "usage: edi060-mkdb --script NAME --out FILE\n");
        return 2;
    }
    QString error;
    // A failed build prints its error text after the program's prefix and exits with 1.
    if (!BundledDatabases::createFromScript(parser.value(scriptOption), parser.value(outOption),
                                            &error)) {
        std::fprintf(stderr, "edi060-mkdb: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
