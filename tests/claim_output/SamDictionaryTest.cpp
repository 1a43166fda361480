/*
 * Covers the claim file dictionary: the layout list bundled with the program and its parsing, the
 * template database that must hold every listed field, and the dictionary database. create builds
 * that database, and ensureDictionary installs it, keeps it or rebuilds it. layouts() parses the
 * bundled text on each call and is the reference the other tests count against. The install tests
 * run under TempHome so the file lands in a throwaway home. FakeServices catches the message shown
 * when a damaged file is replaced.
 */
#include "ClaimOutputFixture.h"

#include <QFile>
#include <QSet>

#include <functional>

using namespace claimtest;

namespace {

// EXPECT rather than ASSERT lets the helper still return. A parse error fails the calling test and
// is printed, but whatever list was filled is still handed back.
QList<SamDictionary::Field> layouts() {
    QList<SamDictionary::Field> fields;
    QString error;
    EXPECT_TRUE(SamDictionary::parseLayouts(SamDictionary::bundledLayouts(), fields, &error))
        << error.toStdString();
    return fields;
}

} // namespace

TEST(SamDictionary, BundledLayoutsAreTheProjectsLayoutFile) {
    QFile f(QDir(sourceDir()).filePath("data/claim-file-layouts.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bundled text must equal the source tree's CSV once decoded as UTF-8.
    EXPECT_EQ(SamDictionary::bundledLayouts(), QString::fromUtf8(f.readAll()));

    const QList<SamDictionary::Field> fields = layouts();
    QMap<QString, QString> fileOfTable;
    QMap<QString, int> width;
    // The map keeps the last file name seen for each table. Summing FD_Length per table gives the
    // record width, for example 41 for K0202 and 725 for K0204.
    for (const SamDictionary::Field& fd : fields) {
        fileOfTable[fd.table] = fd.file;
        width[fd.table] += fd.length;
    }
    EXPECT_EQ(fileOfTable, (QMap<QString, QString>{{"K010", "H010"},
                                                   {"K0201", "K020.1"},
                                                   {"K0202", "K020.2"},
                                                   {"K0203", "K020.3"},
                                                   {"K0204", "K020.4"}}));
    EXPECT_EQ(width["K0202"], 41);
    EXPECT_EQ(width["K0204"], 725);
}

TEST(SamDictionary, LayoutTextErrorsAreReported) {
    QList<SamDictionary::Field> fields;
    QString error;
    // A row with five of the six columns is rejected, and so is an order that is not a number. The
    // second failure must also leave fields empty.
    EXPECT_FALSE(SamDictionary::parseLayouts("file,table,FD_Order,FD_Name,FD_Type,FD_Length\n"
                                             "H010,K010,1,a,an\n",
                                             fields, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SamDictionary::parseLayouts("file,table,FD_Order,FD_Name,FD_Type,FD_Length\n"
                                             "H010,K010,one,a,an,3\n",
                                             fields, &error));
    EXPECT_TRUE(fields.isEmpty());
}

// Every field a claim file carries is a column of its table in the template, and every number
// field defaults to 0 and refuses Null: a Null there would stop the claim file.
TEST(SamDictionary, TemplateCarriesEveryFieldWithNumberDefaultsZero) {
    QTemporaryDir dir;
    const QString path = makeFromTemplate(dir.filePath("template.db"));
    Db db(path);
    for (const SamDictionary::Field& fd : layouts()) {
        QSqlQuery q(db.db());
        ASSERT_TRUE(SqlUtil::select(
            q, "SELECT \"notnull\", dflt_value FROM pragma_table_info(?) WHERE name = ?",
            {fd.table, fd.name}));
        ASSERT_TRUE(q.next()) << fd.table.toStdString() << "." << fd.name.toStdString()
                              << " missing from the template";
        // Only fields whose type is not an must refuse Null and default to '0'.
        if (fd.type != "an") {
            EXPECT_EQ(q.value(0).toInt(), 1) << fd.name.toStdString();
            EXPECT_EQ(q.value(1).toString(), "0") << fd.name.toStdString();
        }
    }
}

TEST(SamDictionary, BuiltDictionaryHoldsTheFiveTables) {
    QTemporaryDir dir;
    const QString path = dir.filePath("EDIDICT060.MDB");
    // The path starts out as a plain text file, so create has to replace it rather than open it.
    writeFile(path, "not a database");
    QString error;
    ASSERT_TRUE(SamDictionary::create(path, &error)) << error.toStdString();
    Db db(path);
    int total = 0;
    for (const char* table : {"K010", "K0201", "K0202", "K0203", "K0204"}) {
        ASSERT_TRUE(SqlUtil::tableExists(db.db(), table)) << table;
        total += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    // Each layout field becomes one row, so the row total across the five tables equals the layout
    // count.
    EXPECT_EQ(total, layouts().size());
    EXPECT_EQ(db.column("SELECT FD_Name FROM K0202 ORDER BY FD_Order"),
              (QStringList{"청구번호", "명세서일련번호", "상병분류기호", "요양개시일", "상해외인",
                           "특정기호", "진료과목", "요양일수"}));
    EXPECT_EQ(db.column("SELECT FD_Type || ':' || FD_Length FROM K0202 ORDER BY FD_Order").last(),
              "n:5");
    // Exactly one file, hidden ones included, is left in the directory, with nothing beside the
    // dictionary.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SamDictionary, EnsureDictionaryInstallsOnlyWhenMissing) {
    TempHome home;
    const QString path = home.file("EDIDICT060.MDB");
    ASSERT_TRUE(SamDictionary::ensureDictionary());
    ASSERT_TRUE(QFileInfo::exists(path));
    {
        Db db(path);
        // Removing one K0204 row takes it from 6 to 5. That does not make the file unsound, so the
        // second call keeps it as it is.
        db.exec("DELETE FROM K0204 WHERE FD_Order = 6");
    }
    ASSERT_TRUE(SamDictionary::ensureDictionary());
    Db db(path);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM K0204").toInt(), 5) << "an existing file is kept";
}

TEST(SamDictionary, ADamagedDictionaryIsSetAsideAndMadeAnew) {
    struct Case {
        const char* label;
        std::function<void(const QString& path)> spoil;
    };
    // Three cases keep a database whose tables or rows are wrong, and two leave no database at
    // all. Each must fail isSound before ensureDictionary runs.
    const Case cases[] = {
        {"K0203 without FD_Length",
         [](const QString& path) {
             Db db(path);
             db.exec("CREATE TABLE K0203_old AS SELECT FD_Order, FD_Name, FD_Type FROM K0203");
             db.exec("DROP TABLE K0203");
             db.exec("ALTER TABLE K0203_old RENAME TO K0203");
         }},
        {"without the table K0202", [](const QString& path) { Db(path).exec("DROP TABLE K0202"); }},
        {"K0204 without a single field",
         [](const QString& path) { Db(path).exec("DELETE FROM K0204"); }},
        {"0 bytes", [](const QString& path) { writeFile(path, QByteArray()); }},
        {"random bytes",
         [](const QString& path) {
             QByteArray noise(4096, '\0');
             for (int i = 0; i < noise.size(); ++i)
                 noise[i] = static_cast<char>((i * 31 + 7) % 253);
             writeFile(path, noise);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempHome home;
        FakeServices services;
        const QString path = home.file("EDIDICT060.MDB");
        ASSERT_TRUE(SamDictionary::create(path));
        c.spoil(path);
        const QByteArray damaged = readFile(path);
        EXPECT_FALSE(SamDictionary::isSound(path));

        ASSERT_TRUE(SamDictionary::ensureDictionary());
        // The damaged bytes are kept beside the new file under a suffixed name. The rebuilt file
        // again has all 6 K0204 rows, and K0203's 단가 has length 10.
        EXPECT_EQ(readFile(path + ".damaged-20050315-100000"), damaged);
        QString why;
        EXPECT_TRUE(SamDictionary::isSound(path, &why)) << why.toStdString();
        {
            Db db(path);
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM K0204").toInt(), 6);
            EXPECT_EQ(db.scalar("SELECT FD_Length FROM K0203 WHERE FD_Name = '단가'").toInt(), 10);
        }
        // Exactly one message is shown, and it names the file. A second ensure on the now sound
        // file adds no message.
        ASSERT_EQ(services.messages().shown().size(), 1);
        EXPECT_EQ(services.messages().shown().at(0).title, "보험 청구 작업");
        EXPECT_TRUE(services.messages().shown().at(0).text.contains("EDIDICT060.MDB"));
        ASSERT_TRUE(SamDictionary::ensureDictionary());
        EXPECT_EQ(services.messages().shown().size(), 1) << "told once";
    }
}
