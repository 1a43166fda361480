/*
 * Checks clsUserSetting, which keeps per-user settings in an INI store through QSettings and
 * protects a password with a separate key file. Before each test the fixture points the store at a
 * fresh temporary folder and resets the key file name, and it resets both after the test. Tests
 * plant and read raw values through their own QSettings to see exactly what the class wrote or
 * must parse. They cover the property table, defaults, how numbers and times are stored and
 * parsed, password protection, and refusing a store path that is not a regular file.
 */
#include "startup/clsUserSetting.h"
#include "platform/EdiError.h"
#include "support/FifoWatch.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using Prop = clsUserSetting::Prop;

// A fresh INI store and key file per test; the clock is fixed.
class UserSettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own store file in the temporary folder, and the key file name is
        // reset to empty.
        clsUserSetting::setStoreFile(dir.filePath(QStringLiteral("store.ini")));
        clsUserSetting::setKeyFile(QString());
    }
    void TearDown() override {
        // Both paths are reset so a later test does not inherit this test's temporary files.
        clsUserSetting::setStoreFile(QString());
        clsUserSetting::setKeyFile(QString());
    }
    // Opens the store directly as INI, without the class, to inspect what was written.
    QSettings raw() const { return {clsUserSetting::storeFile(), QSettings::IniFormat}; }
    // Writes a raw value under a section/key path, so a test can plant text the class would never
    // write itself.
    void put(const QString& sectionAndKey, const QString& value) {
        QSettings s(clsUserSetting::storeFile(), QSettings::IniFormat);
        s.setValue(sectionAndKey, value);
    }
    QString rawValue(const QString& sectionAndKey) const {
        return raw().value(sectionAndKey).toString();
    }

    QTemporaryDir dir;
    FakeServices services;
    clsUserSetting settings;
};

const QString kSusin = QStringLiteral("원장실 설정/EDI 기본 수신처");
const QString kPassword = QStringLiteral("Velmora/심평원사용자암호");

} // namespace

TEST_F(UserSettingTest, TableHoldsTheSectionsAndTypesOfEveryProperty) {
    using S = clsUserSetting::Section;
    using T = clsUserSetting::Type;
    // Counts properties by section and type; the expected groups add up to 2+20+2+3+22+14+42 =
    // 105, the property count.
    std::map<std::pair<S, T>, int> groups;
    for (int i = 0; i < clsUserSetting::propertyCount(); ++i) {
        const auto& p = clsUserSetting::property(static_cast<Prop>(i));
        ++groups[{p.section, p.type}];
    }
    const std::map<std::pair<S, T>, int> expected = {
        {{S::Director, T::Text}, 2},   {{S::Director, T::Int16}, 20}, {{S::Reception, T::Text}, 2},
        {{S::Reception, T::Int16}, 3}, {{S::Product, T::Int16}, 22},  {{S::Product, T::Int32}, 14},
        {{S::Product, T::Text}, 42},
    };
    EXPECT_EQ(clsUserSetting::propertyCount(), 105);
    EXPECT_EQ(groups, expected);
}

TEST_F(UserSettingTest, EmptyStoreGivesDefaultsAndCreatesNothing) {
    EXPECT_EQ(settings.DefaultEDISusin(), 0);
    EXPECT_EQ(settings.PrintTitle(), 1);
    EXPECT_EQ(settings.ManageMedicalInfo(), 1);
    EXPECT_EQ(settings.TTTTreatRefreshInterval(), 7);
    EXPECT_EQ(settings.TTTTreatWindowWidth(), 7200);
    EXPECT_EQ(settings.TTTDrugEatWindowHeight(), 6200);
    EXPECT_EQ(settings.DisplayWaitTitle3(), QStringLiteral("제3진료실"));
    EXPECT_EQ(settings.DBBackupFolder(), QStringLiteral("C:\\ZelBackup"));
    EXPECT_EQ(settings.DBBackupScheduleFolder(), QStringLiteral("C:\\ZelBackup"));
    EXPECT_EQ(settings.DBBackupUseZelAminBackupFolder(), QStringLiteral("1"));
    EXPECT_EQ(settings.DBBackupWeekly(), QStringLiteral("일요일"));
    EXPECT_TRUE(settings.GongJiURL().endsWith(QStringLiteral("/Velmora/popup/chart_pop.asp")));
    EXPECT_EQ(settings.NhicUserName(), QString());
    EXPECT_EQ(settings.NhicPassWord(), QString());
    EXPECT_EQ(settings.PrintBackImageAsBitmap(), 0);
    EXPECT_EQ(settings.CaptureVideoWidth(), 0);
    EXPECT_EQ(settings.ShowGongjiAtStart(), QStringLiteral("9999-12-31"));
    // Reading defaults must create no keys, no store file and no key file.
    EXPECT_TRUE(raw().allKeys().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(clsUserSetting::storeFile()));
    EXPECT_FALSE(QFileInfo::exists(clsUserSetting::keyFile()));
}

