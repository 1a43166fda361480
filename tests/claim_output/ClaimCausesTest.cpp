// The causes the claim-file members give when the machine stops them: a full disk under the
// claim database, a claim history that cannot be read or written, a dictionary another program
// holds locked. Each names the file and the driver's or system's own text.
#include "claim_output/SamDictionary.h"
#include "claim_output/SamFileSet.h"
#include "claim_output/clsEDICheongGu060.h"
#include "claim_output/clsEDIHistory.h"
#include "platform/BundledDatabases.h"
#include "platform/Cp949.h"
#include "platform/FileCause.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"
#include "support/ImmutablePath.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Returns an empty array when the file cannot be opened, so comparing a missing file before and
// after compares two empty arrays.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- The claim history ----

enum class HistoryFault { ReadOnlyFile, ReadOnlyFolder, Damaged, Locked, FullDisk, SerialTaken };

// One history fault and what it should cause: readFails says the serial read fails along with the
// append, told is a piece of text the append's cause must carry, and serialTaken says the append
// lost a race for its serial.
struct HistoryCase {
    const char* name;
    HistoryFault fault;
    bool readFails;   // EH_GetNextSerialKey fails too
    const char* told; // in EH_LastError besides "edihistory.db"
    bool serialTaken;
};

// Gives gtest the case's name, so a failure shows which fault was set up.
void PrintTo(const HistoryCase& c, std::ostream* os) {
    *os << c.name;
}

class HistoryCauses : public ::testing::TestWithParam<HistoryCase> {
protected:
    // Clears modGlobal's copy of the history connection before db and other are closed and
    // removed, so no QSqlDatabase copy outlives its connection.
    void TearDown() override {
        modGlobal::cnEDIHistory = QSqlDatabase();
        SqlUtil::closeAndRemove(db);
        SqlUtil::closeAndRemove(other);
    }
    // db is the history under test; other is a second connection that holds an exclusive
    // transaction in the Locked case.
    QSqlDatabase db;
    QSqlDatabase other;
};

} // namespace

TEST_P(HistoryCauses, EachFailureNamesTheHistoryAndTheDriversText) {
    const HistoryCase& c = GetParam();
    QTemporaryDir dir;
    // Made for every case but used only by FullDisk; its release later lifts the full disk before
    // the rows are counted.
    SmallDisk disk(256 * 1024);
    QString folder = dir.path();
    if (c.fault == HistoryFault::FullDisk) {
        if (!disk.mounted())
            GTEST_SKIP() << "no small file system can be mounted here";
        folder = disk.path();
    }
    const QString path = folder + QStringLiteral("/edihistory.db");
    QString error;
    ASSERT_TRUE(
        BundledDatabases::createFromScript(QStringLiteral("schema/edihistory.sql"), path, &error))
        << error.toStdString();
    // Held until after the append, then reset so the file or folder can be read again for the row
    // count.
    std::unique_ptr<ImmutablePath> readOnly;
    switch (c.fault) {
    case HistoryFault::ReadOnlyFile:
        readOnly = std::make_unique<ImmutablePath>(path);
        break;
    case HistoryFault::ReadOnlyFolder:
        // The file may be written, but no journal can be made beside it.
        readOnly = std::make_unique<ImmutablePath>(folder);
        break;
    case HistoryFault::Damaged: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 'x' bytes replace the SQLite header, so the driver answers "file is not a database"
        // on the first read.
        f.write(QByteArray(4096, 'x'));
        break;
    }
    case HistoryFault::Locked:
        other = SqlUtil::openSqlite(path);
        // An exclusive transaction on another connection makes every read and write through db
        // fail with "database is locked".
        ASSERT_TRUE(SqlUtil::exec(other, QStringLiteral("BEGIN EXCLUSIVE")));
        break;
    case HistoryFault::FullDisk:
        // Leaves no free bytes, so neither a journal nor a new row fits.
        disk.fill(0);
        break;
    // Commits a row for 2005/3 with serial 1 through its own connection, so the append of serial 1
    // below hits the UNIQUE constraint while the serial read still succeeds.
    case HistoryFault::SerialTaken: {
        QSqlDatabase first = SqlUtil::openSqlite(path);
        ASSERT_TRUE(SqlUtil::exec(first, QStringLiteral("INSERT INTO EDIHistory VALUES "
                                                        "(2005, 3, 1, 0, 0, 0, 0, 0)")));
        SqlUtil::closeAndRemove(first);
        break;
    }
    }
    // Skipped rather than failed where the protection cannot hold, for example when running as
    // root.
    if (readOnly && !readOnly->holds())
        GTEST_SKIP() << "this file system cannot make a place that root cannot write";
    db = SqlUtil::openSqlite(path);
    ASSERT_TRUE(db.isValid());
    // clsEDIHistory reads and writes through this global connection, not through db.
    modGlobal::cnEDIHistory = db;

    clsEDIHistory history;
    // 77 is a marker: a failed read must leave it unchanged.
    qint32 serial = 77;
    EXPECT_EQ(history.EH_GetNextSerialKey(2005, 3, serial), !c.readFails);
    if (c.readFails) {
        EXPECT_EQ(serial, 77);
        // A history another program writes is told in the clerk's words with its whole path.
        const QString start =
            c.fault == HistoryFault::Locked
                ? path + QStringLiteral(" 파일을 다른 프로그램이 사용하고 있습니다")
                : QStringLiteral("edihistory.db: ");
        EXPECT_TRUE(history.EH_LastError().startsWith(start))
            << history.EH_LastError().toStdString();
    }
    // The append fails in all six cases, including SerialTaken, where only the insert fails.
    EXPECT_FALSE(history.EH_AppendHistory(2005, 3, 0, 0, 1));
    const QString cause = history.EH_LastError();
    EXPECT_TRUE(cause.contains(QStringLiteral("edihistory.db"))) << cause.toStdString();
    EXPECT_TRUE(cause.contains(QString::fromUtf8(c.told))) << cause.toStdString();
    // The cause is the first error, not a rollback error that follows it.
    EXPECT_FALSE(cause.contains(QStringLiteral("cannot rollback")));
    EXPECT_EQ(history.EH_SerialTaken(), c.serialTaken);
    // Only the race is worded as one, naming the serial that was taken.
    const QString taken = history.EH_SerialTakenLines().join(QLatin1Char(' '));
    EXPECT_EQ(taken.contains(QStringLiteral("일련번호 1을(를) 먼저 사용했습니다.")), c.serialTaken)
        << taken.toStdString();

    // Nothing was written.
    if (other.isValid())
        SqlUtil::exec(other, QStringLiteral("ROLLBACK"));
    readOnly.reset();
    disk.release();
    // A damaged file cannot be counted; elsewhere, 1 row for SerialTaken is the row inserted
    // beforehand, and 0 means the append left nothing.
    if (c.fault != HistoryFault::Damaged) {
        EXPECT_EQ(SqlUtil::scalar(db, QStringLiteral("SELECT COUNT(*) FROM EDIHistory")).toInt(),
                  c.serialTaken ? 1 : 0);
    }
}

