/*
 * Tests the writer and receiver dialog, first through clsManInfoEntry's static checks and helpers,
 * then as a live window. The live tests open it through
 * IManInfoDialog::instance().GetCheongGuInfoByVersionAndCatagory with a format and an option. The
 * option decides which figure frames show, which figures are checked and which are returned. The
 * WriterDialog fixture gives each test a temporary settings store, the clinic identity in
 * modGlobal and a fixed date. The receiver that was confirmed last is kept in that store and read
 * back on the next opening. Failed checks and cancels leave the caller's outputs and the stored
 * receiver untouched.
 */
#include "DialogTestSupport.h"
#include "dialogs/IManInfoDialog.h"
#include "dialogs/clsManInfoEntry.h"
#include "dialogs/frmEDIManInfo.h"
#include "startup/clsUserSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace dlgtest;

namespace {

// Returns entries that pass every check under the given option, so each case changes only the
// field under test.
clsManInfoEntry::Entries goodEntries(int option) {
    clsManInfoEntry::Entries e;
    e.intChadungOption = option;
    e.strCheongGuNum = "12";
    e.strYoyanNo = "12345678";
    e.strCheongGuName = "김원장";
    e.strWriteSSN = "600101-1234567";
    e.strWriteName = "김원장";
    e.strDoctorCount = "1";
    e.strDayCount = "22";
    e.strChadungJisu = "0.95";
    return e;
}

// The clinic identity, the settings store and the clinic settings of one test.
class WriterDialog : public ::testing::Test {
protected:
    // Uses a temporary store and a fixed date of 2005-01-05, which the date box must show.
    void SetUp() override {
        clsUserSetting::setStoreFile(dir.filePath("store.ini"));
        modGlobal::strYoyanNo = "12345678";
        modGlobal::strWriterName = "김원장";
        modGlobal::strWriterSSN = "600101-1234567";
        services.clock().setToday(QDate(2005, 1, 5));
    }
    // Clears the globals and the store path so that no test leaks into the next.
    void TearDown() override {
        clsUserSetting::setStoreFile(QString());
        modGlobal::strYoyanNo.clear();
        modGlobal::strWriterName.clear();
        modGlobal::strWriterSSN.clear();
    }

    // Each output starts at a value the dialog never writes, so a test can tell which outputs were
    // overwritten.
    struct Out {
        QString yoyang = "y", cheongGuName = "c", name = "n", ssn = "s", susin = "r",
                title = "2004년 12월 보험 원청구";
        QDate date = QDate(1999, 1, 1);
        qint16 doctors = 0, days = 0;
        double jisu = 0;
        qint32 amount = 0;
        QString sungin = "keep", daeHaeng = "keep";
    };

    // The serial number 12 passed here is what txtCheongGuNum shows.
    bool open(int format, int option, Out& o) {
        return IManInfoDialog::instance().GetCheongGuInfoByVersionAndCatagory(
            nullptr, format, option, 12, o.yoyang, o.cheongGuName, o.name, o.ssn, o.date, o.susin,
            o.title, &o.doctors, &o.days, &o.jisu, &o.amount, &o.sungin, &o.daeHaeng);
    }

    QTemporaryDir dir;
    FakeServices services;
    TempDatabase db{"data/schema/master.sql"};
};

} // namespace

