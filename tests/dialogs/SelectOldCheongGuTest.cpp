/*
 * Tests how earlier claim databases in the claim folder are listed, chosen and deleted. The
 * fixture writes database files named like claim databases into clsOldCheongGuList::ClaimFolder(),
 * each with one K010 claim-sheet row. clsOldCheongGuList::MakeOldEDIList fills a GridArray from
 * those files and SortNewestFirst orders it. frmSelectOldCheongGu060 shows the same list as a
 * modal dialog and hands the chosen row back through seven out-parameters. ModalScript drives the
 * open dialog with keys and clicks, FakeServices records each message box and answers questions as
 * scripted, and DeleteClaimFile is also tested on its own against links, folders and a folder that
 * may not change.
 */
#include "DialogTestSupport.h"
#include "dialogs/ISelectOldCheongGuDialog.h"
#include "dialogs/clsOldCheongGuList.h"
#include "dialogs/frmSelectOldCheongGu060.h"
#include "platform/ComponentHome.h"
#include "platform/GuardedFolder.h"
#include "support/ImmutablePath.h"
#include "support/PlantedObjects.h"

#include <QDir>
#include <QFileInfo>
#include <QTableView>
#include <QtTest/QTest>

using namespace dlgtest;

namespace {

// Each test starts from the claim folder of a fresh TempHome, so files planted by one test are not
// seen by the next.
class OldClaimFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder must exist before any file is written into it, because claim() and rawFile()
        // create files directly inside it.
        ASSERT_TRUE(QDir().mkpath(folder()));
        // file() joins the folder and the name with no separator, so a folder without a trailing
        // slash would put every file beside the folder instead of in it.
        ASSERT_TRUE(folder().endsWith(QLatin1Char('/')));
    }

    QString folder() const { return clsOldCheongGuList::ClaimFolder(); }
    QString file(const QString& name) const { return folder() + name; }

    // A claim database with one claim-sheet row; count distinguishes the files.
    void claim(const QString& name, int count, const QString& extra = QString()) {
        // The inserted K010 row carries count as 건수, so each test can tell the files apart by that
        // one figure; extra is appended verbatim after the VALUES clause.
        makeClaimDataBase(file(name));
        execOn(file(name),
               QStringLiteral("INSERT INTO K010 (건수, 요양급여비용총액, 본인일부부담금, 청구액, "
                              "진료일수, 진료의사수, 차등지수, 차등수가청구액) VALUES (%1, 50000, "
                              "15000, 35000, 2200, 100, 9500000, 123450)%2")
                   .arg(count)
                   .arg(extra));
    }

    // Writes arbitrary bytes under a claim database's name, used to make a file that matches the
    // name pattern but cannot be opened as a database.
    void rawFile(const QString& name, const QByteArray& bytes) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Collects the claim-number column row by row, so a test can compare both which files were
    // listed and their order in one comparison.
    QStringList numbers(const GridArray& list) const {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r)
            out << list.text(r, clsOldCheongGuList::colCheongGuNum);
        return out;
    }

    TempHome home;
    FakeServices services;
};

} // namespace

TEST_F(OldClaimFolder, FolderWithoutClaimDataBasesListsNothing) {
    // EDITEMP.MDB is a valid database, but its name lacks the claim pattern, so the list is
    // expected to skip it.
    makeClaimDataBase(file("EDITEMP.MDB"));
    GridArray list;
    clsOldCheongGuList::MakeOldEDIList(list, true, 0, 0, 0);
    EXPECT_EQ(list.rowCount(), 0);
    // The column count is expected to be full even with no rows, so the grid keeps its layout when
    // the folder is empty.
    EXPECT_EQ(list.colCount(), clsOldCheongGuList::ColumnCount);
}

