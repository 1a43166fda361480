#include "ClaimOutputFixture.h"
#include "claim_output/SamFileSet.h"
#include "claim_output/clsEDICheongGu060.h"
#include "support/SmallDisk.h"

#include <QTemporaryDir>

#include <sys/inotify.h>
#include <unistd.h>

using namespace claimtest;

namespace {

// SQLite's temporary folder for the whole process, pointed at folder while the object lives:
// SQLite reads SQLITE_TMPDIR only once, when it starts.
class SqliteTemporaryFolder {
public:
    explicit SqliteTemporaryFolder(const QString& folder) { point(folder); }
    ~SqliteTemporaryFolder() { point(QString()); }
    SqliteTemporaryFolder(const SqliteTemporaryFolder&) = delete;
    SqliteTemporaryFolder& operator=(const SqliteTemporaryFolder&) = delete;

private:
    static void point(const QString& folder) {
        Db any(QStringLiteral(":memory:"));
        // A pragma takes no bound value.
        any.exec(QStringLiteral("PRAGMA temp_store_directory = '%1'")
                     .arg(QString(folder).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }
};

// The names of the files made in a folder while it is watched, also of those SQLite removes the
// moment it has opened them.
class MadeInFolder {
public:
    explicit MadeInFolder(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(m_fd, 0);
        EXPECT_GE(inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE), 0);
    }
    ~MadeInFolder() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MadeInFolder(const MadeInFolder&) = delete;
    MadeInFolder& operator=(const MadeInFolder&) = delete;

    QStringList names() {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                    m_names << QFile::decodeName(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_names;
    }

private:
    int m_fd;
    QStringList m_names;
};

} // namespace

// The claim database's copy sorts the statements' rows and the claim files are read from it in
// their order, several megabytes at a large clinic: none of it goes through files in SQLite's
// temporary folder, a disk whose room nobody asked for. Watched, that folder sees no file made;
// on a full disk of its own the claim database and the whole set are still written.
TEST(ClaimTemporaryFiles, TheClaimDataBaseAndItsFilesAreMadeWithoutSqlitesTemporaryFolder) {
    const struct {
        const char* name;
        bool fullDisk;
    } cases[] = {
        {"a folder that is watched", false},
        {"a full disk", true},
    };
    // Enough lines that every sort of them is larger than SQLite keeps in memory before it writes
    // to its temporary folder.
    const int statements = 3000;
    const int lines = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        FakeServices services;
        installComponentFiles(home);
        ASSERT_TRUE(ComponentHome::makePrivateFolder(home.file("EDI_DATA_060")));
        const QString tempPath = makeFromTemplate(home.file("EDI_DATA_060/EDITEMP.MDB"));
        Db temp(tempPath);
        const QString each =
            QStringLiteral("WITH RECURSIVE l(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM l WHERE "
                           "j < %1) ")
                .arg(lines);
        temp.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                  "INSERT INTO K0201 (명세서일련번호, 수진자성명, 수진자주민등록번호, "
                  "EDI_Customer_PK, EDI_Calcu_Type, Treat_Type, EDI_Select, 요양급여비용총액, "
                  "본인일부부담금, 청구액, 장애인의료비, 정액정율구분, 당월요양일수) "
                  "SELECT printf('%05d', i), '홍길순' || i, '7001012345678', i, '1', 0, 1, "
                  "12940, 3880, 9060, 0, '9', 3 FROM n",
                  {statements});
        temp.exec("INSERT INTO K0202 (명세서일련번호, 상병분류기호, 요양개시일, DxName) "
                  "SELECT 명세서일련번호, 'M545', '20041102', '요통' FROM K0201");
        for (const char* table : {"K0203", "K0203_C"})
            temp.exec(each + QStringLiteral("INSERT INTO %1 (명세서일련번호, 항번호, 목번호, "
                                            "줄번호, 코드, 준용명, 투여횟수, 실시횟수, 단가, "
                                            "금액, PxName) SELECT k.명세서일련번호, '01', "
                                            "printf('%d', 13 - l.j), printf('%04d', l.j), "
                                            "'40011', '침술(경혈)', 1.5, 1, 2830.25, 2830, "
                                            "'체침' FROM K0201 AS k, l")
                                 .arg(QLatin1String(table)));
        temp.exec("INSERT INTO K0204 (명세서일련번호, 줄번호, 특정내역구분, 특정내역, ISHidden) "
                  "SELECT 명세서일련번호, '    ', 'MT998', '야간진료', '0' FROM K0201");
        temp.exec("INSERT INTO T_Master (Customer_PK, name, ssn1, ssn2, insu_no) "
                  "SELECT EDI_Customer_PK, 수진자성명, '700101', '2345678', '12345678901' FROM "
                  "K0201");
        temp.exec("INSERT INTO T_Alpha (Customer_PK, Calcu_Type, Treat_Type, TxDate, "
                  "Bonin_Money, CheongGu_Money) SELECT EDI_Customer_PK, '1', 0, '2004-11-02', "
                  "3880, 9060 FROM K0201");
        temp.exec("INSERT INTO T_Beta (Customer_PK, Calcu_Type, Treat_Type, DxName, DxCode) "
                  "SELECT EDI_Customer_PK, '1', 0, '요통', 'M545' FROM K0201");
        temp.exec(each + QStringLiteral("INSERT INTO T_Gamma (Customer_PK, Calcu_Type, "
                                        "Treat_Type, TxDate, InsuCode, PxName, TxMoney, DAYTU) "
                                        "SELECT k.EDI_Customer_PK, '1', 0, '2004-11-02', "
                                        "'40011', '체침', 2830, 1.0 FROM K0201 AS k, l"));