// Check runs its checks in order and returns the number of the first failure, 1 to 10, with its
// message. It returns 0 with an empty message when all pass. The order is serial, institution,
// claimant, resident number, writer, doctors, days, index, agency code and receiver.
TEST(ManInfoEntry, ChecksRunInOrderAndTheFirstFailureSpeaks) {
    struct Case {
        const char* what;
        int option;
        std::function<void(clsManInfoEntry::Entries&)> change;
        int failing;
        const char* message;
    };
    // Checks 6 and 7 run only under options 1 and 2, and check 8 only under option 2. "40000"
    // fails check 6 because it is above 32767. Underscore prompts count as unfilled digits.
    const Case cases[] = {
        {"all good", 1, [](auto&) {}, 0, ""},
        {"serial", 0, [](auto& e) { e.strCheongGuNum = ""; }, 1, "청구일련번호가 바르지 않습니다."},
        {"institution blank", 0, [](auto& e) { e.strYoyanNo = "  "; }, 2,
         "요양기관번호가 바르지 않습니다."},
        {"claimant", 0, [](auto& e) { e.strCheongGuName = " "; }, 3,
         "청구인 이름이 입력되지 않았습니다."},
        {"resident number prompts", 0, [](auto& e) { e.strWriteSSN = "600101-123456_"; }, 4,
         "작성자 주민등록번호 형식이 바르지 않습니다."},
        {"resident number empty", 0, [](auto& e) { e.strWriteSSN = "______-_______"; }, 4,
         "작성자 주민등록번호 형식이 바르지 않습니다."},
        {"writer", 0, [](auto& e) { e.strWriteName = ""; }, 5,
         "작성자 이름이 입력되지 않았습니다."},
        {"doctors", 1, [](auto& e) { e.strDoctorCount = ""; }, 6,
         "진료의사수는 숫자값으로 입력해야 합니다."},
        {"doctors beyond a 16-bit count", 2, [](auto& e) { e.strDoctorCount = "40000"; }, 6,
         "진료의사수는 숫자값으로 입력해야 합니다."},
        {"days", 2, [](auto& e) { e.strDayCount = "."; }, 7,
         "진료일수는 숫자값으로 입력해야 합니다."},
        {"index", 2, [](auto& e) { e.strChadungJisu = ""; }, 8,
         "차등지수는 숫자값으로 입력해야 합니다."},
        {"index not checked by option 1", 1, [](auto& e) { e.strChadungJisu = ""; }, 0, ""},
        {"no figure check in option 0", 0, [](auto& e) { e.strDoctorCount = ""; }, 0, ""},
        {"no figure check in option 3", 3, [](auto& e) { e.strDayCount = "x"; }, 0, ""},
        {"agency code", 0,
         [](auto& e) {
             // The agency code is checked only while the box is ticked, so an empty code with the
             // box unticked passes.
             e.bDaeHaengTicked = true;
             e.strDaeHaeng = " ";
         },
         9, "대행청구 단체 기호가 바르지 않습니다."},
        {"agency code unticked", 0, [](auto& e) { e.strDaeHaeng = ""; }, 0, ""},
        {"last receiver with a code", 0, [](auto& e) { e.intSusinIndex = 15; }, 0, ""},
        {"receiver 16 has no code", 0, [](auto& e) { e.intSusinIndex = 16; }, 10,
         "[근로복지공단(단독)] 수신처는 EDI 수신처 코드가 없어 청구 파일을 보낼 수 없습니다.\n"
         "건강보험심사평가원 본원이나 지원 가운데 하나를 수신처로 선택하십시오."},
        {"receiver 17 has no code", 0, [](auto& e) { e.intSusinIndex = 17; }, 10,
         "[근로복지공단(병행)] 수신처는 EDI 수신처 코드가 없어 청구 파일을 보낼 수 없습니다.\n"
         "건강보험심사평가원 본원이나 지원 가운데 하나를 수신처로 선택하십시오."},
        {"the writer's check comes first", 0,
         [](auto& e) {
             // With both the writer and the receiver wrong, check 5 is reported before check 10.
             e.strWriteName = "";
             e.intSusinIndex = 16;
         },
         5, "작성자 이름이 입력되지 않았습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsManInfoEntry::Entries e = goodEntries(c.option);
        c.change(e);
        QString message;
        EXPECT_EQ(clsManInfoEntry::Check(e, message), c.failing);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
    }
}

TEST(ManInfoEntry, FiguresReceiversAndTheApprovalToggle) {
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(clsManInfoEntry::RoundCount(clsManInfoEntry::LeadingNumber("2.5")), 2);
    EXPECT_EQ(clsManInfoEntry::RoundCount(clsManInfoEntry::LeadingNumber("3.5")), 4);
    // A leading blank is skipped before the number is read.
    EXPECT_EQ(clsManInfoEntry::LeadingNumber(" 12.75"), 12.75);
    // The index is written without trailing zeros, so 1 becomes "1".
    EXPECT_EQ(clsManInfoEntry::IndexText(0.9512345), QStringLiteral("0.9512345"));
    EXPECT_EQ(clsManInfoEntry::IndexText(1), QStringLiteral("1"));

    // There are eighteen receivers but only sixteen codes, so indices 16 and 17 map to an empty
    // code.
    EXPECT_EQ(clsManInfoEntry::Receivers().size(), 18);
    EXPECT_EQ(clsManInfoEntry::ReceiverCodes().size(), 16);
    EXPECT_EQ(clsManInfoEntry::ReceiverCode(0), QStringLiteral("10100001"));
    EXPECT_EQ(clsManInfoEntry::ReceiverCode(3), QStringLiteral("10100012"));
    EXPECT_EQ(clsManInfoEntry::ReceiverCode(15), QStringLiteral("10100072"));
    EXPECT_EQ(clsManInfoEntry::ReceiverCode(16), QString());
    EXPECT_EQ(clsManInfoEntry::ReceiverCode(17), QString());

    const QString nines(30, QLatin1Char('9'));
    // A blank or empty approval turns into thirty nines, and thirty nines turn into an empty
    // string.
    EXPECT_EQ(clsManInfoEntry::ToggleApproval(QString(30, QLatin1Char(' '))), nines);
    EXPECT_EQ(clsManInfoEntry::ToggleApproval(nines), QString());
    EXPECT_EQ(clsManInfoEntry::ToggleApproval(QString()), nines);

    // Only the dashed form is given to the masked box; thirteen bare digits yield an empty string.
    EXPECT_EQ(clsManInfoEntry::SsnForBox("600101-1234567"), QStringLiteral("600101-1234567"));
    EXPECT_EQ(clsManInfoEntry::SsnForBox("6001011234567"), QString());
}

TEST_F(WriterDialog, StoredReceiverOutsideTheListSelectsTheFirst) {
    struct Case {
        const char* stored;
        int index;
    };
    // A stored index is used only if it lies from 0 to 17; anything else, including text or an
    // empty value, selects 0.
    for (const Case& c : {Case{"5", 5}, Case{"17", 17}, Case{"18", 0}, Case{"-1", 0},
                          Case{"abc", 0}, Case{"", 0}}) {
        {
            // The inner scope destroys the QSettings, which writes the file before
            // StoredReceiverIndex reads it.
            QSettings store(dir.filePath("store.ini"), QSettings::IniFormat);
            store.setValue(QStringLiteral("원장실 설정/EDI 기본 수신처"),
                           QString::fromLatin1(c.stored));
        }
        EXPECT_EQ(clsManInfoEntry::StoredReceiverIndex(), c.index) << c.stored;
    }
}

TEST_F(WriterDialog, OptionOneReturnsRoundedCountsAndStoresTheReceiver) {
    Out o;
    o.doctors = 1;
    o.days = 20;
    ModalScript<frmEDIManInfo> script([](frmEDIManInfo& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("작성자 및 수신처 설정"));
        // Option 1 hides the agency page and the index frame but shows the doctor and day counts.
        EXPECT_FALSE(child<QTabWidget>(dlg, "c1tabWriterAndETC")->isTabVisible(1));
        EXPECT_TRUE(child<QGroupBox>(dlg, "ssfChadung")->isVisible());
        EXPECT_FALSE(child<QGroupBox>(dlg, "ssfChadungBowanChuga")->isVisible());
        EXPECT_EQ(child<QLineEdit>(dlg, "txtCheongGuNum")->text(), QStringLiteral("12"));
        EXPECT_EQ(child<QLineEdit>(dlg, "txtYoyanNo")->text(), QStringLiteral("12345678"));
        EXPECT_EQ(child<QLineEdit>(dlg, "txtWrite_SSN")->displayText(),
                  QStringLiteral("600101-1234567"));
        EXPECT_EQ(child<QDateEdit>(dlg, "dtpWrite_Date")->date(), QDate(2005, 1, 5));
        EXPECT_EQ(child<QLineEdit>(dlg, "txtDayCount")->text(), QStringLiteral("20"));
        auto* doctors = child<QLineEdit>(dlg, "txtDoctorCount");
        doctors->clear();
        // The second decimal point is refused, so the box keeps "2.5".
        QTest::keyClicks(doctors, "2.5.");
        EXPECT_EQ(doctors->text(), QStringLiteral("2.5"));
        child<QLineEdit>(dlg, "txtDayCount")->setText("21.5");
        child<QComboBox>(dlg, "cboSusinSelect")->setCurrentIndex(15);
        child<QLineEdit>(dlg, "txtDocTitle")->setText("  제목  ");
        // Ctrl+F12 confirms as well.
        QTest::keyClick(&dlg, Qt::Key_F12, Qt::ControlModifier);
    });
    EXPECT_TRUE(open(1, 1, o));
    // The counts are rounded half to even: 2.5 gives 2 and 21.5 gives 22.
    EXPECT_EQ(o.doctors, 2);
    EXPECT_EQ(o.days, 22);
    EXPECT_EQ(o.jisu, 0);
    // Receiver index 15 maps to its code, "10100072".
    EXPECT_EQ(o.susin, QStringLiteral("10100072"));
    // The title is returned trimmed.
    EXPECT_EQ(o.title, QStringLiteral("제목"));
    EXPECT_EQ(o.yoyang, QStringLiteral("12345678"));
    EXPECT_EQ(o.cheongGuName, QStringLiteral("김원장"));
    EXPECT_EQ(o.ssn, QStringLiteral("600101-1234567"));
    EXPECT_EQ(o.date, QDate(2005, 1, 5));
    // Format 1 returns an approval of thirty blanks.
    EXPECT_EQ(o.sungin, QString(30, QLatin1Char(' ')));
    EXPECT_EQ(o.daeHaeng, QStringLiteral("keep"));
    // Confirming stores the receiver, so the next opening selects it.
    EXPECT_EQ(clsUserSetting().DefaultEDISusin(), 15);

    // Opened again: the receiver confirmed last.
    ModalScript<frmEDIManInfo> again([](frmEDIManInfo& dlg) {
        // The stored index 15 is selected on reopening, and F9 then returns false.
        EXPECT_EQ(child<QComboBox>(dlg, "cboSusinSelect")->currentIndex(), 15);
        QTest::keyClick(&dlg, Qt::Key_F9);
    });
    EXPECT_FALSE(open(1, 1, o));
}

