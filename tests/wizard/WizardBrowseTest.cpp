// Browse mode: a claim database made by the claim-file run shown read-only through the host's
// BrowseOldEDI, the window's state afterwards and a new claim started from it.
#include "WizardTestFixture.h"

#include "WatchedMessages.h"
#include "claim_build/ClaimWorkLock.h"
#include "claim_output/clsEDICheongGu060.h"
#include "platform/FileCause.h"
#include "support/FifoWatch.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

using namespace wizardtest;

namespace {

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// Adds to behind the caption of every wizard window on the screen whenever a message shows.
void recordWizardsBehind(WatchedMessages& watched, QStringList& behind) {
    watched.onShow = [&behind](const QString&, const QString&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmEDIWork060") && w->isVisible())
                behind << w->windowTitle();
    };
}

// What a window shows at the moment it is first shown: its caption, the tabs it offers, the
// progress frame's text.
class ShownAs : public QObject {
public:
    explicit ShownAs(QWidget& window) : m_window(window) { window.installEventFilter(this); }
    bool shown = false;
    QString caption;
    QList<int> tabs;
    QString progress;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Show && !shown) {
            shown = true;
            caption = m_window.windowTitle();
            auto* strip = m_window.findChild<QTabWidget*>(QStringLiteral("c1tabEDIWork"));
            for (int i = 0; strip && i < strip->count(); ++i)
                if (strip->isTabVisible(i))
                    tabs << i;
            auto* frame = m_window.findChild<QWidget*>(QStringLiteral("fraProgress"));
            if (frame && !frame->isHidden())
                progress = m_window.findChild<QLabel*>(QStringLiteral("lblProgress"))->text();
        }
        return false;
    }

private:
    QWidget& m_window;
};

class WizardBrowse : public WizardFixture {
protected:
    void SetUp() override {
        WizardFixture::SetUp();
        open();
        buildFirstClaim();
        ASSERT_NO_FATAL_FAILURE(selectCleanStatements());
        selected = count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE EDI_Select<>0"));
        ASSERT_GT(selected, 0);
        manInfo->answers = {{true, 1, 20, 0}};
        services.messages().scriptAnswers({true});
        press(QStringLiteral("cmdMakeSAMFile"));
        claimDatabase = frmEDIWork060::instance().cheongGuFileName();
        ASSERT_FALSE(claimDatabase.isEmpty());
        services.messages().clear();
    }

    void browse(const QString& num, const QString& insu, const QString& gubun,
                const QString& file) {
        clsEDI060Interface entry;
        entry.BrowseOldEDI(num, insu, gubun, file);
    }

    // What a build or a claim-file run that got through would change: the claim history, the
    // claim databases, the claim files (names and times) and the statements of the window.
    QStringList footprint() {
        QStringList out;
        out << QString::number(
            count(ediHistory, QStringLiteral("SELECT COUNT(*) FROM EDIHistory")));
        out << QDir(home.file(QStringLiteral("EDI_DATA_060"))).entryList(QDir::Files);
        const QDir genIn(ktedi.filePath(QStringLiteral("tr/GEN_IN")));
        for (const QFileInfo& f : genIn.entryInfoList(QDir::Files))
            out << f.fileName() + QLatin1Char('@') +
                       QString::number(f.lastModified().toMSecsSinceEpoch());
        out << QString::number(statements()->rowCount());
        return out;
    }

