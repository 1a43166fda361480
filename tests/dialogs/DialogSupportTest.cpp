/*
 * Checks shared dialog helpers. LimitBytes caps what a user adds to a QLineEdit by a byte count in
 * which Hangul takes two bytes, while text the program sets stays as it is. InstallQtTranslations
 * loads Qt's own Korean texts, and clsGridColumns::CellText and AmountText format cells and
 * amounts the same under any locale. RunGuarded runs work and turns any exception into one message
 * through the MessageService. MakeActionButton and OnTicked give checkable buttons that run an
 * action once per tick.
 */
#include "DialogTestSupport.h"
#include "dialogs/modDialogSupport.h"
#include "platform/EdiError.h"
#include "platform/Services.h"

#include <QClipboard>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

using namespace dlgtest;

// The room left is the limit minus the bytes outside the selection. The paste is cut to the whole
// characters that fit, and the caret lands after the inserted part.
TEST(ByteLimitedBox, APasteIsCutToWhatStillFits) {
    struct Case {
        const char* what;
        int maxBytes;
        const char* before;
        int selStart, selLength; // the part the paste replaces; -1: the caret at the end
        const char* pasted;
        const char* after;
        int caret;
    };
    // In "over a selection", 8 bytes with "cd" selected in "abcdef" leave room for 4, so "XYZW"
    // fits, giving "abXYZWef" with the caret at 6. In "the same character", the caret at 3 shows
    // the caret follows the insertion point even when the text around it is identical.
    const Case cases[] = {
        {"fourteen digits into a 13-byte box", 13, "", -1, 0, "12345678901234", "1234567890123",
         13},
        {"fits whole", 13, "12", -1, 0, "345", "12345", 5},
        {"Hangul counts two bytes", 5, "a", -1, 0, "가나다", "a가나", 3},
        {"never half a syllable", 4, "abc", -1, 0, "가", "abc", 3},
        {"into the middle", 6, "abcd", 2, 0, "XYZ", "abXYcd", 4},
        {"over a selection", 8, "abcdef", 2, 2, "XYZWV", "abXYZWef", 6},
        {"the same character as the text around it", 4, "aa", 1, 0, "aaa", "aaaa", 3},
        {"a full box takes nothing", 3, "abc", -1, 0, "d", "abc", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit box;
        box.setText(QString::fromUtf8(c.before));
        modDialogSupport::LimitBytes(&box, c.maxBytes);
        if (c.selStart < 0)
            box.end(false);
        else
            box.setSelection(c.selStart, c.selLength);
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        box.paste();
        EXPECT_EQ(box.text(), QString::fromUtf8(c.after));
        EXPECT_EQ(box.cursorPosition(), c.caret);
    }
}

TEST(ByteLimitedBox, TypingStopsAtTheLimitAndTheProgramsTextIsNotCut) {
    QLineEdit box;
    modDialogSupport::LimitBytes(&box, 4);
    // Each typed key goes through the same limit, so only four of the six digits get in.
    QTest::keyClicks(&box, "123456");
    EXPECT_EQ(box.text(), QStringLiteral("1234"));

    // Text set by the program is not cut, though its six bytes exceed the limit of four.
    box.setText(QStringLiteral("abcdef")); // put in by the program
    EXPECT_EQ(box.text(), QStringLiteral("abcdef"));
    box.end(false);
    // Once the text is over the limit, a typed character is refused outright.
    QTest::keyClicks(&box, "g");
    EXPECT_EQ(box.text(), QStringLiteral("abcdef"));
    // Replacing two characters by three: no longer than before, so it may stay that long.
    box.setSelection(0, 2);
    QApplication::clipboard()->setText(QStringLiteral("XYZ"));
    box.paste();
    EXPECT_EQ(box.text(), QStringLiteral("XYcdef"));
    // Deleting is allowed even while the text stays over the limit.
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), QStringLiteral("Xcdef"));
}

TEST(QtTranslations, QtsOwnDialogsSpeakKoreanWhenTheSystemHasTheTexts) {
    const QString path = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Skips where the system has no Korean catalogue for Qt, as there would be nothing to load.
    if (!QFile::exists(path + QStringLiteral("/qtbase_ko.qm")))
        GTEST_SKIP() << "no qtbase_ko.qm under " << path.toStdString();
    EXPECT_TRUE(modGlobal::InstallQtTranslations());
    EXPECT_TRUE(modGlobal::InstallQtTranslations()); // once per process, the second call is free
    // A translated Cancel differs from the English source text.
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// Each case must give the same text under four locales, including ones with other group separators
// and date orders.
TEST(GridCells, DatesAndAmountsShowOneWayWhateverTheLocale) {
    using Kind = clsGridColumns::Kind;
    struct Case {
        QVariant value;
        Kind kind;
        const char* shown;
    };
    // Date shows yyyy-MM-dd for dates, date-times or parseable text, and passes other text
    // through. Amount groups thousands with commas, drops a whole double's ".0", and shows null or
    // empty as empty. Number keeps digits and decimals ungrouped, and Text keeps leading zeros.
    const Case cases[] = {
        {QDate(2005, 3, 5), Kind::Date, "2005-03-05"},
        {QDate(2005, 3, 5), Kind::Text, "2005-03-05"},
        {QDateTime(QDate(2005, 3, 5), QTime(13, 5)), Kind::Date, "2005-03-05"},
        {QStringLiteral("2005-03-05 00:00:00"), Kind::Date, "2005-03-05"},
        {QStringLiteral("not a date"), Kind::Date, "not a date"},
        {1234567, Kind::Amount, "1,234,567"},
        {-1500, Kind::Amount, "-1,500"},
        {999, Kind::Amount, "999"},
        {qint64(123456789012), Kind::Amount, "123,456,789,012"},
        {QStringLiteral("123450"), Kind::Amount, "123,450"},
        {QString(), Kind::Amount, ""},
        {QVariant(), Kind::Amount, ""},
        {35000.0, Kind::Amount, "35,000"},
        {1234567, Kind::Number, "1234567"},
        {0.9512345, Kind::Number, "0.9512345"},
        {12345, Kind::Text, "12345"},
        {QStringLiteral("00003"), Kind::Text, "00003"},
    };
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedKingdom),
                                  QLocale(QLocale::German), QLocale(QLocale::Korean)}) {
        DefaultLocale use(locale);
        for (const Case& c : cases)
            EXPECT_EQ(clsGridColumns::CellText(c.value, c.kind), QString::fromUtf8(c.shown))
                << locale.name().toStdString() << " " << c.shown;
    }
}