TEST_F(UserSettingTest, WritesStoreDecimalTextUnderTheirOwnSection) {
    // Numbers are stored as decimal text, so 3 is stored as the string 3.
    settings.setDefaultEDISusin(3);
    EXPECT_EQ(rawValue(kSusin), QStringLiteral("3"));
    EXPECT_EQ(settings.DefaultEDISusin(), 3);

    settings.setMaxAtStartMain(1);
    EXPECT_EQ(settings.MaxAtStartMain(), 1);
    EXPECT_EQ(settings.MaxAtStartRegist(), 0);
    settings.setTrackingUserForNurse(QStringLiteral("간호사"));
    EXPECT_EQ(settings.TrackingUserForDoctor(), QString());
    EXPECT_EQ(rawValue(QStringLiteral("접수실 설정/대기실치료실진료의사")),
              QStringLiteral("간호사"));

    // -70000 lies outside qint16 and still reads back unchanged.
    settings.setCaptureVideoWidth(-70000);
    EXPECT_EQ(settings.CaptureVideoWidth(), -70000);
}

TEST_F(UserSettingTest, NumberReadsStrictAndLenient) {
    struct Case {
        const char* stored;
        Prop prop;
        std::optional<int> expected; // none: the error below
        EdiError::Kind error;
    };
    const auto C = EdiError::Kind::Conversion;
    const auto R = EdiError::Kind::Range;
    // Strict properties round halves to even (2.5 to 2, 3.5 to 4, -2.5 to -2), accept surrounding
    // blanks and exponents, and throw a conversion error on text with no number or with trailing
    // letters. Past 32767 they throw a range error. Lenient ones read the leading digits, skip
    // blanks between them and ignore anything after. They give 0 when there are no digits and
    // still throw a range error past their width.
    const Case cases[] = {
        {"2.5", Prop::DefaultEDISusin, 2, C},
        {"3.5", Prop::DefaultEDISusin, 4, C},
        {"-2.5", Prop::DefaultEDISusin, -2, C},
        {" 7 ", Prop::DefaultEDISusin, 7, C},
        {"1e2", Prop::DefaultEDISusin, 100, C},
        {"abc", Prop::DefaultEDISusin, std::nullopt, C},
        {"", Prop::DefaultEDISusin, std::nullopt, C},
        {"12abc", Prop::DefaultEDISusin, std::nullopt, C},
        {"32767", Prop::DefaultEDISusin, 32767, C},
        {"32768", Prop::DefaultEDISusin, std::nullopt, R},
        {"40000", Prop::TTTTreatWindowLeft, 40000, C},
        {"abc", Prop::PrintBackImageAsBitmap, std::nullopt, C},
        {"abc", Prop::CaptureDriverIndex, 0, C},
        {"12abc", Prop::CaptureDriverIndex, 12, C},
        {"", Prop::CaptureOverlaySelect, 0, C},
        {"2.5x", Prop::CaptureOverlaySelect, 2, C},
        {" 1 2", Prop::CaptureOverlaySelect, 12, C},
        {"99999", Prop::CaptureDriverIndex, std::nullopt, R},
        {"99999px", Prop::CaptureVideoHeight, 99999, C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " as " + clsUserSetting::property(c.prop).name);
        const auto& p = clsUserSetting::property(c.prop);
        // The value is planted at the property's own section and key, so readNumber parses exactly
        // this text.
        put(clsUserSetting::sectionName(p.section) + QLatin1Char('/') + QString::fromUtf8(p.key),
            QString::fromUtf8(c.stored));
        if (c.expected) {
            EXPECT_EQ(settings.readNumber(c.prop), *c.expected);
        } else {
            // A read that should fail must throw an EdiError of the listed kind, and returning any
            // value counts as a failure.
            try {
                settings.readNumber(c.prop);
                ADD_FAILURE() << "no error";
            } catch (const EdiError& e) {
                EXPECT_EQ(e.kind(), c.error);
            }
        }
    }
}

