// The room the check before recording had EDI_DATA_060's disk give the claim database is held by
// the run until the claim history knows of the claim, and given back only to make the claim
// database: while the clerk answers the writer dialog and the differential-fee question another
// program may fill that disk, and the claim, once recorded, must still be made and handed over
// whole.
#include "WatchedMessages.h"
#include "WizardTestFixture.h"
#include "claim_output/SamFileSet.h"
#include "platform/GuardedFolder.h"
#include "support/PlantedObjects.h"
#include "support/SmallDisk.h"

#include <QRegularExpression>

#include <sys/inotify.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

using namespace wizardtest;

namespace {

const QString kDone = QStringLiteral("청구용 파일 생성 작업을 완료했습니다.\n2단계 : 변환 및 매핑 "
                                     "작업을 진행하십시오.");
const QString kChadungTitle = QStringLiteral("차등 청구 확인");
const QString kProbes = QStringLiteral(".edi060-probe-*");
const QStringList kSet = {"H010", "K020.1", "K020.2", "K020.3", "K020.4", "MEDLOG.ENC"};

// The order in which files come and go in two folders, as the kernel saw it: one inotify queue for
// both, so that an event of one folder is known to come before or after one of the other.
class FolderEvents {
public:
    FolderEvents() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FolderEvents() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // Watches folder for what mask says, its events told as "<tag> <what> <name>".
    bool watch(const QString& folder, uint32_t mask, const QString& tag) {
        const int wd =
            m_fd < 0 ? -1 : ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), mask);
        if (wd < 0)
            return false;
        m_tags.resize(std::max<size_t>(m_tags.size(), static_cast<size_t>(wd) + 1));
        m_tags[static_cast<size_t>(wd)] = tag;
        return true;
    }
    // Everything seen since the watches began, oldest first; "overflow" when the queue lost some.
    QStringList events() {
        alignas(struct inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
                const QString what = e->mask & IN_Q_OVERFLOW ? QStringLiteral("overflow")
                                     : e->mask & IN_CREATE   ? QStringLiteral("made")
                                     : e->mask & IN_DELETE   ? QStringLiteral("removed")
                                                             : QStringLiteral("written");
                const size_t wd = static_cast<size_t>(std::max(e->wd, 0));
                m_seen << QStringLiteral("%1 %2 %3")
                              .arg(wd < m_tags.size() ? m_tags[wd] : QStringLiteral("?"), what,
                                   e->len ? QFile::decodeName(e->name) : QString());
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
            }
        }
        return m_seen;
    }

private:
    int m_fd;
    std::vector<QString> m_tags;
    QStringList m_seen;
};

class RoomHold : public WizardFixture {
protected:
    void SetUp() override {
        WizardFixture::SetUp();
        IManInfoDialog::install(writer);
        open();
        buildFirstClaim();
        ASSERT_NO_FATAL_FAILURE(selectCleanStatements());
        plantEarlierSet();
        services.messages().clear();
    }

