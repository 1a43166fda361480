/*
 * Tests the special-item entry window both as a set of pure checks and as a live dialog. The first
 * two tests call the static clsTugJungEntry::Check, Code and Heading directly. The rest open
 * frmEDIManInfo's sibling frmEditTugJung through a ModalScript, whose lambda drives the modal
 * window until the call below it returns. The statement level is opened through
 * IEditTugJungDialog::instance().GetNewItem4Myeong and the line level through the static
 * GetNewItem4Jul. Each level shows five pages, and each confirm checks only the page in view.
 * Cancelling leaves the caller's code and contents untouched.
 */
#include "DialogTestSupport.h"
#include "dialogs/IEditTugJungDialog.h"
#include "dialogs/clsTugJungEntry.h"
#include "dialogs/frmEditTugJung.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>

using namespace dlgtest;

namespace {

// The values are the tab indices of c1tabTugJung and the page arguments of Check, so their order
// must match Code(p), which PagesCarryTheirCodesInOrder pins. The pages below JS009 form the
// statement level and the rest form the line level.
enum Page { MT001, MT002, MT005, MT998, MT999, JS009, JS010, JS011, JT002, JX999 };

// Holds one row of the table: the page's box values in box order, then either the expected content
// when ok is true or the expected message when it is false.
struct CheckCase {
    const char* what;
    int page;
    QStringList values;
    bool ok;
    QString contentOrMessage;
};

// Repeats one Hangul syllable. The byte limits count each syllable as two bytes, so hangul(350) is
// 700 bytes and hangul(351) is 702.
QString hangul(int syllables) {
    return QString(syllables, QChar(0xAC00));
}

} // namespace