TEST_F(UserSettingTest, BackupFolderAndTime) {
    settings.setDBBackupFolder(QStringLiteral("D:\\Backup"));
    // The scheduled folder follows the backup folder until it is set itself.
    EXPECT_EQ(settings.DBBackupScheduleFolder(), QStringLiteral("D:\\Backup"));
    settings.setDBBackupScheduleFolder(QStringLiteral("E:\\Nightly"));
    EXPECT_EQ(settings.DBBackupScheduleFolder(), QStringLiteral("E:\\Nightly"));

    const QLocale before;
    // The default locale is switched to Korean so the stored time takes its 12-hour form with the
    // Korean morning or afternoon word; the earlier default is restored at the end.
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    EXPECT_EQ(settings.DBBackupTime(), QStringLiteral("12:00 오전"));
    // Times given in 24-hour form or in Korean or English 12-hour form are all stored as hh:mm
    // plus the Korean word: 13:05 becomes 01:05 in the afternoon and 0:30 becomes 12:30 in the
    // morning. Text that is not a time is kept as given.
    const struct {
        const char* given;
        const char* stored;
    } times[] = {{"13:05", "01:05 오후"},     {"0:30", "12:30 오전"},    {"12:00", "12:00 오후"},
                 {"오후 3:15", "03:15 오후"}, {"7:45 PM", "07:45 오후"}, {"soon", "soon"}};
    for (const auto& t : times) {
        SCOPED_TRACE(t.given);
        settings.setDBBackupTime(QString::fromUtf8(t.given));
        EXPECT_EQ(settings.DBBackupTime(), QString::fromUtf8(t.stored));
    }
    QLocale::setDefault(before);
}

TEST_F(UserSettingTest, NoticeDateIsTodayOrTheFarFuture) {
    // The clock is fixed so today is known. A stored date equal to today, with either separator,
    // comes back as ISO text, and an earlier or empty one gives the far-future date.
    services.clock().setToday(QDate(2005, 3, 15));
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {{"2005-03-15", "2005-03-15"},
                 {"2005/3/15", "2005-03-15"},
                 {"2005-03-14", "9999-12-31"},
                 {"", "9999-12-31"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.setShowGongjiAtStart(QString::fromUtf8(c.stored));
        // The setter stores the text exactly as given; any conversion happens only when the value
        // is read.
        EXPECT_EQ(rawValue(QStringLiteral("Velmora/시작시 공지 보기")),
                  QString::fromUtf8(c.stored));
        EXPECT_EQ(settings.ShowGongjiAtStart(), QString::fromUtf8(c.expected));
    }
    settings.setShowGongjiAtStart(QStringLiteral("not a date"));
    // Text that is not a date throws ConversionError when read, unlike an empty value.
    EXPECT_THROW(settings.ShowGongjiAtStart(), ConversionError);
}

TEST_F(UserSettingTest, PasswordIsStoredProtected) {
    const QString password = QStringLiteral("s3cret!비밀");
    settings.setNhicPassWord(password);
    const QString stored = rawValue(kPassword);
    // The stored text carries the enc1: prefix and none of the plain password, yet it reads back
    // the original.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("enc1:")));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    EXPECT_EQ(settings.NhicPassWord(), password);
    EXPECT_EQ(rawValue(kPassword), stored); // a protected value is not rewritten by a read
    // The key file may hold no permission beyond read and write for its owner.
    EXPECT_EQ(QFileInfo(clsUserSetting::keyFile()).permissions() &
                  ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                    QFileDevice::WriteUser),
              QFileDevice::Permissions());

    // An empty password is stored as empty text, with no protection.
    settings.setNhicPassWord(QString());
    EXPECT_EQ(rawValue(kPassword), QString());
    EXPECT_EQ(settings.NhicPassWord(), QString());
}

TEST_F(UserSettingTest, PlainPasswordIsUsedAndStoredAgainProtected) {
    // A plain value planted without the prefix is still returned, and the read replaces it with a
    // protected value that reads back the same.
    put(kPassword, QStringLiteral("plainpw"));
    EXPECT_EQ(settings.NhicPassWord(), QStringLiteral("plainpw"));
    const QString stored = rawValue(kPassword);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("enc1:")));
    EXPECT_FALSE(stored.contains(QStringLiteral("plainpw")));
    EXPECT_EQ(settings.NhicPassWord(), QStringLiteral("plainpw"));
}

