/*
 * Checks clsUserSettingDB's reads and writes of three hospital setup keys in t_HospSetup, on a
 * temporary database built from the master schema. Triggers log every insert and update, so a test
 * can count the writes a setter made; store() clears that log after seeding. Reads are true only
 * for the exact text 1, and a missing or null code reads as empty text. Setters write only when
 * the stored text differs. On a closed connection each call gives its default and shows one
 * warning box with that operation's title and a fixed error text.
 */
#include "startup/clsUserSettingDB.h"
#include "platform/SqlUtil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The exact text, line breaks included, that the warning box must carry when a call fails on its
// connection.
const QString kErrorText =
    QStringLiteral("데이터베이스 접속에 오류가 발생했습니다. 데이터베이스\n"
                   "접속을 확인하시고 다시 시도해 주십시오. 오류가 지속되면\n"
                   "개발사로 문의하시기 바랍니다.");

// A main database whose t_HospSetup counts every insert and update it receives.
class HospSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The triggers sit on the schema's t_HospSetup; each row inserted or updated there adds
        // one row to write_log, whose row count writes() returns.
        db.exec(QStringLiteral(
            "CREATE TABLE write_log (n INTEGER);\n"
            "CREATE TRIGGER log_insert AFTER INSERT ON t_HospSetup BEGIN INSERT INTO write_log "
            "VALUES (1); END;\n"
            "CREATE TRIGGER log_update AFTER UPDATE ON t_HospSetup BEGIN INSERT INTO write_log "
            "VALUES (1); END;\n"));
    }
    // Seeds one key with a raw value, then empties write_log so the seeding itself is never
    // counted as a setter's write.
    void store(const QString& key, const QVariant& value) {
        ASSERT_TRUE(SqlUtil::exec(db.db(), QStringLiteral("INSERT INTO t_HospSetup VALUES (?, ?)"),
                                  {key, value}));
        ASSERT_TRUE(SqlUtil::exec(db.db(), QStringLiteral("DELETE FROM write_log")));
    }
    QVariant stored(const QString& key) {
        return SqlUtil::scalar(
            db.db(), QStringLiteral("SELECT HS_Value FROM t_HospSetup WHERE HS_KEY=?"), {key});
    }
    qint64 writes() {
        return SqlUtil::scalar(db.db(), QStringLiteral("SELECT COUNT(*) FROM write_log"))
            .toLongLong();
    }

    // The database is built from the master schema before the settings object, and services
    // records every message box shown so tests can read them back.
    TempDatabase db{QStringLiteral("data/schema/master.sql")};
    FakeServices services;
    clsUserSettingDB settings;
};

const QString kWelfare = QStringLiteral("사회복지법인여부");
const QString kDaeHaeng = QStringLiteral("대행청구사용여부");
const QString kCode = QStringLiteral("대행청구단체코드");

} // namespace