TEST_F(WriterDialog, OptionThreeShowsEverythingLockedAndReturnsNoFigure) {
    Out o;
    o.doctors = 2;
    o.days = 25;
    o.jisu = 0.9512345;
    o.amount = 123450;
    ModalScript<frmEDIManInfo> script([](frmEDIManInfo& dlg) {
        EXPECT_TRUE(child<QLineEdit>(dlg, "txtChadungCheongGu")->isVisible());
        EXPECT_EQ(child<QLineEdit>(dlg, "txtChadungJisu")->text(), QStringLiteral("0.9512345"));
        // Option 3 shows the amount with a thousands separator, and its figures are read-only, so
        // typing "9" changes nothing.
        EXPECT_EQ(child<QLineEdit>(dlg, "txtChadungCheongGu")->text(), QStringLiteral("123,450"));
        auto* doctors = child<QLineEdit>(dlg, "txtDoctorCount");
        EXPECT_TRUE(doctors->isReadOnly());
        QTest::keyClicks(doctors, "9");
        EXPECT_EQ(doctors->text(), QStringLiteral("2"));
        QTest::keyClick(&dlg, Qt::Key_F12);
    });
    // The figures come back exactly as they were passed in.
    EXPECT_TRUE(open(0, 3, o));
    EXPECT_EQ(o.doctors, 2);
    EXPECT_EQ(o.days, 25);
    EXPECT_EQ(o.jisu, 0.9512345);
    EXPECT_EQ(o.amount, 123450);
    EXPECT_EQ(o.sungin, QStringLiteral("keep")); // format 0 returns no approval number
}