TEST_F(OldClaimFolder, OneMonthListsEveryClaimKindOfThatMonthAndInsuranceNewestFirst) {
    claim("2004120001BOHUMWON.MDB", 1);
    claim("2004120003BOHUMBO.MDB", 3);
    claim("2004120002BOHUMCHU.MDB", 2);
    claim("2004120004BOHUMNUWON.MDB", 4);
    claim("2004120005BOHOWON.MDB", 5);  // medical aid
    claim("2004110009BOHUMWON.MDB", 9); // another month
    // A non-claim database sits beside the claim files to show that the full listing below still
    // counts only the six claim files.
    makeClaimDataBase(file("EDITEMP.MDB"));

    GridArray list;
    // The second argument false filters by insurance kind and month: kind 0 keeps the four BOHUM
    // files of 2004-12 and drops the 2004-11 one and the BOHO one.
    clsOldCheongGuList::MakeOldEDIList(list, false, 0, 2004, 12);
    clsOldCheongGuList::SortNewestFirst(list);
    // After SortNewestFirst the numbers come in descending order, whatever order the files were
    // created in.
    EXPECT_EQ(numbers(list), (QStringList{"2004120004", "2004120003", "2004120002", "2004120001"}));

    // Kind 1 keeps only the BOHO file, which is the single medical-aid claim of that month.
    clsOldCheongGuList::MakeOldEDIList(list, false, 1, 2004, 12);
    EXPECT_EQ(numbers(list), QStringList{"2004120005"});

    // With true, the kind, year and month arguments are ignored and every claim file is listed:
    // five of 2004-12 plus one of 2004-11.
    clsOldCheongGuList::MakeOldEDIList(list, true, 0, 0, 0);
    EXPECT_EQ(list.rowCount(), 6);
}

TEST_F(OldClaimFolder, EachRowHoldsOnlyWhatItsOwnFileGives) {
    claim("2004120001BOHUMWON.MDB", 7);
    // A claim sheet without the differential-fee columns.
    {
        QString error;
        // Builds a K010 table by hand that holds only the first four figure columns, so reading
        // the missing day, doctor and differential-fee columns must yield empty texts rather than
        // fail.
        QSqlDatabase db = SqlUtil::openSqlite(file("2004120002BOHUMBO.MDB"), &error);
        ASSERT_TRUE(db.isValid());
        ASSERT_TRUE(SqlUtil::exec(db, "CREATE TABLE K010 (건수 INTEGER, 요양급여비용총액 INTEGER, "
                                      "본인일부부담금 INTEGER, 청구액 INTEGER)"));
        ASSERT_TRUE(SqlUtil::exec(db, "INSERT INTO K010 VALUES (2, 2000, 600, 1400)"));
        SqlUtil::closeAndRemove(db);
    }
    // A file that bears a claim database's name but cannot be read, listed after a readable one.
    rawFile("2004120000BOHUMCHU.MDB", QByteArray("not a database"));

    GridArray list;
    clsOldCheongGuList::MakeOldEDIList(list, false, 0, 2004, 12);
    clsOldCheongGuList::SortNewestFirst(list);
    // Sorted newest first, row 0 is the hand-built file, row 1 the full one and row 2 the
    // unreadable one; the indices below rely on that order.
    ASSERT_EQ(numbers(list), (QStringList{"2004120002", "2004120001", "2004120000"}));

    // Full figures.
    EXPECT_EQ(list.text(1, clsOldCheongGuList::colInsuType), QStringLiteral("보험"));
    EXPECT_EQ(list.text(1, clsOldCheongGuList::colGubun), QStringLiteral("원청구"));
    EXPECT_EQ(list.value(1, clsOldCheongGuList::colCount).toInt(), 7);
    EXPECT_EQ(list.value(1, clsOldCheongGuList::colCheonggu).toInt(), 35000);
    // The stored 2200 days shows as "22" and the stored 100 doctors as "1", so both columns are
    // expected to be divided by 100.
    EXPECT_EQ(list.text(1, clsOldCheongGuList::colDateCount), QStringLiteral("22"));
    EXPECT_EQ(list.text(1, clsOldCheongGuList::colDoctorCount), QStringLiteral("1"));
    // The stored 9500000 is expected to show as "0.95", that is, divided by 10,000,000.
    EXPECT_EQ(list.text(1, clsOldCheongGuList::colChadungJisu), QStringLiteral("0.95"));
    // The file-name column holds the full path, which confirmation later returns unchanged.
    EXPECT_EQ(list.text(1, clsOldCheongGuList::colFileName), file("2004120001BOHUMWON.MDB"));

    // No differential-fee columns: empty texts.
    EXPECT_EQ(list.value(0, clsOldCheongGuList::colTotal).toInt(), 2000);
    // Only the columns the file lacks are empty; the figures it does have, like the 2000 total,
    // are still read.
    for (int c : {clsOldCheongGuList::colDateCount, clsOldCheongGuList::colDoctorCount,
                  clsOldCheongGuList::colChadungJisu, clsOldCheongGuList::colChadungCheonggu})
        EXPECT_EQ(list.text(0, c), QString()) << c;

    // Unreadable: the texts of its name, zero figures, nothing carried over from another file.
    EXPECT_EQ(list.text(2, clsOldCheongGuList::colGubun), QStringLiteral("추가"));
    // The unreadable file comes after a readable one, so zero figures here show that no values
    // from the previous row are left over in the row being filled.
    for (int c : {clsOldCheongGuList::colCount, clsOldCheongGuList::colTotal,
                  clsOldCheongGuList::colBonin, clsOldCheongGuList::colCheonggu})
        EXPECT_EQ(list.value(2, c).toInt(), 0) << c;
    // Kind and claim type come from the file name alone, which is why they still show for an
    // unreadable file.
    EXPECT_EQ(list.text(2, clsOldCheongGuList::colDoctorCount), QString());
}

