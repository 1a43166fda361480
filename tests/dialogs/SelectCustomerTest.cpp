/*
 * Tests of the insurance visit selection: building the month's candidate visits from the master
 * receipts, the selected list's order and duplicates, the name search, the check against an
 * earlier claim, and the selection window driven through scripted modal runs. ClinicMonth supplies
 * the receipts and a FakeServices whose recorded messages and scripted Yes/No answers the tests
 * inspect. PreCheongGuCheck adds a scripted earlier-claim picker and a fake already-claimed
 * component, registered under IMirrun::ProgId, so that TestPreCheongGu can be steered through
 * every outcome. The window tests run EDIS_SelectCustomer with a ModalScript that clicks, types
 * and closes the dialog before the call returns.
 */
#include "DialogTestSupport.h"
#include "dialogs/IMirrun.h"
#include "dialogs/ISelectCustomerDialog.h"
#include "dialogs/ISelectOldCheongGuDialog.h"
#include "dialogs/clsInsuCustSelection.h"
#include "dialogs/frmEDISelectCustomer060.h"
#include "platform/ComponentRegistry.h"

#include <QTableView>
#include <QtTest/QTest>

using namespace dlgtest;
using Sel = clsInsuCustSelection;

namespace {

// The month's receipts of a small clinic.
class ClinicMonth : public ::testing::Test {
protected:
    // Two patients share the name 김하나 (keys 1 and 4), so the order by name alone does not settle
    // their rows; key 5's name is written with a doubled quote in SQL and is stored as 하'나, which
    // the literal-search test relies on.
    void SetUp() override {
        db.exec("INSERT INTO Customer (Customer_PK, sn, name) VALUES "
                "(1, 'C001', '김하나'), (2, 'C002', '이둘'), (3, 'C003', '박셋'), "
                "(4, 'C004', '김하나'), (5, 'C005', '하''나')");
        // Each row is chosen to fall in or out of the December 2004 insurance list: the trailing
        // notes mark the rows that must not appear for kind 0.
        db.exec("INSERT INTO Receipt (Customer_PK, TxDate, Bonin_Money, CheongGu_Money, "
                "Calcu_Type) VALUES "
                "(1, '2004-12-03', 1500, 3500, '1'), "
                "(1, '2004-12-01', 1500, 3500, '1'), "
                "(2, '2004-12-02', 1000, 4000, '2'), "
                "(3, '2004-12-02', 0, 5000, '3'), " // medical aid
                "(4, '2004-12-31', 900, 2100, '5'), "
                "(4, '2004-11-30', 900, 2100, '5'), " // another month
                "(5, '2005-01-01', 900, 2100, '6'), " // another month
                "(2, '2004-12-09', 800, 1200, 'A'), " // not claimed
                "(5, '2004-12-15', 700, 1300, '6')");
    }

    // Reduces each row to "key@date" so a whole list, order included, can be compared with one
    // QStringList.
    QStringList rowsOf(const GridArray& list) const {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r)
            out << list.text(r, Sel::colCustomerPK) + "@" + list.text(r, Sel::colTxDate);
        return out;
    }

    // Every test inserts its rows into this database; the message service records each message box
    // and answers questions from the scripted answers.
    TempDatabase db{"data/schema/master.sql"};
    FakeServices services;
};

// An earlier-claim picker that returns one file or cancels.
class ScriptedPicker : public ISelectOldCheongGuDialog {
public:
    // With answer false the picker returns false as a cancelled chooser would; calls counts the
    // RetrieveOldCheongGuSelect calls only.
    bool answer = true;
    int calls = 0;
    bool RetrieveOldCheongGuSelect(QWidget*, int, int, int, QString& num, QString&, QString&,
                                   QString&, QString&, QString&, QString& path) override {
        ++calls;
        if (!answer)
            return false;
        // The path the component must receive unchanged; FakeMirrun stores it in seenPath for the
        // check.
        num = "2004120001";
        path = "/clinic/EDI_DATA_060/2004120001BOHUMWON.MDB";
        return true;
    }
    // Always refuses and is not counted in calls.
    bool RetrieveOldCheongGuAll(QWidget*, QString&, QString&, QString&, QString&, QString&,
                                QString&, QString&) override {
        return false;
    }
};

