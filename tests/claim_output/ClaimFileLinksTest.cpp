// A link in the hand-over's "new/" folder, left there before the run or put at a claim file's name
// the moment before the module writes that file, never leads a claim file out of the module's
// folders: the claim files and MEDLOG.ENC are made under a part name through the folder held open
// and renamed over the name, which replaces a link as itself. The module never leaves a link in
// "new/": one found there before the run is a stranger's, named, and the run refused.
#include "ClaimOutputFixture.h"
#include "claim_output/SamFileSet.h"
#include "platform/GuardedFolder.h"
#include "support/PlantedObjects.h"

#include <QTemporaryDir>

#include <map>

using namespace claimtest;

namespace {

using Action = SamFileSet::StepAction;

// Every entry of a folder that is not hidden, with its bytes (a link shown as one).
std::map<std::string, std::string> visible(const QString& folder) {
    std::map<std::string, std::string> out;
    for (const QFileInfo& e :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        out[e.fileName().toStdString()] =
            e.isSymLink() ? std::string("<link>") : readFile(e.filePath()).toStdString();
    return out;
}

const QStringList kMedlogLines = {"10100001", "NULL", QStringLiteral("2004년 11월 보험 원청구")};

// Where and when the link is planted: at new/<file> before the run (a hand-over folder left by
// an earlier run), or at the step the test hook names, just before that file is written.
struct LinkCase {
    const char* name;
    const char* file;
    const char* step; // nullptr: before the run
};

constexpr LinkCase kLinkCases[] = {
    {"at new/H010 before the run", "H010", nullptr},
    {"at new/H010 as it is about to be written", "H010", "convert H010"},
    {"at new/K020.1 as it is about to be written", "K020.1", "convert K020.1"},
    {"at new/K020.4, the last file, as it is about to be written", "K020.4", "convert K020.4"},
    {"at new/MEDLOG.ENC as it is about to be written", "MEDLOG.ENC", "write MEDLOG.ENC"},
};

class ClaimFileLinks : public ::testing::Test {
protected:
    void SetUp() override {
        database = makeSmallClaim(dir.filePath("2004110012BOHUMWON.MDB"));
        dictionary = dir.filePath("EDIDICT060.MDB");
        ASSERT_TRUE(SamDictionary::create(dictionary));
    }
    void TearDown() override { SamFileSet::TestHook() = nullptr; }

    QString inputFolder(const QString& name) const {
        const QString folder = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const SamFileSet::ClaimFile& f : SamFileSet::Files())
            writeFile(QDir(folder).filePath(f.file), "earlier claim " + f.file.toUtf8());
        return folder;
    }
    bool write(const QString& folder, QString* cause = nullptr,
               const QStringList& medlog = {}) const {
        return SamFileSet::WriteSet(database, dictionary, folder, medlog, {}, nullptr, cause);
    }

    QTemporaryDir dir;
    QString database;
    QString dictionary;
};

} // namespace

TEST_F(ClaimFileLinks, ALinkInTheNewFolderIsReplacedNeverFollowed) {
    const auto fresh = [this] {
        const QString folder = inputFolder("reference");
        EXPECT_TRUE(write(folder, nullptr, kMedlogLines));
        return visible(folder);
    }();
    int n = 0;
    for (const LinkCase& c : kLinkCases) {
        for (const planted::Object object : planted::kObjects) {
            if (!planted::isLink(object))
                continue;
            SCOPED_TRACE(std::string(c.name) + ": " + planted::nameOf(object));
            const QString folder = inputFolder(QStringLiteral("GEN_IN%1").arg(n++));
            const auto earlier = visible(folder);
            const QString newFolder =
                QDir(folder).filePath(QString::fromLatin1(SamFileSet::kStagingFolder) + "/new");
            const QString at = QDir(newFolder).filePath(QString::fromLatin1(c.file));
            const planted::Victim victim;
            const auto victimBefore = victim.state();
            bool planted = false;
            if (!c.step) {
                ASSERT_TRUE(QDir().mkpath(newFolder));
                planted = planted::plant(object, at, false, victim);
            } else {
                SamFileSet::TestHook() = [&](const QString& step) {
                    if (step == QLatin1String(c.step))
                        planted = planted::plant(object, at, false, victim);
                    return Action::Run;
                };
            }
            QString cause;
            const bool written = write(folder, &cause, kMedlogLines);
            SamFileSet::TestHook() = nullptr;
            ASSERT_TRUE(planted) << "the link stood at the name";
            if (c.step) {
                EXPECT_TRUE(written) << cause.toStdString();
                EXPECT_EQ(visible(folder), fresh) << "the whole new set, as plain files";
            } else {
                // Not a killed run's leftover: named, and left as it stands.
                EXPECT_FALSE(written);
                EXPECT_EQ(cause.count(at), 1) << cause.toStdString();
                EXPECT_EQ(visible(folder), earlier) << "the earlier set, as plain files";
                EXPECT_EQ(GuardedFolder::KindAt(at), GuardedFolder::Kind::Link);
                EXPECT_TRUE(SamFileSet::RecoverHandOver(folder).isEmpty())
                    << "not told as an interrupted run";
            }
            EXPECT_EQ(victim.state(), victimBefore) << "what the link led to is never touched";
        }
    }
}

// A claim file already written into "new/" and swapped for a link before it is moved into the
// input folder: the link never reaches the input folder, where the EDI client would read what it
// leads to as the claim. The hand-over is refused and undone; the earlier set stays whole.
TEST_F(ClaimFileLinks, AWrittenClaimFileSwappedForALinkIsNeverHandedOver) {
    int n = 0;
    for (const char* file : {"H010", "K020.3", "MEDLOG.ENC"}) {
        for (const planted::Object object : planted::kObjects) {
            if (!planted::isLink(object))
                continue;
            SCOPED_TRACE(std::string(file) + ": " + planted::nameOf(object));
            const QString folder = inputFolder(QStringLiteral("SWAP%1").arg(n++));
            const auto earlier = visible(folder);
            const QString at =
                QDir(folder).filePath(QString::fromLatin1(SamFileSet::kStagingFolder) + "/new/" +
                                      QString::fromLatin1(file));
            const planted::Victim victim;
            const auto victimBefore = victim.state();
            bool planted = false;
            SamFileSet::TestHook() = [&](const QString& step) {
                if (step == QStringLiteral("move ") + QString::fromLatin1(file))
                    planted = QFile::remove(at) && planted::plant(object, at, false, victim);
                return Action::Run;
            };
            QString cause;
            const bool written = write(folder, &cause, kMedlogLines);
            SamFileSet::TestHook() = nullptr;
            ASSERT_TRUE(planted) << "the link stood at the name";
            EXPECT_FALSE(written);
            EXPECT_TRUE(cause.contains(at)) << cause.toStdString();
            EXPECT_EQ(visible(folder), earlier) << "the earlier set, as plain files";
            EXPECT_EQ(victim.state(), victimBefore) << "what the link led to is never touched";
        }
    }
}
