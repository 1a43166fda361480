// The claim-file run and the fourth tab on a bad day at the hand-over's places: a neighbour's link,
// FIFO or object of the wrong kind there, an input folder or EDI_DATA_060 that cannot be written,
// a hand-over journal that cannot be read. The run stops before anything is recorded (no writer
// dialog, no history row, no claim database), names the path, and leaves the earlier claim set and
// whatever a link leads to as they were; where the module may replace its own file, it ends with a
// whole set.
#include "WizardTestFixture.h"
#include "claim_output/SamFileSet.h"
#include "platform/GuardedFolder.h"
#include "support/ImmutablePath.h"
#include "support/PlantedObjects.h"

#include <QRegularExpression>

#include <sys/stat.h>

#include <map>
#include <memory>

using namespace wizardtest;

namespace {

const QString kFileRunTitle = QStringLiteral("청구용 파일 생성");
const QString kDone = QStringLiteral("청구용 파일 생성 작업을 완료했습니다.");
const QString kNotInstalled =
    QStringLiteral("KTEDI 프로그램이 설치되어 있지 않습니다. KTEDI 프로그램을 설치하십시오.");
const QStringList kSet = {"H010", "K020.1", "K020.2", "K020.3", "K020.4", "MEDLOG.ENC"};

class HandOverPlaces : public WizardFixture {
protected:
    void SetUp() override {
        WizardFixture::SetUp();
        open();
        buildFirstClaim();
        // Only the statements the pre-send checks pass stay selected.
        auto* rs = statements();
        ASSERT_NE(rs, nullptr);
        for (int row = 0; row < rs->rowCount(); ++row)
            if (!frmEDIWork060::instance().StatementStatusOfRow(row).isEmpty()) {
                ASSERT_TRUE(rs->setValue(row, QStringLiteral("EDI_Select"), 0));
            }
        for (const QString& name : kSet)
            ASSERT_TRUE(planted::writeBytes(input(name), "earlier claim " + name.toUtf8()));
        services.messages().clear();
    }

    QString input(const QString& name) const {
        return ktedi.filePath(QStringLiteral("tr/GEN_IN/") + name);
    }
    QString dataFolder() const { return home.file(QStringLiteral("EDI_DATA_060")); }

    // The set's names in the input folder: what stands there and, for a file, its bytes.
    std::map<QString, QByteArray> inputSet() const {
        std::map<QString, QByteArray> out;
        for (const QString& name : kSet) {
            struct stat st {};
            if (::lstat(QFile::encodeName(input(name)).constData(), &st) != 0)
                continue;
            QByteArray entry = QByteArray::number(st.st_mode, 8);
            if (S_ISREG(st.st_mode)) {
                QFile f(input(name));
                if (f.open(QIODevice::ReadOnly))
                    entry += ':' + f.readAll();
            }
            out[name] = entry;
        }
        return out;
    }
    qint64 historyRows() {
        return count(ediHistory, QStringLiteral("SELECT COUNT(*) FROM EDIHistory WHERE "
                                                "YearNum=2005 AND MonthNum=3"));
    }
    qsizetype claimDataBases() const {
        return QDir(dataFolder())
            .entryList({QStringLiteral("*.MDB")}, QDir::Files)
            .filter(QRegularExpression(QStringLiteral("^[0-9]{10}")))
            .size();
    }
    bool saysDone() {
        for (const auto& s : services.messages().shown())
            if (s.text.contains(kDone))
                return true;
        return false;
    }
    void run() {
        manInfo->answers = {{true, 1, 20, 0}};
        manInfo->calls.clear();
        services.messages().clear();
        services.messages().scriptAnswers({true}); // the differential result
        press(QStringLiteral("cmdMakeSAMFile"));
    }
    // The run stopped with one message naming what, before anything was recorded.
    void expectStoppedNaming(const QString& what, qint64 rowsBefore, qsizetype databasesBefore) {
        const auto& shown = services.messages().shown();
        ASSERT_EQ(shown.size(), 1) << shownTexts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(shown.at(0).title, kFileRunTitle);
        EXPECT_TRUE(shown.at(0).text.contains(what)) << shown.at(0).text.toStdString();
        EXPECT_TRUE(manInfo->calls.isEmpty()) << "the writer dialog was asked";
        EXPECT_EQ(historyRows(), rowsBefore);
        EXPECT_EQ(claimDataBases(), databasesBefore);
        EXPECT_FALSE(saysDone());
    }
};

} // namespace