    // Tries every way to the build and the claim-file run that a window in browse mode must not
    // offer: the keys that change tabs, on the tab strip and on controls of the shown tabs; the
    // buttons of the first and fourth tabs by key and mouse; the EDI client's menu commands. A
    // run that was reached would go all the way (writer data confirmed, every question Yes), so
    // nothing may change: no claim history, claim database, claim file, dialog or message, and
    // the current tab stays one of allowedTabs.
    void tryEveryWayToTheRuns(const QList<int>& allowedTabs) {
        frmEDIWork060& w = frmEDIWork060::instance();
        const QString caption = w.windowTitle();
        const QStringList before = footprint();
        manInfo->answers = {{true, 1, 20, 0}};
        services.messages().scriptAnswers({true, true, true, true});
        const qsizetype writerCalls = manInfo->calls.size();
        const qsizetype reports = jinchal->shownRows.size();

        struct Key {
            const char* label;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        const Key keys[] = {
            {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
            {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
            {"Ctrl+Shift+Tab as Tab", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier},
            {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier},
            {"Ctrl+PgDown", Qt::Key_PageDown, Qt::ControlModifier},
            {"Left", Qt::Key_Left, Qt::NoModifier},
            {"Right", Qt::Key_Right, Qt::NoModifier},
            {"Home", Qt::Key_Home, Qt::NoModifier},
            {"End", Qt::Key_End, Qt::NoModifier},
        };
        QWidget* targets[] = {tabs(), tabs()->tabBar(), child<QWidget>(QStringLiteral("dgK0201")),
                              child<QWidget>(QStringLiteral("txtCheongGuNote"))};
        for (QWidget* target : targets) {
            for (const Key& k : keys) {
                for (int i = 0; i < 4; ++i) {
                    QTest::keyClick(target, k.key, k.modifiers);
                    const int current = tabs()->currentIndex();
                    EXPECT_TRUE(allowedTabs.contains(current))
                        << k.label << " on " << target->objectName().toStdString() << ": "
                        << current;
                }
            }
        }
        for (int i : {0, 3}) {
            EXPECT_FALSE(tabs()->isTabVisible(i)) << i;
            EXPECT_FALSE(tabs()->isTabEnabled(i)) << i;
        }

        // The buttons of the hidden tabs take no key, and the menu commands of the EDI client
        // run nothing even when triggered.
        for (const char* name : {"cmdCreateEDI", "cmdCreateEDIAfterInsuCustSelect",
                                 "cmdMakeSAMFile", "cmdPrintCheongGuSummary", "cmdCallSendUI_1"}) {
            QAbstractButton* b = w.findChild<QAbstractButton*>(QString::fromLatin1(name));
            if (!b)
                continue; // a client button by another name: covered by its disabled tab
            EXPECT_FALSE(b->isEnabled()) << name;
            b->setFocus();
            EXPECT_FALSE(b->hasFocus()) << name;
            QTest::keyClick(b, Qt::Key_Space);
            QTest::keyClick(b, Qt::Key_Return);
            QTest::mouseClick(b, Qt::LeftButton);
        }
        auto* setup = w.findChild<QMenu*>(QStringLiteral("mnuEDISetup"));
        for (QAction* a : setup->actions()) {
            EXPECT_FALSE(a->isEnabled() && a->isVisible() && setup->menuAction()->isEnabled())
                << a->text().toStdString();
        }
        QAction* sendOld = w.findChild<QAction*>(QStringLiteral("mnuEDISendOldDocument"));
        EXPECT_FALSE(sendOld->isEnabled());
        sendOld->trigger();
        QCoreApplication::processEvents();

        EXPECT_EQ(footprint(), before);
        EXPECT_EQ(manInfo->calls.size(), writerCalls);
        EXPECT_EQ(jinchal->shownRows.size(), reports);
        EXPECT_EQ(selectCustomer->calls, 0);
        EXPECT_TRUE(w.isBrowse());
        EXPECT_EQ(w.windowTitle(), caption);
        EXPECT_TRUE(services.messages().shown().isEmpty())
            << shownTexts().join(QStringLiteral(" | ")).toStdString();
    }

    qint64 selected = 0;
    QString claimDatabase;
};

TEST_F(WizardBrowse, ShowsTheClaimReadOnlyOnTheTwoReviewTabs) {
    const QByteArray before = [&] {
        QFile f(claimDatabase);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    browse(QStringLiteral("2005030001"), QStringLiteral("보험"), QStringLiteral("원청구"),
           claimDatabase);
    frmEDIWork060& w = frmEDIWork060::instance();
    EXPECT_TRUE(services.messages().shown().isEmpty())
        << shownTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(w.isBrowse());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("EDI 요양급여비용 청구서 확인 : 2005년 3월 보험 원청구[2005030001]"));
    EXPECT_FALSE(tabs()->isTabVisible(0));
    EXPECT_FALSE(tabs()->isTabVisible(3));
    EXPECT_TRUE(tabs()->isTabEnabled(1));
    EXPECT_TRUE(tabs()->isTabEnabled(2));
    EXPECT_EQ(tabs()->tabText(1), QStringLiteral("청구서 확인"));
    EXPECT_EQ(tabs()->tabText(2), QStringLiteral("명세서 확인"));
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_FALSE(w.findChild<QMenu*>(QStringLiteral("mnuEDISetup"))->menuAction()->isVisible());
    EXPECT_FALSE(w.findChild<QAction*>(QStringLiteral("mnuEDISendOldDocument"))->isVisible());

    // The claim's statements, with the totals of all and of the selected ones.
    EXPECT_EQ(statements()->rowCount(), selected);
    EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201")), selected);
    EXPECT_EQ(child<QLabel>(QStringLiteral("sspJin_Count"))->text(), QString::number(selected));
    EXPECT_EQ(child<QLabel>(QStringLiteral("sspCheong_Count"))->text(), QString::number(selected));
    EXPECT_TRUE(child<QWidget>(QStringLiteral("fraProgress"))->isHidden());
    EXPECT_FALSE(child<QWidget>(QStringLiteral("sspHiddenFor2Phase"))->isHidden());

    // The claim note cannot be changed; an edit reaches only the temporary copy.
    EXPECT_TRUE(child<QPlainTextEdit>(QStringLiteral("txtCheongGuNote"))->isReadOnly());
    EXPECT_TRUE(button(QStringLiteral("cmdSaveCheongGuNote"))->isHidden());
    EXPECT_TRUE(button(QStringLiteral("cmdCancelError"))->isHidden());
    // The patient panel shows the statement and takes no typing.
    tabs()->setCurrentIndex(2);
    for (int row : {0, 1}) {
        if (row >= statements()->rowCount())
            break;
        statements()->setCurrentRow(row);
        auto* name = child<QLineEdit>(QStringLiteral("txtInsuCustName"));
        const QString shown = name->text();
        EXPECT_FALSE(shown.isEmpty());
        for (const char* box :
             {"txtInsuCustName", "txtInsuSSN", "txtInsuSymbol", "txtInsuNo", "txtInsuOwner"}) {
            QLineEdit* e = child<QLineEdit>(QString::fromLatin1(box));
            const QString before = e->text();
            EXPECT_TRUE(e->isReadOnly()) << box;
            QTest::keyClicks(e, QStringLiteral("12"));
            QTest::keyClick(e, Qt::Key_Backspace);
            EXPECT_EQ(e->text(), before) << box;
        }
        auto* note = child<QPlainTextEdit>(QStringLiteral("txtInsuNote"));
        const QString noteBefore = note->toPlainText();
        QTest::keyClicks(note, QStringLiteral("ab"));
        EXPECT_EQ(note->toPlainText(), noteBefore);
        EXPECT_FALSE(child<QWidget>(QStringLiteral("cboTreatResult"))->isEnabled());
    }
    ASSERT_TRUE(statements()->setValue(0, QStringLiteral("참조란"), QStringLiteral("바뀐 메모")));
    QFile f(claimDatabase);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // Closing asks nothing.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(services.messages().shown().isEmpty());

    // A new claim afterwards shows the four tabs, the menus, an editable note and the review's
    // editing controls again; the latest claim database is still the one to print.
    frmEDIWork060& fresh = open();
    EXPECT_FALSE(fresh.isBrowse());
    EXPECT_EQ(fresh.cheongGuFileName(), claimDatabase);
    EXPECT_FALSE(button(QStringLiteral("cmdCancelError"))->isHidden());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(tabs()->isTabVisible(i)) << i;
    EXPECT_EQ(tabs()->tabText(1), QStringLiteral("2단계:청구서 확인"));
    EXPECT_EQ(tabs()->tabText(2), QStringLiteral("3단계:명세서 화면검증"));
    EXPECT_TRUE(fresh.findChild<QMenu*>(QStringLiteral("mnuEDISetup"))->menuAction()->isVisible());
    EXPECT_FALSE(child<QPlainTextEdit>(QStringLiteral("txtCheongGuNote"))->isReadOnly());
    EXPECT_FALSE(button(QStringLiteral("cmdSaveCheongGuNote"))->isHidden());
    EXPECT_EQ(tabs()->currentIndex(), 0);
}

TEST_F(WizardBrowse, CaptionAndInsuranceKindFollowTheBrowsedClaim) {
    browse(QStringLiteral("2004110003"), QStringLiteral("보호"), QStringLiteral("추가"),
           claimDatabase);
    EXPECT_EQ(frmEDIWork060::instance().windowTitle(),
              QStringLiteral("EDI 요양급여비용 청구서 확인 : 2004년 11월 보호 추가[2004110003]"));
    // The status rules of a medical-aid claim apply to it.
    EXPECT_EQ(frmEDIWork060::instance().InsuKind(), 1);
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

TEST_F(WizardBrowse, UnreadableClaimDatabaseIsReportedAndTheWindowStays) {
    // A file under a claim database's name that is no database.
    const QString unreadable = home.file(QStringLiteral("EDI_DATA_060/2005030099BOHUMWON.MDB"));
    const QByteArray bytes("not a claim database, only some text under its name");
    home.write(QStringLiteral("EDI_DATA_060/2005030099BOHUMWON.MDB"), bytes);
    browse(QStringLiteral("2005030099"), QStringLiteral("보험"), QStringLiteral("원청구"),
           unreadable);
    frmEDIWork060& w = frmEDIWork060::instance();
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title,
              QStringLiteral("EDI 요양급여비용 청구서 확인"));
    EXPECT_TRUE(services.messages().shown().at(0).text.startsWith(
        QStringLiteral("청구서 파일을 읽는 도중 오류가 발생했습니다.")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isBrowse());
    EXPECT_FALSE(w.isBrowseLoaded());
    QFile f(unreadable);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    services.messages().clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

TEST_F(WizardBrowse, NoKeyOrMenuReachesTheBuildOrTheClaimFileRun) {
    browse(QStringLiteral("2005030001"), QStringLiteral("보험"), QStringLiteral("원청구"),
           claimDatabase);
    frmEDIWork060& w = frmEDIWork060::instance();
    tryEveryWayToTheRuns({1, 2});
    QAction* sendOld = w.findChild<QAction*>(QStringLiteral("mnuEDISendOldDocument"));

    // The reset for a new claim on the same window makes the first and fourth tabs, their
    // buttons and the menus reachable again.
    w.EDICheongGu060();
    EXPECT_FALSE(w.isBrowse());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(tabs()->isTabVisible(i)) << i;
    EXPECT_TRUE(tabs()->isTabEnabled(0));
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_TRUE(button(QStringLiteral("cmdCreateEDI"))->isEnabled());
    EXPECT_TRUE(w.findChild<QMenu*>(QStringLiteral("mnuEDISetup"))->menuAction()->isEnabled());
    EXPECT_TRUE(sendOld->isEnabled());
    EXPECT_TRUE(sendOld->isVisible());
    // The fourth tab still waits for a build.
    EXPECT_FALSE(tabs()->isTabEnabled(3));
    buildFirstClaim();
    EXPECT_TRUE(tabs()->isTabEnabled(3));
    EXPECT_TRUE(button(QStringLiteral("cmdMakeSAMFile"))->isEnabled());
}

// The host opens the wizard for a new claim (handing over its connections), then asks for the
// browse while another holder has the claim work: the clerk is told, and no window is left that
// could build or make claim files, not even once the other holder lets go.
TEST_F(WizardBrowse, ABrowseRefusedForTheClaimWorkLeavesNoWayToTheRuns) {
    frmEDIWork060::destroyInstance(); // the fixture's window lets go of the claim work
    ClaimWorkLock other(clsEDICheongGu060::DataFolder());
    ASSERT_TRUE(other.TryLock());
    open();
    services.messages().clear();
    browse(QStringLiteral("2005030001"), QStringLiteral("보험"), QStringLiteral("원청구"),
           claimDatabase);
    ASSERT_EQ(services.messages().shown().size(), 1)
        << shownTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(services.messages().shown().at(0).title,
              QStringLiteral("EDI 요양급여비용 청구서 확인"));
    EXPECT_EQ(services.messages().shown().at(0).text, ClaimWorkLock::BusyMessage());
    frmEDIWork060& w = frmEDIWork060::instance();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.isBrowseLoaded());
    // The window closed without a question, and the other holder's claim work is untouched.
    services.messages().clear();
    EXPECT_TRUE(QFileInfo::exists(other.FilePath()));

    other.Unlock();
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(tabs()->isTabEnabled(i)) << i;
    tryEveryWayToTheRuns({tabs()->currentIndex()});
    // Shown again, it offers nothing more.
    w.show();
    tryEveryWayToTheRuns({tabs()->currentIndex()});
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(services.messages().shown().isEmpty());

    // The next entry call starts a new claim in a fresh window that builds.
    frmEDIWork060& fresh = open();
    EXPECT_FALSE(fresh.isBrowse());
    EXPECT_TRUE(button(QStringLiteral("cmdCreateEDI"))->isEnabled());
    services.messages().scriptAnswers({true}); // the month has a claim in the history
    buildFirstClaim();
}

TEST_F(WizardBrowse, ReferenceCellsAreReadOnlyWhateverTheWindowShowedBefore) {
    // A supplementary claim built from the claim database in the same window: its reference
    // columns are open and take entry.
    settings(0, 1, QStringLiteral("2005"), QStringLiteral("3"));
    selectOld->confirm = true;
    selectOld->fileName = claimDatabase;
    press(QStringLiteral("cmdCreateEDI"));
    ASSERT_TRUE(phaseTabsEnabled());
    ASSERT_GT(statements()->rowCount(), 0);
    auto* split = child<QTableView>(QStringLiteral("dgK0201Split(1)"));
    QAbstractItemModel* m = child<QTableView>(QStringLiteral("dgK0201"))->model();
    EXPECT_FALSE(split->isHidden());
    EXPECT_TRUE(m->flags(m->index(0, 10)) & Qt::ItemIsEditable);

    struct Case {
        const char* gubun;
        bool shown;
    };
    // A left-out claim keeps the layout the window had; a first claim closes the split.
    for (const Case& c : {Case{"누락분", true}, Case{"원청구", false}, Case{"보완", true}}) {
        browse(QStringLiteral("2005030001"), QStringLiteral("보험"), QString::fromUtf8(c.gubun),
               claimDatabase);
        ASSERT_GT(statements()->rowCount(), 0) << c.gubun;
        split = child<QTableView>(QStringLiteral("dgK0201Split(1)"));
        m = child<QTableView>(QStringLiteral("dgK0201"))->model();
        EXPECT_EQ(!split->isHidden(), c.shown) << c.gubun;
        for (int row = 0; row < m->rowCount(); ++row) {
            for (int column = 0; column < m->columnCount(); ++column)
                EXPECT_FALSE(m->flags(m->index(row, column)) & Qt::ItemIsEditable)
                    << c.gubun << " row " << row << " column " << column;
            EXPECT_FALSE(m->setData(m->index(row, 10), QStringLiteral("1234567"))) << c.gubun;
        }
        EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE "
                                               "TRIM(IFNULL(청구구분접수번호,''))<>''")),
                  0)
            << c.gubun;
    }
}

// No claim database at the path the host named: the clerk reads in Korean what happened and what
// to do, with the path once and the system's own text last in brackets, with no wizard on the
// screen behind the message (neither an empty browse screen nor the claim built before). Nothing
// is made at the path, the temporary claim database of the last build stays as it was, and the
// claim work is free again for another window.
TEST_F(WizardBrowse, AClaimDatabaseThatIsNotThereIsToldInTheClerksWords) {
    const QString tempDatabase = home.file(QStringLiteral("EDI_DATA_060/EDITEMP.MDB"));
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    enum class Place { Nothing, Folder, DanglingLink, Fifo };
    const struct {
        const char* what;
        Place place;
        QString system; // the text in brackets
    } cases[] = {
        {"nothing there", Place::Nothing, QString::fromLocal8Bit(std::strerror(ENOENT))},
        {"a folder in its place", Place::Folder, QString::fromLocal8Bit(std::strerror(EISDIR))},
        {"a link to nothing", Place::DanglingLink, QString::fromLocal8Bit(std::strerror(ENOENT))},
        {"a FIFO in its place", Place::Fifo, QStringLiteral("FIFO")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            home.file(QStringLiteral("EDI_DATA_060/20050300%1BOHUMWON.MDB").arg(90 + n++));
        if (c.place == Place::Folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else if (c.place == Place::DanglingLink) {
            ASSERT_TRUE(QFile::link(home.file(QStringLiteral("gone.MDB")), path));
        }
        // Frees a load that would wait on the FIFO, so that the test fails instead of hanging.
        std::unique_ptr<FifoWatch> fifo;
        if (c.place == Place::Fifo) {
            fifo = std::make_unique<FifoWatch>(path);
            ASSERT_TRUE(fifo->made());
        }
        const QByteArray tempBefore = bytesOf(tempDatabase);
        // A claim window is on the screen when the browse is asked for.
        ASSERT_TRUE(frmEDIWork060::instance().isVisible());
        WatchMessages watched(services.messages());
        QStringList behind; // the wizard windows on the screen when the message shows
        recordWizardsBehind(*watched, behind);
        browse(QStringLiteral("2005030090"), QStringLiteral("보험"), QStringLiteral("원청구"),
               path);

        ASSERT_EQ(watched->shown().size(), 1);
        const auto& shown = watched->shown().at(0);
        EXPECT_EQ(shown.title, QStringLiteral("EDI 요양급여비용 청구서 확인"));
        EXPECT_TRUE(behind.isEmpty()) << behind.join(QStringLiteral(" | ")).toStdString();
        const QString text = shown.text;
        const QString& system = c.system;
        // One line: what happened and what to do, the path once, the system's text last.
        EXPECT_FALSE(text.contains(QLatin1Char('\n'))) << text.toStdString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("청구서 파일이 없어 청구서를 열 수 없습니다. "
                                                   "원장실 프로그램에서 청구서를 다시 "
                                                   "선택하십시오")))
            << text.toStdString();
        EXPECT_EQ(text.count(path), 1) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" (") + system + QStringLiteral(")")))
            << text.toStdString();
        // No English of the module's own before the path or the system's text.
        const QString words = text.left(text.indexOf(path));
        EXPECT_FALSE(std::any_of(words.begin(), words.end(), [](QChar ch) {
            return ch.isLetter() && ch.unicode() < 0x80;
        })) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("no such file"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("이(가)"))) << text.toStdString();

        // On disk: nothing made at the path, the last temporary claim database as it was.
        switch (c.place) {
        case Place::Nothing:
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_FALSE(QFileInfo(path).isSymLink());
            break;
        case Place::Folder:
            EXPECT_TRUE(QFileInfo(path).isDir());
            EXPECT_TRUE(QDir(path).isEmpty());
            break;
        case Place::DanglingLink:
            EXPECT_TRUE(QFileInfo(path).isSymLink());
            EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("gone.MDB"))));
            break;
        case Place::Fifo:
            EXPECT_EQ(FileCause::KindAt(path), QStringLiteral("FIFO"));
            EXPECT_FALSE(fifo->released());
            break;
        }
        EXPECT_EQ(bytesOf(tempDatabase), tempBefore);

        // No window left to show or to build in; the claim work is another window's to take.
        frmEDIWork060& w = frmEDIWork060::instance();
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.isBrowseLoaded());
        for (int i = 1; i < 4; ++i)
            EXPECT_FALSE(tabs()->isTabEnabled(i)) << i;
        EXPECT_FALSE(button(QStringLiteral("cmdCreateEDI"))->isEnabled());
        ClaimWorkLock other(clsEDICheongGu060::DataFolder());
        EXPECT_TRUE(other.TryLock());
        other.Unlock();

        // The next entry call opens a fresh window for a new claim.
        frmEDIWork060& fresh = open();
        EXPECT_TRUE(fresh.isVisible());
        EXPECT_FALSE(fresh.isBrowse());
    }
}

