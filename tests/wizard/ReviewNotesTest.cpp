// The special-note toolbars: adding a note typed in the editor and deleting the current one.

#include "ReviewFixture.h"

#include "dialogs/IEditTugJungDialog.h"

namespace {

// Records which entry point was called. When confirm is set it hands back the preset code and
// text. Otherwise it returns false and leaves the arguments untouched.
struct FakeTugJungEditor : IEditTugJungDialog {
    bool confirm = true;
    QString code = QStringLiteral("MT999");
    QString contents = QStringLiteral("직접 입력한 내역");
    QStringList calls;
    bool GetNewItem4Myeong(QString& strCode, QString& strContents) override {
        calls << QStringLiteral("Myeong");
        return answer(strCode, strContents);
    }
    bool GetNewItem4Jul(QString& strCode, QString& strContents) override {
        calls << QStringLiteral("Jul");
        return answer(strCode, strContents);
    }
    bool answer(QString& strCode, QString& strContents) {
        if (!confirm)
            return false;
        strCode = code;
        strContents = contents;
        return true;
    }
};

class ReviewNotesTest : public ReviewFixture {
protected:
    // One editor per test. It is installed in SetUp and uninstalled in TearDown, so no other test
    // sees it.
    std::shared_ptr<FakeTugJungEditor> editor = std::make_shared<FakeTugJungEditor>();

    void SetUp() override {
        ReviewFixture::SetUp();
        IEditTugJungDialog::install(editor);
        addGoodStatement("00001", 1, "가");
        addGoodStatement("00002", 2, "나");
        addLine("00001", "0001", "40011");
        addLine("00001", "0002", "40030");
        // Holds the key of the generated statement note, so a test can check that its row is gone
        // after deletion.
        autoNote = addNote("00001", "    ", "MT998", "1");
        addNote("00001", "    ", "MT001", "1", "1"); // hidden
        addNote("00001", "0002", "JS011", "1");
        open();
    }
    void TearDown() override {
        IEditTugJungDialog::install(nullptr);
        ReviewFixture::TearDown();
    }
    // Reads every note in K0204_PK order, each column as a string. A test can then compare a whole
    // row, ISAuto and ISHidden included.
    QList<QVariantList> notes() {
        QList<QVariantList> out;
        QSqlQuery q(db());
        q.exec(
            QStringLiteral("SELECT 명세서일련번호, 발생단위구분, 줄번호, 특정내역구분, 특정내역, "
                           "ISAuto, ISHidden FROM K0204 ORDER BY K0204_PK"));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < 7; ++i)
                row << q.value(i).toString();
            out << row;
        }
        return out;
    }
    // Moving the line grid's current index is what makes the line notes follow.
    void selectLine(int row) {
        QTableView* g = grid("dgK0203");
        g->setCurrentIndex(g->model()->index(row, 0));
    }
    qint64 autoNote = 0;
};

// The added note becomes the fourth K0204 row, with a blank line number and both ISAuto and
// ISHidden at 0. It is the current, last row of the statement-note grid and survives a switch to
// another statement and back.
TEST_F(ReviewNotesTest, AStatementNoteIsAddedAtTheEndOfItsGridAndStays) {
    press("ssrMyeongTugJungTool(0)");
    EXPECT_EQ(editor->calls, QStringList{QStringLiteral("Myeong")});
    ASSERT_EQ(notes().size(), 4);
    EXPECT_EQ(notes().last(),
              (QVariantList{"00001", "1", "    ", "MT999", "직접 입력한 내역", "0", "0"}));
    ASSERT_EQ(rs("rsK0204_M")->rowCount(), 2);
    EXPECT_EQ(cell("dgK0204_M", 1, 3), QStringLiteral("MT999"));
    EXPECT_EQ(rs("rsK0204_M")->currentRow(), 1);
    // Still there after another statement and back.
    selectStatement(1);
    EXPECT_EQ(rs("rsK0204_M")->rowCount(), 0);
    selectStatement(0);
    EXPECT_EQ(rs("rsK0204_M")->rowCount(), 2);
}

TEST_F(ReviewNotesTest, ALineNoteCarriesTheCurrentLine) {
    selectLine(1);
    editor->code = QStringLiteral("JX999");
    press("ssrJulTugJungTool(0)");
    EXPECT_EQ(editor->calls, QStringList{QStringLiteral("Jul")});
    EXPECT_EQ(notes().last(),
              (QVariantList{"00001", "2", "0002", "JX999", "직접 입력한 내역", "0", "0"}));
    EXPECT_EQ(rs("rsK0204_J")->rowCount(), 2);
    selectLine(0);
    EXPECT_EQ(rs("rsK0204_J")->rowCount(), 0);
    selectLine(1);
    EXPECT_EQ(rs("rsK0204_J")->rowCount(), 2);
}

