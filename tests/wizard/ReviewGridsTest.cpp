// The third tab's grids: the statement status, how the dependent grids follow the current
// statement and line, the clerk's edits and the patient-name search.

#include "ReviewFixture.h"

#include <QComboBox>

namespace {

// ---- The statement status rules ----

struct StatusCase {
    const char* label;
    const char* ssn;
    const char* symbol;
    const char* insuNo;
    const char* owner;
    int insuKind;
    const char* status;
};

class ReviewStatusTest : public ::testing::TestWithParam<StatusCase> {};

// Each input goes through QString::fromUtf8 so the Korean names arrive intact. Where two rules
// fail, the case expects the code of the rule checked later. For example, an empty householder
// with an empty resident number gives 오류6, not 오류1.
TEST_P(ReviewStatusTest, GivesTheCodeOfTheLastRuleThatHolds) {
    const StatusCase& c = GetParam();
    EXPECT_EQ(frmEDIWork060::GetStatementStatus(
                  QString::fromUtf8(c.ssn), QString::fromUtf8(c.symbol),
                  QString::fromUtf8(c.insuNo), QString::fromUtf8(c.owner), c.insuKind),
              QString::fromUtf8(c.status))
        << c.label;
}

// Read together, the cases fix the rules. Values are compared after trimming their blanks. An
// empty resident number gives 오류1 and a five-digit one 오류2. Thirteen letters, or the dashed form
// that also fails on length, end as 오류3. An empty symbol with an empty card number gives 오류4. A
// symbol with a dash or a letter, or a card number of 21 characters, gives 오류5, while 20
// characters of digits and dashes pass. An empty householder gives 오류6. Under kind 1 an empty
// symbol gives 오류7.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReviewStatusTest,
    ::testing::Values(
        StatusCase{"complete", "7001011234567", "12345678", "1234567890", "홍길동", 0, ""},
        StatusCase{"blanks around values", " 7001011234567 ", " 123 ", " 45 ", " 홍 ", 0, ""},
        StatusCase{"empty resident number", "", "12345678", "1", "홍길동", 0, "오류1"},
        StatusCase{"five digits", "70010", "12345678", "1", "홍길동", 0, "오류2"},
        StatusCase{"with its dash: later code wins", "700101-1234567", "1", "1", "홍", 0, "오류3"},
        StatusCase{"thirteen letters", "ABCDEFGHIJKLM", "1", "1", "홍", 0, "오류3"},
        StatusCase{"symbol and card number empty", "7001011234567", "", "", "홍", 0, "오류4"},
        StatusCase{"only the card number", "7001011234567", "", "12-34", "홍", 0, ""},
        StatusCase{"symbol of eight digits with a dash", "7001011234567", "1234-5678", "", "홍", 0,
                   "오류5"},
        StatusCase{"symbol with a letter", "7001011234567", "12A4", "", "홍", 0, "오류5"},
        StatusCase{"card number of 21 characters", "7001011234567", "1", "123456789012345678901",
                   "홍", 0, "오류5"},
        StatusCase{"card number of digits and dashes", "7001011234567", "", "12-3456-7890-1234-56",
                   "홍", 0, ""},
        StatusCase{"empty householder", "7001011234567", "1", "1", "", 0, "오류6"},
        StatusCase{"householder and number empty: later wins", "", "1", "1", "", 0, "오류6"},
        StatusCase{"medical aid without symbol", "7001011234567", "", "123", "홍", 1, "오류7"},
        StatusCase{"the same under health insurance", "7001011234567", "", "123", "홍", 0, ""},
        StatusCase{"medical aid with everything empty", "", "", "", "", 1, "오류7"}));

// ---- The grids ----

class ReviewGridsTest : public ReviewFixture {
protected:
    // Statement 00001 gets two diagnoses, two treatment lines and three notes; statement 00002
    // gets one of each. The tests below count rows against exactly this set.
    void addTwoStatements() {
        addGoodStatement("00001", 11, "김철수");
        addGoodStatement("00002", 12, "이영희");
        addDiagnosis("00001", "A01");
        addDiagnosis("00001", "A02", "85");
        addDiagnosis("00002", "B01");
        addLine("00001", "0001", "40011");
        addLine("00001", "0002", "40030");
        addLine("00002", "0001", "10100");
        // A line number of four blanks makes a statement note, shown in rsK0204_M. The others name
        // their treatment line and show in rsK0204_J only while that line is current.
        addNote("00001", "    ", "MT998", "1");
        addNote("00001", "0001", "JS011", "1");
        addNote("00001", "0002", "JS010", "1");
        addNote("00002", "    ", "MT999");
    }
};