TEST_F(HospSetupTest, FlagIsSetOnlyByExactlyOne) {
    struct Case {
        const char* name;
        QVariant value; // invalid: no row
        bool expected;
    };
    // Only the exact text 1 counts: a trailing blank, Y, empty text and a null value all read
    // false, the same as a missing row.
    const Case cases[] = {
        {"no row", QVariant(), false},
        {"1", QStringLiteral("1"), true},
        {"0", QStringLiteral("0"), false},
        {"1 with a blank", QStringLiteral("1 "), false},
        {"Y", QStringLiteral("Y"), false},
        {"empty", QStringLiteral(""), false},
        {"Null", QVariant(QMetaType::fromType<QString>()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SqlUtil::exec(db.db(), QStringLiteral("DELETE FROM t_HospSetup")));
        if (c.value.isValid()) {
            store(kWelfare, c.value);
            store(kDaeHaeng, c.value);
        }
        EXPECT_EQ(settings.IsWelfare(db.db()), c.expected);
        EXPECT_EQ(settings.IsUseDaeHaeng(db.db()), c.expected);
    }
    // Ordinary values, null included, must not raise the error box.
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

TEST_F(HospSetupTest, AgencyCodeReadsTheStoredText) {
    // A missing row reads as empty text, stored text comes back with its blanks kept, and a null
    // value reads as empty text too.
    EXPECT_EQ(settings.DaeHaengCode(db.db()), QString());
    store(kCode, QStringLiteral(" 12 AB "));
    EXPECT_EQ(settings.DaeHaengCode(db.db()), QStringLiteral(" 12 AB "));
    ASSERT_TRUE(SqlUtil::exec(db.db(), QStringLiteral("UPDATE t_HospSetup SET HS_Value=NULL")));
    EXPECT_EQ(settings.DaeHaengCode(db.db()), QString());
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

TEST_F(HospSetupTest, WritesOnlyWhatChanged) {
    struct Case {
        const char* name;
        QVariant before; // invalid: no row
        std::function<void(clsUserSettingDB&, QSqlDatabase)> write;
        QString key;
        QString after;
        int writes;
    };
    // writes is the number of logged inserts and updates. Setting a flag to the value already
    // stored writes nothing, a missing row is inserted even for false, the code comparison is
    // case-sensitive, and a quote in the code is stored as given.
    const Case cases[] = {
        {"welfare True, no row", QVariant(),
         [](clsUserSettingDB& s, QSqlDatabase db) { s.setIsWelfare(db, true); }, kWelfare,
         QStringLiteral("1"), 1},
        {"welfare False over 0", QStringLiteral("0"),
         [](clsUserSettingDB& s, QSqlDatabase db) { s.setIsWelfare(db, false); }, kWelfare,
         QStringLiteral("0"), 0},
        {"welfare True over 0", QStringLiteral("0"),
         [](clsUserSettingDB& s, QSqlDatabase db) { s.setIsWelfare(db, true); }, kWelfare,
         QStringLiteral("1"), 1},
        {"agency False, no row", QVariant(),
         [](clsUserSettingDB& s, QSqlDatabase db) { s.setIsUseDaeHaeng(db, false); }, kDaeHaeng,
         QStringLiteral("0"), 1},
        {"code with a quote", QStringLiteral("A1"),
         [](clsUserSettingDB& s, QSqlDatabase db) {
             s.setDaeHaengCode(db, QStringLiteral("O'Neil"));
         },
         kCode, QStringLiteral("O'Neil"), 1},
        {"code differing in case only", QStringLiteral("abc"),
         [](clsUserSettingDB& s, QSqlDatabase db) { s.setDaeHaengCode(db, QStringLiteral("ABC")); },
         kCode, QStringLiteral("ABC"), 1},
        {"code unchanged", QStringLiteral("abc"),
         [](clsUserSettingDB& s, QSqlDatabase db) { s.setDaeHaengCode(db, QStringLiteral("abc")); },
         kCode, QStringLiteral("abc"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SqlUtil::exec(db.db(), QStringLiteral("DELETE FROM t_HospSetup")));
        ASSERT_TRUE(SqlUtil::exec(db.db(), QStringLiteral("DELETE FROM write_log")));
        if (c.before.isValid())
            store(c.key, c.before);
        // The setter gets the same connection the test reads from, so the stored value can be
        // checked right after it.
        c.write(settings, db.db());
        EXPECT_EQ(stored(c.key).toString(), c.after);
        EXPECT_EQ(writes(), c.writes);
    }
    // The last case left abc stored, so the getter reads that back.
    EXPECT_EQ(settings.DaeHaengCode(db.db()), QStringLiteral("abc"));
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

TEST_F(HospSetupTest, ClosedConnectionShowsTheBoxAndGivesTheDefault) {
    store(kWelfare, QStringLiteral("1"));
    store(kDaeHaeng, QStringLiteral("1"));
    store(kCode, QStringLiteral("X9"));
    // A copy of the connection handle; closing it closes the shared test connection for every call
    // below until it is reopened.
    QSqlDatabase closed = db.db();
    closed.close();
    struct Case {
        const char* title;
        std::function<QVariant()> call; // a read gives its value, a write an invalid one
        QVariant expected;
    };
    // Each title is the one the box must show for that operation. Reads return false or empty
    // text, and writes return an invalid value that compares equal to the expected one.
    const Case cases[] = {
        {"사회복지법인 여부 확인", [&] { return QVariant(settings.IsWelfare(closed)); }, false},
        {"대행청구 사용 여부 확인", [&] { return QVariant(settings.IsUseDaeHaeng(closed)); },
         false},
        {"대행청구단체 기호 확인", [&] { return QVariant(settings.DaeHaengCode(closed)); },
         QString()},
        {"사회복지법인 여부 설정",
         [&] {
             settings.setIsWelfare(closed, false);
             return QVariant();
         },
         QVariant()},
        {"대행청구 사용 여부 설정",
         [&] {
             settings.setIsUseDaeHaeng(closed, false);
             return QVariant();
         },
         QVariant()},
        {"대행청구단체 기호 설정",
         [&] {
             settings.setDaeHaengCode(closed, QStringLiteral("Z"));
             return QVariant();
         },
         QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The message record is cleared for each case, so exactly one box is counted per call.
        services.messages().clear();
        EXPECT_EQ(c.call(), c.expected);
        ASSERT_EQ(services.messages().shown().size(), 1);
        const auto& shown = services.messages().shown().first();
        EXPECT_EQ(shown.title, QString::fromUtf8(c.title));
        EXPECT_EQ(shown.text, kErrorText);
        EXPECT_EQ(shown.icon, MessageService::Icon::Warning);
        EXPECT_FALSE(shown.question);
    }
    // Nothing was written through the closed connection.
    ASSERT_TRUE(closed.open());
    // The seeded flag and code are unchanged after the failed setters.
    EXPECT_EQ(stored(kWelfare).toString(), QStringLiteral("1"));
    EXPECT_EQ(stored(kCode).toString(), QStringLiteral("X9"));
}
