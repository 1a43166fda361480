// What the claim-file run tells when it stops at the claim database or at a claim file: the
// heading, the advice to call the maker only for what the clinic cannot mend, and the file named
// once. All of it is chosen by the cause's kind and path, never by the cause's words.
#include "wizard/frmEDIWork060.h"

#include "platform/FileCause.h"

#include <gtest/gtest.h>

#include <cerrno>

using Kind = FileCause::Kind;

namespace {

// The heading every database-failure list must open with, whatever the cause's kind.
const QString kDataBaseHeading =
    QStringLiteral("청구용 데이터베이스를 만드는 도중 오류가 발생했습니다.");
// The heading every claim-file failure list must open with. The cause changes only the advice and
// the last line, never this heading.
const QString kFileHeading =
    QStringLiteral("청구서, 명세서 SAM 파일을 생성하는 도중 오류가 발생했습니다.");
// The advice line is expected only for causes the clinic cannot mend. When it is there, the list
// grows from two lines to three.
const QString kAskTheMaker = QStringLiteral("개발사로 문의하시기 바랍니다.");
// Stage text handed to ClaimDataBaseFailureLines. The database list must end with this stage
// followed by the cause's text in parentheses.
const QString kStage = QStringLiteral("청구용 청구서로 생성중...");
// Path given to every path-bearing cause. It ends in K020.1, the same name passed to
// ClaimFileFailureLines, so the count-once check catches the file being named twice.
const QString kNewFile = QStringLiteral("/clinic/tr/GEN_IN/.edi060-handover/new/K020.1");

} // namespace

// Each row pairs a FileCause factory's cause with whether the advice is expected. Every errno,
// stranger, in-use, replaced, journal and SQLite case expects none. EXDEV and a plain data fault
// expect it.
TEST(WizardFailureLines, EachKindGetsItsHeadingAdviceAndCause) {
    const struct {
        const char* name;
        FileCause::Cause cause;
        bool askTheMaker;
    } cases[] = {
        {"full disk", FileCause::ErrnoCause(ENOSPC, kNewFile), false},
        {"no permission", FileCause::ErrnoCause(EACCES, kNewFile), false},
        {"read-only disk", FileCause::ErrnoCause(EROFS, kNewFile), false},
        {"missing", FileCause::ErrnoCause(ENOENT, kNewFile), false},
        {"device error", FileCause::ErrnoCause(EIO, kNewFile), false},
        {"a stranger's link", FileCause::ErrnoCause(ELOOP, kNewFile), false},
        {"a stranger's object", FileCause::StrangerCause(kNewFile, QStringLiteral("FIFO")), false},
        {"in use", FileCause::InUseCause(kNewFile, QStringLiteral("database is locked")), false},
        {"not a regular file", FileCause::NotAFileCause(kNewFile, QStringLiteral("FIFO")), false},
        {"replaced", FileCause::ReplacedCause(kNewFile, QStringLiteral("파일")), false},
        {"stale journal", FileCause::StaleJournalCause(kNewFile, QString()), false},
        {"SQLite cannot open",
         FileCause::TextCause(QStringLiteral("unable to open database file"), kNewFile), false},
        {"an error no clerk can act on", FileCause::ErrnoCause(EXDEV, kNewFile), true},
        {"a fault of the data",
         FileCause::Plain(QStringLiteral("K0201 표 3번째 행의 금액 값이 비었거나 10바이트를 "
                                         "넘습니다")),
         true},
    };
    // Both builders are checked per case. The list runs heading, then advice only when askTheMaker
    // is set, then the cause line. For example, EXDEV gives three lines and ENOSPC gives two.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cause's own rendering, taken once, is what both lists must carry unchanged.
        const QString cause = c.cause.text();

        const QStringList database = frmEDIWork060::ClaimDataBaseFailureLines(kStage, c.cause);
        ASSERT_FALSE(database.isEmpty());
        EXPECT_EQ(database.first(), kDataBaseHeading);
        EXPECT_EQ(database.contains(kAskTheMaker), c.askTheMaker);
        EXPECT_EQ(database.last(), QStringLiteral("오류 단계: ") + kStage +
                                       QStringLiteral(" (원인: ") + cause + QLatin1Char(')'));
        EXPECT_EQ(database.size(), c.askTheMaker ? 3 : 2);

        // The name passed here is already the tail of kNewFile, so a cause with a path must not
        // get it a second time.
        const QStringList file =
            frmEDIWork060::ClaimFileFailureLines(QStringLiteral("K020.1"), c.cause);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_EQ(file.first(), kFileHeading);
        EXPECT_EQ(file.contains(kAskTheMaker), c.askTheMaker);
        EXPECT_EQ(file.size(), c.askTheMaker ? 3 : 2);
        // The file once: named by the cause's path, or named in front of a cause without it.
        EXPECT_EQ(file.last().count(QStringLiteral("K020.1")), 1) << file.last().toStdString();
        // Whether the file is named through the path or by a prefix, the cause's whole text must
        // still appear.
        EXPECT_TRUE(file.last().contains(cause)) << file.last().toStdString();
    }
}

