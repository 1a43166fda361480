// tools/prepare-main.sh, the folders tools/run-main.sh starts the host stand-in on: the sample
// clinic in clinic/, the component folder (MAININIT.INI, the claim databases) outside the build
// folder, the stand-in EDI client folder. Run on the built edi060-sample in a temporary root.
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Where the EDI client's folder comes from, as the row sets it up.
enum class Client { Nowhere, Environment, HomeFolder, Setting };

struct PrepareCase {
    const char* name;
    bool homeSet;     // EDI060_HOME names a folder of its own, not made yet
    bool maininit;    // the component folder already holds the director's MAININIT.INI
    bool clinic;      // clinic/ already holds a clinic
    Client client;    // where the EDI client's folder is found
    bool earlierData; // the build folder holds an earlier version's EDI_DATA_060
};

const PrepareCase kPrepareCases[] = {
    {"a fresh repository", false, false, false, Client::Nowhere, false},
    {"a component folder of the technician's choosing", true, false, false, Client::Nowhere, false},
    {"the director's identity file already there", false, true, false, Client::Nowhere, false},
    {"the same in a folder of the technician's choosing", true, true, false, Client::Nowhere,
     false},
    {"a clinic already there", false, false, true, Client::Nowhere, false},
    {"the client's folder set in the environment", false, false, false, Client::Environment, false},
    {"the client in ~/ktedi", false, false, false, Client::HomeFolder, false},
    {"the client's folder in the per-user setting", false, false, false, Client::Setting, false},
    {"claim data of an earlier version in the build folder", false, false, false, Client::Nowhere,
     true},
};

void PrintTo(const PrepareCase& c, std::ostream* os) {
    *os << c.name;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return QDir().mkpath(QFileInfo(path).path()) && f.open(QIODevice::WriteOnly) &&
           f.write(bytes) == bytes.size();
}

class PrepareMain : public ::testing::TestWithParam<PrepareCase> {};

} // namespace

TEST_P(PrepareMain, TheClinicAndTheComponentFolderAreMadeOutsideTheBuildFolder) {
    const PrepareCase& c = GetParam();
    const QString sample =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("edi060-sample"));
    if (!QFileInfo(sample).isExecutable())
        GTEST_SKIP() << "edi060-sample is not built beside the tests";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir top(dir.path());
    // The built programs as the script finds them: a folder of their own, so that an earlier
    // version's claim data can be put beside them.
    const QString bin = top.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QFile::link(sample, bin + QStringLiteral("/edi060-sample")));
    const QString root = top.filePath(QStringLiteral("repo"));
    const QString user = top.filePath(QStringLiteral("user"));
    ASSERT_TRUE(QDir().mkpath(root) && QDir().mkpath(user));
    const QString home = c.homeSet ? top.filePath(QStringLiteral("elsewhere/component"))
                                   : root + QStringLiteral("/home");
    const QString clinic = root + QStringLiteral("/clinic");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"EDI060_HOME", "KTEDI_ROOT", "XDG_CONFIG_HOME"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("HOME"), user);
    if (c.homeSet)
        env.insert(QStringLiteral("EDI060_HOME"), home);
    const QByteArray directors = "the director's own identity\r\n";
    if (c.maininit) {
        ASSERT_TRUE(writeBytes(home + QStringLiteral("/MAININIT.INI"), directors));
    }
    const QByteArray ownClinic = "a clinic of the technician's";
    if (c.clinic) {
        for (const char* name : {"master.db", "insupx.db", "insuuspx.db", "edihistory.db"})
            ASSERT_TRUE(writeBytes(clinic + QLatin1Char('/') + QLatin1String(name), ownClinic));
    }
    switch (c.client) {
    case Client::Nowhere:
        break;
    case Client::Environment:
        env.insert(QStringLiteral("KTEDI_ROOT"), top.filePath(QStringLiteral("client")));
        break;
    case Client::HomeFolder:
        ASSERT_TRUE(QDir().mkpath(user + QStringLiteral("/ktedi")));
        break;
    case Client::Setting:
        ASSERT_TRUE(writeBytes(user + QStringLiteral("/.config/Velmora/Velmora.conf"),
                               QStringLiteral("[Velmora]\nKTEDI 설치 폴더=%1\n")
                                   .arg(top.filePath(QStringLiteral("client")))
                                   .toUtf8()));
        break;
    }
    if (c.earlierData) {
        ASSERT_TRUE(writeBytes(bin + QStringLiteral("/EDI_DATA_060/2005030001BOHUMWON.MDB"),
                               "an earlier claim"));
    }

    QProcess script;
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("bash"),
                 {sourceDir() + QStringLiteral("/tools/prepare-main.sh"), bin, root});
    ASSERT_TRUE(script.waitForFinished(-1));
    const QString out = QString::fromUtf8(script.readAllStandardOutput());
    const QString err = QString::fromUtf8(script.readAllStandardError());
    ASSERT_EQ(script.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(script.exitCode(), 0) << err.toStdString();

    // The host is started with the component folder and, when it is used, the stand-in client.
    const bool standIn = c.client == Client::Nowhere;
    QStringList expected{QStringLiteral("EDI060_HOME=") + home};
    if (standIn)
        expected << QStringLiteral("KTEDI_ROOT=") + root + QStringLiteral("/ktedi");
    EXPECT_EQ(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected) << err.toStdString();
    EXPECT_EQ(QFileInfo(root + QStringLiteral("/ktedi/tr/GEN_IN")).isDir(), standIn);

    // The clinic in clinic/, a sample one only where there was none.
    for (const char* name : {"master.db", "insupx.db", "insuuspx.db", "edihistory.db"})
        EXPECT_TRUE(QFileInfo(clinic + QLatin1Char('/') + QLatin1String(name)).isFile()) << name;
    if (c.clinic) {
        EXPECT_EQ(bytesOf(clinic + QStringLiteral("/master.db")), ownClinic);
    }

    // The identity file in the component folder, never in the clinic; the director's own stays.
    const QString maininit = home + QStringLiteral("/MAININIT.INI");
    ASSERT_TRUE(QFileInfo(maininit).isFile()) << err.toStdString();
    if (c.maininit) {
        EXPECT_EQ(bytesOf(maininit), directors);
    } else {
        EXPECT_EQ(bytesOf(maininit).count('\n'), 7);
    }
    EXPECT_FALSE(QFileInfo::exists(clinic + QStringLiteral("/MAININIT.INI")));
    EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("/MAININIT.INI")));
    if (c.homeSet) {
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/home")));
    }

    // A component folder the script made is the clerk's alone: a claim run would stop at its
    // start in one that others can write.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(home).constData(), &st), 0);
    if (!c.maininit) {
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }

    // An earlier version's claim data is pointed at, left where it is.
    EXPECT_EQ(err.contains(bin + QStringLiteral("/EDI_DATA_060 holds claim data")), c.earlierData)
        << err.toStdString();
    if (c.earlierData) {
        EXPECT_EQ(bytesOf(bin + QStringLiteral("/EDI_DATA_060/2005030001BOHUMWON.MDB")),
                  QByteArray("an earlier claim"));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStartingPoint, PrepareMain, ::testing::ValuesIn(kPrepareCases));

