// What the clerk is told when the template, the dictionary or a clinic database cannot be used:
// one sentence in the clerk's words, the whole path once, the system's or the driver's text last
// in brackets, no English before it and never the script that makes a database.
#include "ClaimOutputFixture.h"

#include "platform/FileCause.h"
#include "reference/RefLookup.h"
#include "support/ImmutablePath.h"
#include "support/SmallDisk.h"

#include <QRegularExpression>

using namespace claimtest;

namespace {

enum class Database { Template, Dictionary, Clinic };
enum class Fault {
    InUse,          // another program's write transaction holds it
    FullFolder,     // made anew in a component folder on a full disk
    ReadOnlyFolder, // made anew in a component folder nobody may change
    StaleJournal,   // a journal an interrupted write left beside it
};

struct CauseCase {
    const char* name;
    Database database;
    Fault fault;
    const char* words; // the clerk's words the cause must hold
    const char* named; // the path named, below the component folder ("" for the folder)
};

const CauseCase kCauseCases[] = {
    {"TemplateInUse", Database::Template, Fault::InUse, "다른 프로그램이 사용하고 있습니다",
     "EDISTRCT060.MDB"},
    {"DictionaryInUse", Database::Dictionary, Fault::InUse, "다른 프로그램이 사용하고 있습니다",
     "EDIDICT060.MDB"},
    {"ClinicInUse", Database::Clinic, Fault::InUse, "다른 프로그램이 사용하고 있습니다",
     "master.db"},
    {"TemplateOnAFullDisk", Database::Template, Fault::FullFolder, "디스크 공간이 부족합니다", ""},
    {"DictionaryOnAFullDisk", Database::Dictionary, Fault::FullFolder, "디스크 공간이 부족합니다",
     ""},
    {"TemplateInAReadOnlyFolder", Database::Template, Fault::ReadOnlyFolder,
     "쓰기 또는 읽기 권한이 없습니다", ""},
    {"DictionaryInAReadOnlyFolder", Database::Dictionary, Fault::ReadOnlyFolder,
     "쓰기 또는 읽기 권한이 없습니다", ""},
    {"TemplateStaleJournal", Database::Template, Fault::StaleJournal,
     "끝나지 않은 기록 파일이 남아 있어", "EDISTRCT060.MDB-journal"},
    {"DictionaryStaleJournal", Database::Dictionary, Fault::StaleJournal,
     "끝나지 않은 기록 파일이 남아 있어", "EDIDICT060.MDB-journal"},
};

void PrintTo(const CauseCase& c, std::ostream* os) {
    *os << c.name;
}

// Leaves a hot journal beside path, as a program killed in the middle of its write leaves it:
// the file's pages changed, the journal holding the pages as they were.
void leaveHotJournal(const QString& path) {
    const QString work = path + QStringLiteral(".work");
    ASSERT_TRUE(QFile::copy(path, work));
    QSqlDatabase db = SqlUtil::openSqlite(work);
    ASSERT_TRUE(db.isValid());
    // A cache of one page writes the changed pages to the file before the commit.
    ASSERT_TRUE(SqlUtil::exec(db, QStringLiteral("PRAGMA cache_size=1")));
    ASSERT_TRUE(SqlUtil::exec(db, QStringLiteral("BEGIN")));
    ASSERT_TRUE(SqlUtil::exec(db, QStringLiteral("CREATE TABLE filler (x TEXT)")));
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(SqlUtil::exec(db, QStringLiteral("INSERT INTO filler VALUES (?)"),
                                  {QString(500, QLatin1Char('x'))}));
    ASSERT_TRUE(QFileInfo(work + QStringLiteral("-journal")).size() > 0);
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(work, path));
    ASSERT_TRUE(QFile::copy(work + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
    SqlUtil::exec(db, QStringLiteral("ROLLBACK"));
    SqlUtil::closeAndRemove(db);
    QFile::remove(work);
}

class DatabaseCauses : public ::testing::TestWithParam<CauseCase> {
protected:
    QString fileOf(Database d) const {
        switch (d) {
        case Database::Template:
            return QString::fromLatin1(BundledDatabases::kTemplateFile);
        case Database::Dictionary:
            return QString::fromLatin1(SamDictionary::kDictionaryFile);
        case Database::Clinic:
            return QStringLiteral("master.db");
        }
        return {};
    }

    // The domain call that uses the database; false with the cause it gives.
    bool use(Database d, QString& cause) {
        switch (d) {
        case Database::Template:
            return BundledDatabases::ensureTemplate(&cause);
        case Database::Dictionary:
            return SamDictionary::ensureDictionary(&cause);
        case Database::Clinic: {
            // A build step's lookup on its own connection, without waiting for the lock.
            QSqlDatabase step = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                          QStringLiteral("causes-clinic-step"));
            step.setDatabaseName(home.file(QStringLiteral("master.db")));
            step.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            EXPECT_TRUE(step.open());
            bool ok = false;
            {
                PreparedLookup lookup(step, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"),
                                      1);
                QVariantList values;
                ok = lookup.first({}, values) != SqlUtil::Outcome::Failed;
                cause = lookup.failure();
            }
            SqlUtil::closeAndRemove(step);
            return ok;
        }
        }
        return false;
    }

    TempHome home;
    FakeServices services;
};

} // namespace