TEST_F(OldClaimFolder, ConfirmingReturnsTheCurrentRowReadAgainFromItsFile) {
    claim("2004120001BOHUMWON.MDB", 1);
    claim("2004120002BOHUMBO.MDB", 2);

    // Every out-parameter starts with a marker value so the test can see that confirmation
    // overwrites each of them.
    QString num = "n", insu = "i", gubun = "g", doctors = "d", days = "t", jisu = "j", path = "p";
    ModalScript<frmSelectOldCheongGu060> script([](frmSelectOldCheongGu060& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("EDI 요양급여비용 청구서 열람(060)"));
        // The dialog opens on the newest claim, 2004120002, so moving to row 1 selects the older
        // 2004120001.
        EXPECT_EQ(dlg.currentRow(), 0); // newest first
        dlg.setCurrentRow(1);
        // F12 confirms the current row, which is expected to close the dialog with a true result.
        QTest::keyClick(&dlg, Qt::Key_F12);
    });
    EXPECT_TRUE(ISelectOldCheongGuDialog::instance().RetrieveOldCheongGuSelect(
        nullptr, 0, 2004, 12, num, insu, gubun, doctors, days, jisu, path));
    EXPECT_TRUE(script.seen());
    // The returned values match the file's own K010 row (22 days, one doctor, index 0.95), so the
    // chosen row's figures are read back from its file.
    EXPECT_EQ(num, QStringLiteral("2004120001"));
    EXPECT_EQ(insu, QStringLiteral("보험"));
    EXPECT_EQ(gubun, QStringLiteral("원청구"));
    EXPECT_EQ(doctors, QStringLiteral("1"));
    EXPECT_EQ(days, QStringLiteral("22"));
    EXPECT_EQ(jisu, QStringLiteral("0.95"));
    EXPECT_EQ(path, file("2004120001BOHUMWON.MDB"));
}

TEST_F(OldClaimFolder, EmptyListRefusesConfirmationAndCancelLeavesTheTextsAlone) {
    QString num = "n", insu = "i", gubun = "g", doctors = "d", days = "t", jisu = "j", path = "p";
    bool stayedOpen = false;
    ModalScript<frmSelectOldCheongGu060> script([&](frmSelectOldCheongGu060& dlg) {
        // F12 on an empty list is expected to show a notice and keep the dialog open rather than
        // confirm nothing.
        QTest::keyClick(&dlg, Qt::Key_F12);
        stayedOpen = dlg.isVisible();
        // The delete button on an empty list shows the same notice.
        child<QAbstractButton>(dlg, "cmdDeleteFile")->click();
        // F9 closes the dialog without a choice, which makes RetrieveOldCheongGuAll return false.
        QTest::keyClick(&dlg, Qt::Key_F9);
    });
    EXPECT_FALSE(frmSelectOldCheongGu060::RetrieveOldCheongGuAll(nullptr, num, insu, gubun, doctors,
                                                                 days, jisu, path));
    EXPECT_TRUE(stayedOpen);
    // Exactly two notices: one from F12 and one from the delete button, both with the same title
    // and text.
    ASSERT_EQ(services.messages().shown().size(), 2);
    for (const auto& shown : services.messages().shown()) {
        EXPECT_EQ(shown.title, QStringLiteral("EDI 요양급여비용 청구서 열람"));
        EXPECT_EQ(shown.text, QStringLiteral("기존 청구서 파일이 없습니다."));
    }
    // Neither the refused confirmation nor the cancel may touch the out-parameters, so all seven
    // keep their marker values.
    EXPECT_EQ(QStringList({num, insu, gubun, doctors, days, jisu, path}),
              QStringList({"n", "i", "g", "d", "t", "j", "p"}));
}