// The outside component: flags the visits of the given keys and answers the given result.
class FakeMirrun : public IMirrun {
public:
    // What RemoveEDICustomerTxDate answers; the tests set it to 1, 0, -1, a non-number, an empty
    // QVariant and 7 to reach each branch of the caller.
    QVariant result = 1;
    QList<qint32> claimedKeys;
    bool throws = false;
    QString seenPath;
    // Flags by customer key alone, whatever the date, so with claimedKeys {1, 5} every visit of
    // patients 1 and 5 is flagged; the path is recorded before the throw so it is seen even on
    // failure.
    QVariant RemoveEDICustomerTxDate(GridArray& check, QString& path) override {
        seenPath = path;
        if (throws)
            throw std::runtime_error("component failed");
        for (int r = 0; r < check.rowCount(); ++r)
            if (claimedKeys.contains(check.value(r, Sel::colCustomerPK).toInt()))
                check.setValue(r, Sel::colClaimed, true);
        return result;
    }
};

// The selected list starts as all five December candidates, and before keeps a copy so a test can
// prove the list came back unchanged.
class PreCheongGuCheck : public ClinicMonth {
protected:
    void SetUp() override {
        ClinicMonth::SetUp();
        picker = std::make_shared<ScriptedPicker>();
        ISelectOldCheongGuDialog::install(picker);
        mirrun = std::make_shared<FakeMirrun>();
        // The factory hands out the same FakeMirrun each time and counts its calls in created, so
        // the cancel test can show the component was never made.
        ComponentRegistry::registerComponent<IMirrun>(IMirrun::ProgId, [this] {
            ++created;
            return std::static_pointer_cast<IMirrun>(mirrun);
        });
        GridArray candidates;
        ASSERT_EQ(Sel::MakeInsuCustList(db.db(), 0, 2004, 12, candidates), 0);
        selected = Sel::EmptySelected();
        Sel::AddAll(candidates, selected);
        before = selected;
    }
    // Removes the picker and the registration so later tests do not reach these fakes.
    void TearDown() override {
        ISelectOldCheongGuDialog::install(nullptr);
        ComponentRegistry::unregisterComponent(IMirrun::ProgId);
    }

    std::shared_ptr<ScriptedPicker> picker;
    std::shared_ptr<FakeMirrun> mirrun;
    int created = 0;
    GridArray selected;
    GridArray before;
};

// The two lines expected whenever the component cannot give a usable answer: it throws, is not
// registered, or answers a non-number or nothing.
const char* kComponentMissing[] = {
    "누락분 원청구 대상 검사를 위한 구성요소가 제대로 설치되어 있지 않습니다.",
    "다시 시도해 보시고 오류가 지속되면 개발사로 문의하십시오."};

} // namespace

// Kind 0 with 2004 and 12 gives the five December insurance visits; medical aid, other months and
// the unclaimed Calcu_Type are left out.
TEST_F(ClinicMonth, CandidatesAreTheMonthsVisitsOfTheInsuranceKind) {
    GridArray list;
    ASSERT_EQ(Sel::MakeInsuCustList(db.db(), 0, 2004, 12, list), 0);
    // By name, then patient key, then date; medical aid, other months and unclaimed kinds out.
    EXPECT_EQ(rowsOf(list), (QStringList{"1@2004-12-01", "1@2004-12-03", "4@2004-12-31",
                                         "2@2004-12-02", "5@2004-12-15"}));
    EXPECT_EQ(list.text(0, Sel::colName), QStringLiteral("김하나"));
    EXPECT_EQ(list.text(0, Sel::colSN), QStringLiteral("C001"));
    EXPECT_EQ(list.value(0, Sel::colTxDate).toDate(), QDate(2004, 12, 1));
    EXPECT_EQ(list.value(0, Sel::colCheongGu).toInt(), 3500);
    EXPECT_EQ(list.value(0, Sel::colBonin).toInt(), 1500);

    // Kind 1 keeps only the medical-aid visit of patient 3.
    ASSERT_EQ(Sel::MakeInsuCustList(db.db(), 1, 2004, 12, list), 0);
    EXPECT_EQ(rowsOf(list), QStringList{"3@2004-12-02"});

    // A month with no receipts gives an empty list and still returns 0; only a database that
    // cannot be used gives -1.
    ASSERT_EQ(Sel::MakeInsuCustList(db.db(), 0, 2004, 10, list), 0);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(Sel::MakeInsuCustList(QSqlDatabase(), 0, 2004, 12, list), -1);
}