// A browse refused because another holder has the claim work shows its message with no claim
// screen behind it: neither the new claim the host showed before nor a half-made browse window.
TEST_F(WizardBrowse, ARefusedBrowseShowsNoClaimScreenBehindItsMessage) {
    frmEDIWork060::destroyInstance(); // the fixture's window lets go of the claim work
    ClaimWorkLock other(clsEDICheongGu060::DataFolder());
    ASSERT_TRUE(other.TryLock());
    const struct {
        const char* what;
        bool newClaimShown;
    } cases[] = {{"after the host showed a new claim", true}, {"as the first call", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frmEDIWork060::destroyInstance();
        if (c.newClaimShown) {
            ASSERT_TRUE(open().isVisible());
        }
        WatchMessages watched(services.messages());
        QStringList behind; // the wizard windows on the screen when a message shows
        recordWizardsBehind(*watched, behind);
        browse(QStringLiteral("2005030001"), QStringLiteral("보험"), QStringLiteral("원청구"),
               claimDatabase);
        ASSERT_EQ(watched->shown().size(), 1);
        EXPECT_EQ(watched->shown().at(0).title, QStringLiteral("EDI 요양급여비용 청구서 확인"));
        EXPECT_EQ(watched->shown().at(0).text, ClaimWorkLock::BusyMessage());
        EXPECT_TRUE(behind.isEmpty()) << behind.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(frmEDIWork060::instance().isVisible());
        EXPECT_FALSE(frmEDIWork060::instance().isBrowseLoaded());
    }
    EXPECT_TRUE(QFileInfo::exists(other.FilePath()));
}

} // namespace