TEST_F(OldClaimFolder, EscapeAndCloseBoxCancel) {
    claim("2004120001BOHUMWON.MDB", 1);
    // Runs the same check twice, once closing with Escape and once with the window's close box.
    for (bool closeBox : {false, true}) {
        QString num = "n", insu, gubun, doctors, days, jisu, path;
        ModalScript<frmSelectOldCheongGu060> script([closeBox](frmSelectOldCheongGu060& dlg) {
            if (closeBox)
                dlg.close();
            else
                QTest::keyClick(&dlg, Qt::Key_Escape);
        });
        EXPECT_FALSE(frmSelectOldCheongGu060::RetrieveOldCheongGuSelect(
            nullptr, 0, 2004, 12, num, insu, gubun, doctors, days, jisu, path));
        // A timeout would mean the dialog stayed open, so this confirms that both ways actually
        // end the modal loop.
        EXPECT_FALSE(script.timedOut());
        EXPECT_EQ(num, QStringLiteral("n"));
    }
}

TEST_F(OldClaimFolder, DeletionAsksFirstAndRemovesOnlyOnYes) {
    claim("2004120001BOHUMWON.MDB", 1);
    // The first deletion question is answered No and the second Yes, in that order.
    services.messages().scriptAnswers({false, true});
    int rowsAfterNo = -1;
    int rowsAfterYes = -1;
    QString num, insu, gubun, doctors, days, jisu, path;
    ModalScript<frmSelectOldCheongGu060> script([&](frmSelectOldCheongGu060& dlg) {
        auto* del = child<QAbstractButton>(dlg, "cmdDeleteFile");
        del->click();
        // After the No answer the single row is still listed.
        rowsAfterNo = dlg.list().rowCount();
        // The delete button must not stay checked after a refused deletion.
        EXPECT_FALSE(del->isChecked());
        del->click();
        // After the Yes answer the row is gone from the grid, and the file is checked below as
        // gone from disk.
        rowsAfterYes = dlg.list().rowCount();
        // With the list now empty, F12 shows the "no file" notice, which becomes the third
        // message.
        QTest::keyClick(&dlg, Qt::Key_F12); // nothing left to confirm
        QTest::keyClick(&dlg, Qt::Key_F9);
    });
    EXPECT_FALSE(frmSelectOldCheongGu060::RetrieveOldCheongGuSelect(
        nullptr, 0, 2004, 12, num, insu, gubun, doctors, days, jisu, path));
    EXPECT_EQ(rowsAfterNo, 1);
    EXPECT_EQ(rowsAfterYes, 0);
    EXPECT_FALSE(QFileInfo::exists(file("2004120001BOHUMWON.MDB")));
    const auto& shown = services.messages().shown();
    // Three messages: two deletion questions and the closing notice.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].question);
    EXPECT_EQ(shown[0].title, QStringLiteral("청구서 파일 삭제"));
    EXPECT_EQ(
        shown[0].text,
        lines({"기존 청구서 파일은 보완/추가청구, 청구내용 확인시 필요한 파일입니다.",
               "오래된(연말 세무 정산 작업을 마친) 청구서 파일, 중복 생성된 청구서 ",
               "파일만 삭제할 것을 권장합니다.", "", "선택한 청구서 파일을 삭제하시겠습니까?"}));
    EXPECT_EQ(shown[2].text, QStringLiteral("기존 청구서 파일이 없습니다."));
}

TEST_F(OldClaimFolder, AFileThatCannotBeRemovedStaysListed) {
    claim("2004120001BOHUMWON.MDB", 1);
    bool removed = false;
    {
        // A folder that may not change keeps its files, whoever asks (the tests run as root).
        const ImmutablePath fixed(QDir(folder()).absolutePath());
        // Some file systems cannot mark a folder immutable; the test is skipped there rather than
        // giving a false pass.
        if (!fixed.holds())
            GTEST_SKIP() << "this file system keeps no immutable attribute";
        // Removal inside an immutable folder fails even for root, so DeleteClaimFile is expected
        // to report false.
        removed = clsOldCheongGuList::DeleteClaimFile(file("2004120001BOHUMWON.MDB"));
    }
    EXPECT_FALSE(removed);
    EXPECT_TRUE(QFileInfo::exists(file("2004120001BOHUMWON.MDB")));
}

TEST_F(OldClaimFolder, AFileAlreadyGoneCountsAsDeleted) {
    claim("2004120001BOHUMWON.MDB", 1);
    // Deleting an existing claim file returns true and removes it.
    EXPECT_TRUE(clsOldCheongGuList::DeleteClaimFile(file("2004120001BOHUMWON.MDB")));
    EXPECT_FALSE(QFileInfo::exists(file("2004120001BOHUMWON.MDB")));
    // A claim file that was never there also returns true, because the goal, no such file, already
    // holds.
    EXPECT_TRUE(clsOldCheongGuList::DeleteClaimFile(file("2004129999BOHUMWON.MDB")));
}

