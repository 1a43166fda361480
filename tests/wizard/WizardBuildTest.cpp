// The claim build runs: their checks and messages, the history warning, and builds of a small
// sample clinic that enable the later tabs.
#include "WizardTestFixture.h"

#include "claim_build/clsEDITemp060.h"

#include <QFile>

#include <sys/stat.h>

using namespace wizardtest;

namespace {

// Title shared by the year and month refusals and the history warning, so several tests compare
// the shown title against this one value.
const QString kRunTitle = QStringLiteral("보험 청구 작업");

// Each test starts with the wizard already opened. The helpers write straight into the master and
// history databases before a button is pressed.
class WizardBuild : public WizardFixture {
protected:
    // The base SetUp runs first so that the fixture's databases and services exist before open()
    // shows the wizard.
    void SetUp() override {
        WizardFixture::SetUp();
        open();
    }

    // Visits of March 2005 that the fee recalculation has not examined.
    void dropRecalculationMark() {
        // ASSERT_TRUE inside a void helper returns only from the helper on failure, and the
        // calling test goes on. The tests that call this expect the recalculation refusal, which
        // needs these March 2005 rows marked with VERSION=1.
        ASSERT_TRUE(SqlUtil::exec(
            master, QStringLiteral("UPDATE Receipt SET VERSION=1 WHERE TxDate LIKE "
                                   "'2005-03-%' AND Calcu_Type IN ('1','2','3','4')")));
    }

    // Arguments bind in the order of the column list, so sent, received and decided fill BalSong,
    // JeobSu and SimKyeol.
    void addHistory(int year, int month, int serial, int insu, int kind, int sent, int received,
                    int decided) {
        ASSERT_TRUE(SqlUtil::exec(ediHistory,
                                  QStringLiteral("INSERT INTO EDIHistory (YearNum, MonthNum, "
                                                 "SerialKey, InsuType, CheongGuType, BalSong, "
                                                 "JeobSu, SimKyeol) VALUES (?,?,?,?,?,?,?,?)"),
                                  {year, month, serial, insu, kind, sent, received, decided}));
    }