// The five recordsets exist before open() but stay closed and empty, so every grid bound to them
// starts with no rows.
TEST_F(ReviewGridsTest, BeforeAnyBuildTheGridsAreBoundToUnopenedViews) {
    for (const char* name : {"rsK0201", "rsK0202", "rsK0203", "rsK0204_M", "rsK0204_J"}) {
        EXPECT_FALSE(rs(name)->isOpen()) << name;
        EXPECT_EQ(rs(name)->rowCount(), 0) << name;
    }
    EXPECT_EQ(grid("dgK0201")->model()->rowCount(), 0);
    EXPECT_EQ(labelText("lblWarning"), QString());
    // The drop-downs hold their lists.
    auto* sangHae = find<QAbstractItemModel>(QStringLiteral("tddSangHae"));
    auto* tugJung = find<QAbstractItemModel>(QStringLiteral("tddTugJung"));
    EXPECT_EQ(sangHae->rowCount(), 5);
    EXPECT_EQ(tugJung->rowCount(), 32);
    EXPECT_EQ(tugJung->columnCount(), 2);
    EXPECT_EQ(tugJung->headerData(1, Qt::Horizontal).toString(), QStringLiteral("해설"));
    // The tab's widgets live in the third tab's panel.
    auto* panel = find<QWidget>(QStringLiteral("sspTabPanel(2)"));
    EXPECT_TRUE(panel->isAncestorOf(grid("dgK0201")));
    EXPECT_TRUE(panel->isAncestorOf(find<QWidget>(QStringLiteral("Picture1"))));
}

// After open() the master sits on row 0 and each dependent recordset holds only statement 00001's
// rows. The line notes follow its first line, 0001, so JS011 alone shows.
TEST_F(ReviewGridsTest, OpeningShowsTheFirstStatementWithItsDependentRows) {
    addTwoStatements();
    open();
    EXPECT_EQ(rs("rsK0201")->rowCount(), 2);
    EXPECT_EQ(rs("rsK0201")->currentRow(), 0);
    EXPECT_EQ(grid("dgK0201")->currentIndex().row(), 0);
    EXPECT_EQ(rs("rsK0202")->rowCount(), 2);
    EXPECT_EQ(rs("rsK0203")->rowCount(), 2);
    EXPECT_EQ(rs("rsK0204_M")->rowCount(), 1);
    // The line notes follow the first line of the statement.
    EXPECT_EQ(rs("rsK0204_J")->rowCount(), 1);
    EXPECT_EQ(SqlUtil::text(rs("rsK0204_J")->value(0, QStringLiteral("특정내역구분"))),
              QStringLiteral("JS011"));

    // Columns as the clerk sees them.
    EXPECT_EQ(cell("dgK0201", 0, 1), QStringLiteral("선택"));
    EXPECT_EQ(cell("dgK0201", 0, 2), QStringLiteral("00001"));
    // The resident number is stored without a dash and column 4 shows it split 6-7.
    EXPECT_EQ(cell("dgK0201", 0, 4), QStringLiteral("700101-1234567"));
    EXPECT_EQ(cell("dgK0202", 1, 2), QStringLiteral("침구과"));
    // Column 0 of the line grid shows code 40011 as 140011시술, and amounts carry thousands
    // separators.
    EXPECT_EQ(cell("dgK0203", 0, 0), QStringLiteral("140011시술"));
    EXPECT_EQ(cell("dgK0203", 0, 5), QStringLiteral("10,000"));
    EXPECT_EQ(grid("dgK0201")->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("상태"));
    EXPECT_EQ(grid("dgK0204_M")->model()->headerData(4, Qt::Horizontal).toString(),
              QStringLiteral("특정내역"));
}

