// The summary sheet, visit-day strip and status warning of the current statement.

#include "ReviewFixture.h"

namespace {

class ReviewSummaryTest : public ReviewFixture {
protected:
    // Each call adds one K0203_C row under the given statement serial, always with line number
    // '0001', so a test's lines share that number and differ only by kind, code, count and money.
    void addRawLine(const QString& serial, const QString& kind, const QString& code, double count,
                    qint64 money) {
        exec(
            QStringLiteral("INSERT INTO K0203_C (명세서일련번호, 줄번호, 코드구분, 코드, 실시횟수, "
                           "금액) VALUES (?, '0001', ?, ?, ?, ?)"),
            {serial, kind, code, count, money});
    }
    // Every value label of the sheet with text, by name.
    QMap<QString, QString> filled() {
        // Only labels under Picture1 that have both an object name and text are kept, so an empty
        // map means every value cell of the sheet is blank; a repeated name keeps the last label
        // found.
        QMap<QString, QString> out;
        for (QLabel* l : find<QWidget>(QStringLiteral("Picture1"))->findChildren<QLabel*>())
            if (!l->objectName().isEmpty() && !l->text().isEmpty())
                out.insert(l->objectName(), l->text());
        return out;
    }
    // Days are 1 to 31 and the labels count from 0, so day 1 reads lblVisited(0) and day 31 reads
    // lblVisited(30).
    QColor dayColour(int day) {
        return find<QLabel>(QStringLiteral("lblVisited(%1)").arg(day - 1))
            ->palette()
            .color(QPalette::WindowText);
    }
    // The window's own button-text colour is what an unvisited day is expected to show.
    QColor buttonText() { return w->palette().color(QPalette::ButtonText); }
};

// Codes 40011 and 40012 both feed the Chim cells: the counts add up as 3 + 2 = 5 and the money as
// 12345 + 1000 = 13,345. Because the whole map is compared, any other label left with text fails
// the test.
TEST_F(ReviewSummaryTest, OneFamilyOfLinesFillsOnlyItsCells) {
    addGoodStatement("00001", 1, "가");
    addRawLine("00001", "1", "40011", 3, 12345);
    addRawLine("00001", "1", "40012", 2, 1000);
    open();
    const QMap<QString, QString> expected{{"lblC_Chim", "5"}, {"lblM_Chim", "13,345"}};
    EXPECT_EQ(filled(), expected);
}

TEST_F(ReviewSummaryTest, EachFamilyGoesToItsOwnCells) {
    addGoodStatement("00001", 1, "가");
    // There is no WHERE clause, which is fine here because the only statement is 00001; the
    // negative subtotal is expected back as "-1,500".
    exec(QStringLiteral(
        "UPDATE K0201 SET 기본진료약제소계=1234567, 진료행위소계=-1500, 가산금액=15, "
        "요양급여비용총액=12340, 본인일부부담금=3700, 장애인의료비=0, 청구액=8640, "
        "가산율=15"));
    // Code 1010011 fills both the first-visit cells and the night count, each with 1.
    addRawLine("00001", "1", "1010011", 1, 9000); // first visit at night
    addRawLine("00001", "1", "10200", 2, 6000);
    // A kind "C" line is expected only in the drug money cell, whatever its code, with no count
    // cell.
    addRawLine("00001", "C", "X", 1, 500);      // prescription
    addRawLine("00001", "1", "30010", 1, 700);  // preparation
    addRawLine("00001", "1", "40300", 1, 800);  // 구술
    addRawLine("00001", "1", "40400", 1, 900);  // art
    // A count of 2 with money of -300 is expected to show both as they are, the money with its
    // sign.
    addRawLine("00001", "1", "45000", 2, -300); // 처치료
    addRawLine("00001", "1", "K1234", 1, 50);   // 분구침
    addRawLine("00001", "1", "20010", 1, 100);  // 양도락
    addRawLine("00001", "1", "13100", 1, 4000); // home nursing
    open();
    const QMap<QString, QString> expected{{"lblC_Chojin", "1"},
                                          {"lblC_ChojinYagan", "1"},
                                          {"lblM_Chojin", "9,000"},
                                          {"lblC_Jejin", "2"},
                                          {"lblM_Jejin", "6,000"},
                                          {"lblM_Drug", "500"},
                                          {"lblM_DrugMake", "700"},
                                          {"lblC_Gu", "1"},
                                          {"lblM_Gu", "800"},
                                          {"lblM_Art", "900"},
                                          {"lblC_Chuchi", "2"},
                                          {"lblM_Chuchi", "-300"},
                                          {"lblM_Bung", "50"},
                                          {"lblC_Yang", "1"},
                                          {"lblM_Yang", "100"},
                                          {"lblM_JinchalNurse", "4,000"},
                                          // From the statement head.
                                          {"lblM_NotAdd", "1,234,567"},
                                          {"lblM_Add", "-1,500"},
                                          {"lblM_Added", "15"},
                                          {"lblM_Total", "12,340"},
                                          {"lblM_Bonin", "3,700"},
                                          {"lblM_Cheonggu", "8,640"},
                                          {"lblAddRatio", "15"}};
    EXPECT_EQ(filled(), expected);
    // The four totals stand out in red.
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblM_Total"))->palette().color(QPalette::WindowText),
              QColor(Qt::red));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblM_Chim"))->palette().color(QPalette::WindowText),
              QColor(Qt::blue));
}