// Visits appended out of order land in name, chart number, date order: the two C001 visits come
// before the C004 one, and 이둘 last.
TEST_F(ClinicMonth, SelectedListKeepsOneRowPerVisitInNameChartDateOrder) {
    GridArray sel = Sel::EmptySelected();
    EXPECT_EQ(Sel::AppendInsuCustSelected(sel, "이둘", "C002", QDate(2004, 12, 2), 4000, 1000, 2),
              0);
    EXPECT_EQ(Sel::AppendInsuCustSelected(sel, "김하나", "C004", QDate(2004, 12, 31), 1, 1, 4), 0);
    EXPECT_EQ(Sel::AppendInsuCustSelected(sel, "김하나", "C001", QDate(2004, 12, 3), 1, 1, 1), 0);
    EXPECT_EQ(Sel::AppendInsuCustSelected(sel, "김하나", "C001", QDate(2004, 12, 1), 1, 1, 1), 0);
    EXPECT_EQ(rowsOf(sel),
              (QStringList{"1@2004-12-01", "1@2004-12-03", "4@2004-12-31", "2@2004-12-02"}));
    // Again the same visit: its row, with the amounts of the first addition.
    EXPECT_EQ(Sel::AppendInsuCustSelected(sel, "이둘", "C002", QDate(2004, 12, 2), 9, 9, 2), 3);
    EXPECT_EQ(sel.rowCount(), 4);
    EXPECT_EQ(sel.value(3, Sel::colCheongGu).toInt(), 4000);
    // -1 when no row has that key on that date, though patient 2 is in the list.
    EXPECT_EQ(Sel::FindInsuCustSelected(sel, 2, QDate(2004, 12, 3)), -1);
}

// The appended row makes the patient's third visit come after patients 4 and 2 in the candidates,
// so AddPatient must scan the whole list rather than neighbouring rows.
TEST_F(ClinicMonth, AddPatientTakesEveryVisitDayOfThatPatient) {
    GridArray list;
    ASSERT_EQ(Sel::MakeInsuCustList(db.db(), 0, 2004, 12, list), 0);
    // Not adjacent in the candidates: the patient's second visit comes after another patient.
    const int last = list.appendRow();
    list.setValue(last, Sel::colName, "김하나");
    list.setValue(last, Sel::colSN, "C001");
    list.setValue(last, Sel::colTxDate, QDate(2004, 12, 20));
    list.setValue(last, Sel::colCustomerPK, 1);
    GridArray sel = Sel::EmptySelected();
    EXPECT_EQ(Sel::AddPatient(list, 1, sel), 2);
    EXPECT_EQ(rowsOf(sel), (QStringList{"1@2004-12-01", "1@2004-12-03", "1@2004-12-20"}));
    // Candidate rows out of range (negative or equal to the row count) return -1.
    EXPECT_EQ(Sel::AddPatient(list, -1, sel), -1);
    EXPECT_EQ(Sel::AddVisit(list, list.rowCount(), sel), -1);
}

