/*
 * Exercises the SQLite helpers: bound statements, reading fields by name with NULL-tolerant
 * converters, scoped transactions, the checks on a database's place and identity before it is
 * opened, and the wording and kind of the driver errors told to the clerk. Each case builds its
 * files in its own temporary folder or database. The one state shared across cases is the record
 * of made files, which the identity test clears with forgetMade after each case. The error tests
 * install Qt's Korean translation, so any of Qt's own driver sentences that reached the text, in
 * either language, would show.
 */
#include "platform/SqlUtil.h"
#include "platform/FileCause.h"
#include "platform/QtKorean.h"
#include "platform/SqlTransaction.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// Fields are looked up by name regardless of case ("SN" finds sn, "rate" finds Rate), and a NULL
// reads as an empty string, 0, 0.0 or false.
TEST(SqlUtil, BoundValuesFieldsByNameAndNullHelpers) {
    TempDatabase t;
    t.exec("CREATE TABLE Customer (Customer_PK INTEGER PRIMARY KEY AUTOINCREMENT, sn TEXT, "
           "Flag INTEGER, Rate REAL);");
    QSqlQuery ins(t.db());
    ASSERT_TRUE(ins.prepare("INSERT INTO Customer (sn, Flag, Rate) VALUES (?, ?, ?)"));
    // The quote and semicolon are bound as data: the row reads back the whole string and the table
    // is still there for the later queries.
    ins.addBindValue(QStringLiteral("O'Neil; DROP TABLE Customer"));
    // The helper is expected to read -1 as true, so it treats this nonzero value as set, not only
    // 1.
    ins.addBindValue(-1);
    ins.addBindValue(QVariant());
    ASSERT_TRUE(ins.exec());
    const qint64 first = SqlUtil::lastInsertId(ins);
    // The NULL here is bound through SqlUtil::exec, and the new key is expected to be one more
    // than the id of the first insert.
    ASSERT_TRUE(SqlUtil::exec(t.db(), "INSERT INTO Customer (sn) VALUES (?)", {QVariant()}));
    EXPECT_EQ(SqlUtil::scalar(t.db(), "SELECT max(Customer_PK) FROM Customer").toLongLong(),
              first + 1);

    QSqlQuery q(t.db());
    int count = 0;
    ASSERT_TRUE(
        SqlUtil::selectCounted(q, "SELECT * FROM Customer ORDER BY Customer_PK", {}, count));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(SqlUtil::text(SqlUtil::field(q, "SN")),
              QStringLiteral("O'Neil; DROP TABLE Customer"));
    EXPECT_TRUE(SqlUtil::flag(SqlUtil::field(q, "flag")));
    EXPECT_EQ(SqlUtil::real(SqlUtil::field(q, "rate")), 0.0);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(SqlUtil::text(SqlUtil::field(q, "sn")), QString());
    EXPECT_EQ(SqlUtil::number(SqlUtil::field(q, "Flag")), 0);
    EXPECT_FALSE(SqlUtil::flag(SqlUtil::field(q, "Flag")));
    EXPECT_FALSE(q.next());
    // A column the row lacks gives a null value, not an error.
    EXPECT_TRUE(SqlUtil::field(q, "NoSuchColumn").isNull());
    // Table lookup ignores case. Column names come back in declared order and with their declared
    // case.
    EXPECT_TRUE(SqlUtil::tableExists(t.db(), "customer"));
    EXPECT_EQ(SqlUtil::columns(t.db(), "Customer"),
              (QStringList{"Customer_PK", "sn", "Flag", "Rate"}));
}