// Check returns ok with the normalised content, or a failure message and a title. JS009 takes up
// to 350 syllables (700 bytes) but refuses 351. Text that is blank after trimming counts as empty.
// Each line break becomes one blank, and CR LF counts as a single break. JS010 takes exactly four
// digits with an hour of 00 to 23 and minutes of 00 to 59, so "2400", "0960" and the three-digit
// "930" all fail.
TEST(TugJungEntry, ChecksAndContentsPerCode) {
    const QString title998 = QStringLiteral("전액본인부담 진료(조제) 내역 확인");
    // The MT998 values are kind, code, dose, days and name, joined with '/'. The code is
    // left-aligned in nine characters ("A1" plus seven blanks), the dose is right-aligned in five
    // (" 1.25", "    0") and the days in three ("  3", " 10"). Decimals are kept as typed. A third
    // dose decimal passes only when it is zero ("1.250" passes, "1.255" fails).
    const CheckCase cases[] = {
        {"MT001 capital", MT001, {" V "}, true, "V"},
        {"MT001 lower case",
         MT001,
         {"v"},
         false,
         "설정된 상해외인 내용이 정당하지 않습니다. 다시 확인하십시오."},
        {"MT002 known", MT002, {" V001 "}, true, "V001"},
        {"MT002 unknown",
         MT002,
         {"V002"},
         false,
         "설정된 특정기호 내용이 정당하지 않습니다. 다시 확인하십시오."},
        {"MT005 thirteen", MT005, {"8001011234567"}, true, "8001011234567"},
        {"MT005 twelve",
         MT005,
         {"800101123456"},
         false,
         "설정된 주민번호 형식이 정당하지 않습니다. 다시 확인하십시오."},
        {"MT005 not only digits",
         MT005,
         {"80010112345.6"},
         false,
         "설정된 주민번호 형식이 정당하지 않습니다. 다시 확인하십시오."},
        {"MT998 full",
         MT998,
         {"3", "A1234", "1.25", "3", "준용"},
         true,
         "3/A1234    / 1.25/  3/준용"},
        {"MT998 empty name", MT998, {"3", "A1", "1.50", "10", ""}, true, "3/A1       / 1.50/ 10/"},
        {"MT998 dose zero, trailing zero decimals",
         MT998,
         {"3", "A1", "1.250", "3.0", ""},
         true,
         "3/A1       /1.250/3.0/"},
        {"MT998 dose 0", MT998, {"3", "A1", "0", "1", ""}, true, "3/A1       /    0/  1/"},
        {"MT998 kind two chars",
         MT998,
         {"33", "A1", "1", "1", ""},
         false,
         "코드구분의 형식이 정당하지 않습니다. 다시 확인하십시오."},
        {"MT998 code too long",
         MT998,
         {"3", "A12345678X", "1", "1", ""},
         false,
         "코드의 형식이 정당하지 않습니다. 다시 확인하십시오."},
        {"MT998 dose three decimals",
         MT998,
         {"3", "A1", "1.255", "1", ""},
         false,
         "1일투여량(실시횟수) 형식이 정당하지 않습니다. 다시 확인하십시오."},
        {"MT998 days not whole",
         MT998,
         {"3", "A1", "1", "2.5", ""},
         false,
         "총투여일수(실시횟수) 형식이 정당하지 않습니다. 다시 확인하십시오."},
        {"MT998 name too long",
         MT998,
         {"3", "A1", "1", "1", hangul(101)},
         false,
         "준용명의 길이가 200bytes를 넘었습니다. 다시 확인하십시오."},
        {"MT999 full", MT999, {"1", "B22", "0.5", "3", "7"}, true, "1/B22      /  0.5/  3/  7"},
        {"MT999 dose",
         MT999,
         {"1", "B22", "x", "3", "7"},
         false,
         "1일투약량 형식이 정당하지 않습니다. 다시 확인하십시오."},
        {"MT999 times",
         MT999,
         {"1", "B22", "1", "", "7"},
         false,
         "1일투여횟수 형식이 정당하지 않습니다. 다시 확인하십시오."},
        {"MT999 days",
         MT999,
         {"1", "B22", "1", "3", "1.5"},
         false,
         "총투약일수 형식이 정당하지 않습니다. 다시 확인하십시오."},
        {"JS009 700 bytes", JS009, {hangul(350)}, true, hangul(350)},
        {"JS009 702 bytes",
         JS009,
         {hangul(351)},
         false,
         "준용명의 길이가 700bytes를 넘었습니다. 다시 확인하십시오."},
        {"JS009 blanks only",
         JS009,
         {"   "},
         false,
         "준용명 내역이 비어있습니다. 다시 확인하십시오."},
        {"JS009 line break", JS009, {"a\nb"}, true, "a b"},
        {"JS009 CR LF", JS009, {"a\r\nb"}, true, "a b"},
        {"JS009 ending with a break", JS009, {" a\n "}, true, "a "},
        {"JS010 2359", JS010, {"2359"}, true, "2359"},
        {"JS010 0000", JS010, {"0000"}, true, "0000"},
        {"JS010 2400",
         JS010,
         {"2400"},
         false,
         "야간시간의 형식이 정당하지 않습니다. 다시 확인하십시오."},
        {"JS010 0960",
         JS010,
         {"0960"},
         false,
         "야간시간의 형식이 정당하지 않습니다. 다시 확인하십시오."},
        {"JS010 930",
         JS010,
         {"930"},
         false,
         "야간시간의 형식이 정당하지 않습니다. 다시 확인하십시오."},
        {"JS011 empty", JS011, {""}, false, "침술 혈자리 내역이 비어있습니다. 다시 확인하십시오."},
        {"JT002 long",
         JT002,
         {hangul(351)},
         false,
         "진찰료 내용의 길이가 700bytes를 넘었습니다. 다시 확인하십시오."},
        {"JX999 empty",
         JX999,
         {" "},
         false,
         "진료내역 참고사항 내역이 비어있습니다. 다시 확인하십시오."},
        {"JX999 text", JX999, {"참고"}, true, "참고"},
    };
    // SCOPED_TRACE names the row that fails. A passing row is judged by its content only, and a
    // failing row by its message only.
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        const clsTugJungEntry::Result r = clsTugJungEntry::Check(c.page, c.values);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(c.ok ? r.content : r.message, c.contentOrMessage);
    }
    // The title is filled in when a check fails, and it differs per page. Here the dose "x" fails
    // on MT998.
    EXPECT_EQ(clsTugJungEntry::Check(MT998, {"3", "A1", "x", "1", ""}).title, title998);
    EXPECT_EQ(clsTugJungEntry::Check(MT001, {"v"}).title, QStringLiteral("상해외인 확인"));
    EXPECT_EQ(clsTugJungEntry::Check(JS010, {"9999"}).title, QStringLiteral("야간시간 확인"));
}

