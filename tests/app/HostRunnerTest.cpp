#include "HostRunner.h"
#include "claim_build/ClaimWorkLock.h"
#include "claim_output/clsEDICheongGu060.h"
#include "platform/BundledDatabases.h"
#include "platform/ComponentHome.h"
#include "platform/FileCause.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"
#include "support/FifoWatch.h"
#include "support/TestSupport.h"
#include "wizard/WatchedMessages.h"
#include "wizard/clsEDI060Interface.h"
#include "wizard/frmEDIWork060.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
// The four databases with their tables and no rows, in a folder made when missing.
void makeEmptyClinic(const QString& dir) {
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const QString& name : HostRunner::databaseFiles()) {
        QString error;
        ASSERT_TRUE(BundledDatabases::createFromScript(
            QStringLiteral("schema/") + QFileInfo(name).completeBaseName() + QStringLiteral(".sql"),
            QDir(dir).filePath(name), &error))
            << error.toStdString();
    }
}

QStringList listing(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file of the folder with its content.
QMap<QString, QByteArray> snapshot(const QString& dir) {
    QMap<QString, QByteArray> out;
    for (const QString& name : listing(dir))
        out.insert(name, bytesOf(QDir(dir).filePath(name)));
    return out;
}

// The host stand-in's browse: a clinic folder of empty databases and, in the module's data
// folder, a claim database of no statements, as the claim-file run makes one.
class HostBrowse : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(clinic));
        makeEmptyClinic(clinic);
        ASSERT_TRUE(ComponentHome::makePrivateFolder(folder));
        QString error;
        ASSERT_TRUE(BundledDatabases::createFromScript(BundledDatabases::kTemplateScript,
                                                       claimDatabase, &error))
            << error.toStdString();
    }

    TempHome home;
    FakeServices services;
    const QString clinic = home.path() + "/clinic";
    const QString folder = clsEDICheongGu060::DataFolder();
    const QString claimDatabase = QDir(folder).filePath("2005030001BOHUMWON.MDB");
};

// The host stand-in asked to browse the first health-insurance claim of March 2005 in file.
HostRunner::Request browseRequest(const QString& clinic, const QString& file) {
    HostRunner::Request request;
    request.clinic = clinic;
    request.browseFile = file;
    request.claimNumber = QStringLiteral("2005030001");
    request.insuType = QStringLiteral("보험");
    request.gubun = QStringLiteral("원청구");
    return request;
}

// Collects what Qt reports through its message handler while the object lives.
class QtMessages {
public:
    QtMessages() { m_previous = qInstallMessageHandler(&QtMessages::collect); }
    ~QtMessages() { qInstallMessageHandler(m_previous); }
    static QStringList& seen() {
        static QStringList messages;
        return messages;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text) {
        seen() << text;
    }
    QtMessageHandler m_previous = nullptr;
};
} // namespace