// The test counts resets of two dependent recordsets. Moving within the current row must reload
// nothing. Moving to another row must reload each one exactly once, which is a close plus an open,
// two resets.
TEST_F(ReviewGridsTest, AnotherRowReloadsTheDependentGridsOnceAndAnotherColumnNothing) {
    addTwoStatements();
    open();
    int diagnoses = 0;
    int lineNotes = 0;
    // The lambdas capture the counters by reference; the counters outlive every signal fired in
    // this test.
    QObject::connect(rs("rsK0202"), &QAbstractItemModel::modelReset, [&] { ++diagnoses; });
    QObject::connect(rs("rsK0204_J"), &QAbstractItemModel::modelReset, [&] { ++lineNotes; });

    QTableView* g = grid("dgK0201");
    // The row stays 0, so no dependent reload may happen.
    g->setCurrentIndex(g->model()->index(0, 3)); // same row, other column
    EXPECT_EQ(diagnoses, 0);

    selectStatement(1);
    EXPECT_EQ(rs("rsK0201")->currentRow(), 1);
    EXPECT_EQ(diagnoses, 2); // closed, then opened: one reopen
    EXPECT_EQ(rs("rsK0202")->rowCount(), 1);
    EXPECT_EQ(rs("rsK0203")->rowCount(), 1);
    EXPECT_EQ(rs("rsK0204_M")->rowCount(), 1);
    EXPECT_EQ(SqlUtil::text(rs("rsK0204_M")->value(0, QStringLiteral("특정내역구분"))),
              QStringLiteral("MT999"));
    // Statement 00002's only note is a statement note, so its line-note view is empty. Only a
    // positive reset count is required here, unlike the diagnoses' exact two.
    EXPECT_EQ(rs("rsK0204_J")->rowCount(), 0);
    EXPECT_GT(lineNotes, 0);

    // A forced refresh reloads even when the row did not change.
    diagnoses = 0;
    w->RefreshCurrentStatement(-1);
    EXPECT_EQ(diagnoses, 2);
}

TEST_F(ReviewGridsTest, AnotherTreatmentLineReloadsItsNotes) {
    addTwoStatements();
    open();
    QTableView* lines = grid("dgK0203");
    lines->setCurrentIndex(lines->model()->index(1, 0));
    EXPECT_EQ(rs("rsK0203")->currentRow(), 1);
    ASSERT_EQ(rs("rsK0204_J")->rowCount(), 1);
    EXPECT_EQ(SqlUtil::text(rs("rsK0204_J")->value(0, QStringLiteral("특정내역구분"))),
              QStringLiteral("JS010"));
}

// With no rows the master is open but has no current record. The dependents stay empty, the
// panel's edit and save controls are disabled, the eligibility button stays enabled, and a name
// search returns without any message.
TEST_F(ReviewGridsTest, AnEmptyStatementListEmptiesEveryView) {
    open();
    EXPECT_TRUE(rs("rsK0201")->isOpen());
    EXPECT_FALSE(rs("rsK0201")->hasCurrent());
    for (const char* name : {"rsK0202", "rsK0203", "rsK0204_M", "rsK0204_J"})
        EXPECT_EQ(rs(name)->rowCount(), 0) << name;
    EXPECT_EQ(labelText("lblWarning"), QString());
    EXPECT_FALSE(find<QWidget>(QStringLiteral("txtInsuCustName"))->isEnabled());
    EXPECT_FALSE(find<QWidget>(QStringLiteral("chkcmdSaveInsuInfo"))->isEnabled());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("chkcmdGetDovrik"))->isEnabled());
    // The name search does nothing.
    find<QLineEdit>(QStringLiteral("txtNameSearch"))->setText(QStringLiteral("김"));
    press("cmdCustomerFindName");
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// Row 0 has an empty resident number and row 1 has an empty symbol. Under health insurance only
// row 0 is in error. Switching to kind 1 turns row 1 into 오류7 as well.
TEST_F(ReviewGridsTest, TheStatusColumnAndWarningFollowTheRowsAndTheInsuranceKind) {
    addStatement({"00001", 1, "가", "", "1", "1", "홍"});
    addStatement({"00002", 2, "나", "7001011234567", "", "123", "홍"});
    open();
    EXPECT_EQ(cell("dgK0201", 0, 0), QStringLiteral("오류1"));
    EXPECT_EQ(cell("dgK0201", 1, 0), QString());
    // An empty resident number still shows the dash of the 6-7 split.
    EXPECT_EQ(cell("dgK0201", 0, 4), QStringLiteral("-"));
    EXPECT_EQ(labelText("lblWarning"), QStringLiteral("수진자 주민등록 공백 오류"));
    selectStatement(1);
    EXPECT_EQ(labelText("lblWarning"), QString());
    setInsuKind(1);
    // The status column reflects the new kind at once; the warning is read after a forced refresh
    // of the current statement.
    EXPECT_EQ(cell("dgK0201", 1, 0), QStringLiteral("오류7"));
    w->RefreshCurrentStatement(-1);
    EXPECT_EQ(labelText("lblWarning"), QStringLiteral("의료급여 환자의 기관기호 공백 오류"));
    // Reading the status moved nothing.
    EXPECT_EQ(rs("rsK0201")->currentRow(), 1);
}