TEST_F(UserSettingTest, UnrecoverablePasswordReadsEmpty) {
    settings.setNhicPassWord(QStringLiteral("first"));
    const QString stored = rawValue(kPassword);
    // Each case must read as empty and leave the stored text as it was: a value protected with a
    // different key, text that is not base64, too short a payload, and changed final characters.
    const struct {
        const char* name;
        QString value;
        bool replaceKey;
    } cases[] = {
        {"another user's key", stored, true},
        {"not base64", QStringLiteral("enc1:@@@"), false},
        {"too short", QStringLiteral("enc1:AAAA"), false},
        {"tampered", stored.left(stored.size() - 4) + QStringLiteral("AAA="), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(kPassword, c.value);
        if (c.replaceKey) {
            // Removing the key file and writing through a fresh object creates a new key, so the
            // earlier value no longer matches; the value is planted again because that write
            // replaced it.
            QFile::remove(clsUserSetting::keyFile());
            clsUserSetting().setNhicPassWord(QStringLiteral("other")); // makes a new key
            put(kPassword, c.value);
        }
        EXPECT_EQ(settings.NhicPassWord(), QString());
        EXPECT_EQ(rawValue(kPassword), c.value);
    }
    // Without any key file a protected value cannot be recovered either.
    QFile::remove(clsUserSetting::keyFile());
    put(kPassword, stored);
    // With the key file removed, a value that reads fine under its own key also reads as empty.
    EXPECT_EQ(settings.NhicPassWord(), QString());
}

// ---- What is no file where the store is kept ----

namespace {

// What the test puts where the store or its lock file should be.
enum class Planted { FifoAtTheStore, FifoAtItsLock, FolderAtTheStore };

struct StorePlaceCase {
    const char* name;
    Planted planted;
    bool write;
};

const StorePlaceCase kStorePlaceCases[] = {
    {"a FIFO at the store, read", Planted::FifoAtTheStore, false},
    {"a FIFO at the store, written", Planted::FifoAtTheStore, true},
    {"a FIFO at its lock file, read", Planted::FifoAtItsLock, false},
    {"a FIFO at its lock file, written", Planted::FifoAtItsLock, true},
    {"a folder at the store, written", Planted::FolderAtTheStore, true},
};

} // namespace

TEST_F(UserSettingTest, WhatIsNoFileAtTheStoreIsRefusedAtOnceAndNamed) {
    for (const StorePlaceCase& c : kStorePlaceCases) {
        SCOPED_TRACE(c.name);
        const QString store = clsUserSetting::storeFile();
        // The lock file sits beside the store, with .lock added to its name.
        const QString place =
            c.planted == Planted::FifoAtItsLock ? store + QStringLiteral(".lock") : store;
        std::optional<FifoWatch> watch;
        // A folder needs no watch; each FIFO case keeps one to check after the call.
        if (c.planted == Planted::FolderAtTheStore)
            ASSERT_TRUE(QDir().mkdir(place));
        else
            watch.emplace(place);
        QString told;
        try {
            if (c.write)
                settings.setDefaultEDISusin(1);
            else
                (void)settings.DefaultEDISusin();
        } catch (const FileError& e) {
            // The refusal comes as a FileError, and its description is what the checks below look
            // at.
            told = e.description();
        }
        if (watch) {
            // The message ties a release of the watch to the store waiting on the FIFO; the FIFO
            // must also still stand.
            EXPECT_FALSE(watch->released()) << "the store waited on the FIFO";
            EXPECT_TRUE(watch->standing());
        }
        // The description names the planted path exactly once and says it is not a regular file.
        EXPECT_EQ(told.count(place), 1) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("일반 파일이 아닌 것"))) << told.toStdString();
        // The same look for whoever else reads the store.
        QString cause;
        // storeIsUsable must return false, and its cause must be the very text of the thrown
        // description.
        EXPECT_FALSE(clsUserSetting::storeIsUsable(&cause));
        EXPECT_EQ(cause, told);
        // The watch is dropped and both the file and the folder form are removed, so the next case
        // starts with nothing at that place.
        watch.reset();
        QFile::remove(place);
        QDir().rmdir(place);
    }
}

TEST(UserSettingStore, TheDefaultStoreIsNamedWhereThePlatformKeepsIt) {
    // With no store file set, the store path must equal the file QSettings uses natively at user
    // scope for that organisation and application name.
    clsUserSetting::setStoreFile(QString());
    const QSettings native(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                           QStringLiteral("Velmora"));
    EXPECT_EQ(clsUserSetting::storeFile(), native.fileName());
}