// Candidate rows here are 0 김하나@01, 1 김하나@03, 2 김하나(4)@31, 3 이둘, 4 하'나; FindName includes the
// start row itself, which is why start 0 gives 0.
TEST_F(ClinicMonth, NameSearchStartsAfterTheCurrentRowAndTakesTheTextLiterally) {
    GridArray list;
    ASSERT_EQ(Sel::MakeInsuCustList(db.db(), 0, 2004, 12, list), 0);
    EXPECT_EQ(Sel::FindName(list, 0, "하나"), 0);
    EXPECT_EQ(Sel::FindName(list, 1, "하나"), 1);
    // From row 3 only 이둘 and 하'나 remain, and 하'나 does not contain 하나, so -1.
    EXPECT_EQ(Sel::FindName(list, 3, "하나"), -1);
    // The quote is matched as a character, reaching 하'나 at row 4.
    EXPECT_EQ(Sel::FindName(list, 0, "하'"), 4);
    EXPECT_EQ(Sel::FindName(list, 0, "*"), -1); // no wildcards
    EXPECT_EQ(Sel::FindName(list, 0, "%"), -1);

    GridArray latin(2, Sel::CandidateColumns);
    latin.setValue(0, Sel::colName, "Kim");
    latin.setValue(1, Sel::colName, "O'Neil");
    EXPECT_EQ(Sel::FindName(latin, 0, "o'n"), 1); // letter case does not count

    // Next match after the current row, no question.
    EXPECT_EQ(Sel::SearchName(list, 0, "하나"), 1);
    EXPECT_TRUE(services.messages().shown().isEmpty());
    // Blank text: nothing.
    EXPECT_EQ(Sel::SearchName(list, 0, "  "), -1);

    // None after the row: asked; No stops.
    services.messages().scriptAnswers({false});
    // From row 2 nothing matches in rows 3 and 4, so the user is asked whether to restart; No
    // gives -1.
    EXPECT_EQ(Sel::SearchName(list, 2, "하나"), -1);
    // Yes: from the first row itself.
    services.messages().scriptAnswers({true});
    EXPECT_EQ(Sel::SearchName(list, 2, "하나"), 0);
    // Yes, and nowhere: a notice, and the search stays on the first row without selecting it.
    services.messages().scriptAnswers({true});
    bool bSelect = true;
    // The third question answered Yes still finds nothing, so a notice follows, the result is row
    // 0 and bSelect is cleared; three questions and one notice make the four messages.
    EXPECT_EQ(Sel::SearchName(list, 2, "없음", &bSelect), 0);
    EXPECT_FALSE(bSelect);
    const auto& shown = services.messages().shown();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].title, QStringLiteral("수진자 성명 검색"));
    EXPECT_EQ(shown[0].text, lines({"더 이상 [하나] 수진자를 검색할 수 없습니다.",
                                    "처음부터 다시 검색하시겠습니까?"}));
    EXPECT_EQ(shown[0].icon, MessageService::Icon::Information);
    EXPECT_FALSE(shown[3].question);
    EXPECT_EQ(shown[3].text, QStringLiteral("[없음] 수진자를 검색할 수 없습니다."));
}

// With keys 1 and 5 flagged, their three visits go and 4@12-31 and 2@12-02 stay in their order;
// the column count shows the flag column is not left behind.
TEST_F(PreCheongGuCheck, YesRemovesExactlyTheFlaggedVisitsKeepingTheOrder) {
    mirrun->claimedKeys = {1, 5};
    services.messages().scriptAnswers({true});
    Sel::TestPreCheongGu(nullptr, 0, 2004, 12, selected);
    EXPECT_EQ(rowsOf(selected), (QStringList{"4@2004-12-31", "2@2004-12-02"}));
    EXPECT_EQ(selected.colCount(), Sel::SelectedColumns);
    EXPECT_EQ(mirrun->seenPath, QStringLiteral("/clinic/EDI_DATA_060/2004120001BOHUMWON.MDB"));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown()[0].title, QStringLiteral("누락분 원청구 대상 검사"));
    EXPECT_EQ(services.messages().shown()[0].text,
              lines({"누락분 원청구 대상 목록에 기존에 이미 청구된 내용이 있습니다.",
                     "중복된 목록을 자동으로 제거하시겠습니까?"}));
}