    // Counts K0201 rows in the wizard's temp database, the statement table that a build fills and
    // that test 203 checks for selection.
    qint64 statementCount() { return count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201")); }
};

// Years 2000, 2011 and empty, and months 0 and 13, are each refused through both run buttons with
// exactly one message.
TEST_F(WizardBuild, YearAndMonthOutOfRangeEndTheRunWithTheirMessage) {
    struct Case {
        const char* year;
        const char* month;
        const char* button;
        const char* message;
    };
    const Case cases[] = {
        {"2000", "3", "cmdCreateEDI", "청구년도가 잘못 설정되어 있습니다."},
        {"2011", "3", "cmdCreateEDI", "청구년도가 잘못 설정되어 있습니다."},
        {"", "3", "cmdCreateEDI", "청구년도가 잘못 설정되어 있습니다."},
        {"2005", "0", "cmdCreateEDI", "청구월이 잘못 설정되어 있습니다."},
        {"2005", "13", "cmdCreateEDI", "청구월이 잘못 설정되어 있습니다."},
        {"2000", "3", "cmdCreateEDIAfterInsuCustSelect", "청구년도가 잘못 설정되어 있습니다."},
        {"2005", "13", "cmdCreateEDIAfterInsuCustSelect", "청구월이 잘못 설정되어 있습니다."},
    };
    // Messages are cleared per case, so the size check of 1 counts only that case's message.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "/" + c.month + " " + c.button);
        services.messages().clear();
        const QString name = QString::fromLatin1(c.button);
        // The left-out button is driven with kind 3, the kind test 318 uses with it. The plain
        // button is driven with kind 0.
        settings(0, name == QStringLiteral("cmdCreateEDI") ? 0 : 3, QString::fromLatin1(c.year),
                 QString::fromLatin1(c.month));
        press(name);
        ASSERT_EQ(services.messages().shown().size(), 1);
        EXPECT_EQ(services.messages().shown().at(0).title, kRunTitle);
        EXPECT_EQ(services.messages().shown().at(0).text, QString::fromUtf8(c.message));
        // A refused run leaves its button unchecked. The picker count staying 0 shows the range
        // check comes before the patient picker.
        EXPECT_FALSE(button(name)->isChecked());
        EXPECT_TRUE(phaseTabsDisabled());
        EXPECT_EQ(selectCustomer->calls, 0);
    }
}

// The recalculation mark is dropped first. Bad day ranges must still get the day-range message
// rather than the recalculation refusal, which pins the order of the checks.
TEST_F(WizardBuild, DayRangeIsTestedBeforeTheRecalculationMark) {
    dropRecalculationMark();
    settings(0, 0, QStringLiteral("2005"), QStringLiteral("3"));
    // chkPeriod makes the build read txtStartDay and txtEndDay.
    child<QCheckBox>(QStringLiteral("chkPeriod"))->setChecked(true);
    struct Case {
        const char* start;
        const char* end;
        bool asked; // else refused
    };
    // Start after end, day 0, day 32 and a non-number are refused. Only 5~5 and 1~31 reach the
    // confirming question.
    const Case cases[] = {{"6", "5", false}, {"0", "5", false}, {"5", "32", false},
                          {"x", "5", false}, {"5", "5", true},  {"1", "31", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "~" + c.end);
        services.messages().clear();
        edit("txtStartDay")->setText(QString::fromLatin1(c.start));
        edit("txtEndDay")->setText(QString::fromLatin1(c.end));
        // No answers are scripted here, and the press's own comment notes this answers No.
        press(QStringLiteral("cmdCreateEDI")); // No to the question
        ASSERT_EQ(services.messages().shown().size(), 1);
        const auto& shown = services.messages().shown().at(0);
        EXPECT_EQ(shown.title, QStringLiteral("청구 일자 범위 지정"));
        EXPECT_EQ(shown.question, c.asked);
        if (!c.asked)
            EXPECT_EQ(shown.text,
                      QStringLiteral("청구 일자 범위 지정이 잘못되었습니다. 다시 설정하십시오."));
        else
            EXPECT_TRUE(shown.text.startsWith(
                QStringLiteral("청구 일자 범위 지정을 사용하여 청구 작업을 진행합니다.\n")));
    }
    // Even the accepted ranges build nothing, because each question was answered No.
    EXPECT_TRUE(phaseTabsDisabled());
}

// The two run kinds differ only in the first sentence of the refusal. The advice that follows is
// shared.
TEST_F(WizardBuild, MonthWithoutRecalculationMarkIsRefused) {
    dropRecalculationMark();
    struct Case {
        int kind;
        const char* button;
        const char* first;
    };
    const Case cases[] = {
        {0, "cmdCreateEDI", "진료비 총괄정보에 대한 검사 및 재계산이 수행되지 않았습니다."},
        {3, "cmdCreateEDIAfterInsuCustSelect",
         "진료비 총괄정보에 대한 검증이 수행되지 않았습니다."},
    };
    for (const Case& c : cases) {
        services.messages().clear();
        settings(0, c.kind, QStringLiteral("2005"), QStringLiteral("3"));
        press(QString::fromLatin1(c.button));
        ASSERT_EQ(services.messages().shown().size(), 1);
        EXPECT_EQ(services.messages().shown().at(0).title,
                  QStringLiteral("보험수가검사 및 재계산 권장"));
        EXPECT_EQ(services.messages().shown().at(0).text,
                  QString::fromUtf8(c.first) +
                      QStringLiteral("\n원장실 프로그램에서 [보험수가검사 및 재계산]을 수행한 후"
                                     "\nEDI 청구 작업을 다시 진행하십시오."));
    }
    // Neither kind gets as far as the customer picker.
    EXPECT_EQ(selectCustomer->calls, 0);
    EXPECT_TRUE(phaseTabsDisabled());
}

// The status phrase depends on both the kind and the three flags. With kind 0, each flag gives its
// own phrase and all zero gives the tally phrase. Kind 1 with received and kind 2 with decided
// also give the tally phrase, while kind 1 with decided does not.
TEST_F(WizardBuild, HistoryWarningNamesTheNewestClaimOfTheMonthAndKinds) {
    struct Case {
        int kind;
        int sent, received, decided;
        const char* status;
        bool counted; // two line breaks before the advice
    };
    const Case cases[] = {
        {0, 1, 0, 0, "]가 청구된 상태입니다.", false},
        {0, 0, 1, 0, "]가 접수/반송된 상태입니다.", false},
        {0, 0, 0, 1, "]가 심사결정을 받은 상태입니다.", false},
        {0, 0, 0, 0, "]로 집계한 적이 있습니다.", true},
        {1, 0, 1, 0, "]로 집계한 적이 있습니다.", true},
        {2, 0, 0, 1, "]로 집계한 적이 있습니다.", true},
        {1, 0, 0, 1, "]가 심사결정을 받은 상태입니다.", false},
    };
    // Rows pile up for December 2004 across the cases. Each case adds a higher serial, so the
    // warning must name the row just added.
    int serial = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        services.messages().clear();
        addHistory(2004, 12, serial, 0, c.kind, c.sent, c.received, c.decided);
        settings(0, c.kind, QStringLiteral("2004"), QStringLiteral("12"));
        press(QStringLiteral("cmdCreateEDI")); // No
        ASSERT_EQ(services.messages().shown().size(), 1);
        const auto& shown = services.messages().shown().at(0);
        EXPECT_TRUE(shown.question);
        EXPECT_EQ(shown.icon, MessageService::Icon::Question);
        EXPECT_EQ(shown.title, kRunTitle);
        // The number is year and month, then the serial padded to five digits. For example, serial
        // 3 gives 20041200003, as test 177 expects.
        const QString prefix =
            QStringLiteral("청구서 일련번호 [200412%1").arg(serial, 5, 10, QLatin1Char('0')) +
            QString::fromUtf8(c.status) +
            (c.counted ? QStringLiteral("\n\n") : QStringLiteral("\n"));
        // The tally phrase is followed by a blank line, and the other phrases by a single line
        // break. Text in between is not checked, only the shared closing advice.
        EXPECT_TRUE(shown.text.startsWith(prefix)) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.endsWith(
            QStringLiteral("\n\n청구서를 새로 만들려면 [예]를 선택하시고, 작업을 취소하려면 "
                           "[아니오]를\n선택하십시오. 작업을 계속하시겠습니까?")));
        EXPECT_TRUE(phaseTabsDisabled());
        ++serial;
    }
    // Every warning was answered No, so the earlier-claim picker never opened.
    EXPECT_EQ(selectOld->calls, 0);
}