// The browse opens maximised like a new claim, whatever the window was before, and is so already
// when the host's call returns: the load holds the thread, so a window still at the size a restore
// gives it (0.9 of the screen) would stay so before the clerk's eyes for the whole load.
TEST_F(WizardBrowse, OpensMaximisedLikeANewClaim) {
    enum class Before { NoWindow, NewClaim, Restored, Minimised };
    const struct {
        const char* what;
        Before before;
    } cases[] = {
        {"no window yet (the host's own browse)", Before::NoWindow},
        {"the new claim's window", Before::NewClaim},
        {"the window the clerk restored", Before::Restored},
        {"the window the clerk minimised", Before::Minimised},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.before) {
        case Before::NoWindow:
            frmEDIWork060::destroyInstance();
            break;
        case Before::NewClaim:
            open();
            break;
        case Before::Restored:
            open().setWindowState(Qt::WindowNoState);
            break;
        case Before::Minimised:
            open().setWindowState(Qt::WindowMinimized);
            break;
        }
        QCoreApplication::processEvents();
        // A fresh window is made as the host's browse makes it, with no event handled before the
        // browse.
        const ShownAs shownAs(frmEDIWork060::instance());
        browse(QStringLiteral("2005030001"), QStringLiteral("보험"), QStringLiteral("원청구"),
               claimDatabase);
        // A fresh window shows the browse from its first frame: nothing of it changes size once
        // the window system has placed it.
        if (c.before == Before::NoWindow) {
            EXPECT_TRUE(shownAs.shown);
            EXPECT_EQ(shownAs.caption,
                      QStringLiteral(
                          "EDI 요양급여비용 청구서 확인 : 2005년 3월 보험 원청구[2005030001]"));
            EXPECT_EQ(shownAs.tabs, (QList<int>{1, 2}));
            EXPECT_EQ(shownAs.progress, QStringLiteral("청구서 및 명세서 읽는 중..."));
        }
        frmEDIWork060& w = frmEDIWork060::instance();
        ASSERT_TRUE(w.isBrowseLoaded());
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized) << w.windowState();
        EXPECT_FALSE(w.windowState() & Qt::WindowMinimized) << w.windowState();
        const QRect room = w.screen()->availableGeometry();
        EXPECT_EQ(text(w.frameGeometry()), text(room));
        // Nothing left over from the load sets it back once the host's loop runs.
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized) << w.windowState();
        EXPECT_EQ(text(w.frameGeometry()), text(room));
        EXPECT_TRUE(services.messages().shown().isEmpty())
            << shownTexts().join(QStringLiteral(" | ")).toStdString();
        w.close();
    }
}

