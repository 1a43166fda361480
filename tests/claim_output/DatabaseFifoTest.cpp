// A FIFO where the module opens a database or where SQLite looks for one of its journals: every
// database the module opens (the template, the dictionary, the temporary claim database, a claim
// database being made, published or browsed, a clinic database) is refused at once, naming the
// FIFO's path once, with nothing on disk changed and the FIFO left standing. A database an
// administrator keeps elsewhere behind a symbolic link has its journals beside the file the link
// leads to: a FIFO there is refused the same way.
#include "ClaimOutputFixture.h"

#include "claim_build/ClaimWorkLock.h"
#include "claim_build/clsEDITemp060.h"
#include "claim_output/SamFileSet.h"
#include "claim_output/clsEDICheongGu060.h"
#include "platform/EdiError.h"
#include "platform/FileCause.h"
#include "support/FifoWatch.h"

#include <QDirIterator>

using namespace claimtest;

namespace {

// Who opens the database the FIFO stands beside.
enum class Opener {
    Template,      // the template's check before a claim-file run
    Dictionary,    // the dictionary's check before a claim-file run
    WorkLock,      // the start of every claim run
    TemporaryCopy, // the fresh copy of the template as the temporary claim database
    ClaimMaking,   // the claim database made under its working name
    Publish,       // the claim database taking its name
    Converter,     // the claim files written from the published claim database
    Browse,        // an earlier claim database reloaded for review
    Clinic,        // a clinic database opened by the host
};

struct FifoCase {
    const char* name;
    const char* place; // below the component folder
    Opener opener;
    // The database's name (below the component folder) when it is a symbolic link to the file
    // beside the FIFO (place without its journal suffix); nullptr when the database is a file.
    const char* link = nullptr;
};

const char* const kClaim = "EDI_DATA_060/2004110012BOHUMWON.MDB";

const FifoCase kFifoCases[] = {
    {"TemplateJournal", "EDISTRCT060.MDB-journal", Opener::Template},
    {"TemplateWal", "EDISTRCT060.MDB-wal", Opener::Template},
    {"DictionaryJournal", "EDIDICT060.MDB-journal", Opener::Dictionary},
    {"DictionaryShm", "EDIDICT060.MDB-shm", Opener::Dictionary},
    {"TemporaryJournalAtTheStart", "EDI_DATA_060/EDITEMP.MDB-journal", Opener::WorkLock},
    {"TemporaryJournalAtTheCopy", "EDI_DATA_060/EDITEMP.MDB-journal", Opener::TemporaryCopy},
    {"TemporaryWalAtTheCopy", "EDI_DATA_060/EDITEMP.MDB-wal", Opener::TemporaryCopy},
    {"WorkingJournalAtTheStart", "EDI_DATA_060/.2004110012BOHUMWON.MDB.making-journal",
     Opener::WorkLock},
    {"WorkingJournalAtTheMaking", "EDI_DATA_060/.2004110012BOHUMWON.MDB.making-journal",
     Opener::ClaimMaking},
    {"PublishedJournalAtThePublish", "EDI_DATA_060/2004110012BOHUMWON.MDB-journal",
     Opener::Publish},
    {"PublishedJournalAtTheConverter", "EDI_DATA_060/2004110012BOHUMWON.MDB-journal",
     Opener::Converter},
    {"EarlierClaimJournal", "EDI_DATA_060/2004100003BOHUMWON.MDB-journal", Opener::Browse},
    {"ClinicJournal", "clinic/master.db-journal", Opener::Clinic},
    {"ClinicWal", "clinic/insupx.db-wal", Opener::Clinic},
    // The database is a link; the FIFO stands beside its target, not beside the link.
    {"LinkedTemplateTargetJournal", "elsewhere/EDISTRCT060.MDB-journal", Opener::Template,
     "EDISTRCT060.MDB"},
    {"LinkedDictionaryTargetWal", "elsewhere/EDIDICT060.MDB-wal", Opener::Dictionary,
     "EDIDICT060.MDB"},
    {"LinkedEarlierClaimTargetJournal", "elsewhere/2004100003BOHUMWON.MDB-journal", Opener::Browse,
     "EDI_DATA_060/2004100003BOHUMWON.MDB"},
    {"LinkedClinicTargetJournal", "elsewhere/master.db-journal", Opener::Clinic,
     "clinic/master.db"},
    {"LinkedClinicTargetShm", "elsewhere/insupx.db-shm", Opener::Clinic, "clinic/insupx.db"},
};

void PrintTo(const FifoCase& c, std::ostream* os) {
    *os << c.name;
}

// Every name below folder with its kind, to see that nothing was made, removed or set aside.
QStringList snapshot(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << it.filePath() + QLatin1Char(' ') + FileCause::KindAt(it.filePath());
    }
    out.sort();
    return out;
}