// The name generator reuses each case's name, which must stay letters and digits for gtest to
// accept it.
INSTANTIATE_TEST_SUITE_P(
    EveryCause, HistoryCauses,
    ::testing::Values(
        HistoryCase{"ReadOnlyFile", HistoryFault::ReadOnlyFile, false,
                    "쓰기 또는 읽기 권한이 없습니다", false},
        HistoryCase{"ReadOnlyFolder", HistoryFault::ReadOnlyFolder, false,
                    "데이터베이스 파일을 열 수 없습니다", false},
        HistoryCase{"Damaged", HistoryFault::Damaged, true, "file is not a database", false},
        HistoryCase{"Locked", HistoryFault::Locked, true, "database is locked", false},
        HistoryCase{"FullDisk", HistoryFault::FullDisk, false, "디스크 공간이 부족합니다", false},
        HistoryCase{"SerialTaken", HistoryFault::SerialTaken, false, "UNIQUE constraint failed",
                    true}),
    [](const ::testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

// ---- The claim database on a full disk ----

TEST(ClaimDataBaseCauses, ACopyOfTheTemplateOnAFullDiskIsToldAsAFullDisk) {
    TempHome home;
    FakeServices services;
    SmallDisk disk(512 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    QString error;
    ASSERT_TRUE(BundledDatabases::ensureTemplate(&error)) << error.toStdString();
    // An administrator put the claim databases on another disk.
    ASSERT_TRUE(QFile::link(disk.path(), home.file(QStringLiteral("EDI_DATA_060"))));
    // Leaves 4096 bytes free out of 512 KiB, so copying the template runs out of room.
    disk.fill(4096);
    clsEDICheongGu060 writer;
    writer.EC_SetYearMonthSerial(2005, 3, 1, 0, 0);
    ASSERT_TRUE(writer.EC_SetDataBaseFileName());
    EXPECT_FALSE(writer.EC_CreateEDIDataBase());
    const QString cause = writer.EC_LastError();
    EXPECT_TRUE(cause.contains(QStringLiteral("디스크 공간이 부족합니다: ") +
                               clsEDICheongGu060::DataFolder()))
        << cause.toStdString();
    EXPECT_TRUE(cause.contains(QStringLiteral("No space left on device"))) << cause.toStdString();
    // The cause must also count as a place problem, not only carry the words.
    EXPECT_TRUE(FileCause::IsPlaceProblem(cause));
    // No part of it is left on the disk.
    QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    // Apart from .filler, which the test discounts, any file still on the disk would be a leftover
    // of the failed copy.
    left.removeAll(QStringLiteral(".filler"));
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

// ---- The dictionary held by another program ----

TEST(DictionaryCauses, ADictionaryInUseOrUnreadableIsNeitherSetAsideNorMadeAnew) {
    TempHome home;
    FakeServices services;
    ASSERT_TRUE(SamDictionary::ensureDictionary());
    const QString path = home.file(QString::fromLatin1(SamDictionary::kDictionaryFile));
    const QByteArray before = bytesOf(path);

    QSqlDatabase other = SqlUtil::openSqlite(path);
    // Holds the dictionary the way another program would, through an exclusive transaction.
    ASSERT_TRUE(SqlUtil::exec(other, QStringLiteral("BEGIN EXCLUSIVE")));
    QString why;
    // Starts at Sound, so the check proves isSound set InUse itself.
    BundledDatabases::Verdict verdict = BundledDatabases::Verdict::Sound;
    EXPECT_FALSE(SamDictionary::isSound(path, &why, &verdict));
    EXPECT_EQ(verdict, BundledDatabases::Verdict::InUse) << why.toStdString();
    QString error;
    // While the dictionary is locked, ensureDictionary must refuse rather than rebuild it.
    EXPECT_FALSE(SamDictionary::ensureDictionary(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("다른 프로그램이 사용하고 있습니다")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(path));
    SqlUtil::exec(other, QStringLiteral("ROLLBACK"));
    SqlUtil::closeAndRemove(other);

    // No message shown, no *.damaged-* copy set aside and identical bytes together show the held
    // dictionary was not treated as damaged.
    EXPECT_TRUE(services.messages().shown().isEmpty());
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("*.damaged-*")}).isEmpty());
    EXPECT_EQ(bytesOf(path), before);
    // Once the lock is gone, the same dictionary is accepted as it stands.
    EXPECT_TRUE(SamDictionary::ensureDictionary(&error)) << error.toStdString();
}

// ---- The hand-over's lock ----

TEST(HandOverLockCauses, AnotherHandOverIsToldOnlyWhenOneIsAtWork) {
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("2005030001BOHUMWON.MDB"));
    const QString dictionary = dir.filePath(QStringLiteral("EDIDICT060.MDB"));
    QString error;
    ASSERT_TRUE(BundledDatabases::createFromScript(
        QString::fromLatin1(BundledDatabases::kTemplateScript), database, &error))
        << error.toStdString();
    ASSERT_TRUE(SamDictionary::create(dictionary));
    const QString folder = dir.filePath(QStringLiteral("GEN_IN"));
    const QString staging = folder + QLatin1Char('/') + QLatin1String(SamFileSet::kStagingFolder);
    const QString lockFile = staging + QStringLiteral("/lock");
    ASSERT_TRUE(QDir().mkpath(staging));
    // Every hand-over here is refused; the lambda returns the cause for the checks.
    auto handOver = [&] {
        QString cause;
        EXPECT_FALSE(SamFileSet::WriteSet(database, dictionary, folder, {}, {}, nullptr, &cause));
        return cause;
    };

    // A folder where the lock file belongs: no other hand-over is at work.
    ASSERT_TRUE(QDir().mkpath(lockFile + QStringLiteral("/inside")));
    QString cause = handOver();
    EXPECT_TRUE(cause.contains(lockFile + QStringLiteral("에 모듈이 만들지 않은 폴더")))
        << cause.toStdString();
    EXPECT_FALSE(cause.contains(QStringLiteral("넘기는 중입니다")));
    // The foreign folder is left in place, contents and all.
    EXPECT_TRUE(QFileInfo(lockFile + QStringLiteral("/inside")).isDir());
    ASSERT_TRUE(QDir(lockFile).removeRecursively());

    // A live hand-over holds it.
    QLockFile other(lockFile);
    // tryLock(0) takes the lock without waiting, as a hand-over in progress would hold it.
    ASSERT_TRUE(other.tryLock(0));
    cause = handOver();
    EXPECT_TRUE(cause.contains(QStringLiteral("청구 파일을 넘기는 중입니다")))
        << cause.toStdString();
    other.unlock();
    // Neither refusal wrote any file into the input folder.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

// A text file (MEDLOG.ENC and the like) that the disk takes only in part, wherever the part ends:
// in the first piece, or after some pieces went through, which a buffered write would only find
// out at its last flush and tell as an unknown error.
TEST(TextFileCauses, AFileTheDiskTakesOnlyInPartIsToldAsAFullDiskAndNotLeft) {
    // Each line is at least 29 bytes in cp949, so 4000 lines pass 116,000 bytes, well over the
    // most room left (40 KiB).
    const QStringList lines(4000, QStringLiteral("MEDLOG 청구서 문서 정보 한 줄"));
    // Zero bytes left fails the first piece; 12 and 40 KiB let some pieces through before the disk
    // fills.
    for (const qint64 left : {qint64(0), qint64(12 * 1024), qint64(40 * 1024)}) {
        SCOPED_TRACE(left);
        SmallDisk disk(512 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "no small file system can be mounted here";
        disk.fill(left);
        const QString path = disk.file(QStringLiteral("MEDLOG.ENC"));
        QString error;
        EXPECT_FALSE(Cp949::writeLines(path, lines, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("디스크 공간이 부족합니다")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        // The failed file is removed, not left in part.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}