TEST_F(WriterDialog, OptionTwoReturnsTheIndexAndHidesTheAmount) {
    Out o;
    o.jisu = 0.5;
    ModalScript<frmEDIManInfo> script([](frmEDIManInfo& dlg) {
        EXPECT_TRUE(child<QGroupBox>(dlg, "ssfChadungBowanChuga")->isVisible());
        EXPECT_FALSE(child<QLineEdit>(dlg, "txtChadungCheongGu")->isVisible());
        EXPECT_FALSE(child<QWidget>(dlg, "lblChadungCheongGu")->isVisible());
        EXPECT_EQ(child<QLineEdit>(dlg, "txtChadungJisu")->text(), QStringLiteral("0.5"));
        // Option 2 returns the index but not the amount, so the amount keeps its starting 0.
        child<QLineEdit>(dlg, "txtChadungJisu")->setText("0.975");
        child<QLineEdit>(dlg, "txtDoctorCount")->setText("1");
        child<QLineEdit>(dlg, "txtDayCount")->setText("22");
        QTest::keyClick(&dlg, Qt::Key_F12);
    });
    EXPECT_TRUE(open(1, 2, o));
    EXPECT_EQ(o.jisu, 0.975);
    EXPECT_EQ(o.doctors, 1);
    EXPECT_EQ(o.days, 22);
    EXPECT_EQ(o.amount, 0);
}