// Code gives each page its code in tab order, and Heading joins that code and the page's name with
// " : ".
TEST(TugJungEntry, PagesCarryTheirCodesInOrder) {
    QStringList codes;
    for (int p = 0; p < clsTugJungEntry::PageCount; ++p)
        codes << clsTugJungEntry::Code(p);
    EXPECT_EQ(codes, (QStringList{"MT001", "MT002", "MT005", "MT998", "MT999", "JS009", "JS010",
                                  "JS011", "JT002", "JX999"}));
    EXPECT_EQ(clsTugJungEntry::Heading(MT998),
              QStringLiteral("MT998 : 전액본인부담 진료(조제) 내역"));
}

TEST(EditTugJungWindow, StatementLevelConfirmsTheCurrentPageOnly) {
    FakeServices services;
    QString code = "old", contents = "old";
    ModalScript<frmEditTugJung> script([&](frmEditTugJung& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("특정내역 관리"));
        auto* tabs = child<QTabWidget>(dlg, "c1tabTugJung");
        // The statement level opens on MT001 with only its first five tabs visible.
        EXPECT_EQ(tabs->currentIndex(), MT001);
        for (int p = 0; p < clsTugJungEntry::PageCount; ++p)
            EXPECT_EQ(tabs->isTabVisible(p), p < JS009) << p;
        // Something wrong typed on MT998 does not matter while MT001 is in view.
        child<QLineEdit>(dlg, "txtMT998(0)")->setText("xx");
        child<QLineEdit>(dlg, "txtSangHae")->setText("v");
        // F12 checks only the current page, so the bad MT998 text is ignored. The lower-case "v"
        // fails, which shows a message and keeps the window open.
        QTest::keyClick(&dlg, Qt::Key_F12);
        EXPECT_TRUE(dlg.isVisible());
        child<QLineEdit>(dlg, "txtSangHae")->setText("V");
        // The capital "V" passes and closes the window. A success shows no message, which is why
        // exactly one message is expected below.
        QTest::keyClick(&dlg, Qt::Key_F12);
    });
    EXPECT_TRUE(IEditTugJungDialog::instance().GetNewItem4Myeong(code, contents));
    EXPECT_EQ(code, QStringLiteral("MT001"));
    EXPECT_EQ(contents, QStringLiteral("V"));
    // This single message is the MT001 failure, shown with its page title and the information
    // icon.
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown()[0].title, QStringLiteral("상해외인 확인"));
    EXPECT_EQ(services.messages().shown()[0].icon, MessageService::Icon::Information);
}

TEST(EditTugJungWindow, FourteenDigitsPastedIntoTheResidentNumberKeepTheFirstThirteen) {
    FakeServices services;
    QString code = "old", contents = "old";
    ModalScript<frmEditTugJung> script([&](frmEditTugJung& dlg) {
        // The current tab decides which page is checked on confirm.
        child<QTabWidget>(dlg, "c1tabTugJung")->setCurrentIndex(MT005);
        auto* jumin = child<QLineEdit>(dlg, "txtJumin");
        jumin->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("80010112345678"));
        // The box keeps only thirteen characters, so the fourteenth pasted digit is dropped.
        jumin->paste();
        EXPECT_EQ(jumin->text(), QStringLiteral("8001011234567"));
        QTest::keyClick(&dlg, Qt::Key_F12);
    });
    EXPECT_TRUE(IEditTugJungDialog::instance().GetNewItem4Myeong(code, contents));
    EXPECT_EQ(code, QStringLiteral("MT005"));
    EXPECT_EQ(contents, QStringLiteral("8001011234567"));
    // A valid confirm shows no message at all.
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

TEST(EditTugJungWindow, KeyFiltersAndLineLevelPages) {
    FakeServices services;
    QString code = "old", contents = "old";
    ModalScript<frmEditTugJung> script([&](frmEditTugJung& dlg) {
        auto* tabs = child<QTabWidget>(dlg, "c1tabTugJung");
        // The line level opens on JS009 with the statement pages hidden, yet their boxes still
        // exist and still filter keys.
        EXPECT_EQ(tabs->currentIndex(), JS009);
        EXPECT_FALSE(tabs->isTabVisible(MT001));
        auto* yagan = child<QLineEdit>(dlg, "txtYagan");
        // The night-time box takes digits only, so the letters and the colon are dropped.
        QTest::keyClicks(yagan, "2a3b:59");
        EXPECT_EQ(yagan->text(), QStringLiteral("2359"));
        // A fifth character is refused.
        QTest::keyClicks(yagan, "1");
        EXPECT_EQ(yagan->text(), QStringLiteral("2359")); // four characters at most
        auto* dose = child<QLineEdit>(dlg, "txtMT999(2)");
        // A second decimal point is refused, so "1.2.5" keeps "1.25".
        QTest::keyClicks(dose, "1.2.5");
        EXPECT_EQ(dose->text(), QStringLiteral("1.25"));
        // The name box takes 100 bytes: 50 syllables.
        auto* name = child<QLineEdit>(dlg, "txtMT998(4)");
        name->setFocus();
        typeText(name, hangul(51));
        EXPECT_EQ(name->text(), hangul(50));
        // Switching to JS010 makes it the checked page, so the name typed on MT998 plays no part.
        tabs->setCurrentIndex(JS010);
        QTest::keyClick(&dlg, Qt::Key_F12);
    });
    EXPECT_TRUE(frmEditTugJung::GetNewItem4Jul(code, contents));
    EXPECT_EQ(code, QStringLiteral("JS010"));
    EXPECT_EQ(contents, QStringLiteral("2359"));
}

