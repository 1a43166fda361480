/*
 * Tests FileCause's string helpers. WordsFor picks a clerk's sentence for a system or SQLite text,
 * and OfText or OfErrno put it before the path and the system's text in brackets. IsPlaceProblem
 * and HasWords recognise such sentences again. KindAt and Stranger name an object at a path by its
 * own kind, and WriteAll is checked to refuse a write a full disk would cut short.
 */
#include "platform/FileCause.h"
#include "support/SmallDisk.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

TEST(FileCause, TheClerksWordsComeFirstThenThePathAndTheSystemsText) {
    struct Case {
        const char* text;
        // An empty entry marks a text with no clerk's sentence. OfText then gives only "path
        // (text)", and IsPlaceProblem rejects it.
        const char* words; // "" when the text is none the clerk can act on
    };
    const Case cases[] = {
        {"No space left on device", "디스크 공간이 부족합니다"},
        {"Failure to write block: No space left on device", "디스크 공간이 부족합니다"},
        {"database or disk is full Unable to fetch row", "디스크 공간이 부족합니다"},
        {"Permission denied", "쓰기 또는 읽기 권한이 없습니다"},
        {"Operation not permitted", "쓰기 또는 읽기 권한이 없습니다"},
        {"attempt to write a readonly database Unable to fetch row",
         "쓰기 또는 읽기 권한이 없습니다"},
        {"Read-only file system", "읽기 전용 디스크입니다"},
        {"unable to open database file Error opening database",
         "데이터베이스 파일을 열 수 없습니다. 파일과 그 폴더의 권한을 확인하십시오"},
        {"no such table: K0201", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const QString words = QString::fromUtf8(c.words);
        const QString told = FileCause::OfText(text, QStringLiteral("/x/EDI_DATA_060/H010"));
        // Recognised phrases still count inside longer texts, such as a "Failure to write block: "
        // prefix or SQLite's trailing "Unable to fetch row".
        EXPECT_EQ(FileCause::WordsFor(text), words);
        if (words.isEmpty()) {
            EXPECT_EQ(told, QStringLiteral("/x/EDI_DATA_060/H010 (") + text + QLatin1Char(')'));
            // A driver's text such as a missing table is not something the clinic can fix at the
            // place.
            EXPECT_FALSE(FileCause::IsPlaceProblem(told));
        } else {
            EXPECT_EQ(told,
                      words + QStringLiteral(": /x/EDI_DATA_060/H010 (") + text + QLatin1Char(')'));
            EXPECT_TRUE(FileCause::IsPlaceProblem(told));
            EXPECT_TRUE(FileCause::HasWords(told));
        }
    }
    // The expected sentence holds the English strerror text, so this line assumes an English
    // locale.
    EXPECT_EQ(FileCause::OfErrno(ENOSPC, QStringLiteral("/x")),
              QStringLiteral("디스크 공간이 부족합니다: /x (No space left on device)"));
    const QString inUse =
        FileCause::InUse(QStringLiteral("/x/EDIDICT060.MDB"), QStringLiteral("database is locked"));
    EXPECT_EQ(inUse, QStringLiteral("/x/EDIDICT060.MDB 파일을 다른 프로그램이 사용하고 있습니다. "
                                    "잠시 후에 다시 시도하십시오 (database is locked)"));
    // InUse puts the path first rather than the words, yet IsPlaceProblem still accepts it.
    EXPECT_TRUE(FileCause::IsPlaceProblem(inUse));
}

TEST(FileCause, StrangersAreNamedByKindWithoutFollowingALink) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(folder).constData(), QFile::encodeName(link).constData()),
              0);
    // A real folder made with mode 0700 is named as a folder.
    EXPECT_EQ(FileCause::KindAt(folder), QStringLiteral("폴더"));
    EXPECT_EQ(FileCause::KindAt(fifo), QStringLiteral("FIFO"));
    // The link points at a folder, yet KindAt names a link, so it looks at the name itself rather
    // than its target.
    EXPECT_EQ(FileCause::KindAt(link), QStringLiteral("심볼릭 링크"));
    // Nothing at the path gives an empty QString.
    EXPECT_EQ(FileCause::KindAt(dir.filePath(QStringLiteral("nothing"))), QString());
    EXPECT_EQ(FileCause::Stranger(fifo),
              fifo + QStringLiteral("에 모듈이 만들지 않은 FIFO가 있습니다. 병원 전산 담당자가 "
                                    "이것을 다른 곳으로 옮긴 뒤에 다시 진행하십시오."));
    // A stranger's sentence counts as a place problem too.
    EXPECT_TRUE(FileCause::IsPlaceProblem(FileCause::Stranger(fifo)));
}

// Each kind a stranger's object is named by takes the particle its last sound asks for.
TEST(FileCause, EachKindTakesItsOwnParticle) {
    const struct {
        const char* kind;
        const char* said;
    } cases[] = {
        {"파일", "파일이 있습니다"},      {"폴더", "폴더가 있습니다"},
        {"FIFO", "FIFO가 있습니다"},      {"장치", "장치가 있습니다"},
        {"소켓", "소켓이 있습니다"},      {"심볼릭 링크", "심볼릭 링크가 있습니다"},
        {"", "알 수 없는 것이 있습니다"},
    };
    // Each kind is put into one Stranger sentence, which must use the particle that kind asks for.
    for (const auto& c : cases) {
        const QString told =
            FileCause::Stranger(QStringLiteral("/x/K020.2"), QString::fromUtf8(c.kind));
        // An empty kind is worded as an unknown thing, still with a fitting particle.
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.said))) << told.toStdString();
        // The generic "이(가)" form must never appear.
        EXPECT_FALSE(told.contains(QStringLiteral("이(가)"))) << told.toStdString();
        // The path appears exactly once in the sentence.
        EXPECT_EQ(told.count(QStringLiteral("/x/K020.2")), 1);
    }
}

// A nearly full disk takes part of a write without a word; the whole write is refused with the
// system's reason instead of a file cut short that looks written.
TEST(FileCause, WriteAllOnAFullDiskFailsWithTheSystemsReason) {
    SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    // After fill, the 64 KiB write below cannot fit.
    disk.fill(8192);
    QSaveFile file(disk.file(QStringLiteral("claim")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // WriteAll reports false instead of leaving a short write unnoticed.
    EXPECT_FALSE(FileCause::WriteAll(file, QByteArray(64 * 1024, 'x')));
    // The QSaveFile's errorString carries the system's text, which OfText turns into the full-disk
    // sentence.
    const QString told = FileCause::OfText(file.errorString(), file.fileName());
    EXPECT_TRUE(told.startsWith(QStringLiteral("디스크 공간이 부족합니다: ")))
        << told.toStdString();
    // Cancelling drops the temporary file, so nothing appears at the target name.
    file.cancelWriting();
    EXPECT_FALSE(QFile::exists(disk.file(QStringLiteral("claim"))));

    // Freeing the filler lets the same write succeed, which shows the failure above came from the
    // lack of room.
    disk.release();
    QSaveFile room(disk.file(QStringLiteral("claim")));
    ASSERT_TRUE(room.open(QIODevice::WriteOnly));
    EXPECT_TRUE(FileCause::WriteAll(room, QByteArray(64 * 1024, 'x')));
    // commit moves the written temporary into place under the target name.
    EXPECT_TRUE(room.commit());
    // All 64 KiB arrive, not a part.
    EXPECT_EQ(QFile(disk.file(QStringLiteral("claim"))).size(), 64 * 1024);
}
