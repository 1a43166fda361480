#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Writes a plausible clinic of Korean oriental medicine for one claim month: the host's four
// databases (fee schedule, the clinic's own codes, patients with their visits and receipts, the
// claim history) and, when asked, the clinic identity file MAININIT.INI. The same options give
// byte-for-byte the same data. Nothing here is official: codes, prices and people are invented.
class SampleClinic {
public:
    struct Options {
        QString outDir;  // clinic folder (created when missing)
        int year = 2005; // claim month: years 2001 to 2010, as the wizard allows
        int month = 3;
        std::uint32_t seed = 1;
        int patients = 200;
        QString mainInitDir; // folder for MAININIT.INI; empty: none written
        bool force = false;  // replace an existing clinic and identity file
    };

    // What a run wrote, for the caller's summary and for tests.
    struct Counts {
        int patients = 0;
        int visits = 0;        // receipts of the claim month
        int earlierVisits = 0; // receipts of the month before
        int details = 0;
        int subDetails = 0;
    };

    explicit SampleClinic(Options options);

    // Writes the clinic. Refuses (false, nothing touched) when the folder already holds one of
    // the four databases, or MAININIT.INI exists in its folder, and force is not set. The
    // databases are made in a private folder beside the target and moved in only when complete.
    // Without outDir only MAININIT.INI is written: the identity of the clinic the same seed
    // makes, for a component folder that has none.
    bool write(QString* error);

    const Counts& counts() const { return m_counts; }

    // The four database files of a clinic folder.
    static QStringList databaseFiles();

    // The command line: edi060-sample --out DIR [--year Y --month M] [--seed N] [--patients N]
    // [--maininit DIR] [--force], or edi060-sample --maininit DIR [--seed N] [--force] for the
    // identity file alone. Returns the process exit code.
    static int run(int argc, char** argv);

private:
    bool writeMainInit(const QStringList& lines, QString* error) const;

    Options m_options;
    Counts m_counts;
};