// A scripted Yes lets the build go on. December 2004 has no visits, so the table, grid and every
// counter stay at zero, yet the later tabs still open on tab 1.
TEST_F(WizardBuild, YesToTheWarningBuildsAMonthWithoutVisits) {
    addHistory(2004, 12, 3, 0, 0, 1, 0, 0);
    settings(0, 0, QStringLiteral("2004"), QStringLiteral("12"));
    services.messages().scriptAnswers({true});
    press(QStringLiteral("cmdCreateEDI"));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_TRUE(services.messages().shown().at(0).text.startsWith(
        QStringLiteral("청구서 일련번호 [20041200003]가 청구된 상태입니다.")));
    EXPECT_TRUE(phaseTabsEnabled());
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_EQ(statementCount(), 0);
    EXPECT_EQ(statements()->rowCount(), 0);
    for (const char* name : {"sspJin_Count", "sspJin_Total", "sspJin_MeanTotal", "sspCheong_Count",
                             "sspCheong_MeanCheongGu"})
        EXPECT_EQ(child<QLabel>(QString::fromLatin1(name))->text(), QStringLiteral("0")) << name;
    // The progress frame is hidden again once a build finishes.
    EXPECT_TRUE(child<QWidget>(QStringLiteral("fraProgress"))->isHidden());
}