    void plantEarlierSet() {
        for (const QString& name : kSet)
            ASSERT_TRUE(planted::writeBytes(input(name), "earlier claim " + name.toUtf8()));
    }
    QString input(const QString& name) const {
        return ktedi.filePath(QStringLiteral("tr/GEN_IN/") + name);
    }
    QString dataFolder() const { return home.file(QStringLiteral("EDI_DATA_060")); }
    // The module's reserve files in EDI_DATA_060, by name with their sizes.
    QStringList reserves() const {
        QStringList out;
        const QDir dir(dataFolder());
        for (const QFileInfo& f :
             dir.entryInfoList({kProbes}, QDir::Files | QDir::Hidden | QDir::System))
            out << QStringLiteral("%1 (%2 bytes)").arg(f.fileName()).arg(f.size());
        return out;
    }
    qsizetype claimDataBases() const {
        return QDir(dataFolder())
            .entryList({QStringLiteral("*.MDB")}, QDir::Files)
            .filter(QRegularExpression(QStringLiteral("^[0-9]{10}")))
            .size();
    }
    QByteArray inputBytes(const QString& name) const {
        QFile f(input(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // One claim-file run with the clerk's answers (one doctor, 20 days, Yes to the differential
    // result), the watched message service showing the question.
    void run(WatchMessages& watched) {
        writer->answers = {{true, 1, 20, 0}};
        writer->calls.clear();
        watched->clear();
        watched->scriptAnswers({true});
        press(QStringLiteral("cmdMakeSAMFile"));
    }
    // The run went through as the clerk sees it and as it stands on disk: the question and then
    // the completion only, one history row and one claim database more, a whole new set in the
    // input folder, no hidden folder and no reserve file left.
    void expectWhole(WatchMessages& watched, qint64 rowsBefore, qsizetype databasesBefore) {
        QStringList told;
        for (const auto& s : watched->shown())
            told << s.title + QStringLiteral(": ") + s.text;
        const std::string all = told.join(QStringLiteral(" | ")).toStdString();
        ASSERT_EQ(watched->shown().size(), 2) << all;
        EXPECT_TRUE(watched->shown().at(0).title == kChadungTitle) << "told: " << all;
        EXPECT_TRUE(watched->shown().at(1).text == kDone) << "told: " << all;
        EXPECT_EQ(historyRows(), rowsBefore + 1);
        EXPECT_EQ(claimDataBases(), databasesBefore + 1);
        const QString db = frmEDIWork060::instance().cheongGuFileName();
        EXPECT_TRUE(QFileInfo(db).isFile()) << db.toStdString();
        QStringList notNew;
        for (const QString& name : kSet)
            if (GuardedFolder::KindAt(input(name)) != GuardedFolder::Kind::File ||
                inputBytes(name).startsWith("earlier claim"))
                notNew << name;
        EXPECT_EQ(notNew.join(QStringLiteral(", ")).toStdString(), "")
            << "not a new claim file in the input folder";
        EXPECT_FALSE(QFileInfo::exists(input(QString::fromLatin1(SamFileSet::kStagingFolder))));
        EXPECT_EQ(reserves().join(QStringLiteral(", ")).toStdString(), "")
            << "a reserve file stays in EDI_DATA_060";
    }

    std::shared_ptr<FakeManInfo> writer = std::make_shared<FakeManInfo>();
};

} // namespace

// The reserve file in EDI_DATA_060 stands while the writer dialog and the differential-fee
// question are open, and goes only after the claim history's database was written: the kernel's
// one queue of both folders' events says which came first.
TEST_F(RoomHold, TheClaimDataBasesRoomIsHeldUntilTheHistoryRowIsWritten) {
    WatchMessages watched(services.messages());
    QStringList atWriter;
    QStringList atQuestion;
    writer->onAsk = [&] { atWriter = reserves(); };
    watched->onShow = [&](const QString& title, const QString&) {
        if (title == kChadungTitle)
            atQuestion = reserves();
    };
    FolderEvents events;
    ASSERT_TRUE(events.watch(dataFolder(), IN_CREATE | IN_DELETE, QStringLiteral("data")));
    ASSERT_TRUE(events.watch(clinic.path(), IN_CREATE | IN_MODIFY, QStringLiteral("clinic")));
    const qint64 rows = historyRows();
    const qsizetype databases = claimDataBases();

    run(watched);

    expectWhole(watched, rows, databases);
    ASSERT_EQ(writer->calls.size(), 1);
    ASSERT_EQ(atWriter.size(), 1) << "reserve files at the writer dialog: '"
                                  << atWriter.join(QStringLiteral(", ")).toStdString() << "'";
    EXPECT_EQ(atQuestion.join(QStringLiteral(", ")).toStdString(),
              atWriter.join(QStringLiteral(", ")).toStdString())
        << "reserve files at the differential-fee question";
    const QString reserve = atWriter.first().section(QLatin1Char(' '), 0, 0);

    // The reserve is made by the check before the questions; the history's database (its file,
    // journal or log) is written after them; the reserve goes after that.
    const QStringList seen = events.events();
    const QString trace = seen.join(QStringLiteral(" | "));
    ASSERT_FALSE(seen.contains(QStringLiteral("? overflow "))) << trace.toStdString();
    const qsizetype made = seen.indexOf(QStringLiteral("data made ") + reserve);
    const qsizetype removed = seen.indexOf(QStringLiteral("data removed ") + reserve);
    ASSERT_GE(made, 0) << trace.toStdString();
    ASSERT_GT(removed, made) << trace.toStdString();
    qsizetype recorded = -1;
    for (qsizetype i = made + 1; i < seen.size() && recorded < 0; ++i)
        if (seen.at(i).startsWith(QStringLiteral("clinic written edihistory.db")) ||
            seen.at(i).startsWith(QStringLiteral("clinic made edihistory.db")))
            recorded = i;
    ASSERT_GE(recorded, 0) << "the history's database was not written: " << trace.toStdString();
    EXPECT_LT(recorded, removed) << "the reserve was given back before the history row: "
                                 << trace.toStdString();
}

namespace {

// EDI_DATA_060 on a small disk of its own (an administrator's link), which another program fills
// to the last byte while the clerk answers.
class RoomHoldOnSmallDisk : public RoomHold {
protected:
    void SetUp() override {
        dataDisk = std::make_unique<SmallDisk>(8 * 1024 * 1024);
        if (dataDisk->mounted()) {
            ASSERT_TRUE(QDir().mkpath(dataDisk->file(QStringLiteral("data"))));
            ASSERT_TRUE(QFile::link(dataDisk->file(QStringLiteral("data")), dataFolder()));
        }
        RoomHold::SetUp();
    }
    qint64 freeBytes() const {
        struct statvfs vfs {};
        if (::statvfs(QFile::encodeName(dataDisk->path()).constData(), &vfs) != 0)
            return -1;
        return static_cast<qint64>(vfs.f_bavail) * static_cast<qint64>(vfs.f_frsize);
    }

    std::unique_ptr<SmallDisk> dataDisk;
};

} // namespace

TEST_F(RoomHoldOnSmallDisk, ADiskFilledWhileTheClerkAnswersStillTakesTheClaimWhole) {
    if (!dataDisk->mounted())
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    enum class Moment { WriterDialog, Question };
    const struct {
        Moment moment;
        const char* name;
    } moments[] = {
        {Moment::WriterDialog, "filled while the writer dialog is open"},
        {Moment::Question, "filled while the differential-fee question is open"},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.name);
        WatchMessages watched(services.messages());
        qint64 leftAfterFill = -1;
        QStringList held;
        auto fillNow = [&] {
            dataDisk->fill(0);
            leftAfterFill = freeBytes();
            held = reserves();
        };
        writer->onAsk = m.moment == Moment::WriterDialog ? std::function<void()>(fillNow) : nullptr;
        watched->onShow = [&](const QString& title, const QString&) {
            if (m.moment == Moment::Question && title == kChadungTitle)
                fillNow();
        };
        const qint64 rows = historyRows();
        const qsizetype databases = claimDataBases();

        run(watched);
        const qint64 leftAfterRun = freeBytes();
        dataDisk->release();

        EXPECT_EQ(leftAfterFill, 0) << "the disk was not filled";
        EXPECT_EQ(held.size(), 1) << "reserve files when the disk was filled: '"
                                  << held.join(QStringLiteral(", ")).toStdString() << "'";
        EXPECT_GE(leftAfterRun, 0);
        expectWhole(watched, rows, databases);
        plantEarlierSet();
    }
}