TEST_F(ReviewSummaryTest, VisitDaysShowInRedAndNoStatementClearsEverything) {
    addGoodStatement("00001", 1, "가");
    addGoodStatement("00002", 2, "나");
    // The value is '1', then 29 '0', then '1', which makes 31 characters, so only days 1 and 31 of
    // the first statement are visited.
    exec(QStringLiteral("UPDATE K0201 SET 내원일=? WHERE 명세서일련번호='00001'"),
         {QStringLiteral("1") + QString(29, QLatin1Char('0')) + QStringLiteral("1")});
    // A short value: the days it does not reach count as visited.
    exec(QStringLiteral("UPDATE K0201 SET 내원일='010', 요양급여비용총액=1000 WHERE "
                        "명세서일련번호='00002'"));
    addRawLine("00001", "1", "40011", 1, 100);
    open();
    // After open the first statement is current, so its strip is the one checked.
    for (int d = 1; d <= 31; ++d)
        EXPECT_EQ(dayColour(d), (d == 1 || d == 31) ? QColor(Qt::red) : buttonText()) << d;
    // Index 1 is the second statement, whose '010' marks day 2 and leaves days 1 and 3 unvisited,
    // while day 4 lies past the string.
    selectStatement(1);
    EXPECT_EQ(dayColour(1), buttonText());
    EXPECT_EQ(dayColour(2), QColor(Qt::red));
    EXPECT_EQ(dayColour(3), buttonText());
    EXPECT_EQ(dayColour(4), QColor(Qt::red));
    EXPECT_EQ(filled().value("lblM_Total"), QStringLiteral("1,000"));

    // Moving to no statement: the statements are gone after a fresh open.
    exec(QStringLiteral("DELETE FROM K0201"));
    // Reopening with no statements must blank every cell and return all 31 days to the unvisited
    // colour.
    open();
    EXPECT_TRUE(filled().isEmpty());
    for (int d = 1; d <= 31; ++d)
        EXPECT_EQ(dayColour(d), buttonText()) << d;
}

TEST_F(ReviewSummaryTest, AFailedSummaryLeavesTheCellsEmptyAndStillShowsTheStatementMoney) {
    addGoodStatement("00001", 1, "가");
    exec(QStringLiteral("UPDATE K0201 SET 요양급여비용총액=5000, 내원일='1'"));
    addRawLine("00001", "1", "40011", 1, 100);
    open();
    // Dropping the line table after open makes the next refresh's line summary fail. The messages
    // are cleared first, so the single message counted comes from that refresh.
    exec(QStringLiteral("DROP TABLE K0203_C"));
    services.messages().clear();
    w->RefreshCurrentStatement(-1);
    // The head's total and day 1 come from K0201, which is still there, so they show even though
    // every line cell stays empty.
    EXPECT_EQ(filled(), (QMap<QString, QString>{{"lblM_Total", "5,000"}}));
    EXPECT_EQ(dayColour(1), QColor(Qt::red));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("보험 청구 작업"));
}

TEST_F(ReviewSummaryTest, TheWarningExplainsTheStatus) {
    struct Case {
        ReviewStatementRow row;
        const char* warning;
    };
    const Case cases[] = {
        {{"00001", 1, "가", "", "1", "1", "홍"}, "수진자 주민등록 공백 오류"},
        {{"00001", 1, "가", "123", "1", "1", "홍"}, "수진자 주민등록 길이 오류"},
        {{"00001", 1, "가", "70010A1234567", "1", "1", "홍"}, "수진자 주민등록 형식 오류"},
        {{"00001", 1, "가", "7001011234567", "", "", "홍"}, "기관기호, 증번호 공백 오류"},
        {{"00001", 1, "가", "7001011234567", "1234-5678", "", "홍"},
         "기관기호/증번호 길이 초과/잘못된 형식 오류"},
        {{"00001", 1, "가", "7001011234567", "1", "1", ""}, "가입자 성명 공백 오류"},
        {{"00001", 1, "가", "7001011234567", "1", "1", "홍"}, ""},
    };
    // Each case replaces all statements with its one row and reopens the window before the warning
    // is read. The last case's complete row is expected to give no warning at all.
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM K0201"));
        addStatement(c.row);
        open();
        EXPECT_EQ(labelText("lblWarning"), QString::fromUtf8(c.warning)) << c.warning;
    }
    // The loop's last, valid row stays in the table, so blanking only this field and switching the
    // insurance kind isolates that warning.
    exec(QStringLiteral("UPDATE K0201 SET 사업장기호=''"));
    setInsuKind(1);
    open();
    EXPECT_EQ(labelText("lblWarning"), QStringLiteral("의료급여 환자의 기관기호 공백 오류"));
}

} // namespace