TEST_F(WizardBuild, FirstClaimBuildsTheMonthAndShowsTheTotals) {
    // A clean first build shows no message at all. The joined texts are printed only to explain a
    // failure.
    buildFirstClaim();
    EXPECT_TRUE(services.messages().shown().isEmpty())
        << shownTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(tabs()->currentIndex(), 1);
    const qint64 n = statementCount();
    ASSERT_GT(n, 0);
    EXPECT_EQ(statements()->rowCount(), n);
    // Every freshly built statement is selected, and the build writes exactly one K010 row, the
    // one that holds the note saved in test 252.
    EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE EDI_Select=0")), 0);
    EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K010")), 1);
    EXPECT_EQ(child<QLabel>(QStringLiteral("sspJin_Count"))->text(), QString::number(n));
    EXPECT_EQ(child<QLabel>(QStringLiteral("sspCheong_Count"))->text(), QString::number(n));
    const qint64 claimed = count(temp(), QStringLiteral("SELECT SUM(청구액) FROM K0201"));
    // Grouping inserts commas from the right, so earlier positions stay valid. For example,
    // 1234567 has size 7, so a comma goes in at 4 giving 1234,567, then at 1 giving 1,234,567.
    QString grouped = QString::number(claimed);
    for (qsizetype i = grouped.size() - 3; i > 0; i -= 3)
        grouped.insert(i, QLatin1Char(','));
    EXPECT_EQ(child<QLabel>(QStringLiteral("sspJin_CheongGu"))->text(), grouped);
    EXPECT_TRUE(child<QWidget>(QStringLiteral("fraProgress"))->isHidden());

    // The history learns nothing from a build.
    EXPECT_EQ(count(ediHistory, QStringLiteral("SELECT COUNT(*) FROM EDIHistory WHERE "
                                               "YearNum=2005 AND MonthNum=3")),
              0);

    // Insurance kind after a build: later tabs off, the day range untouched.
    option("optInsuSelect", 1)->setChecked(true);
    // Changing the insurance kind after a build closes the later tabs but keeps the build.
    EXPECT_TRUE(phaseTabsDisabled());
    option("optInsuSelect", 0)->setChecked(true);
    // With the day range on, the press only asks the day-range question, which is answered No. The
    // statement count therefore stays n.
    child<QCheckBox>(QStringLiteral("chkPeriod"))->setChecked(true);
    press(QStringLiteral("cmdCreateEDI"));
    services.messages().clear();
    // (the day-range question was answered No; the earlier build is still there)
    EXPECT_EQ(statementCount(), n);

    // A month change after a build: later tabs off and the day range off.
    edit("txtCheongGuMonth")->setText(QStringLiteral("4"));
    // The month edit closes the later tabs and also clears chkPeriod.
    EXPECT_TRUE(phaseTabsDisabled());
    EXPECT_FALSE(child<QCheckBox>(QStringLiteral("chkPeriod"))->isChecked());
}

// Each mode opens the folder to others, in one case with the sticky bit. The next run must reset
// it to 0700 without showing any message.
TEST_F(WizardBuild, TheClerksOwnDataFolderOpenedUpBetweenTwoRunsIsMadeHersAgain) {
    buildFirstClaim();
    const QByteArray data = QFile::encodeName(home.file(QStringLiteral("EDI_DATA_060")));
    for (const mode_t opened : {mode_t{0777}, mode_t{01777}, mode_t{0757}}) {
        SCOPED_TRACE(opened);
        ASSERT_EQ(::chmod(data.constData(), opened), 0);
        services.messages().clear();
        press(QStringLiteral("cmdCreateEDI"));
        EXPECT_TRUE(services.messages().shown().isEmpty())
            << shownTexts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(phaseTabsEnabled());
        struct stat st {};
        ASSERT_EQ(::stat(data.constData(), &st), 0);
        // Masking with 07777 keeps the sticky, setuid and setgid bits, so the sticky bit of 01777
        // must also be gone.
        EXPECT_EQ(st.st_mode & 07777, mode_t{0700});
    }
}