TEST(HostRunner, OpensClinicShowsWizardAndClosesAgain) {
    TempHome home;
    FakeServices services;
    modGlobal::ResetForTests();
    QDir().mkpath(home.path() + "/clinic");
    makeEmptyClinic(home.path() + "/clinic");

    HostRunner::Connections c;
    QString error;
    ASSERT_TRUE(HostRunner::openClinic(home.path() + "/clinic", c, error)) << error.toStdString();
    {
        clsEDI060Interface entry;
        entry.EDICheongGu060(c.master, c.insuPx, c.insuUsPx, c.ediHistory);
    }
    EXPECT_EQ(modGlobal::cnMaster.databaseName(), c.master.databaseName());
    EXPECT_EQ(modGlobal::cnEDIHistory.databaseName(), c.ediHistory.databaseName());
    ASSERT_TRUE(frmEDIWork060::exists());
    frmEDIWork060& w = frmEDIWork060::instance();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    auto* tabs = w.findChild<QTabWidget*>("c1tabEDIWork");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("1단계:청구년월 선택"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("2단계:청구서 확인"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("3단계:명세서 화면검증"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("4단계:EDI 송신"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(tabs->isTabEnabled(1));

    // The clerk answers No: the wizard stays; Yes: it closes.
    services.messages().scriptAnswers({false, true});
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(services.messages().shown().size(), 3); // start-up notice (no MAININIT.INI) + 2 asks
    EXPECT_EQ(services.messages().shown().at(1).title, QStringLiteral("보험 급여 청구"));
    EXPECT_EQ(services.messages().shown().at(1).text,
              QStringLiteral("보험 급여 청구 작업을 종료하시겠습니까?"));
    frmEDIWork060::destroyInstance();
    HostRunner::closeClinic(c);
    modGlobal::ResetForTests();
}

TEST(HostRunner, RefusesMissingOrForeignFilesWithoutTouchingTheFolder) {
    TempHome home;
    const QString dir = home.path();
    makeEmptyClinic(dir);
    QFile::remove(QDir(dir).filePath("insuuspx.db"));
    const QStringList before = listing(dir);
    HostRunner::Connections c;
    QString error;
    EXPECT_FALSE(HostRunner::openClinic(dir, c, error));
    EXPECT_TRUE(error.contains("insuuspx.db")) << error.toStdString();
    EXPECT_EQ(listing(dir), before);

    home.write("insuuspx.db", "this is not a database file at all");
    EXPECT_FALSE(HostRunner::openClinic(dir, c, error));
    EXPECT_TRUE(error.contains("insuuspx.db"));
    EXPECT_FALSE(c.master.isValid());
    EXPECT_EQ(listing(dir).size(), 4);
}

TEST(HostRunner, RefusesAnEmptyDatabaseOrOneWithoutItsTablesByName) {
    TempHome home;
    const QString dir = home.path();
    makeEmptyClinic(dir);
    {
        QFile master(QDir(dir).filePath("master.db"));
        ASSERT_TRUE(master.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    const auto before = snapshot(dir);
    HostRunner::Connections c;
    QString error;
    EXPECT_FALSE(HostRunner::openClinic(dir, c, error));
    EXPECT_TRUE(error.contains(QDir(dir).filePath("master.db"))) << error.toStdString();
    EXPECT_EQ(snapshot(dir), before);

    // A database of another program under the insurance tables' name: its own table, none of
    // those the claim reads.
    makeEmptyClinic(dir);
    ASSERT_TRUE(QFile::remove(QDir(dir).filePath("insupx.db")));
    {
        QSqlDatabase db = SqlUtil::openSqlite(QDir(dir).filePath("insupx.db"));
        ASSERT_TRUE(SqlUtil::exec(db, "CREATE TABLE Other (x INTEGER)"));
        SqlUtil::closeAndRemove(db);
    }
    const auto foreign = snapshot(dir);
    EXPECT_FALSE(HostRunner::openClinic(dir, c, error));
    EXPECT_TRUE(error.contains(QDir(dir).filePath("insupx.db"))) << error.toStdString();
    EXPECT_TRUE(error.contains("InsuDisease")) << error.toStdString();
    EXPECT_FALSE(error.contains("master.db")) << error.toStdString();
    EXPECT_FALSE(c.master.isValid());
    EXPECT_FALSE(c.insuPx.isValid());
    EXPECT_EQ(snapshot(dir), foreign);

    // The tables the claim reads are among those required.
    for (const char* table : {"Customer", "Receipt", "Detail", "SubDetail", "t_InsuDisease"})
        EXPECT_TRUE(HostRunner::requiredTables("master.db").contains(table)) << table;
    EXPECT_TRUE(HostRunner::requiredTables("insuuspx.db").contains("UsPxMaster"));
    EXPECT_EQ(HostRunner::requiredTables("edihistory.db"), QStringList{"EDIHistory"});
}

TEST(HostRunner, ClosingTheClinicLeavesNoConnectionInUse) {
    TempHome home;
    FakeServices services;
    modGlobal::ResetForTests();
    makeEmptyClinic(home.path());
    QtMessages messages;
    QtMessages::seen().clear();
    {
        HostRunner::Connections c;
        QString error;
        ASSERT_TRUE(HostRunner::openClinic(home.path(), c, error)) << error.toStdString();
        {
            clsEDI060Interface entry;
            entry.EDICheongGu060(c.master, c.insuPx, c.insuUsPx, c.ediHistory);
        }
        ASSERT_TRUE(frmEDIWork060::exists());
        frmEDIWork060::destroyInstance();
        HostRunner::closeClinic(c);
        EXPECT_FALSE(modGlobal::cnMaster.isValid());
        EXPECT_FALSE(modGlobal::cnEDIHistory.isValid());
    }
    for (const QString& text : QtMessages::seen())
        EXPECT_FALSE(text.contains("removeDatabase")) << text.toStdString();
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty())
        << QSqlDatabase::connectionNames().join(", ").toStdString();
    modGlobal::ResetForTests();
}

// The host stand-in's browse: it waits in the event loop while a loaded claim is shown, and ends
// as soon as the clerk has closed the message of a browse that did not come about, without
// leaving a wizard that could build or make claim files.
TEST_F(HostBrowse, ABrowseThatDoesNotComeAboutEndsTheHostOnceTheMessageIsClosed) {
    const QString title = QStringLiteral("EDI 요양급여비용 청구서 확인");
    // A file under a claim database's name that is no database.
    const QString unreadable = QDir(folder).filePath("2005030099BOHUMWON.MDB");
    {
        QFile f(unreadable);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a claim database");
    }

    struct Case {
        const char* what;
        bool lockHeldElsewhere;
        QString file;
        bool waits;
        QString told; // the start of the one message under the browse's title
    };
    const Case cases[] = {
        {"a claim database", false, claimDatabase, true, QString()},
        {"the claim work held by another holder", true, claimDatabase, false,
         ClaimWorkLock::BusyMessage()},
        {"a claim database that cannot be read", false, unreadable, false,
         QStringLiteral("청구서 파일을 읽는 도중 오류가 발생했습니다.")},
        {"no claim database at the path", false, QDir(folder).filePath("2005030098BOHUMWON.MDB"),
         false, QStringLiteral("청구서 파일이 없어 청구서를 열 수 없습니다.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modGlobal::ResetForTests();
        services.messages().clear();
        ClaimWorkLock other(folder);
        if (c.lockHeldElsewhere) {
            ASSERT_TRUE(other.TryLock());
        }
        const HostRunner::Request request = browseRequest(clinic, c.file);
        bool waited = false;
        const int rc = HostRunner::serve(request, [&] {
            waited = true;
            // What the clerk has in front of them while the host waits.
            frmEDIWork060& w = frmEDIWork060::instance();
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(w.isBrowseLoaded());
            EXPECT_EQ(w.windowTitle(), QStringLiteral("EDI 요양급여비용 청구서 확인 : 2005년 "
                                                      "3월 보험 원청구[2005030001]"));
            return 7;
        });
        EXPECT_EQ(waited, c.waits);
        EXPECT_EQ(rc, c.waits ? 7 : 1);
        QStringList told;
        for (const auto& shown : services.messages().shown())
            if (shown.title == title)
                told << shown.text;
        if (c.told.isEmpty()) {
            EXPECT_TRUE(told.isEmpty()) << told.join(" | ").toStdString();
        } else {
            ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
            EXPECT_TRUE(told.at(0).startsWith(c.told)) << told.at(0).toStdString();
        }
        // No question on the way out, the wizard gone and the clinic closed.
        for (const auto& shown : services.messages().shown())
            EXPECT_FALSE(shown.question) << shown.text.toStdString();
        EXPECT_FALSE(frmEDIWork060::exists());
        EXPECT_FALSE(modGlobal::cnMaster.isValid());
        EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty())
            << QSqlDatabase::connectionNames().join(", ").toStdString();
    }
    modGlobal::ResetForTests();
}

namespace {

// What the clerk sees of the wizard: its caption, the captions of its visible tabs and whether
// the EDI client's menus are offered.
struct Screen {
    QString caption;
    QStringList tabs;
    bool ediMenus = false;
    bool isNewClaim() const {
        return tabs.contains(QStringLiteral("1단계:청구년월 선택")) ||
               tabs.contains(QStringLiteral("4단계:EDI 송신")) || ediMenus ||
               caption.startsWith(QStringLiteral("[Velmora]"));
    }
    std::string describe() const {
        return (caption + QStringLiteral(" / ") + tabs.join(QStringLiteral(", ")) +
                (ediMenus ? QStringLiteral(" / EDI menus") : QString()))
            .toStdString();
    }
};

Screen screenOf(QWidget* wizard) {
    Screen s;
    s.caption = wizard->windowTitle();
    if (auto* tabs = wizard->findChild<QTabWidget*>(QStringLiteral("c1tabEDIWork")))
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                s.tabs << tabs->tabText(i);
    if (auto* setup = wizard->findChild<QMenu*>(QStringLiteral("mnuEDISetup")))
        s.ediMenus = setup->menuAction()->isVisible();
    return s;
}

// Every wizard window that appears on the screen, as it appears.
class WizardAppearances : public QObject {
public:
    WizardAppearances() { qApp->installEventFilter(this); }
    ~WizardAppearances() override { qApp->removeEventFilter(this); }
    QList<Screen> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show &&
            watched->objectName() == QLatin1String("frmEDIWork060"))
            seen << screenOf(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

// The host stand-in's browse opens no new claim: whether the claim is shown, the claim work is
// held elsewhere or the claim database is not there, the clerk never sees a new claim's screen,
// neither as the window appears nor behind a message; a refused browse shows its message with
// no wizard on the screen at all.
TEST_F(HostBrowse, ABrowseNeverShowsANewClaimsScreen) {

    const QString aFolder = QDir(folder).filePath("2005030097BOHUMWON.MDB");
    ASSERT_TRUE(QDir().mkpath(aFolder));
    const struct {
        const char* what;
        bool lockHeldElsewhere;
        QString file;
    } cases[] = {
        {"a claim database", false, claimDatabase},
        {"the claim work held by another holder", true, claimDatabase},
        {"no claim database at the path", false, QDir(folder).filePath("2005030098BOHUMWON.MDB")},
        {"a folder at the path", false, aFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        modGlobal::ResetForTests();
        wizardtest::WatchMessages watched(services.messages());
        QList<Screen> behind; // the wizard windows on the screen when a message shows
        watched->onShow = [&behind](const QString&, const QString&) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmEDIWork060") && w->isVisible())
                    behind << screenOf(w);
        };
        ClaimWorkLock other(folder);
        if (c.lockHeldElsewhere) {
            ASSERT_TRUE(other.TryLock());
        }
        WizardAppearances appearances;
        const HostRunner::Request request = browseRequest(clinic, c.file);
        HostRunner::serve(request, [&] {
            // The browsed claim on the screen.
            appearances.seen << screenOf(&frmEDIWork060::instance());
            return 0;
        });
        // The clerk was shown something: the browsed claim or a message.
        EXPECT_FALSE(appearances.seen.isEmpty() && watched->shown().isEmpty());
        for (const Screen& s : appearances.seen)
            EXPECT_FALSE(s.isNewClaim()) << s.describe();
        for (const Screen& s : behind)
            EXPECT_FALSE(s.isNewClaim()) << s.describe();
        EXPECT_TRUE(behind.isEmpty());
        for (const auto& shown : watched->shown())
            EXPECT_FALSE(shown.question) << shown.text.toStdString();
        EXPECT_FALSE(frmEDIWork060::exists());
    }
    modGlobal::ResetForTests();
}

namespace {

// Every entry of the folder (of any kind, hidden ones too) with its kind and, for a file, its
// content.
QMap<QString, QByteArray> everyEntry(const QString& dir) {
    QMap<QString, QByteArray> out;
    const QDir d(dir);
    for (const QString& name :
         d.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = d.filePath(name);
        const QString kind = FileCause::KindAt(path);
        out.insert(name, kind.toUtf8() + ':' +
                             (kind == QStringLiteral("파일") ? bytesOf(path) : QByteArray()));
    }
    return out;
}

} // namespace

// Something other than a database file at one of the clinic's database names (or at one of its
// journals, which SQLite would read first) is told as what it is, with its path once: a
// technician who reads "missing" looks for a lost file instead of moving the object away. It is
// never opened (a FIFO never makes the host wait), the wizard does not open and nothing in the
// clinic folder is made or changed.
TEST(HostRunner, TellsWhatStandsAtAClinicDatabaseNameAndLeavesTheFolderAlone) {
    enum class Plant { Fifo, Folder, Device };
    const struct {
        const char* name; // below the clinic folder
        Plant plant;
        const char* kind; // as the clerk reads it
    } cases[] = {
        {"master.db", Plant::Fifo, "FIFO"},
        {"insupx.db", Plant::Folder, "폴더"},
        {"insuuspx.db", Plant::Device, "장치"},
        {"edihistory.db-journal", Plant::Fifo, "FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        FakeServices services;
        modGlobal::ResetForTests();
        const QString clinic = home.path() + "/clinic";
        ASSERT_TRUE(QDir().mkpath(clinic));
        makeEmptyClinic(clinic);
        const QString path = QDir(clinic).filePath(QString::fromLatin1(c.name));
        QFile::remove(path);
        std::unique_ptr<FifoWatch> fifo;
        switch (c.plant) {
        case Plant::Fifo:
            fifo = std::make_unique<FifoWatch>(path);
            ASSERT_TRUE(fifo->made());
            break;
        case Plant::Folder:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        case Plant::Device:
            // The system's null device; only the superuser can make one.
            if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
                std::printf("[  NOTE    ] %s: no device can be made here (%s)\n", c.name,
                            std::strerror(errno));
                continue;
            }
            break;
        }
        const auto before = everyEntry(clinic);

        HostRunner::Connections connections;
        QString error;
        EXPECT_FALSE(HostRunner::openClinic(clinic, connections, error));
        EXPECT_EQ(error.count(path), 1) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("(%1)").arg(QString::fromUtf8(c.kind))))
            << error.toStdString();
        EXPECT_EQ(error.toStdString(),
                  FileCause::NotAFile(path, QString::fromUtf8(c.kind)).toStdString());
        EXPECT_FALSE(error.contains(QStringLiteral("파일이 없습니다"))) << error.toStdString();
        EXPECT_FALSE(connections.master.isValid());

        // The whole host: it ends with 1 and never opens the wizard.
        // The clerk is told the same in the host's start-up box.
        HostRunner::Request request;
        request.clinic = clinic;
        bool waited = false;
        EXPECT_EQ(HostRunner::serve(request,
                                    [&] {
                                        waited = true;
                                        return 0;
                                    }),
                  1);
        EXPECT_FALSE(waited);
        EXPECT_FALSE(frmEDIWork060::exists());
        ASSERT_EQ(services.messages().shown().size(), 1);
        EXPECT_EQ(services.messages().shown().first().text.toStdString(),
                  HostRunner::StartUpLines(error).join(QLatin1Char('\n')).toStdString());

        if (fifo) {
            EXPECT_FALSE(fifo->released()) << "something waited on the FIFO";
        }
        EXPECT_EQ(everyEntry(clinic), before);
        EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty())
            << QSqlDatabase::connectionNames().join(", ").toStdString();
    }
    modGlobal::ResetForTests();
}

// A clerk who starts the host from a desktop launcher has no terminal: whatever keeps the clinic
// from opening is shown in a box under the host's title (the test's platform, offscreen, counts as
// a screen), and still written to the error stream for a terminal or a script. The wizard does not
// open and nothing in the clinic folder is made or changed.
TEST(HostRunner, StartUpFailuresAreShownInABoxAndWrittenToTheErrorStream) {
    enum class Fault { NoFolder, RelativeFolder, NoDatabase, NoMaster, ForeignFile, NoTables };
    // What the clerk is told to do when the folder or a database is not there at all: the folder
    // the host was given, in full, the four files it must hold and what makes them. A file that is
    // there but wrong is no matter of the folder named.
    const char* const advice = "병원 폴더(--clinic %1)에 master.db, insupx.db, insuuspx.db, "
                               "edihistory.db 네 파일이 모두 있어야 합니다.\n"
                               "원장실 프로그램이 쓰는 병원 폴더를 --clinic으로 지정하십시오. "
                               "시험용 병원 폴더는 'edi060-sample --out 폴더'로 만들 수 있습니다.";
    const struct {
        const char* what;
        Fault fault;
        const char* told; // the failure's line in the box (%1: the clinic folder, %2: as given)
        const char* todo; // the lines after it (%1: the folder given, in full), or none
    } cases[] = {
        {"no clinic folder", Fault::NoFolder, "병원 폴더가 없습니다: %1/none", advice},
        {"no clinic folder, given from the working folder", Fault::RelativeFolder,
         "병원 폴더가 없습니다: %2", advice},
        {"a database missing", Fault::NoDatabase, "데이터베이스 파일이 없습니다: %1/insupx.db",
         advice},
        {"the master database missing", Fault::NoMaster,
         "데이터베이스 파일이 없습니다: %1/master.db", advice},
        {"a file of another kind under a database's name", Fault::ForeignFile,
         "데이터베이스 파일이 아닙니다: %1/edihistory.db", nullptr},
        {"a database without the tables read", Fault::NoTables,
         "데이터베이스 파일에 필요한 테이블이 없습니다: %1/edihistory.db (EDIHistory)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        FakeServices services;
        modGlobal::ResetForTests();
        const QString clinic = home.path() + "/clinic";
        makeEmptyClinic(clinic);
        HostRunner::Request request;
        request.clinic = clinic;
        switch (c.fault) {
        case Fault::NoFolder:
            request.clinic = clinic + "/none";
            break;
        case Fault::RelativeFolder:
            request.clinic = QDir::current().relativeFilePath(clinic + "/none");
            ASSERT_TRUE(QDir::isRelativePath(request.clinic));
            break;
        case Fault::NoDatabase:
            ASSERT_TRUE(QFile::remove(clinic + "/insupx.db"));
            break;
        case Fault::NoMaster:
            ASSERT_TRUE(QFile::remove(clinic + "/master.db"));
            break;
        case Fault::ForeignFile:
            ASSERT_TRUE(QFile::remove(clinic + "/edihistory.db"));
            home.write("clinic/edihistory.db", "a letter, not a database");
            break;
        case Fault::NoTables: {
            ASSERT_TRUE(QFile::remove(clinic + "/edihistory.db"));
            QSqlDatabase db = SqlUtil::openSqlite(clinic + "/edihistory.db");
            ASSERT_TRUE(SqlUtil::exec(db, "CREATE TABLE Other (x INTEGER)"));
            SqlUtil::closeAndRemove(db);
            break;
        }
        }
        const auto before = everyEntry(clinic);

        bool waited = false;
        ::testing::internal::CaptureStderr();
        const int rc = HostRunner::serve(request, [&] {
            waited = true;
            return 0;
        });
        const QString written = QString::fromLocal8Bit(::testing::internal::GetCapturedStderr());

        EXPECT_EQ(rc, 1);
        EXPECT_FALSE(waited);
        EXPECT_FALSE(frmEDIWork060::exists());
        const QString told = QString::fromUtf8(c.told)
                                 .replace(QStringLiteral("%1"), clinic)
                                 .replace(QStringLiteral("%2"), request.clinic);
        const QString given = c.fault == Fault::NoFolder || c.fault == Fault::RelativeFolder
                                  ? clinic + "/none"
                                  : clinic;
        const QStringList todo = c.todo ? QString::fromUtf8(c.todo)
                                              .replace(QStringLiteral("%1"), given)
                                              .split(QLatin1Char('\n'))
                                        : QStringList();
        ASSERT_EQ(services.messages().shown().size(), 1);
        const FakeMessageService::Shown& box = services.messages().shown().first();
        EXPECT_EQ(box.title, QStringLiteral("보험 청구 작업"));
        EXPECT_EQ(box.text.toStdString(),
                  (QStringList{QStringLiteral("보험 청구 작업을 시작할 수 없습니다."), told} + todo)
                      .join(QLatin1Char('\n'))
                      .toStdString());
        EXPECT_EQ(box.icon, MessageService::Icon::Critical);
        EXPECT_FALSE(box.question);
        QString lines;
        for (const QString& line : QStringList{told} + todo)
            lines += "edi060-host: " + line + "\n";
        EXPECT_EQ(written.toStdString(), lines.toStdString());
        EXPECT_EQ(everyEntry(clinic), before);
        EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty())
            << QSqlDatabase::connectionNames().join(", ").toStdString();
    }
    modGlobal::ResetForTests();
}