TEST_P(DatabaseCauses, TheClerkIsToldInHerWordsWithThePathOnce) {
    const CauseCase& c = GetParam();
    const QString path = home.file(fileOf(c.database));
    std::unique_ptr<SmallDisk> disk;
    std::unique_ptr<ImmutablePath> readOnly;
    QSqlDatabase holder;
    QString folder = home.path();
    switch (c.fault) {
    case Fault::InUse:
        if (c.database == Database::Clinic)
            makeFromTemplate(path);
        else
            ASSERT_TRUE(c.database == Database::Template ? BundledDatabases::ensureTemplate()
                                                         : SamDictionary::ensureDictionary());
        holder = SqlUtil::openSqlite(path);
        ASSERT_TRUE(SqlUtil::exec(holder, QStringLiteral("BEGIN EXCLUSIVE")));
        break;
    case Fault::FullFolder:
        disk = std::make_unique<SmallDisk>(256 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << "no small file system can be mounted here";
        folder = disk->path();
        qputenv("EDI060_HOME", QFile::encodeName(folder));
        // Room for the part file's first pages, not for the whole database.
        disk->fill(8 * 1024);
        break;
    case Fault::ReadOnlyFolder:
        readOnly = std::make_unique<ImmutablePath>(folder);
        if (!readOnly->holds())
            GTEST_SKIP() << "this file system cannot make a place that root cannot write";
        break;
    case Fault::StaleJournal:
        ASSERT_TRUE(c.database == Database::Template ? BundledDatabases::ensureTemplate()
                                                     : SamDictionary::ensureDictionary());
        leaveHotJournal(path);
        break;
    }
    const QString named = *c.named ? ComponentHome::path(QLatin1String(c.named)) : folder;
    const QStringList before =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QString cause;
    EXPECT_FALSE(use(c.database, cause));
    if (holder.isValid()) {
        SqlUtil::exec(holder, QStringLiteral("ROLLBACK"));
        SqlUtil::closeAndRemove(holder);
    }
    const QStringList after =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    readOnly.reset();

    EXPECT_TRUE(cause.contains(QString::fromUtf8(c.words))) << cause.toStdString();
    EXPECT_EQ(cause.count(named), 1) << cause.toStdString();
    // Nothing in English before the system's text: what stands outside the path, the file's
    // name and the last brackets is the clerk's.
    QString words = cause;
    words.remove(named);
    words.remove(fileOf(c.database));
    const qsizetype bracket = words.lastIndexOf(QStringLiteral(" ("));
    ASSERT_GT(bracket, 0) << cause.toStdString();
    EXPECT_FALSE(words.left(bracket).contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))))
        << cause.toStdString();
    EXPECT_FALSE(cause.contains(QStringLiteral("구문을 실행할 수 없음"))) << cause.toStdString();
    EXPECT_FALSE(cause.contains(QStringLiteral("CREATE"))) << cause.toStdString();
    EXPECT_FALSE(cause.contains(QStringLiteral("이(가)"))) << cause.toStdString();
    EXPECT_TRUE(FileCause::IsPlaceProblem(cause));
    // Nothing was set aside, made or left half-made.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryCause, DatabaseCauses, ::testing::ValuesIn(kCauseCases),
                         [](const ::testing::TestParamInfo<CauseCase>& info) {
                             return std::string(info.param.name);
                         });