TEST_F(WizardBuild, SavingTheClaimNoteMakesItOneLine) {
    buildFirstClaim();
    auto* note = child<QPlainTextEdit>(QStringLiteral("txtCheongGuNote"));
    // The edges are trimmed, and both \n and \r\n become a single space.
    note->setPlainText(QStringLiteral("  첫째 줄\n둘째 줄\r\n셋째 줄  "));
    press(QStringLiteral("cmdSaveCheongGuNote"));
    EXPECT_EQ(SqlUtil::scalar(temp(), QStringLiteral("SELECT 참조란 FROM K010")).toString(),
              QStringLiteral("첫째 줄 둘째 줄 셋째 줄"));
    EXPECT_TRUE(services.messages().shown().isEmpty());

    // Deselecting a statement lowers the selected figures only.
    const QString all = child<QLabel>(QStringLiteral("sspJin_Count"))->text();
    // Row 0 is deselected, and the switch to tab 2 and back to tab 1 makes the wizard recount.
    ASSERT_TRUE(statements()->setValue(0, QStringLiteral("EDI_Select"), 0));
    tabs()->setCurrentIndex(2);
    tabs()->setCurrentIndex(1);
    // sspJin_Count keeps the total of built statements, while sspCheong_Count follows only the
    // selected ones.
    EXPECT_EQ(child<QLabel>(QStringLiteral("sspJin_Count"))->text(), all);
    EXPECT_EQ(child<QLabel>(QStringLiteral("sspCheong_Count"))->text(),
              QString::number(all.toInt() - 1));
    // Coming back to the tab shows the one-line form that was saved, not the text that was typed.
    EXPECT_EQ(note->toPlainText(), QStringLiteral("첫째 줄 둘째 줄 셋째 줄"));
}

TEST_F(WizardBuild, SupplementaryClaimBuiltFreshAsksTheDifferentialQuestionFirst) {
    // Kind 1 for March 2005 with a fresh build raises the differential-fee warning before anything
    // is built. Answering No leaves the later tabs closed.
    settings(0, 1, QStringLiteral("2005"), QStringLiteral("3"));
    child<QCheckBox>(QStringLiteral("chkUseOldCheongGu"))->setChecked(false);
    press(QStringLiteral("cmdCreateEDI")); // No
    ASSERT_EQ(shownTitles(), QStringList{QStringLiteral("차등수가 적용 보완/추가 청구 경고")});
    EXPECT_TRUE(phaseTabsDisabled());

    services.messages().clear();
    services.messages().scriptAnswers({true});
    press(QStringLiteral("cmdCreateEDI"));
    EXPECT_TRUE(phaseTabsEnabled());
    // This kind of build opens on tab 2, not tab 1, and leaves every statement unselected with
    // claim code '1'.
    EXPECT_EQ(tabs()->currentIndex(), 2);
    ASSERT_GT(statementCount(), 0);
    EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE EDI_Select<>0 OR "
                                           "청구구분코드<>'1'")),
              0);

    // Under medical aid the question is not asked.
    services.messages().clear();
    // With 1 as the first setting, kind 2 skips the warning and codes every statement '2'.
    settings(1, 2, QStringLiteral("2005"), QStringLiteral("3"));
    child<QCheckBox>(QStringLiteral("chkUseOldCheongGu"))->setChecked(false);
    press(QStringLiteral("cmdCreateEDI"));
    EXPECT_FALSE(shownTitles().contains(QStringLiteral("차등수가 적용 보완/추가 청구 경고")));
    EXPECT_TRUE(phaseTabsEnabled());
    EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE EDI_Select<>0 OR "
                                           "청구구분코드<>'2'")),
              0);
}

TEST_F(WizardBuild, CancelledPickerOfAnEarlierClaimLeavesTheEarlierBuild) {
    settings(1, 1, QStringLiteral("2005"), QStringLiteral("3"));
    child<QCheckBox>(QStringLiteral("chkUseOldCheongGu"))->setChecked(false);
    press(QStringLiteral("cmdCreateEDI"));
    ASSERT_TRUE(phaseTabsEnabled());
    const qint64 n = statementCount();
    // The connection name shows whether the wizard swapped in another temp database.
    QSqlDatabase before = temp();

    child<QCheckBox>(QStringLiteral("chkUseOldCheongGu"))->setChecked(true);
    // The earlier-claim picker is cancelled. The same temp connection and the same statement count
    // show that the first build survives.
    selectOld->confirm = false;
    press(QStringLiteral("cmdCreateEDI"));
    EXPECT_EQ(selectOld->calls, 1);
    EXPECT_TRUE(phaseTabsEnabled());
    EXPECT_EQ(temp().connectionName(), before.connectionName());
    EXPECT_EQ(statementCount(), n);
}