// Each click on column 1 flips the stored EDI_Select flag. The row starts as 선택; one click shows
// two blanks and writes 0, and a second click writes 1 back. After LockReviewForBrowse a click
// writes nothing, and the note toolbar and the cancel-error button are hidden.
TEST_F(ReviewGridsTest, AClickOnTheSelectionColumnSwitchesTheStatementAndWritesIt) {
    addGoodStatement("00001", 1, "가");
    open();
    QTableView* g = grid("dgK0201");
    // Emitting clicked directly runs the same handler a mouse click on that cell would.
    emit g->clicked(g->model()->index(0, 1));
    EXPECT_EQ(cell("dgK0201", 0, 1), QStringLiteral("  "));
    EXPECT_EQ(scalar(QStringLiteral("SELECT EDI_Select FROM K0201")).toInt(), 0);
    emit g->clicked(g->model()->index(0, 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT EDI_Select FROM K0201")).toInt(), 1);
    // Locked in browse mode.
    w->LockReviewForBrowse();
    emit g->clicked(g->model()->index(0, 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT EDI_Select FROM K0201")).toInt(), 1);
    EXPECT_TRUE(find<QWidget>(QStringLiteral("sspMyeongTugJungToolBar"))->isHidden());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("cmdCancelError"))->isHidden());
}

// The stored value is 1234 followed by three blanks; the edit role hands it out without them.
TEST_F(ReviewGridsTest, ReferenceFieldsAreEditedWithoutTheirBlanksAndStoredAsTyped) {
    addGoodStatement("00001", 1, "가");
    exec(QStringLiteral("UPDATE K0201 SET 청구구분접수번호='1234   ', 청구구분사유코드='  '"));
    open();
    QAbstractItemModel* m = grid("dgK0201")->model();
    // Out of sight until a supplementary or additional claim opens the grid's second split,
    // which holds them alone.
    QTableView* split = grid("dgK0201Split(1)");
    EXPECT_TRUE(split->isHidden());
    // The first flag shows the second split. The views then divide the columns: the split shows
    // only 10 to 12, and the main grid hides exactly those.
    w->SetReferenceColumns(true, false);
    EXPECT_FALSE(split->isHidden());
    for (int c = 0; c < m->columnCount(); ++c) {
        EXPECT_EQ(split->isColumnHidden(c), c < 10 || c > 12) << c;
        EXPECT_EQ(grid("dgK0201")->isColumnHidden(c), c >= 10 && c <= 12) << c;
    }
    EXPECT_EQ(m->data(m->index(0, 10), Qt::EditRole).toString(), QStringLiteral("1234"));
    EXPECT_TRUE(m->flags(m->index(0, 10)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(0, 3)) & Qt::ItemIsEditable);
    // Typing 12345678 stores 1234567, the first seven characters.
    ASSERT_TRUE(m->setData(m->index(0, 10), QStringLiteral("12345678")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 청구구분접수번호 FROM K0201")).toString(),
              QStringLiteral("1234567")); // at most 7 characters
    ASSERT_TRUE(m->setData(m->index(0, 12), QStringLiteral("1")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 청구구분사유코드 FROM K0201")).toString(),
              QStringLiteral("1"));
    // With the second flag set the reference columns lose ItemIsEditable. setData then returns
    // false and writes nothing.
    w->SetReferenceColumns(true, true);
    EXPECT_FALSE(m->flags(m->index(0, 10)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, 10), QStringLiteral("9")));
}

// Column 4 accepts V and a single blank but refuses lower-case v. Column 5 accepts V009 and empty
// but refuses V002 and v001. A refusal shows exactly one message, titled for its column, and keeps
// the stored value.
TEST_F(ReviewGridsTest, DiagnosisCodesMustComeFromTheirLists) {
    addGoodStatement("00001", 1, "가");
    addDiagnosis("00001", "A01");
    open();
    QAbstractItemModel* m = grid("dgK0202")->model();
    // A null title means the value must be taken with no message at all. stored is the column's
    // value after the attempt.
    struct Case {
        int column;
        const char* typed;
        bool accepted;
        const char* title;
        const char* stored;
    };
    const Case cases[] = {
        {4, "v", false, "상해외인 오류", ""},
        {4, "V", true, nullptr, "V"},
        {4, " ", true, nullptr, " "},
        {5, "V009", true, nullptr, "V009"},
        {5, "V002", false, "특정기호 오류", "V009"},
        {5, "v001", false, "특정기호 오류", "V009"},
        {5, "", true, nullptr, ""},
    };
    // The cases run in order on the same row, so each expected value depends on the earlier ones.
    // V002 and v001 still read V009 because the case before them stored it.
    for (const Case& c : cases) {
        // Clearing before each case makes the message count belong to that case alone.
        services.messages().clear();
        EXPECT_EQ(m->setData(m->index(0, c.column), QString::fromUtf8(c.typed)), c.accepted)
            << c.typed;
        const QString field =
            c.column == 4 ? QStringLiteral("상해외인") : QStringLiteral("특정기호");
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM K0202").arg(field)).toString(),
                  QString::fromUtf8(c.stored))
            << c.typed;
        if (c.title) {
            ASSERT_EQ(services.messages().shown().size(), 1) << c.typed;
            EXPECT_EQ(services.messages().shown().at(0).title, QString::fromUtf8(c.title));
            EXPECT_EQ(services.messages().shown().at(0).text,
                      c.column == 4
                          ? QStringLiteral("허용된 상해외인이 아닙니다. 다시 확인해주십시오.")
                          : QStringLiteral("허용된 특정기호가 아닙니다. 다시 확인해주십시오."));
        } else {
            EXPECT_TRUE(services.messages().shown().isEmpty()) << c.typed;
        }
    }
    // The code columns alone take entry, and not in browse mode.
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(0, 4)) & Qt::ItemIsEditable);
    w->LockReviewForBrowse();
    EXPECT_FALSE(m->flags(m->index(0, 4)) & Qt::ItemIsEditable);
}