class DatabaseFifo : public ::testing::TestWithParam<FifoCase> {
protected:
    void SetUp() override {
        installComponentFiles(home);
        ASSERT_TRUE(ComponentHome::makePrivateFolder(home.file(QStringLiteral("EDI_DATA_060"))));
        ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("clinic"))));
        for (const char* name : {"master.db", "insupx.db"})
            makeFromTemplate(home.file(QStringLiteral("clinic/") + QLatin1String(name)));
        // An earlier claim, and the claim of this run already published for the converter.
        makeFromTemplate(home.file(QStringLiteral("EDI_DATA_060/2004100003BOHUMWON.MDB")));
        if (GetParam().opener == Opener::Converter)
            makeFromTemplate(home.file(QString::fromLatin1(kClaim)));
        if (const char* link = GetParam().link) {
            // The database moves elsewhere and a link takes its name.
            const QString at = home.file(QLatin1String(link));
            const QString target = targetOf(GetParam());
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
            ASSERT_TRUE(QFile::rename(at, target));
            ASSERT_TRUE(QFile::link(target, at));
        }
    }

    // The file the link leads to: the FIFO's place without its journal suffix.
    QString targetOf(const FifoCase& c) const {
        return home.file(QString::fromLatin1(c.place).section(QLatin1Char('-'), 0, 0));
    }

    // Runs the opener; false with the cause it gives.
    bool open(Opener opener, QString& cause) {
        switch (opener) {
        case Opener::Template:
            return BundledDatabases::ensureTemplate(&cause);
        case Opener::Dictionary:
            return SamDictionary::ensureDictionary(&cause);
        case Opener::WorkLock: {
            ClaimWorkLock lock(clsEDICheongGu060::DataFolder());
            const bool ok = lock.TryLock();
            cause = lock.RefusalMessage().join(QLatin1Char('\n'));
            return ok;
        }
        case Opener::TemporaryCopy: {
            clsEDITemp060 builder;
            builder.EP_SetTempDataBaseFileName();
            const bool ok = builder.EW_CopyEDITempDataBase();
            cause = builder.EW_LastFailure().strCause;
            return ok;
        }
        case Opener::ClaimMaking:
        case Opener::Publish: {
            clsEDICheongGu060 writer;
            writer.EC_SetYearMonthSerial(2004, 11, 12, 0, 0);
            bool ok = writer.EC_SetDataBaseFileName() && writer.EC_CreateEDIDataBase() &&
                      writer.EC_CreateConnect();
            if (ok && opener == Opener::Publish)
                ok = writer.EC_PublishDataBase();
            cause = writer.EC_LastError();
            return ok; // the writer removes its working file as it goes
        }
        case Opener::Converter: {
            const QString out = home.file(QStringLiteral("out"));
            QDir().mkpath(out);
            QString failed;
            const bool ok =
                SamFileSet::WriteSet(home.file(QString::fromLatin1(kClaim)),
                                     home.file(QString::fromLatin1(SamDictionary::kDictionaryFile)),
                                     out, {}, {}, &failed, &cause);
            QDir(out).removeRecursively();
            return ok;
        }
        case Opener::Browse: {
            clsEDITemp060 builder;
            try {
                builder.EW_CopyCheongguForBrowse(
                    home.file(QStringLiteral("EDI_DATA_060/2004100003BOHUMWON.MDB")));
            } catch (const EdiError&) {
            }
            cause = builder.EW_LastFailure().strCause;
            return cause.isEmpty();
        }
        case Opener::Clinic: {
            const QString file =
                GetParam().link
                    ? QString::fromLatin1(GetParam().link)
                    : QString::fromLatin1(GetParam().place).section(QLatin1Char('-'), 0, 0);
            QSqlDatabase db = SqlUtil::openSqlite(home.file(file), &cause);
            const bool ok = db.isValid();
            SqlUtil::closeAndRemove(db);
            return ok;
        }
        }
        return false;
    }

    TempHome home;
    FakeServices services;
};

} // namespace

TEST_P(DatabaseFifo, IsRefusedAtOnceNamedWithNothingChanged) {
    const FifoCase& c = GetParam();
    const QString fifo = home.file(QString::fromLatin1(c.place));
    FifoWatch watch(fifo);
    ASSERT_TRUE(watch.made());
    const QStringList before = snapshot(home.path());

    QString cause;
    const bool ok = open(c.opener, cause);
    EXPECT_FALSE(watch.released()) << "the open waited on the FIFO";
    EXPECT_FALSE(ok);
    EXPECT_EQ(cause.count(fifo), 1) << cause.toStdString();
    EXPECT_TRUE(FileCause::IsPlaceProblem(cause)) << cause.toStdString();
    EXPECT_TRUE(watch.standing());
    EXPECT_EQ(snapshot(home.path()), before);
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("*.damaged-*")}).isEmpty());
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryDatabase, DatabaseFifo, ::testing::ValuesIn(kFifoCases),
                         [](const ::testing::TestParamInfo<FifoCase>& info) {
                             return std::string(info.param.name);
                         });