TEST_F(WizardBuild, LeftOutPatientsBuildFromThePickedVisits) {
    // March 2005 falls under the differential-fee rules, so the left-out run asks its warning
    // before the picker. Answering No means the picker is never called.
    settings(0, 3, QStringLiteral("2005"), QStringLiteral("3"));
    // March 2005 is under the differential-fee rules: the question comes first.
    press(QStringLiteral("cmdCreateEDIAfterInsuCustSelect")); // No
    ASSERT_EQ(shownTitles(), QStringList{QStringLiteral("차등수가 적용 누락 원청구 경고")});
    EXPECT_EQ(selectCustomer->calls, 0);

    // Yes, then the picker is cancelled: nothing is built.
    services.messages().clear();
    services.messages().scriptAnswers({true});
    // After Yes the picker opens once, and its default cancel builds nothing.
    press(QStringLiteral("cmdCreateEDIAfterInsuCustSelect"));
    EXPECT_EQ(selectCustomer->calls, 1);
    EXPECT_TRUE(phaseTabsDisabled());

    // One picked visit of a health-insured patient.
    QSqlQuery q(master);
    ASSERT_TRUE(SqlUtil::select(q, QStringLiteral("SELECT Customer_PK, TxDate FROM Receipt WHERE "
                                                  "TxDate LIKE '2005-03-%' AND Calcu_Type IN "
                                                  "('1','2') ORDER BY Receipt_PK LIMIT 1")));
    ASSERT_TRUE(q.next());
    const qint64 pk = q.value(0).toLongLong();
    // Only column 2, the visit date, and column 5, the customer key, are filled. These are the
    // only columns of the picked row that this test gives the build.
    GridArray chosen(1, 6);
    chosen.setValue(0, 2, QDate::fromString(q.value(1).toString(), Qt::ISODate));
    chosen.setValue(0, 5, pk);
    selectCustomer->chosen = chosen;
    selectCustomer->confirm = true;
    services.messages().clear();
    services.messages().scriptAnswers({true});
    press(QStringLiteral("cmdCreateEDIAfterInsuCustSelect"));
    EXPECT_TRUE(phaseTabsEnabled());
    EXPECT_EQ(tabs()->currentIndex(), 1);
    ASSERT_GT(statementCount(), 0);
    // Every statement belongs to the picked patient and has a blank or empty claim code. The
    // history table is left untouched.
    EXPECT_EQ(
        count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE EDI_Customer_PK<>?"), {pk}),
        0);
    EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE 청구구분코드<>' ' "
                                           "AND 청구구분코드<>''")),
              0);
    EXPECT_EQ(count(ediHistory, QStringLiteral("SELECT COUNT(*) FROM EDIHistory WHERE "
                                               "YearNum=2005 AND MonthNum=3")),
              0);
}

TEST_F(WizardBuild, LeftOutRunAsksNoDifferentialQuestionOutsideTheRules) {
    // March 2001 is outside the rules, so the picker opens straight away with no message.
    settings(0, 3, QStringLiteral("2001"), QStringLiteral("3"));
    press(QStringLiteral("cmdCreateEDIAfterInsuCustSelect"));
    EXPECT_TRUE(services.messages().shown().isEmpty());
    EXPECT_EQ(selectCustomer->calls, 1);

    // An empty confirmed choice builds nothing (it would stand for the whole month).
    selectCustomer->confirm = true;
    // A confirmed pick with zero rows builds nothing, and the later tabs stay closed.
    selectCustomer->chosen = GridArray(0, 6);
    press(QStringLiteral("cmdCreateEDIAfterInsuCustSelect"));
    EXPECT_TRUE(phaseTabsDisabled());
}

} // namespace