// A clinic/ that holds some of the four databases but not all is the technician's own clinic with
// one missing: the script names what is missing and what to do, and stops before it makes
// anything, leaving the databases that are there as they were. It never advises a step that would
// replace them (the sample tool's --force).
TEST(PrepareMainPartialClinic, NamesTheMissingDatabaseAndReplacesNothing) {
    const QStringList all{QStringLiteral("master.db"), QStringLiteral("insupx.db"),
                          QStringLiteral("insuuspx.db"), QStringLiteral("edihistory.db")};
    const struct {
        const char* name;
        QStringList missing;
    } cases[] = {
        {"only master.db missing", {QStringLiteral("master.db")}},
        {"only edihistory.db missing", {QStringLiteral("edihistory.db")}},
        {"two missing", {QStringLiteral("insupx.db"), QStringLiteral("insuuspx.db")}},
        {"only master.db there",
         {QStringLiteral("insupx.db"), QStringLiteral("insuuspx.db"),
          QStringLiteral("edihistory.db")}},
    };
    const QString sample =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("edi060-sample"));
    if (!QFileInfo(sample).isExecutable())
        GTEST_SKIP() << "edi060-sample is not built beside the tests";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QDir top(dir.path());
        const QString bin = top.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        ASSERT_TRUE(QFile::link(sample, bin + QStringLiteral("/edi060-sample")));
        const QString root = top.filePath(QStringLiteral("repo"));
        const QString clinic = root + QStringLiteral("/clinic");
        for (const QString& name : all)
            if (!c.missing.contains(name)) {
                ASSERT_TRUE(writeBytes(clinic + QLatin1Char('/') + name, name.toUtf8() + " kept"));
            }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"EDI060_HOME", "KTEDI_ROOT", "XDG_CONFIG_HOME"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), top.filePath(QStringLiteral("user")));

        QProcess script;
        script.setProcessEnvironment(env);
        script.start(QStringLiteral("bash"),
                     {sourceDir() + QStringLiteral("/tools/prepare-main.sh"), bin, root});
        ASSERT_TRUE(script.waitForFinished(-1));
        const QString out = QString::fromUtf8(script.readAllStandardOutput());
        const QString err = QString::fromUtf8(script.readAllStandardError());
        EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(script.exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(out.isEmpty())
            << "no environment to start the host with: " << out.toStdString();

        // What is missing and where, what to do, and nothing that replaces what is there.
        const QString told = err.simplified();
        EXPECT_TRUE(told.contains(clinic + QStringLiteral(" lacks ") + c.missing.join(' ')))
            << err.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("from the clinic's backup"))) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("--force"))) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("already holds"))) << err.toStdString();

        // The clinic as it was; nothing made beside it.
        QStringList there = QDir(clinic).entryList(QDir::Files | QDir::Hidden);
        QStringList kept;
        for (const QString& name : all)
            if (!c.missing.contains(name)) {
                kept << name;
                EXPECT_EQ(bytesOf(clinic + QLatin1Char('/') + name), name.toUtf8() + " kept");
            }
        there.sort();
        kept.sort();
        EXPECT_EQ(there, kept);
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("clinic")});
    }
}