TEST_F(WriterDialog, AgencyCodeIsRequiredWhileTickedAndTheQuestionCanKeepTheWindowOpen) {
    // This setting opens the window with the agency box ticked and an empty code.
    db.exec("INSERT INTO t_HospSetup (HS_KEY, HS_Value) VALUES ('대행청구사용여부', '1'), "
            "('대행청구단체코드', '')");
    MasterConnection master(db.db());
    // The two questions are answered in order: No, then Yes.
    services.messages().scriptAnswers({false, true});
    Out o;
    bool openAfterNo = false;
    ModalScript<frmEDIManInfo> script([&](frmEDIManInfo& dlg) {
        EXPECT_TRUE(child<QTabWidget>(dlg, "c1tabWriterAndETC")->isTabVisible(1));
        auto* tick = child<QCheckBox>(dlg, "chkInputDaeHeang");
        auto* code = child<QLineEdit>(dlg, "txtInputDaeHaeng");
        EXPECT_TRUE(tick->isChecked());
        EXPECT_TRUE(code->isEnabled());
        QTest::keyClick(&dlg, Qt::Key_F12); // check 9
        code->setText("12345");
        QTest::keyClick(&dlg, Qt::Key_F12); // question answered No
        openAfterNo = dlg.isVisible();
        EXPECT_TRUE(tick->isChecked());
        // The approval number: Ctrl+Shift+left click toggles it, anything else does nothing.
        auto* sungin = child<QLineEdit>(dlg, "txtWrite_TestSungin");
        // Ctrl alone leaves the thirty blanks. Then the clicks go: blanks to nines on Ctrl+Shift,
        // nines to empty on Ctrl+Shift, and empty to nines on Ctrl+Shift+Alt.
        QTest::mouseClick(sungin, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(sungin->text(), QString(30, QLatin1Char(' ')));
        QTest::mouseClick(sungin, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::mouseClick(sungin, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::mouseClick(sungin, Qt::LeftButton,
                          Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        EXPECT_EQ(sungin->text(), QString(30, QLatin1Char('9')));
        QTest::keyClick(&dlg, Qt::Key_F12); // Yes
    });
    EXPECT_TRUE(open(2, 0, o));
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(o.daeHaeng, QStringLiteral("12345"));
    EXPECT_EQ(o.sungin, QString(30, QLatin1Char('9')));
    const auto& shown = services.messages().shown();
    // Three messages are shown: the check 9 failure, then the question answered No, then the one
    // answered Yes.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].title, QStringLiteral("작성자 정보 설정"));
    EXPECT_EQ(shown[0].text, QStringLiteral("대행청구 단체 기호가 바르지 않습니다."));
    EXPECT_TRUE(shown[1].question);
    EXPECT_EQ(shown[1].text,
              lines({"요양급여 비용을 대행청구로 청구하고자 합니다. 대행청구하는",
                     "요양기관이 맞다면 [예]를, 대행청구하는 요양기관이 아니면",
                     "[아니오]를 선택하십시오.", "요양급여 비용을 대행청구로 청구하시겠습니까?"}));
}

TEST_F(WriterDialog, UntickedAgencyBoxReturnsNoCode) {
    db.exec("INSERT INTO t_HospSetup (HS_KEY, HS_Value) VALUES ('대행청구사용여부', '0'), "
            "('대행청구단체코드', ' 777 ')");
    MasterConnection master(db.db());
    Out o;
    ModalScript<frmEDIManInfo> script([](frmEDIManInfo& dlg) {
        auto* code = child<QLineEdit>(dlg, "txtInputDaeHaeng");
        // The stored code is shown trimmed, and the box is disabled while unticked.
        EXPECT_EQ(code->text(), QStringLiteral("777"));
        EXPECT_FALSE(code->isEnabled());
        QTest::keyClick(&dlg, Qt::Key_F12);
    });
    EXPECT_TRUE(open(2, 0, o));
    // An unticked box returns an empty code; format 2 returns a blank approval.
    EXPECT_EQ(o.daeHaeng, QString());
    EXPECT_EQ(o.sungin, QString(30, QLatin1Char(' ')));
}

TEST_F(WriterDialog, CancelAfterAFailedCheckChangesNothing) {
    modGlobal::strWriterSSN = "6001011234567"; // the mask refuses it
    Out o;
    const Out before = o;
    ModalScript<frmEDIManInfo> script([](frmEDIManInfo& dlg) {
        // The mask cannot take the bare digits, so the box shows only its prompts.
        EXPECT_EQ(child<QLineEdit>(dlg, "txtWrite_SSN")->displayText(),
                  QStringLiteral("______-_______"));
        child<QComboBox>(dlg, "cboSusinSelect")->setCurrentIndex(3);
        // Check 4 fails, and the window stays open.
        QTest::keyClick(&dlg, Qt::Key_F12);
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    EXPECT_FALSE(open(1, 1, o));
    EXPECT_EQ(o.yoyang, before.yoyang);
    EXPECT_EQ(o.title, before.title);
    EXPECT_EQ(o.sungin, before.sungin);
    EXPECT_EQ(o.date, before.date);
    // The failed confirm stored nothing, so the default index 0 remains.
    EXPECT_EQ(clsUserSetting().DefaultEDISusin(), 0);
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown()[0].text,
              QStringLiteral("작성자 주민등록번호 형식이 바르지 않습니다."));
}

TEST_F(WriterDialog, ReceiversWithoutACodeAreRefusedAndTheWindowStaysOpen) {
    for (const int receiver : {16, 17}) {
        SCOPED_TRACE(receiver);
        // The message log is cleared on each pass because services is shared by both passes.
        services.messages().clear();
        Out o;
        const Out before = o;
        bool openAfterConfirm = false;
        ModalScript<frmEDIManInfo> script([&](frmEDIManInfo& dlg) {
            auto* susin = child<QComboBox>(dlg, "cboSusinSelect");
            susin->setCurrentIndex(receiver);
            QTest::keyClick(&dlg, Qt::Key_F12);
            // A receiver without a code is refused, and the window stays open.
            openAfterConfirm = dlg.isVisible();
            // Another receiver: the same window confirms.
            susin->setCurrentIndex(2);
            QTest::keyClick(&dlg, Qt::Key_F12);
        });
        EXPECT_TRUE(open(1, 0, o));
        EXPECT_TRUE(openAfterConfirm);
        // Receiver index 2 maps to "10100011".
        EXPECT_EQ(o.susin, QStringLiteral("10100011"));
        ASSERT_EQ(services.messages().shown().size(), 1);
        const auto& shown = services.messages().shown()[0];
        EXPECT_EQ(shown.title, QStringLiteral("작성자 정보 설정"));
        EXPECT_EQ(shown.icon, MessageService::Icon::Information);
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral("[") +
                                          clsManInfoEntry::Receivers().at(receiver) +
                                          QStringLiteral("] 수신처는 EDI 수신처 코드가 없어")));
        // Only the receiver that was accepted is stored.
        EXPECT_EQ(clsUserSetting().DefaultEDISusin(), 2);

        // Cancelled after the refusal: nothing returned, the refused receiver never stored.
        ModalScript<frmEDIManInfo> cancel([&](frmEDIManInfo& dlg) {
            // The refused receiver followed by F9 must leave the stored index at 2.
            child<QComboBox>(dlg, "cboSusinSelect")->setCurrentIndex(receiver);
            QTest::keyClick(&dlg, Qt::Key_F12);
            QTest::keyClick(&dlg, Qt::Key_F9);
        });
        Out cancelled;
        EXPECT_FALSE(open(1, 0, cancelled));
        EXPECT_EQ(cancelled.susin, before.susin);
        EXPECT_EQ(clsUserSetting().DefaultEDISusin(), 2);
    }
}