// A long note is read whole as soon as it is added, as wide as a reload of the grid shows it.
TEST_F(ReviewNotesTest, TheNoteColumnWidensForANewNoteAsAReloadWidensIt) {
    struct Case {
        const char* grid;
        const char* tool;
    };
    for (const Case& c : {Case{"dgK0204_M", "ssrMyeongTugJungTool(0)"},
                          Case{"dgK0204_J", "ssrJulTugJungTool(0)"}}) {
        SCOPED_TRACE(c.grid);
        selectStatement(0);
        selectLine(1);
        QTableView* g = grid(c.grid);
        // Column 4 holds the note text. Its width is compared before the add, right after it, and
        // after a reload.
        const int before = g->columnWidth(4);
        editor->contents = QStringLiteral("1/3 요추부 염좌로 내원하여 침술 및 부항 시술, "
                                          "경과 관찰 중 %1")
                               .arg(QString::fromLatin1(c.grid));
        press(c.tool);
        const int added = g->columnWidth(4);
        EXPECT_GT(added, before);
        // The added width must cover at least the size hint of the column. The cast reaches the
        // public QAbstractItemView overload of sizeHintForColumn.
        EXPECT_GE(added, static_cast<const QAbstractItemView*>(g)->sizeHintForColumn(4));
        // Another statement and back: the reload shows the note no wider.
        selectStatement(1);
        selectStatement(0);
        selectLine(1);
        EXPECT_EQ(g->columnWidth(4), added);
    }
}

// A cancelled editor adds nothing from either tool.
TEST_F(ReviewNotesTest, ACancelledEditorOrAMissingLineAddsNothing) {
    editor->confirm = false;
    press("ssrMyeongTugJungTool(0)");
    press("ssrJulTugJungTool(0)");
    EXPECT_EQ(notes().size(), 3);
    // A statement without lines has no line to carry a note.
    editor->confirm = true;
    editor->calls.clear();
    selectStatement(1);
    EXPECT_FALSE(find<QAbstractButton>(QStringLiteral("ssrJulTugJungTool(0)"))->isEnabled());
    // The button is forced on to show that the handler itself refuses: the editor is never called.
    w->findChild<QAbstractButton*>(QStringLiteral("ssrJulTugJungTool(0)"))->setEnabled(true);
    press("ssrJulTugJungTool(0)");
    EXPECT_TRUE(editor->calls.isEmpty());
    EXPECT_EQ(notes().size(), 3);
}

// The generated note MT998 is current. A No keeps all three rows. A Yes deletes that row by its
// key and empties the statement-note grid.
TEST_F(ReviewNotesTest, DeletingAGeneratedNoteAsksTheStrongerQuestion) {
    services.messages().scriptAnswers({false});
    press("ssrMyeongTugJungTool(1)");
    ASSERT_EQ(services.messages().shown().size(), 1);
    const auto& asked = services.messages().shown().at(0);
    EXPECT_TRUE(asked.question);
    EXPECT_EQ(asked.title, QStringLiteral("명세서 특정내역 삭제"));
    EXPECT_EQ(asked.text,
              QStringLiteral("현재 선택된 명세서 특정내역은 프로그램에서 자동 생성된\n내역입니다. "
                             "건강보험 EDI 청구시 중요한 내역이므로 삭제하지\n않을 것을 "
                             "권장합니다. 그래도 삭제하시겠습니까?"));
    EXPECT_EQ(notes().size(), 3);

    services.messages().clear();
    services.messages().scriptAnswers({true});
    press("ssrMyeongTugJungTool(1)");
    EXPECT_EQ(notes().size(), 2);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM K0204 WHERE K0204_PK=?"), {autoNote}).toInt(),
        0);
    EXPECT_EQ(rs("rsK0204_M")->rowCount(), 0);

    // The line note made by the program.
    selectLine(1);
    services.messages().clear();
    services.messages().scriptAnswers({true});
    // JS011 was added with ISAuto 1, so its deletion also asks the stronger question.
    press("ssrJulTugJungTool(1)");
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("진료내역 특정내역 삭제"));
    EXPECT_TRUE(services.messages().shown().at(0).text.startsWith(
        QStringLiteral("현재 선택된 진료내역 특정내역은 프로그램에서 자동 생성된")));
    EXPECT_EQ(notes().size(), 1); // only the hidden note is left
}

// A note from the editor has ISAuto 0, so deleting it asks the plain question. For statement
// 00002, whose note grids are empty, neither delete button shows anything.
TEST_F(ReviewNotesTest, DeletingATypedNoteAsksThePlainQuestionAndAnEmptyGridNothing) {
    press("ssrMyeongTugJungTool(0)"); // a typed note, now current
    services.messages().scriptAnswers({true});
    press("ssrMyeongTugJungTool(1)");
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("현재 선택된 명세서 특정내역을 삭제하시겠습니까?"));
    EXPECT_EQ(notes().size(), 3);

    services.messages().clear();
    selectStatement(1);
    press("ssrMyeongTugJungTool(1)");
    press("ssrJulTugJungTool(1)");
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

} // namespace