namespace {

// What one of the X tools printed, or empty when it failed.
QString xTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The values of an xprop line "NAME(TYPE) = a, b, c"; none when the property is not set.
QStringList propertyValues(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1String(" = "));
    if (equals < 0)
        return {};
    return line.mid(equals + 3).trimmed().split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

QList<int> numbers(const QStringList& values) {
    QList<int> out;
    for (const QString& v : values)
        out << v.toInt();
    return out;
}

// A title as a pattern of xdotool's that matches it and nothing else in it.
QString literalPattern(const QString& title) {
    QString out;
    for (const QChar ch : title) {
        if (QStringLiteral("[](){}.*+?^$|\\").contains(ch))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

// What the X server and its window manager say of a window, not what Qt believes of it.
struct OnScreen {
    bool viewable = false;
    QRect client;       // the window's own area on the screen (xwininfo)
    QMargins frame;     // the window manager's frame around it (_NET_FRAME_EXTENTS)
    QStringList states; // _NET_WM_STATE
    QRect workArea;     // the screen's room for windows (_NET_WORKAREA)
    QStringList titled; // the shown windows holding the title (xdotool search --name)

    bool maximised() const {
        return states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
               states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
    }
    QRect outer() const { return client.marginsAdded(frame); }
    std::string reading() const {
        return QStringLiteral(
                   "%1x%2 at (%3,%4)%5, frame %6x%7, _NET_WM_STATE [%8], work area %9x%10")
            .arg(client.width())
            .arg(client.height())
            .arg(client.x())
            .arg(client.y())
            .arg(viewable ? QString() : QStringLiteral(" not viewable"))
            .arg(outer().width())
            .arg(outer().height())
            .arg(states.join(QStringLiteral(" ")))
            .arg(workArea.width())
            .arg(workArea.height())
            .toStdString();
    }
};

OnScreen readOnScreen(WId id, const QString& title) {
    OnScreen r;
    const QString window = QString::number(id);
    const QString info = xTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const auto field = [&info](const char* name) {
        const QRegularExpression re(QStringLiteral("^\\s*%1:\\s*(\\S+)").arg(QLatin1String(name)),
                                    QRegularExpression::MultilineOption);
        return re.match(info).captured(1);
    };
    r.viewable = field("Map State") == QLatin1String("IsViewable");
    r.client = QRect(field("Absolute upper-left X").toInt(), field("Absolute upper-left Y").toInt(),
                     field("Width").toInt(), field("Height").toInt());
    r.states = propertyValues(xTool(
        QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")}));
    const QList<int> extents = numbers(
        propertyValues(xTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window,
                                                       QStringLiteral("_NET_FRAME_EXTENTS")})));
    if (extents.size() == 4)
        r.frame = QMargins(extents[0], extents[2], extents[1], extents[3]);
    const QList<int> work = numbers(propertyValues(xTool(
        QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")})));
    if (work.size() >= 4)
        r.workArea = QRect(work[0], work[1], work[2], work[3]);
    r.titled =
        xTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), literalPattern(title)})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return r;
}

// Lets the window system and the program answer each other for a while, as the host's loop does.
void settle(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

int darkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

} // namespace

// The browse on a real X server with a window manager (tests/support/with-xvfb.sh, with
// EDI060_REAL_DISPLAY set): the window system, not Qt's own state, says that the window is
// maximised while the claim is read and stays so afterwards, the load began only once the window
// system had told the program so, and the screen holds the progress text, pixel for pixel as the
// window draws it, while the claim is read. Fresh windows several times over, since a window
// manager answers in its own time, and the windows a clerk may have left before the browse. Run
// under openbox, which maximises a window before it first exposes it, and under a window manager
// that exposes it first and maximises it after a pause (tests/support/late_maximise_wm.cpp).
TEST_F(WizardBrowse, OpensMaximisedAndShowsItsProgressOnARealDisplay) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server: EDI060_REAL_DISPLAY=1 bash "
                        "tests/support/with-xvfb.sh WIDTHxHEIGHT test_wizard";
    for (const char* tool : {"xprop", "xwininfo", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is missing (tools/install-deps.sh installs it)";
    }
    const QString title =
        QStringLiteral("EDI 요양급여비용 청구서 확인 : 2005년 3월 보험 원청구[2005030001]");
    enum class Before { NoWindow, NewClaim, Restored, Minimised };
    const struct {
        const char* what;
        Before before;
    } cases[] = {
        {"a fresh window, 1", Before::NoWindow},
        {"a fresh window, 2", Before::NoWindow},
        {"a fresh window, 3", Before::NoWindow},
        {"a fresh window, 4", Before::NoWindow},
        {"a fresh window, 5", Before::NoWindow},
        {"the new claim's window", Before::NewClaim},
        {"the window the clerk restored", Before::Restored},
        {"the window the clerk minimised", Before::Minimised},
    };
    // Opens the new claim's window as the host does and lets the window system maximise it,
    // which a window manager may do well after it first shows the window: the clerk's next step
    // comes once the window is in place. False when the program was not told of the maximise
    // within 5 s.
    const auto openPlaced = [this] {
        frmEDIWork060& w = open();
        const auto placed = [&w] {
            return (w.windowState() & Qt::WindowMaximized) &&
                   w.frameGeometry() == w.screen()->availableGeometry();
        };
        QElapsedTimer waited;
        waited.start();
        while (!placed() && waited.elapsed() < 5000)
            settle(20);
        settle(300);
        return placed();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.before) {
        case Before::NoWindow:
            frmEDIWork060::destroyInstance();
            settle(300);
            // Made as the host's browse makes it, with no event handled before the browse: what
            // a new window still has to lay out is left to the browse, as in the host.
            frmEDIWork060::instance();
            break;
        case Before::NewClaim:
            ASSERT_TRUE(openPlaced());
            break;
        case Before::Restored:
            ASSERT_TRUE(openPlaced());
            frmEDIWork060::instance().setWindowState(Qt::WindowNoState);
            settle(300);
            break;
        case Before::Minimised:
            ASSERT_TRUE(openPlaced());
            frmEDIWork060::instance().setWindowState(Qt::WindowMinimized);
            settle(300);
            break;
        }
        frmEDIWork060& w = frmEDIWork060::instance();
        auto* bar = w.findChild<QProgressBar*>(QStringLiteral("pbProgress"));
        auto* label = w.findChild<QLabel*>(QStringLiteral("lblProgress"));
        ASSERT_TRUE(bar && label);

        // Read at the first row the load counts, while it holds the thread. The load handles no
        // event of the window system, so what the program knows of its window then is what it had
        // been told when the load began: a load begun before the maximise had reached it finds a
        // window at its own size there, however soon the window manager maximises it on screen.
        std::optional<OnScreen> during;
        QRect frameAtLoad;
        QRect roomAtLoad;
        QString labelText;
        QImage onScreen;
        QImage drawn;
        const QMetaObject::Connection hook =
            QObject::connect(bar, &QProgressBar::valueChanged, [&](int) {
                if (during)
                    return;
                frameAtLoad = w.frameGeometry();
                roomAtLoad = w.screen()->availableGeometry();
                during = readOnScreen(w.winId(), title);
                labelText = label->text();
                const QRect inWindow(label->mapTo(&w, QPoint(0, 0)), label->size());
                const QPoint atScreen = during->client.topLeft() + inWindow.topLeft();
                onScreen = QGuiApplication::primaryScreen()
                               ->grabWindow(0, atScreen.x(), atScreen.y(), inWindow.width(),
                                            inWindow.height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
                drawn = w.grab(inWindow).toImage().convertToFormat(QImage::Format_RGB32);
            });
        browse(QStringLiteral("2005030001"), QStringLiteral("보험"), QStringLiteral("원청구"),
               claimDatabase);
        QObject::disconnect(hook);
        ASSERT_TRUE(w.isBrowseLoaded());
        EXPECT_TRUE(services.messages().shown().isEmpty())
            << shownTexts().join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(during.has_value()) << "the load counted no row";

        EXPECT_EQ(text(frameAtLoad), text(roomAtLoad))
            << "the load began before the window system had told the program that the window "
               "fills the screen's room";
        EXPECT_TRUE(during->viewable) << during->reading();
        EXPECT_TRUE(during->maximised()) << during->reading();
        EXPECT_EQ(text(during->outer()), text(during->workArea)) << during->reading();
        EXPECT_EQ(during->titled, QStringList{QString::number(w.winId())}) << during->reading();
        EXPECT_EQ(labelText, QStringLiteral("청구서 및 명세서 읽는 중..."));
        EXPECT_GT(darkPixels(drawn), 20) << "the label draws no text";
        EXPECT_EQ(differingPixels(onScreen, drawn), 0)
            << "the screen does not show the progress text (" << darkPixels(onScreen)
            << " dark pixels there, " << darkPixels(drawn) << " drawn)";

        // Nothing the window system still had to say sets it back once the host's loop runs.
        settle(500);
        const OnScreen after = readOnScreen(w.winId(), title);
        EXPECT_TRUE(after.viewable) << after.reading();
        EXPECT_TRUE(after.maximised()) << after.reading();
        EXPECT_EQ(text(after.outer()), text(after.workArea)) << after.reading();
        std::printf("%s: while read: %s; afterwards: %s\n", c.what, during->reading().c_str(),
                    after.reading().c_str());
        w.close();
    }
}