TEST(EditTugJungWindow, CancelKeepsTheArguments) {
    FakeServices services;
    // Three ways out are tried: F9, Escape and the window's close box.
    for (int way = 0; way < 3; ++way) {
        QString code = "old", contents = "old";
        ModalScript<frmEditTugJung> script([way](frmEditTugJung& dlg) {
            child<QPlainTextEdit>(dlg, "txtJunYong")->setPlainText("typed");
            if (way == 0)
                QTest::keyClick(&dlg, Qt::Key_F9);
            else if (way == 1)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                dlg.close();
        });
        // A cancel returns false, and the "old" values prove that neither argument was written.
        EXPECT_FALSE(frmEditTugJung::GetNewItem4Jul(code, contents)) << way;
        // A timeout would mean the window did not close by itself.
        EXPECT_FALSE(script.timedOut());
        EXPECT_EQ(code, QStringLiteral("old"));
        EXPECT_EQ(contents, QStringLiteral("old"));
    }
}

// The five pages of either level are reached by their tabs alone: every tab of the level lies
// whole inside the tab strip, with its code readable, and no scroll arrow stands in for one. The
// statement level's pages are the narrower ones, so its window would otherwise be too small for
// its tabs.
TEST(EditTugJungWindow, EveryTabOfTheLevelIsInSightWithoutArrows) {
    FakeServices services;
    const struct {
        const char* level;
        bool bLineLevel;
        int firstPage;
    } cases[] = {{"statement level", false, MT001}, {"line level", true, JS009}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        QString code, contents;
        ModalScript<frmEditTugJung> script([&](frmEditTugJung& dlg) {
            auto* tabs = child<QTabWidget>(dlg, "c1tabTugJung");
            QTabBar* bar = tabs->tabBar();
            QStringList shown;
            // Each level's pages are consecutive, so the statement level covers indices 0 to 4 and
            // the line level covers 5 to 9.
            for (int p = c.firstPage; p < c.firstPage + 5; ++p) {
                ASSERT_TRUE(tabs->isTabVisible(p)) << p;
                const QRect r = bar->tabRect(p);
                // A tab rectangle that reaches past the strip means the tab is cut off.
                EXPECT_TRUE(bar->rect().contains(r))
                    << tabs->tabText(p).toStdString() << " at " << r.x() << "+" << r.width()
                    << " in a strip " << bar->width() << " wide";
                // A tab narrower than its text's advance would show an elided code.
                EXPECT_GE(r.width(), bar->fontMetrics().horizontalAdvance(tabs->tabText(p)))
                    << tabs->tabText(p).toStdString();
                shown << tabs->tabText(p);
            }
            EXPECT_EQ(shown.size(), 5);
            // The tab bar's scroll arrows are QToolButton children, so a visible one means the
            // tabs overflow.
            for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
                EXPECT_FALSE(arrow->isVisible()) << "a scroll arrow is shown";
            // F9 cancels so that each case ends without writing anything.
            QTest::keyClick(&dlg, Qt::Key_F9);
        });
        if (c.bLineLevel) {
            EXPECT_FALSE(frmEditTugJung::GetNewItem4Jul(code, contents));
        } else {
            EXPECT_FALSE(frmEditTugJung::GetNewItem4Myeong(code, contents));
        }
        // seen() proves the script ran, so the checks above were made.
        EXPECT_TRUE(script.seen());
        EXPECT_FALSE(script.timedOut());
    }
}