TEST(SqlUtil, TransactionRollsBackUnlessCommitted) {
    TempDatabase t;
    t.exec("CREATE TABLE x (v INTEGER);");
    {
        // Leaving this scope without commit is expected to undo the insert, so the count below is
        // 0.
        SqlTransaction tr(t.db());
        ASSERT_TRUE(tr.active());
        ASSERT_TRUE(SqlUtil::exec(t.db(), "INSERT INTO x VALUES (1)"));
    }
    EXPECT_EQ(SqlUtil::scalar(t.db(), "SELECT count(*) FROM x").toInt(), 0);
    {
        SqlTransaction tr(t.db());
        ASSERT_TRUE(SqlUtil::exec(t.db(), "INSERT INTO x VALUES (1)"));
        EXPECT_TRUE(tr.commit());
    }
    EXPECT_EQ(SqlUtil::scalar(t.db(), "SELECT count(*) FROM x").toInt(), 1);
    QString error;
    // The error text is filled when the statement fails, here on a table that does not exist.
    EXPECT_FALSE(SqlUtil::exec(t.db(), "INSERT INTO nowhere VALUES (1)", {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// What a case puts where SQLite would look.
enum class Put { Nothing, File, Fifo, Folder, LinkToFile, DanglingLink, LinkToFifo };

// Creates the requested kind of entry at path and returns whether every step worked. The link
// kinds first make their target at elsewhere and then link path to it. A dangling link points at
// elsewhere, which is never made.
bool put(Put what, const QString& path, const QString& elsewhere) {
    const QByteArray at = QFile::encodeName(path);
    switch (what) {
    case Put::Nothing:
        return true;
    case Put::File: {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    }
    case Put::Fifo:
        // Opening a FIFO for reading blocks until a writer appears, which is how SQLite could be
        // kept waiting.
        return ::mkfifo(at.constData(), 0600) == 0;
    case Put::Folder:
        return QDir().mkdir(path);
    case Put::LinkToFile:
        return put(Put::File, elsewhere, {}) && QFile::link(elsewhere, path);
    case Put::DanglingLink:
        return QFile::link(elsewhere, path);
    case Put::LinkToFifo:
        return put(Put::Fifo, elsewhere, {}) && QFile::link(elsewhere, path);
    }
    // Reached only for a value outside the enum.
    return false;
}

} // namespace

// Whether SQLite could be kept waiting for ever (a FIFO) or read what is no database: the database
// itself is followed when it is a link, its journals are looked at beside the name and beside the
// file a link leads to, never followed. The cause names the path of what stands there.
TEST(SqlUtil, ThePlaceOfADatabaseIsAFileOrNothingBesideTheNameAndBesideALinksTarget) {
    struct Case {
        const char* name;
        bool databaseIsLink; // db.sqlite leads to target/db.sqlite
        const char* where;   // below the folder, beside db.sqlite or beside its target
        Put what;
        const char* refused; // the path named (below the folder), nullptr when it passes
    };
    const Case cases[] = {
        {"a plain database", false, "db.sqlite", Put::File, nullptr},
        {"a database still to be made", false, "db.sqlite", Put::Nothing, nullptr},
        {"a plain journal", false, "db.sqlite-journal", Put::File, nullptr},
        {"a FIFO as the database", false, "db.sqlite", Put::Fifo, "db.sqlite"},
        {"a folder as the database", false, "db.sqlite", Put::Folder, "db.sqlite"},
        {"a link to a FIFO as the database", false, "db.sqlite", Put::LinkToFifo, "db.sqlite"},
        {"a FIFO at the journal", false, "db.sqlite-journal", Put::Fifo, "db.sqlite-journal"},
        {"a folder at the write-ahead log", false, "db.sqlite-wal", Put::Folder, "db.sqlite-wal"},
        {"a FIFO at the log's index", false, "db.sqlite-shm", Put::Fifo, "db.sqlite-shm"},
        // A journal is written through a link: whatever it leads to would take the pages.
        {"a link at the journal", false, "db.sqlite-journal", Put::LinkToFile, "db.sqlite-journal"},
        {"a link at the journal that leads nowhere", false, "db.sqlite-journal", Put::DanglingLink,
         "db.sqlite-journal"},
        {"a linked database", true, "target/db.sqlite-journal", Put::Nothing, nullptr},
        {"a linked database with its plain journal", true, "target/db.sqlite-journal", Put::File,
         nullptr},
        {"a FIFO beside the link", true, "db.sqlite-journal", Put::Fifo, "db.sqlite-journal"},
        {"a FIFO at the journal beside the target", true, "target/db.sqlite-journal", Put::Fifo,
         "target/db.sqlite-journal"},
        {"a FIFO at the log beside the target", true, "target/db.sqlite-wal", Put::Fifo,
         "target/db.sqlite-wal"},
        {"a folder at the index beside the target", true, "target/db.sqlite-shm", Put::Folder,
         "target/db.sqlite-shm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The target folder is made in every case, but only the linked-database cases use it.
        ASSERT_TRUE(QDir(dir.path()).mkdir("target"));
        const QString database = dir.filePath("db.sqlite");
        // When the case does not put something at db.sqlite itself, a plain database is made there
        // first, so a journal is always tested beside a real database. A linked database is a
        // symbolic link to target/db.sqlite instead.
        if (c.databaseIsLink) {
            ASSERT_TRUE(put(Put::File, dir.filePath("target/db.sqlite"), {}));
            ASSERT_TRUE(QFile::link(dir.filePath("target/db.sqlite"), database));
        } else if (QLatin1String(c.where) != QLatin1String("db.sqlite")) {
            ASSERT_TRUE(put(Put::File, database, {}));
        }
        // elsewhere is the target that only the link kinds use.
        ASSERT_TRUE(put(c.what, dir.filePath(c.where), dir.filePath("elsewhere")));

        QString cause;
        const bool passes = SqlUtil::checkPlace(database, &cause);
        if (!c.refused) {
            EXPECT_TRUE(passes) << cause.toStdString();
            continue;
        }
        EXPECT_FALSE(passes);
        const QString named = dir.filePath(c.refused);
        // The refused path must appear exactly once in the cause, and IsPlaceProblem must
        // recognise the cause as a problem of place.
        EXPECT_EQ(cause.count(named), 1) << cause.toStdString();
        EXPECT_TRUE(FileCause::IsPlaceProblem(cause)) << cause.toStdString();
        // openSqlite looks first and never opens: a FIFO would keep it waiting for ever.
        QString error;
        // The error is expected to equal checkPlace's cause word for word.
        QSqlDatabase db = SqlUtil::openSqlite(database, &error);
        EXPECT_FALSE(db.isValid());
        EXPECT_EQ(error, cause);
    }
}

// A database the module made is used only while that very file stands at its name: a link to it,
// another file renamed over it, a copy of it, a hard link to another file, or nothing at all are
// refused as not the file made, and openSqlite opens none of them.
TEST(SqlUtil, AMadeDatabaseIsUsedOnlyWhileTheVeryFileMadeStandsAtItsName) {
    // Each value is what happens at the name after the file's device and inode are remembered.
    enum class Then {
        Kept,
        LinkToIt,
        RenamedOver,
        CopiedOver,
        HardLinkOfAnother,
        Removed,
        Forgotten
    };
    struct Case {
        const char* name;
        Then then;
        bool used;
    };
    const Case cases[] = {
        {"the file made, as it was", Then::Kept, true},
        {"the module let it go", Then::Forgotten, true},
        {"a link to the file made, moved aside", Then::LinkToIt, false},
        {"another file renamed over it", Then::RenamedOver, false},
        {"a copy of it renamed over it", Then::CopiedOver, false},
        {"a hard link of another file", Then::HardLinkOfAnother, false},
        {"nothing there any more", Then::Removed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("made.sqlite");
        const QString other = dir.filePath("other.sqlite");
        // Two real databases are made, made.sqlite holding 1 and other.sqlite holding 2, so the
        // cases have a second file to put at the name.
        for (const QString& p : {path, other}) {
            QSqlDatabase db = SqlUtil::openSqlite(p);
            ASSERT_TRUE(SqlUtil::exec(db, "CREATE TABLE t (v INTEGER)"));
            ASSERT_TRUE(SqlUtil::exec(db, "INSERT INTO t VALUES (?)", {p == path ? 1 : 2}));
            SqlUtil::closeAndRemove(db);
        }
        // The device and inode of the file just made are what rememberMade records for the path.
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        SqlUtil::rememberMade(path,
                              {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)});
        const QByteArray at = QFile::encodeName(path);
        switch (c.then) {
        case Then::Kept:
            break;
        // Once the path is forgotten, even a copy of the other database at the name is expected to
        // be used.
        case Then::Forgotten:
            SqlUtil::forgetMade(path);
            ASSERT_TRUE(QFile::remove(path) && QFile::copy(other, path));
            break;
        // The link leads to the very file that was made, yet the case expects a refusal: a link
        // standing at the name is not that file.
        case Then::LinkToIt:
            ASSERT_TRUE(QFile::rename(path, dir.filePath("aside.sqlite")));
            ASSERT_TRUE(QFile::link(dir.filePath("aside.sqlite"), path));
            break;
        // rename replaces the name with the other file, which has its own inode.
        case Then::RenamedOver:
            ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), at.constData()), 0);
            break;
        // The copy has the same content but a new inode, and it is expected to be refused.
        case Then::CopiedOver:
            ASSERT_TRUE(QFile::copy(path, dir.filePath("copy.sqlite")));
            ASSERT_EQ(std::rename(QFile::encodeName(dir.filePath("copy.sqlite")).constData(),
                                  at.constData()),
                      0);
            break;
        // The hard link shares the inode of other.sqlite, not the inode recorded for made.sqlite.
        case Then::HardLinkOfAnother:
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_EQ(::link(QFile::encodeName(other).constData(), at.constData()), 0);
            break;
        case Then::Removed:
            ASSERT_TRUE(QFile::remove(path));
            break;
        }

        QString cause;
        // checkMade and openSqlite are expected to agree in every case.
        EXPECT_EQ(SqlUtil::checkMade(path, &cause), c.used) << cause.toStdString();
        QString error;
        QSqlDatabase db = SqlUtil::openSqlite(path, &error);
        EXPECT_EQ(db.isValid(), c.used) << error.toStdString();
        SqlUtil::closeAndRemove(db);
        if (!c.used) {
            // Both the check's cause and the open's error must carry the module's sentence and
            // name the path once.
            for (const QString& told : {cause, error}) {
                EXPECT_TRUE(told.contains(QStringLiteral("모듈이 만든 파일과 다릅니다")))
                    << told.toStdString();
                EXPECT_EQ(told.count(path), 1) << told.toStdString();
            }
        }
        // Clearing the record means the next case, in a new folder, starts without this path
        // remembered.
        SqlUtil::forgetMade(path);
    }
}

// Whatever way a driver error reaches the clerk, only SQLite's (or the system's) own text stands
// in it: Qt's sentence, in the language of its installed translation, is neither.
TEST(SqlUtil, ADriverErrorIsToldInSqlitesOwnWordsNeverInQts) {
    // With the translation installed, Qt's sentences differ from their English forms, and both
    // forms are checked against.
    const QtKorean korean;
    enum class Way { ReadAll, First, Exec, Begin, Commit, Script, Open };
    struct Case {
        const char* name;
        Way way;
        const char* sqlite; // SQLite's own words the text must hold
    };
    const Case cases[] = {
        {"a row that cannot be fetched", Way::ReadAll, "integer overflow"},
        {"the first row that cannot be fetched", Way::First, "integer overflow"},
        {"a statement that cannot be prepared", Way::Exec, "no such table"},
        {"a transaction that cannot begin", Way::Begin, "within a transaction"},
        {"a commit a constraint refuses", Way::Commit, "FOREIGN KEY constraint failed"},
        {"a script's statement that fails", Way::Script, "no such table"},
        {"a database that cannot be opened", Way::Open, "unable to open database file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase t;
        t.exec("CREATE TABLE parent (id INTEGER PRIMARY KEY);");
        t.exec("CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY "
               "DEFERRED);");
        // The absolute value of the smallest 64-bit integer cannot be represented, so SQLite fails
        // while stepping the row with "integer overflow", after the statement was prepared.
        const QString overflow = QStringLiteral("SELECT abs(-9223372036854775807 - 1)");
        QString told;
        switch (c.way) {
        case Way::ReadAll: {
            QList<QSqlRecord> rows;
            EXPECT_FALSE(SqlUtil::readAll(t.db(), overflow, {}, rows, told));
            break;
        }
        case Way::First: {
            QSqlRecord row;
            EXPECT_EQ(SqlUtil::first(t.db(), overflow, {}, row, told), SqlUtil::Outcome::Failed);
            break;
        }
        case Way::Exec:
            EXPECT_FALSE(SqlUtil::exec(t.db(), "INSERT INTO nowhere VALUES (1)", {}, &told));
            break;
        case Way::Begin: {
            // A BEGIN outside the transaction object makes the object's own begin fail. The
            // ROLLBACK afterwards ends the outer transaction.
            ASSERT_TRUE(SqlUtil::exec(t.db(), "BEGIN"));
            SqlTransaction tr(t.db());
            EXPECT_FALSE(tr.active());
            told = tr.cause();
            SqlUtil::exec(t.db(), "ROLLBACK");
            break;
        }
        case Way::Commit: {
            // The foreign key is deferred and checked only at commit, so inserting a child that
            // refers to the missing parent 7 succeeds and the commit fails.
            ASSERT_TRUE(SqlUtil::exec(t.db(), "PRAGMA foreign_keys=ON"));
            SqlTransaction tr(t.db());
            ASSERT_TRUE(SqlUtil::exec(t.db(), "INSERT INTO child VALUES (7)"));
            EXPECT_FALSE(tr.commit());
            told = tr.cause();
            break;
        }
        // The first statement succeeds. The failure text is expected to come from the second
        // statement, "no such table".
        case Way::Script:
            EXPECT_FALSE(SqlUtil::runScript(t.db(),
                                            "INSERT INTO parent VALUES (1);\n"
                                            "INSERT INTO nowhere VALUES (1);",
                                            &told));
            break;
        case Way::Open: {
            QTemporaryDir dir;
            // The file cannot be created under folders that do not exist, so SQLite's open fails.
            QSqlDatabase db = SqlUtil::openSqlite(dir.filePath("no/such/folder/x.db"), &told);
            EXPECT_FALSE(db.isValid());
            break;
        }
        }
        EXPECT_TRUE(told.contains(QLatin1String(c.sqlite))) << told.toStdString();
        // Neither the English nor the Korean form of any Qt driver sentence may appear.
        for (const QString& qt : QtKorean::driverSentences())
            EXPECT_FALSE(told.contains(qt)) << qt.toStdString() << " in " << told.toStdString();
    }
}

TEST(SqlUtil, ADriverErrorWithoutSqlitesWordsIsToldAsUnknown) {
    const QtKorean korean;
    // This error has only Qt's translated sentence and no driver text, so the expected result is
    // the module's Korean sentence for an unknown error.
    const QSqlError qtOnly(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                           QString(), QSqlError::StatementError);
    EXPECT_EQ(SqlUtil::driverText(qtOnly), QStringLiteral("알 수 없는 오류"));
    const QSqlError both(QStringLiteral("Unable to fetch row"), QStringLiteral("disk I/O error"),
                         QSqlError::StatementError, QStringLiteral("10"));
    // When SQLite's words are present, they alone are told, without Qt's English sentence.
    EXPECT_EQ(SqlUtil::driverText(both), QStringLiteral("disk I/O error"));
}

// The kind of a driver error is what SQLite's code tells of, with its path for the clerk; its
// words decide only for an error that carries no code (the driver's transaction errors). A name
// in the statement that quotes the words of a lock or a full disk decides nothing, and the
// module's own sentence is never read for a kind.
TEST(SqlUtil, AFailuresKindComesFromSqlitesCodeNeverFromTheWordsItQuotes) {
    using Kind = FileCause::Kind;
    // Each way produces one failure, and the kind and text of that failure are then checked.
    enum class Way { Held, QuotesLock, QuotesFull, ReadOnly, NoCodeLocked, NoCodeOther, Refusal };
    const struct {
        const char* name;
        Way way;
        Kind kind;
        bool namesPath;   // the clerk's words with the database's whole path
        const char* says; // the text holds these words
    } cases[] = {
        {"a database another connection holds", Way::Held, Kind::InUse, true,
         "다른 프로그램이 사용하고 있습니다"},
        {"a missing table named like a lock", Way::QuotesLock, Kind::Other, false,
         "x.db: no such table: database is locked"},
        {"a missing table named like a full disk", Way::QuotesFull, Kind::Other, false,
         "x.db: no such table: database or disk is full"},
        {"a write to a database opened read-only", Way::ReadOnly, Kind::NoPermission, true,
         "attempt to write a readonly database"},
        {"a lock told without a code", Way::NoCodeLocked, Kind::InUse, true, "database is locked"},
        {"another error told without a code", Way::NoCodeOther, Kind::Other, false,
         "x.db: cannot commit - no transaction is active"},
        {"the module's own sentence quoting a full disk", Way::Refusal, Kind::Other, false,
         "x.db: 비고에 No space left on device 라고 적혀 있습니다"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.db"));
        QSqlDatabase db = SqlUtil::openSqlite(path);
        ASSERT_TRUE(SqlUtil::exec(db, QStringLiteral("CREATE TABLE t (a)")));
        QSqlDatabase other;
        FileCause::Cause cause;
        switch (c.way) {
        case Way::Held: {
            // A busy timeout of 0 makes db fail at once instead of waiting while the other
            // connection holds its exclusive lock.
            ASSERT_TRUE(SqlUtil::exec(db, QStringLiteral("PRAGMA busy_timeout = 0")));
            other = SqlUtil::openSqlite(path);
            ASSERT_TRUE(SqlUtil::exec(other, QStringLiteral("BEGIN EXCLUSIVE")));
            QList<QSqlRecord> rows;
            EXPECT_FALSE(SqlUtil::readAll(db, QStringLiteral("SELECT a FROM t"), {}, rows, cause));
            break;
        }
        case Way::QuotesLock:
        case Way::QuotesFull: {
            QSqlRecord row;
            // A table named with the words of a lock or a full disk makes SQLite's "no such table"
            // message quote those words. The kind must still be Other, and the text shows only the
            // file name, not the whole path.
            const QString table = c.way == Way::QuotesLock
                                      ? QStringLiteral("database is locked")
                                      : QStringLiteral("database or disk is full");
            EXPECT_EQ(SqlUtil::first(db, QStringLiteral("SELECT * FROM \"%1\"").arg(table), {}, row,
                                     cause),
                      SqlUtil::Outcome::Failed);
            break;
        }
        case Way::ReadOnly: {
            // The third argument opens the connection read-only, so the insert is refused, and
            // failure is expected to class that refusal as NoPermission and name the path.
            other = SqlUtil::openSqlite(path, nullptr, true);
            QSqlQuery insert(other);
            EXPECT_FALSE(insert.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
            cause = SqlUtil::failure(other, insert);
            break;
        }
        case Way::NoCodeLocked:
            // The error is built without a native code, the way the driver's transaction errors
            // come, so only its words can decide the kind, and "database is locked" gives InUse.
            cause = SqlUtil::failure(db, QSqlError(QStringLiteral("Unable to begin transaction"),
                                                   QStringLiteral("database is locked"),
                                                   QSqlError::TransactionError));
            break;
        case Way::NoCodeOther:
            // Without a code and with other words, the kind is Other and the text shows only the
            // file name.
            cause = SqlUtil::failure(
                db, QSqlError(QStringLiteral("Unable to commit transaction"),
                              QStringLiteral("cannot commit - no transaction is active"),
                              QSqlError::TransactionError));
            break;
        case Way::Refusal:
            // The module's own sentence quotes "No space left on device", and it must still not be
            // read as a full disk.
            cause = SqlUtil::refusal(db, QStringLiteral("비고에 No space left on device 라고 적혀 "
                                                        "있습니다"));
            break;
        }
        // For each case three things are checked: the kind, a fragment of the text, and whether
        // the whole path appears.
        EXPECT_EQ(cause.kind, c.kind) << cause.text().toStdString();
        EXPECT_TRUE(cause.text().contains(QString::fromUtf8(c.says))) << cause.text().toStdString();
        EXPECT_EQ(cause.text().contains(path), c.namesPath) << cause.text().toStdString();
        // other is valid only in the Held and ReadOnly ways. ROLLBACK ends Held's exclusive
        // transaction before the connection is closed.
        if (other.isValid()) {
            SqlUtil::exec(other, QStringLiteral("ROLLBACK"));
            SqlUtil::closeAndRemove(other);
        }
        SqlUtil::closeAndRemove(db);
    }
}