TEST_F(HandOverPlaces, AStrangersObjectStopsTheRunOrIsReplacedAsItself) {
    const QString staging = input(QString::fromLatin1(SamFileSet::kStagingFolder));
    for (const planted::HandOverPlace& place : planted::kHandOverPlaces) {
        for (const planted::Object object : planted::kObjects) {
            SCOPED_TRACE(std::string(place.path) + ": " + planted::nameOf(object));
            const QString at = input(QString::fromLatin1(place.path));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(at).path()));
            QFile::remove(at);
            const planted::Victim victim;
            ASSERT_TRUE(planted::plant(object, at, place.folder, victim));
            const auto victimBefore = victim.state();
            const auto setBefore = inputSet();
            const GuardedFolder::Kind kind = GuardedFolder::KindAt(at);
            const qint64 rows = historyRows();
            const qsizetype databases = claimDataBases();

            // Opening the fourth tab recovers a hand-over: it never acts on the object.
            tabs()->setCurrentIndex(2);
            tabs()->setCurrentIndex(3);
            EXPECT_EQ(victim.state(), victimBefore);
            EXPECT_EQ(GuardedFolder::KindAt(at), kind);

            run();
            if (!place.replaced || !planted::isLink(object)) {
                expectStoppedNaming(at, rows, databases);
                EXPECT_EQ(inputSet(), setBefore);
                EXPECT_EQ(GuardedFolder::KindAt(at), kind) << "the object stays as it stood";
            } else {
                EXPECT_TRUE(saysDone()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
                EXPECT_EQ(historyRows(), rows + 1);
                EXPECT_EQ(claimDataBases(), databases + 1);
                for (const QString& name : kSet)
                    EXPECT_EQ(GuardedFolder::KindAt(input(name)), GuardedFolder::Kind::File)
                        << name.toStdString();
            }
            EXPECT_EQ(victim.state(), victimBefore) << "what a link leads to is never touched";

            // Clear the place for the next case.
            if (QString::fromLatin1(place.path).contains(QLatin1Char('/')))
                QDir(staging).removeRecursively(); // links inside are removed, not followed
            else if (GuardedFolder::KindAt(at) == GuardedFolder::Kind::Folder)
                QDir(at).removeRecursively();
            else
                QFile::remove(at);
            if (place.replaced) {
                ASSERT_TRUE(planted::writeBytes(at, "earlier claim K020.2"));
            }
        }
    }
}

TEST_F(HandOverPlaces, TheRunChecksWhatTheHandOverNeedsBeforeRecording) {
    using Fault = planted::CheckFault;
    const QString folder = ktedi.filePath(QStringLiteral("tr/GEN_IN"));
    const QString aside = ktedi.filePath(QStringLiteral("tr/GEN_IN.kept"));
    const QString staging = input(QString::fromLatin1(SamFileSet::kStagingFolder));
    for (const planted::CheckFaultCase& c : planted::kCheckFaults) {
        SCOPED_TRACE(c.name);
        const auto setBefore = inputSet();
        const qint64 rows = historyRows();
        const qsizetype databases = claimDataBases();
        std::unique_ptr<ImmutablePath> unwritable;
        QString named;
        switch (c.fault) {
        case Fault::InputReadOnly:
            unwritable = std::make_unique<ImmutablePath>(folder);
            named = folder;
            break;
        case Fault::FileAtInput:
            ASSERT_TRUE(QDir().rename(folder, aside));
            ASSERT_TRUE(planted::writeBytes(folder, "a file where the input folder belongs"));
            named = folder;
            break;
        case Fault::InputMissing:
            ASSERT_TRUE(QDir().rename(folder, aside));
            named = kNotInstalled;
            break;
        case Fault::JournalUnreadable:
            ASSERT_TRUE(QDir().mkpath(staging));
            ASSERT_TRUE(planted::writeBytes(staging + QStringLiteral("/journal"), "\x01 garbled"));
            named = staging;
            break;
        case Fault::DataReadOnly:
            unwritable = std::make_unique<ImmutablePath>(dataFolder());
            // The hidden notes, rebuilt in EDITEMP.MDB before the hand-over is looked at, meet
            // the folder first: told with the database's whole path.
            named = dataFolder() + QStringLiteral("/EDITEMP.MDB");
            break;
        }
        if (unwritable && !unwritable->holds())
            GTEST_SKIP() << "no folder can be made unwritable here";

        // Three tries in a row: none records anything, each names the cause.
        for (int attempt = 0; attempt < 3; ++attempt) {
            run();
            expectStoppedNaming(named, rows, databases);
            if (c.fault == Fault::JournalUnreadable) {
                EXPECT_TRUE(
                    services.messages().shown().at(0).text.contains(QStringLiteral("전산 담당자")));
            }
        }
        unwritable.reset();
        if (c.fault == Fault::FileAtInput)
            QFile::remove(folder);
        if (c.fault == Fault::FileAtInput || c.fault == Fault::InputMissing) {
            ASSERT_TRUE(QDir().rename(aside, folder));
        }
        if (c.fault == Fault::JournalUnreadable)
            QDir(staging).removeRecursively();
        EXPECT_EQ(inputSet(), setBefore);
    }
    // With the faults gone the run goes through.
    run();
    EXPECT_TRUE(saysDone()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
}