// Every case shows exactly one message and leaves the list equal to before; the title separates
// the question or summary from the error.
TEST_F(PreCheongGuCheck, OutcomesThatLeaveTheListAsItWas) {
    struct Case {
        const char* what;
        QVariant result;
        bool throws;
        bool registered;
        bool answer;
        const char* title;
        QString text;
    };
    const QString missing = lines({kComponentMissing[0], kComponentMissing[1]});
    const Case cases[] = {
        {"answered No", 1, false, true, false, "누락분 원청구 대상 검사", {}},
        {"none claimed", 0, false, true, true, "누락분 원청구 대상 검사",
         lines({"누락분 원청구 대상 목록의 내용을 모두 검사하였습니다.",
                "현재 목록으로 누락분 원청구를 수행하거나, 다른 청구서를",
                "선택하여 누락분 원청구 대상 검사 작업을 수행할 수 있습니다."})},
        {"not a claim database", -1, false, true, true, "누락분 원청구 대상 검사 오류",
         QStringLiteral("누락분 원청구 검사 대상 파일이 적정한 청구서 파일이 아닙니다.")},
        {"result no number", QStringLiteral("abc"), false, true, true,
         "누락분 원청구 대상 검사 오류", missing},
        {"empty result", QVariant(), false, true, true, "누락분 원청구 대상 검사 오류", missing},
        {"component fails", 1, true, true, true, "누락분 원청구 대상 검사 오류", missing},
        {"component missing", 1, false, false, true, "누락분 원청구 대상 검사 오류", missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.messages().clear();
        services.messages().scriptAnswers({c.answer});
        mirrun->claimedKeys = {1};
        mirrun->result = c.result;
        mirrun->throws = c.throws;
        // Only the last case unregisters, so the earlier cases all reach the fake component.
        if (!c.registered)
            ComponentRegistry::unregisterComponent(IMirrun::ProgId);
        GridArray list = before;
        Sel::TestPreCheongGu(nullptr, 0, 2004, 12, list);
        EXPECT_EQ(list, before);
        ASSERT_EQ(services.messages().shown().size(), 1);
        EXPECT_EQ(services.messages().shown()[0].title, QString::fromUtf8(c.title));
        if (!c.text.isEmpty()) {
            EXPECT_EQ(services.messages().shown()[0].text, c.text);
        }
    }
    // A result outside -1 to 1 does nothing further.
    ComponentRegistry::registerComponent<IMirrun>(IMirrun::ProgId, [this] { return mirrun; });
    mirrun->throws = false;
    mirrun->result = 7;
    services.messages().clear();
    GridArray list = before;
    Sel::TestPreCheongGu(nullptr, 0, 2004, 12, list);
    EXPECT_EQ(list, before);
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// The picker is asked once and, on cancel, the component factory is never called and no message
// appears.
TEST_F(PreCheongGuCheck, CancellingThePickerEndsTheCheckWithoutTheComponent) {
    picker->answer = false;
    Sel::TestPreCheongGu(nullptr, 0, 2004, 12, selected);
    EXPECT_EQ(picker->calls, 1);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(selected, before);
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// The window for kind 0, December 2004; each step is checked against the selected grid's row count
// and current row.
TEST_F(ClinicMonth, WindowAddsRemovesAndReturnsThePickedVisits) {
    MasterConnection master(db.db());
    GridArray result(1, 1);
    ModalScript<frmEDISelectCustomer060> script([](frmEDISelectCustomer060& dlg) {
        EXPECT_EQ(dlg.windowTitle(),
                  QStringLiteral("보험급여 누락원청구 수진자 선택-2004년 12월 [보험]"));
        auto* candidates = child<QTableView>(dlg, "tdgInsuCustList");
        auto* selected = child<QTableView>(dlg, "tdgInsuCustSelected");
        // Double-click on a patient's visit: all that patient's visits.
        dlg.setCandidateRow(1);
        emit candidates->doubleClicked(candidates->model()->index(1, 0));
        EXPECT_EQ(dlg.selected().rowCount(), 2);
        EXPECT_EQ(dlg.selectedRow(), 1);
        // Space in the candidate grid adds the current visit only.
        dlg.setCandidateRow(4);
        QTest::keyClick(candidates, Qt::Key_Space);
        EXPECT_EQ(dlg.selected().rowCount(), 3);
        EXPECT_EQ(dlg.selectedRow(), 2);
        // Adding a visit already there moves the current row to it.
        dlg.setCandidateRow(0);
        child<QAbstractButton>(dlg, "chkcmdAdd(1)")->click();
        EXPECT_EQ(dlg.selected().rowCount(), 3);
        EXPECT_EQ(dlg.selectedRow(), 0);
        // Space in the selected grid removes one visit day.
        QTest::keyClick(selected, Qt::Key_Space);
        EXPECT_EQ(dlg.selected().rowCount(), 2);
        EXPECT_EQ(dlg.candidates().rowCount(), 5);
        auto* addAll = child<QAbstractButton>(dlg, "chkcmdAddAll");
        addAll->click();
        EXPECT_FALSE(addAll->isChecked());
        EXPECT_EQ(dlg.selected().rowCount(), 5);
        child<QAbstractButton>(dlg, "chkcmdDeleteAll")->click();
        EXPECT_EQ(dlg.selected().rowCount(), 0);
        // After clearing, only 하'나's visit is added, so F12 returns just that row.
        dlg.setCandidateRow(4);
        child<QAbstractButton>(dlg, "chkcmdAdd(1)")->click();
        QTest::keyClick(&dlg, Qt::Key_F12);
    });
    EXPECT_TRUE(
        ISelectCustomerDialog::instance().EDIS_SelectCustomer(nullptr, 0, 2004, 12, result));
    EXPECT_TRUE(script.seen());
    ASSERT_EQ(result.rowCount(), 1);
    // The returned row has six columns: name, chart number, date, claim amount, patient share and
    // patient key, in that order.
    ASSERT_EQ(result.colCount(), 6);
    EXPECT_EQ(result.text(0, 0), QStringLiteral("하'나"));
    EXPECT_EQ(result.text(0, 1), QStringLiteral("C005"));
    EXPECT_EQ(result.value(0, 2).toDate(), QDate(2004, 12, 15));
    EXPECT_EQ(result.value(0, 3).toInt(), 1300);
    EXPECT_EQ(result.value(0, 4).toInt(), 700);
    EXPECT_EQ(result.value(0, 5).toInt(), 5);
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// Searching 없음 from row 2 asks once (answered Yes), then shows the notice and rests on row 0
// without selecting it.
TEST_F(ClinicMonth, NameSearchFoundNowhereReturnsToTheFirstRowSelectingNothing) {
    MasterConnection master(db.db());
    GridArray result;
    services.messages().scriptAnswers({true});
    ModalScript<frmEDISelectCustomer060> script([](frmEDISelectCustomer060& dlg) {
        auto* candidates = child<QTableView>(dlg, "tdgInsuCustList");
        auto* search = child<QLineEdit>(dlg, "txtNameSearch");
        dlg.setCandidateRow(2);
        search->setText(QStringLiteral("없음"));
        child<QAbstractButton>(dlg, "chkcmdCustomerFindName")->click();
        EXPECT_EQ(dlg.candidateRow(), 0);
        EXPECT_TRUE(candidates->selectionModel()->selectedRows().isEmpty());
        // The next search goes on after the first row; the row found alone is selected.
        search->setText(QStringLiteral("하나"));
        QTest::keyClick(search, Qt::Key_Return);
        EXPECT_EQ(dlg.candidateRow(), 1);
        ASSERT_EQ(candidates->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(candidates->selectionModel()->selectedRows().at(0).row(), 1);
        QTest::keyClick(&dlg, Qt::Key_F9);
    });
    EXPECT_FALSE(frmEDISelectCustomer060::EDIS_SelectCustomer(nullptr, 0, 2004, 12, result));
    const auto& shown = services.messages().shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].question);
    EXPECT_EQ(shown[1].text, QStringLiteral("[없음] 수진자를 검색할 수 없습니다."));
}

TEST_F(ClinicMonth, GridsShowDatesAndAmountsOneWayWithEveryColumnWhole) {
    db.exec("INSERT INTO Customer (Customer_PK, sn, name) VALUES (6, '20041234', '남궁민수')");
    db.exec("INSERT INTO Receipt (Customer_PK, TxDate, Bonin_Money, CheongGu_Money, Calcu_Type) "
            "VALUES (6, '2004-12-05', 123400, 1234567, '1')");
    MasterConnection master(db.db());
    // The C locale fixes the thousands separator as a comma, so the shown amounts do not depend on
    // the machine.
    DefaultLocale c(QLocale::c());
    frmEDISelectCustomer060 dlg;
    ASSERT_TRUE(dlg.Prepare(0, 2004, 12));
    child<QAbstractButton>(dlg, "chkcmdAddAll")->click();
    dlg.show();
    // Both grids must show the new patient's date in ISO form and amounts grouped and
    // right-aligned.
    for (const char* name : {"tdgInsuCustList", "tdgInsuCustSelected"}) {
        SCOPED_TRACE(name);
        auto* grid = child<QTableView>(dlg, name);
        const QModelIndexList found = grid->model()->match(
            grid->model()->index(0, Sel::colName), Qt::DisplayRole, QStringLiteral("남궁민수"));
        ASSERT_EQ(found.size(), 1);
        const int row = found.at(0).row();
        EXPECT_EQ(shownText(grid, row, Sel::colTxDate), QStringLiteral("2004-12-05"));
        EXPECT_EQ(shownText(grid, row, Sel::colCheongGu), QStringLiteral("1,234,567"));
        EXPECT_EQ(shownText(grid, row, Sel::colBonin), QStringLiteral("123,400"));
        auto* cells = qobject_cast<clsGridColumns*>(grid->itemDelegate());
        EXPECT_TRUE(cells->cellOption(grid->model()->index(row, Sel::colBonin)).displayAlignment &
                    Qt::AlignRight);
        // The patient key (and the candidates' payer category) mean nothing to the clerk.
        expectColumnsWhole(
            grid, {Sel::colName, Sel::colSN, Sel::colTxDate, Sel::colCheongGu, Sel::colBonin});
    }
    expectFitsSmallScreen(dlg);
}

// F12 with an empty selection shows the empty-list message and keeps the window open; the later
// additions are then discarded by F9, so the caller's list stays as it was.
TEST_F(ClinicMonth, WindowRefusesAnEmptyListAndCancelLeavesTheCallersList) {
    MasterConnection master(db.db());
    GridArray callers(2, 3);
    callers.setValue(0, 0, "kept");
    const GridArray before = callers;
    bool stayedOpen = false;
    ModalScript<frmEDISelectCustomer060> script([&](frmEDISelectCustomer060& dlg) {
        QTest::keyClick(&dlg, Qt::Key_F12);
        stayedOpen = dlg.isVisible();
        // Enter in the search box with a name runs the search.
        auto* search = child<QLineEdit>(dlg, "txtNameSearch");
        search->setText("이둘");
        QTest::keyClick(search, Qt::Key_Return);
        // The search starts after the current row and finds 이둘 at candidate row 3.
        EXPECT_EQ(dlg.candidateRow(), 3);
        dlg.setCandidateRow(2);
        child<QAbstractButton>(dlg, "chkcmdAdd(0)")->click();
        QTest::keyClick(&dlg, Qt::Key_F9);
    });
    EXPECT_FALSE(frmEDISelectCustomer060::EDIS_SelectCustomer(nullptr, 0, 2004, 12, callers));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(callers, before);
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown()[0].title,
              QStringLiteral("누락분 원청구 대상 수진자 선택"));
    EXPECT_EQ(services.messages().shown()[0].text,
              QStringLiteral("누락분 원청구 대상 목록이 비어 있습니다."));
}

TEST_F(ClinicMonth, UnreadableVisitsShowTheMessageWithoutTheWindow) {
    // An unusable connection makes the entry point show the connection error and return false
    // before any window opens.
    MasterConnection master{QSqlDatabase()};
    GridArray callers(1, 1);
    ModalScript<frmEDISelectCustomer060> script([](frmEDISelectCustomer060& dlg) { dlg.reject(); });
    EXPECT_FALSE(frmEDISelectCustomer060::EDIS_SelectCustomer(nullptr, 1, 2004, 12, callers));
    // Lets any queued dialog appear, so script.seen() being false shows the window was never
    // shown.
    QApplication::processEvents();
    EXPECT_FALSE(script.seen());
    EXPECT_EQ(callers.rowCount(), 1);
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown()[0].title, QStringLiteral("청구 대상 수진자 선택"));
    EXPECT_EQ(
        services.messages().shown()[0].text,
        QStringLiteral("데이터베이스 접속에 오류가 발생하여 수진자 선택창을 표시할 수 없습니다."));
}

// Installing an implementation makes instance() return it, and installing nullptr makes instance()
// return a different object again.
TEST(SelectCustomerDialog, InstalledImplementationIsReachedAndRemovable) {
    class Scripted : public ISelectCustomerDialog {
    public:
        bool EDIS_SelectCustomer(QWidget*, int, int, int, GridArray& x) override {
            x.redim(1, 6);
            return true;
        }
    };
    auto scripted = std::make_shared<Scripted>();
    ISelectCustomerDialog::install(scripted);
    EXPECT_EQ(&ISelectCustomerDialog::instance(), scripted.get());
    ISelectCustomerDialog::install(nullptr);
    EXPECT_NE(&ISelectCustomerDialog::instance(), scripted.get());
}