// Rows 0 and 3 share 철. Row 1 holds a quote, which checks that the typed text reaches the search
// unaltered.
class ReviewSearchTest : public ReviewFixture {
protected:
    void SetUp() override {
        ReviewFixture::SetUp();
        addGoodStatement("00001", 1, "김철수");
        addGoodStatement("00002", 2, "O'Brien");
        addGoodStatement("00003", 3, "이영희");
        addGoodStatement("00004", 4, "박철민");
        open();
    }
    // Types the text and presses the search button, as the clerk would.
    void search(const QString& text) {
        find<QLineEdit>(QStringLiteral("txtNameSearch"))->setText(text);
        press("cmdCustomerFindName");
    }
    int current() { return rs("rsK0201")->currentRow(); }
};

// Starting from row 0, the search looks below the current row. It skips 김철수 on row 0, finds 박철민 on
// row 3 and shows no message.
TEST_F(ReviewSearchTest, FindsTheNextStatementWhoseNameContainsTheText) {
    search(QStringLiteral("철"));
    EXPECT_EQ(current(), 3);
    EXPECT_TRUE(services.messages().shown().isEmpty());
    // The found statement is the only highlighted row, and its views followed.
    const auto rows = grid("dgK0201")->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).row(), 3);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("txtInsuCustName"))->text(), QStringLiteral("박철민"));
    // The search button is checkable and is left unchecked once the search is done.
    EXPECT_FALSE(find<QAbstractButton>(QStringLiteral("cmdCustomerFindName"))->isChecked());
}

// From row 2 no later name contains 김, so the search asks whether to start over. The scripted Yes
// wraps to row 0.
TEST_F(ReviewSearchTest, ANameAboveTheCurrentRowIsFoundAfterYes) {
    selectStatement(2);
    services.messages().scriptAnswers({true});
    search(QStringLiteral("김"));
    EXPECT_EQ(current(), 0);
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("수진자 성명 검색"));
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("더 이상 [김] 수진자를 검색할 수 없습니다.\n처음부터 다시 "
                             "검색하시겠습니까?"));
}

// No leaves row 2 current. For a name found nowhere, the Yes to start over is followed by a second
// message that it cannot be found, and the search ends on row 0.
TEST_F(ReviewSearchTest, NoKeepsTheRowAndANameFoundNowhereEndsOnTheFirstRow) {
    selectStatement(2);
    services.messages().scriptAnswers({false});
    search(QStringLiteral("김"));
    EXPECT_EQ(current(), 2);

    services.messages().clear();
    services.messages().scriptAnswers({true});
    search(QStringLiteral("없는이름"));
    EXPECT_EQ(current(), 0);
    ASSERT_EQ(services.messages().shown().size(), 2);
    EXPECT_EQ(services.messages().shown().at(1).text,
              QStringLiteral("[없는이름] 수진자를 검색할 수 없습니다."));
    // Nothing stored changed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE EDI_Select<>0")).toInt(), 4);
}

// O'B is matched literally on row 1. Three blanks neither move the row nor show a message.
TEST_F(ReviewSearchTest, ANameWithAQuoteIsSearchedAsTyped) {
    search(QStringLiteral("O'B"));
    EXPECT_EQ(current(), 1);
    search(QStringLiteral("   "));
    EXPECT_EQ(current(), 1);
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

} // namespace