        QTemporaryDir plain;
        SmallDisk disk(64 * 1024);
        if (c.fullDisk && !disk.mounted()) {
            std::printf("[ SKIPPED  ] \"%s\": no small file system can be mounted here\n", c.name);
            continue;
        }
        const QString folder = c.fullDisk ? disk.path() : plain.path();
        if (c.fullDisk)
            disk.fill(0);
        const SqliteTemporaryFolder sqliteTemporary(folder);
        MadeInFolder made(folder);

        clsEDICheongGu060 writer;
        writer.EC_SetYearMonthSerial(2004, 11, 12, 0, 0);
        const bool written =
            writer.EC_SetDataBaseFileName() && writer.EC_CreateEDIDataBase() &&
            writer.EC_CreateConnect() && writer.EC_CopyTemp2CheongGu(temp.db()) &&
            writer.EC_MakeK010() &&
            writer.EC_RefillWriteInfo(12, "12345678", "김원장", "김원장", "650101-1234567",
                                      QDate(2004, 12, 5), 22, 1, 1.0, 0, "", "", "") &&
            writer.EC_PublishDataBase();
        ASSERT_TRUE(written) << writer.EC_LastError().toStdString();
        const QString database = writer.EC_GetDataBaseFileName();
        writer.EC_CloseConnect();
        const QString out = home.file("out");
        ASSERT_TRUE(QDir().mkpath(out));
        QString failedFile;
        QString cause;
        ASSERT_TRUE(SamFileSet::WriteSet(
            database, home.file(QString::fromLatin1(SamDictionary::kDictionaryFile)), out, {}, {},
            &failedFile, &cause))
            << failedFile.toStdString() << ": " << cause.toStdString();

        const QStringList temporaries = made.names();
        EXPECT_TRUE(temporaries.isEmpty()) << temporaries.join(' ').toStdString();
        // The whole set, every line of the treatment file in it.
        for (const SamFileSet::ClaimFile& f : SamFileSet::Files())
            EXPECT_TRUE(QFileInfo(out + QLatin1Char('/') + f.file).isFile())
                << f.file.toStdString();
        EXPECT_EQ(readFile(out + QStringLiteral("/K020.3")).count("\r\n"), statements * lines);
    }
}