// ---- Amounts and guarded handlers ----

TEST(AmountText, ThousandsGroupedAndZeroShown) {
    // Zero is shown as "0" rather than left blank.
    EXPECT_EQ(modDialogSupport::AmountText(0), QStringLiteral("0"));
    EXPECT_EQ(modDialogSupport::AmountText(999), QStringLiteral("999"));
    EXPECT_EQ(modDialogSupport::AmountText(1000), QStringLiteral("1,000"));
    EXPECT_EQ(modDialogSupport::AmountText(-1234567), QStringLiteral("-1,234,567"));
}

namespace {
// A message service whose every call throws, to show that a failure while reporting an error is
// also kept inside RunGuarded.
class SilentFailure : public MessageService {
public:
    void notice(const QString&, const QStringList&, Icon) override { throw 42; }
    bool ask(const QString&, const QStringList&, bool, Icon) override { throw 42; }
};
} // namespace

TEST(RunGuarded, WorkWithoutErrorShowsNothing) {
    FakeServices services;
    const auto& messages = services.messages();
    bool ran = false;
    modDialogSupport::RunGuarded(QStringLiteral("제목"), [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(messages.shown().isEmpty());
}

// With no style, the message is the exception text alone under the given title.
TEST(RunGuarded, ByDefaultTheCauseAloneWithTheInformationIcon) {
    FakeServices services;
    const auto& messages = services.messages();
    modDialogSupport::RunGuarded(QStringLiteral("제목"),
                                 [] { throw DatabaseError(QStringLiteral("원인")); });
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().at(0).title, QStringLiteral("제목"));
    EXPECT_EQ(messages.shown().at(0).text, QStringLiteral("원인"));
    EXPECT_EQ(messages.shown().at(0).icon, MessageService::Icon::Information);
}

// The lead line goes before the cause, joined by a newline, and the hook runs before any message
// is shown.
TEST(RunGuarded, AStyleGivesItsIconLeadAndRunsItsHookFirst) {
    FakeServices services;
    const auto& messages = services.messages();
    modDialogSupport::GuardStyle style;
    style.icon = MessageService::Icon::Warning;
    style.lead = QStringLiteral("앞줄");
    int shownBeforeHook = -1;
    style.onError = [&] { shownBeforeHook = static_cast<int>(messages.shown().size()); };
    modDialogSupport::RunGuarded(
        QStringLiteral("제목"), [] { throw std::runtime_error("cause"); }, style);
    EXPECT_EQ(shownBeforeHook, 0);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().at(0).text, QStringLiteral("앞줄\ncause"));
    EXPECT_EQ(messages.shown().at(0).icon, MessageService::Icon::Warning);
}

// A thrown int has no text, so the generic unknown-error text is shown.
TEST(RunGuarded, NothingLeavesItNotEvenAFailureToTell) {
    FakeServices services;
    {
        // The reference to the fake's messages stays inside this block and is not used after the
        // service is replaced below.
        const auto& messages = services.messages();
        EXPECT_NO_THROW(modDialogSupport::RunGuarded(QStringLiteral("제목"), [] { throw 7; }));
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.shown().at(0).text, QStringLiteral("알 수 없는 오류"));
    }
    // Even with the replacement throwing from both calls, nothing escapes RunGuarded.
    Services::setMessages(std::make_shared<SilentFailure>());
    EXPECT_NO_THROW(modDialogSupport::RunGuarded(QStringLiteral("제목"), [] { throw 7; }));
}

// The button is checkable with input methods off. OnTicked unchecks it before running the action,
// so one tick runs the action once and leaves the button unticked.
TEST(ActionButton, TickingRunsTheActionOnceAndUnticksFirst) {
    QWidget window;
    QPushButton* bare = modDialogSupport::MakeActionButton(&window, QStringLiteral("cmdBare"),
                                                           QStringLiteral("실행"));
    EXPECT_EQ(bare->objectName(), QStringLiteral("cmdBare"));
    EXPECT_TRUE(bare->isCheckable());
    EXPECT_FALSE(bare->testAttribute(Qt::WA_InputMethodEnabled));
    int runs = 0;
    bool tickedDuringAction = true;
    modDialogSupport::OnTicked(bare, &window, [&] {
        ++runs;
        tickedDuringAction = bare->isChecked();
    });
    bare->setChecked(true);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(tickedDuringAction);
    EXPECT_FALSE(bare->isChecked());

    int actedRuns = 0;
    // An action handed to MakeActionButton runs on click, and the button also ends unticked.
    QPushButton* acting = modDialogSupport::MakeActionButton(
        &window, QStringLiteral("cmdActing"), QStringLiteral("실행"), [&] { ++actedRuns; });
    acting->click();
    EXPECT_EQ(actedRuns, 1);
    EXPECT_FALSE(acting->isChecked());
}