// Words unlike any known sentence (the system's text in another language, a sentence worded
// anew) change neither the advice nor how the file is named.
TEST(WizardFailureLines, RewordedCausesAreToldByTheirKindAndPath) {
    // Each case also pins the exact last line of the claim-file list, showing how the file gets
    // named.
    const struct {
        const char* name;
        FileCause::Cause cause;
        bool askTheMaker;
        QString line;
    } cases[] = {
        {"a full disk told in German",
         {Kind::NoSpace, kNewFile, QStringLiteral("Kein Speicherplatz mehr verfügbar"), {}, {}},
         false,
         QStringLiteral("원인: 디스크 공간이 부족합니다: ") + kNewFile +
             QStringLiteral(" (Kein Speicherplatz mehr verfügbar)")},
        {"a stranger's object in new words",
         FileCause::Told(Kind::Stranger, kNewFile + QStringLiteral("에 낯선 것이 놓여 있습니다"),
                         kNewFile),
         false, QStringLiteral("원인: ") + kNewFile + QStringLiteral("에 낯선 것이 놓여 있습니다")},
        {"a refused write without a path",
         FileCause::Told(Kind::NoPermission, QStringLiteral("Zugriff verweigert")), false,
         QStringLiteral("오류 파일: K020.1 (원인: Zugriff verweigert)")},
        {"a data fault that quotes the system's words of a full disk",
         FileCause::Plain(QStringLiteral("비고에 No space left on device 라고 적혀 있습니다")),
         true,
         QStringLiteral("오류 파일: K020.1 (원인: 비고에 No space left on device 라고 적혀 "
                        "있습니다)")},
        {"a data fault that starts with the file's name",
         FileCause::Plain(QStringLiteral("K020.1: 값이 너무 깁니다")), true,
         QStringLiteral("오류 파일: K020.1 (원인: K020.1: 값이 너무 깁니다)")},
    };
    // Only the claim-file list's last line is compared exactly. The database list is checked for
    // the advice alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList file =
            frmEDIWork060::ClaimFileFailureLines(QStringLiteral("K020.1"), c.cause);
        EXPECT_EQ(file.contains(kAskTheMaker), c.askTheMaker);
        // With a path, the line is "원인:" plus the cause's text, and a NoSpace cause also adds its
        // fixed wording and the system words in parentheses. Without a path, "오류 파일: K020.1" goes
        // in front even when the text already starts with that name.
        EXPECT_EQ(file.last(), c.line);
        const QStringList database = frmEDIWork060::ClaimDataBaseFailureLines(kStage, c.cause);
        // The database list follows the same kind rule. A data fault quoting full-disk words is
        // still Plain, so it still asks the maker.
        EXPECT_EQ(database.contains(kAskTheMaker), c.askTheMaker);
    }
}
