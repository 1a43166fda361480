// edi060-mkdict --out FILE: builds the claim-file dictionary (EDIDICT060.MDB) from the field
// layouts bundled in the module.
#include "claim_output/SamDictionary.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Builds the claim-file dictionary and reports the outcome only through stderr and the exit code.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Builds the claim-file dictionary from the bundled field layouts."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Dictionary file."),
                                       QStringLiteral("FILE"));
    parser.addOption(outOption);
    parser.process(app);
    // Without --out the usage line is printed and the exit code is 2; a failed build below exits
    // with 1, a successful one with 0.
    if (!parser.isSet(outOption)) {
        std::fprintf(stderr, "usage: edi060-mkdict --out FILE\n");
        return 2;
    }
    QString error;
    // The error text of a failed create is printed after the program's prefix.
    if (!SamDictionary::create(parser.value(outOption), &error)) {
        std::fprintf(stderr, "edi060-mkdict: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
