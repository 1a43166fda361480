#include "DialogTestSupport.h"
#include "dialogs/modDialogSupport.h"

#include <QClipboard>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QtTest/QTest>

using namespace dlgtest;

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
    QTest::keyClicks(&box, "123456");
    EXPECT_EQ(box.text(), QStringLiteral("1234"));

    box.setText(QStringLiteral("abcdef")); // put in by the program
    EXPECT_EQ(box.text(), QStringLiteral("abcdef"));
    box.end(false);
    QTest::keyClicks(&box, "g");
    EXPECT_EQ(box.text(), QStringLiteral("abcdef"));
    // Replacing two characters by three: no longer than before, so it may stay that long.
    box.setSelection(0, 2);
    QApplication::clipboard()->setText(QStringLiteral("XYZ"));
    box.paste();
    EXPECT_EQ(box.text(), QStringLiteral("XYcdef"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), QStringLiteral("Xcdef"));
}

TEST(QtTranslations, QtsOwnDialogsSpeakKoreanWhenTheSystemHasTheTexts) {
    const QString path = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(path + QStringLiteral("/qtbase_ko.qm")))
        GTEST_SKIP() << "no qtbase_ko.qm under " << path.toStdString();
    EXPECT_TRUE(modGlobal::InstallQtTranslations());
    EXPECT_TRUE(modGlobal::InstallQtTranslations()); // once per process, the second call is free
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