TEST_F(OldClaimFolder, DeletingNeverFollowsALinkNorRemovesAFolder) {
    // The victim is a set of files and folders that the planted links point at; its state is taken
    // before any deletion so changes can be detected.
    const planted::Victim victim;
    const auto before = victim.state();
    // A link at a claim database's name goes as itself; what it leads to stays.
    for (const planted::Object o : {planted::Object::LinkToFolder, planted::Object::LinkToFile,
                                    planted::Object::DanglingLink}) {
        SCOPED_TRACE(planted::nameOf(o));
        // Each kind of link is planted under the same claim name in turn, which works because the
        // previous pass removed the link.
        ASSERT_TRUE(planted::plant(o, file("2004120001BOHUMWON.MDB"), false, victim));
        EXPECT_TRUE(clsOldCheongGuList::DeleteClaimFile(file("2004120001BOHUMWON.MDB")));
        // The link itself must be gone after deletion, including a dangling one.
        EXPECT_FALSE(QFileInfo(file("2004120001BOHUMWON.MDB")).isSymLink());
        // The link's target must be untouched, so deletion removed the link and not what it leads
        // to.
        EXPECT_EQ(victim.state(), before);
    }
    // A folder or a FIFO under such a name is not the module's: it stays.
    for (const planted::Object o : {planted::Object::WrongKind, planted::Object::Fifo}) {
        SCOPED_TRACE(planted::nameOf(o));
        ASSERT_TRUE(planted::plant(o, file("2004120002BOHUMWON.MDB"), false, victim));
        // A folder or FIFO under a claim name is expected to be refused with false and left where
        // it was.
        EXPECT_FALSE(clsOldCheongGuList::DeleteClaimFile(file("2004120002BOHUMWON.MDB")));
        EXPECT_NE(GuardedFolder::KindAt(file("2004120002BOHUMWON.MDB")), GuardedFolder::Kind::None);
        // Cleanup handles both planted kinds: removeRecursively for the folder and QFile::remove
        // for the FIFO, so the next pass can plant again under the same name.
        QDir(file("2004120002BOHUMWON.MDB")).removeRecursively();
        QFile::remove(file("2004120002BOHUMWON.MDB"));
    }
}

TEST_F(OldClaimFolder, EveryFigureShowsWholeWithoutSidewaysScrolling) {
    // Large figures are written into the row to test that the widest values still fit their
    // columns.
    claim("2004120001BOHUMNUWON.MDB", 1234);
    execOn(file("2004120001BOHUMNUWON.MDB"),
           "UPDATE K010 SET 요양급여비용총액=123456789, 본인일부부담금=15000000, "
           "청구액=108456789, 차등지수=9512345, 차등수가청구액=1234567");
    // The C locale fixes the group separator to a comma, so the shown texts below do not depend on
    // the machine's locale.
    DefaultLocale c(QLocale::c());
    frmSelectOldCheongGu060 dlg;
    // Prepare(true, ...) lists every claim file, as in MakeOldEDIList, without opening the dialog
    // modally.
    dlg.Prepare(true, 0, 0, 0);
    dlg.show();
    auto* grid = child<QTableView>(dlg, "tgOldEDIList");
    EXPECT_EQ(shownText(grid, 0, clsOldCheongGuList::colTotal), QStringLiteral("123,456,789"));
    EXPECT_EQ(shownText(grid, 0, clsOldCheongGuList::colCheonggu), QStringLiteral("108,456,789"));
    EXPECT_EQ(shownText(grid, 0, clsOldCheongGuList::colChadungCheonggu),
              QStringLiteral("1,234,567"));
    // The index 9512345 is expected to show all its digits as 0.9512345, not rounded as in the
    // 0.95 case above.
    EXPECT_EQ(shownText(grid, 0, clsOldCheongGuList::colChadungJisu), QStringLiteral("0.9512345"));
    // The path shows its file name; the folder part is cut when the column is too narrow.
    auto* cells = qobject_cast<clsGridColumns*>(grid->itemDelegate());
    EXPECT_EQ(
        cells->cellOption(grid->model()->index(0, clsOldCheongGuList::colFileName)).textElideMode,
        Qt::ElideLeft);
    QList<int> all;
    for (int col = 0; col < clsOldCheongGuList::ColumnCount; ++col)
        all << col;
    // Every column but the file name must show its text whole; the file name is allowed to be
    // elided.
    expectColumnsWhole(grid, all, {clsOldCheongGuList::colFileName});
    expectFitsSmallScreen(dlg);
}
