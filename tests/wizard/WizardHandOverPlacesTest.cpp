// The claim-file run and the fourth tab on a bad day at the hand-over's places: a neighbour's link,
// FIFO or object of the wrong kind there, an input folder or EDI_DATA_060 that cannot be written,
// a hand-over journal that cannot be read. The run stops before anything is recorded (no writer
// dialog, no history row, no claim database), names the path, and leaves the earlier claim set and
// whatever a link leads to as they were; where the module may replace its own file, it ends with a
// whole set.
#include "WizardTestFixture.h"
#include "claim_output/SamFileSet.h"
#include "claim_output/clsEDICheongGu060.h"
#include "claim_output/clsEDIHistory.h"
#include "platform/GuardedFolder.h"
#include "support/FatDisk.h"
#include "support/ImmutablePath.h"
#include "support/ModeRefusal.h"
#include "support/PlantedObjects.h"
#include "support/SmallDisk.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
        ASSERT_NO_FATAL_FAILURE(selectCleanStatements());
        for (const QString& name : kSet)
            ASSERT_TRUE(planted::writeBytes(input(name), "earlier claim " + name.toUtf8()));
        services.messages().clear();
    }

    QString input(const QString& name) const {
        return ktedi.filePath(QStringLiteral("tr/GEN_IN/") + name);
    }
    QString dataFolder() const { return home.file(QStringLiteral("EDI_DATA_060")); }
    // The claim database the next run of the month makes; empty when the serial cannot be read.
    QString nextClaimDataBase() const {
        qint32 serial = 0;
        if (!clsEDIHistory().EH_GetNextSerialKey(2005, 3, serial))
            return {};
        return dataFolder() + QLatin1Char('/') +
               clsEDICheongGu060::DataBaseFileName(2005, 3, serial, 0, 0);
    }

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
    // The run went through: a history row and a claim database more, the whole new set in place
    // of the one before, and no hidden folder left to recover.
    void expectHandedOver(qint64 rowsBefore, qsizetype databasesBefore,
                          const std::map<QString, QByteArray>& setBefore) {
        EXPECT_TRUE(saysDone()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(historyRows(), rowsBefore + 1);
        EXPECT_EQ(claimDataBases(), databasesBefore + 1);
        for (const QString& name : kSet)
            EXPECT_EQ(GuardedFolder::KindAt(input(name)), GuardedFolder::Kind::File)
                << name.toStdString();
        EXPECT_NE(inputSet(), setBefore) << "the new set stands";
        // Nothing is left to recover: the hidden folder is gone, for the next account to make.
        EXPECT_FALSE(QFileInfo::exists(input(QString::fromLatin1(SamFileSet::kStagingFolder))))
            << "the hidden folder stays after a whole run";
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
        if (unwritable && !unwritable->holds()) {
            // Only this row needs a folder that root cannot write.
            std::printf("[ SKIPPED  ] row \"%s\": no folder can be made unwritable here\n", c.name);
            continue;
        }

        // Three tries in a row: none records anything, each names the cause.
        for (int attempt = 0; attempt < 3; ++attempt) {
            run();
            expectStoppedNaming(named, rows, databases);
            if (c.fault == Fault::JournalUnreadable) {
                EXPECT_TRUE(
                    services.messages().shown().at(0).text.contains(QStringLiteral("전산 담당자")));
            }
            // Who mends it and what to look at, before the system's words.
            if (c.fault == Fault::InputReadOnly) {
                const QString text = services.messages().shown().at(0).text;
                EXPECT_TRUE(text.contains(
                    QStringLiteral("KTEDI 입력 폴더에 청구 파일을 쓸 수 없습니다. 병원 전산 "
                                   "담당자가 이 폴더의 "
                                   "권한과 속성을 확인하십시오. 쓰기 또는 읽기 권한이 없습니다: ") +
                    folder))
                    << text.toStdString();
                EXPECT_FALSE(QFileInfo::exists(staging)) << "nothing is made in the folder";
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

// ---- What the hand-over needs, taken before the claim is recorded ----

namespace {

// What a case plants before the run, and what the run must then do.
struct NeedCase {
    const char* name;
    bool stops;       // refused before anything is recorded (else the run hands over the set)
    const char* says; // words the clerk's sentence holds besides the path ("" when it goes through)
};

// Whether text holds Latin words before its first bracket once the known names are taken out: the
// clerk reads Korean, the system's own text comes last in brackets.
bool EnglishBeforeSystemText(QString text, const QStringList& names) {
    for (const QString& n : names)
        text.remove(n);
    for (const char* token : {"KTEDI", "EDI_DATA_060", "FIFO", "KB", "H010", "K020", "MEDLOG.ENC"})
        text.remove(QString::fromLatin1(token));
    const qsizetype bracket = text.indexOf(QStringLiteral(" ("));
    return text.left(bracket < 0 ? text.size() : bracket)
        .contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

} // namespace

// Each need of the hand-over is tried before the serial's history row: a lock another computer
// left, an earlier claim file that cannot be moved, a hidden folder, "new/" or "old/" that cannot
// be written, a stranger's object at a name the run writes (the journal's part file, a claim file
// in "new/", the next claim database's names), a full input folder, another account's hidden
// folder that still holds files. Each stops the run naming its cause once, in the clerk's words,
// with no history row, no claim database and the earlier set as it was; with the cause gone the
// next run hands over a whole set. A lock without a live holder, a probe or an earlier file a
// killed run left, and another account's empty hidden folder never stop it. A row whose fault
// this machine cannot make (the attributes and the small disk need root) is skipped alone.
TEST_F(HandOverPlaces, WhatTheHandOverNeedsIsTakenBeforeTheClaimIsRecorded) {
    enum class Need {
        OtherComputersLock,
        EmptyLock,
        GarbledLock,
        GoneProcessLock,
        EarlierFileImmutable,
        HiddenFolderImmutable,
        HiddenFolderAppendOnly,
        NewImmutable,
        OldAppendOnly,
        FolderAtJournalPart,
        FifoAtNewClaimFile,
        FolderAtClaimDataBase,
        FifoAtClaimDataBaseJournal,
        FolderAtWorkingDataBase,
        FifoAtWorkingPart,
        InputFull,
        ProbeLeftByAKill,
        ProbeLeftInNew,
        OtherAccountsFolderWithFiles,
        OtherAccountsEmptyFolder,
    };
    const struct {
        Need need;
        NeedCase c;
    } cases[] = {
        {Need::OtherComputersLock,
         {"a lock another computer left", true, "다른 컴퓨터(reception-pc)"}},
        {Need::EmptyLock, {"an empty lock file", false, ""}},
        {Need::GarbledLock, {"a garbled lock file", false, ""}},
        {Need::GoneProcessLock, {"a lock whose process is gone", false, ""}},
        {Need::EarlierFileImmutable,
         {"an earlier claim file that cannot be moved", true,
          "이전 청구 파일을 옮겨 둘 수 없습니다"}},
        {Need::HiddenFolderImmutable, {"an immutable hidden folder", true, "권한이 없습니다"}},
        {Need::HiddenFolderAppendOnly, {"an append-only hidden folder", true, "추가 전용"}},
        {Need::NewImmutable, {"an immutable new/", true, "권한이 없습니다"}},
        {Need::OldAppendOnly, {"an append-only old/", true, "추가 전용"}},
        {Need::FolderAtJournalPart,
         {"a folder at the journal's part file", true, "모듈이 만들지 않은 폴더가"}},
        {Need::FifoAtNewClaimFile, {"a FIFO at new/H010", true, "모듈이 만들지 않은 FIFO가"}},
        {Need::FolderAtClaimDataBase,
         {"a folder at the next claim database", true, "모듈이 만들지 않은 폴더가"}},
        {Need::FifoAtClaimDataBaseJournal,
         {"a FIFO at its journal", true, "모듈이 만들지 않은 FIFO가"}},
        // The working files of claim databases are looked at as the claim work starts, before
        // the hand-over is taken: told as no file where a database belongs.
        {Need::FolderAtWorkingDataBase,
         {"a folder at its working file", true, "일반 파일이 아닌 것(폴더)"}},
        {Need::FifoAtWorkingPart,
         {"a FIFO at the working file's part file", true, "일반 파일이 아닌 것(FIFO)"}},
        {Need::InputFull, {"an input folder that is full", true, "디스크 공간이 부족합니다"}},
        {Need::ProbeLeftByAKill, {"a probe a killed run left", false, ""}},
        {Need::ProbeLeftInNew, {"a probe a killed run left in new/", false, ""}},
        {Need::OtherAccountsFolderWithFiles,
         {"another account's hidden folder holding files", true, "다른 사용자 계정("}},
        {Need::OtherAccountsEmptyFolder, {"another account's empty hidden folder", false, ""}},
    };
    const QString folder = ktedi.filePath(QStringLiteral("tr/GEN_IN"));
    const QString staging = input(QString::fromLatin1(SamFileSet::kStagingFolder));
    const QString aside = ktedi.filePath(QStringLiteral("tr/GEN_IN.kept"));
    for (const auto& [need, c] : cases) {
        SCOPED_TRACE(c.name);
        const QString claimDataBase = nextClaimDataBase();
        ASSERT_FALSE(claimDataBase.isEmpty());
        const QString working = clsEDICheongGu060::WorkingFileName(claimDataBase);
        std::unique_ptr<ImmutablePath> attribute;
        std::unique_ptr<SmallDisk> disk;
        QString named; // the path the sentence names once
        QString left;  // what a killed run left, gone after the run
        auto makeFolder = [](const QString& path) {
            return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
        };
        switch (need) {
        case Need::OtherComputersLock:
        case Need::EmptyLock:
        case Need::GarbledLock:
        case Need::GoneProcessLock: {
            ASSERT_TRUE(makeFolder(staging));
            named = staging + QStringLiteral("/lock");
            const QByteArray bytes =
                need == Need::OtherComputersLock ? QByteArray("4321\nedi060\nreception-pc\n")
                : need == Need::GarbledLock      ? QByteArray("\x01 garbled")
                : need == Need::GoneProcessLock
                    ? QByteArray("999999\nedi060\n") + QSysInfo::machineHostName().toUtf8() + "\n"
                    : QByteArray();
            ASSERT_TRUE(planted::writeBytes(named, bytes));
            break;
        }
        case Need::EarlierFileImmutable:
            named = input(QStringLiteral("K020.3"));
            attribute = std::make_unique<ImmutablePath>(named);
            break;
        case Need::HiddenFolderImmutable:
        case Need::HiddenFolderAppendOnly:
            ASSERT_TRUE(makeFolder(staging));
            named = staging;
            attribute = std::make_unique<ImmutablePath>(staging,
                                                        need == Need::HiddenFolderImmutable
                                                            ? ImmutablePath::Attribute::Immutable
                                                            : ImmutablePath::Attribute::AppendOnly);
            break;
        case Need::NewImmutable:
        case Need::OldAppendOnly:
            named = staging +
                    (need == Need::NewImmutable ? QStringLiteral("/new") : QStringLiteral("/old"));
            ASSERT_TRUE(makeFolder(staging) && makeFolder(named));
            attribute = std::make_unique<ImmutablePath>(
                named, need == Need::NewImmutable ? ImmutablePath::Attribute::Immutable
                                                  : ImmutablePath::Attribute::AppendOnly);
            break;
        case Need::FolderAtJournalPart:
            named = staging + QStringLiteral("/.journal.part");
            ASSERT_TRUE(makeFolder(staging) && QDir().mkpath(named));
            break;
        case Need::FifoAtNewClaimFile:
            named = staging + QStringLiteral("/new/H010");
            ASSERT_TRUE(makeFolder(staging) && makeFolder(staging + QStringLiteral("/new")));
            ASSERT_EQ(::mkfifo(QFile::encodeName(named).constData(), 0600), 0);
            break;
        case Need::FolderAtClaimDataBase:
        case Need::FolderAtWorkingDataBase:
            named = need == Need::FolderAtClaimDataBase ? claimDataBase : working;
            ASSERT_TRUE(QDir().mkpath(named));
            break;
        case Need::FifoAtClaimDataBaseJournal:
        case Need::FifoAtWorkingPart: {
            const QFileInfo w(working);
            named = need == Need::FifoAtClaimDataBaseJournal
                        ? claimDataBase + QStringLiteral("-journal")
                        : w.path() + QStringLiteral("/.") + w.fileName() + QStringLiteral(".part");
            ASSERT_EQ(::mkfifo(QFile::encodeName(named).constData(), 0600), 0);
            break;
        }
        case Need::InputFull:
            // The input folder on a small disk of its own, reached through an administrator's
            // link, with the earlier set and hardly any room left.
            disk = std::make_unique<SmallDisk>(512 * 1024);
            if (disk->mounted()) {
                ASSERT_TRUE(QDir().rename(folder, aside));
                ASSERT_TRUE(QFile::link(disk->path(), folder));
                for (const QString& name : kSet)
                    ASSERT_TRUE(QFile::copy(aside + QLatin1Char('/') + name, input(name)));
                disk->fill(8 * 1024);
            }
            named = folder;
            break;
        case Need::ProbeLeftByAKill:
            left = input(QStringLiteral(".edi060-probe-999999-0"));
            ASSERT_TRUE(planted::writeBytes(left, ""));
            break;
        case Need::ProbeLeftInNew:
            ASSERT_TRUE(makeFolder(staging) && makeFolder(staging + QStringLiteral("/new")));
            left = staging + QStringLiteral("/new/.edi060-probe-999999");
            ASSERT_TRUE(planted::writeBytes(left, QByteArray(4096, '\0')));
            break;
        case Need::OtherAccountsFolderWithFiles:
        case Need::OtherAccountsEmptyFolder:
            ASSERT_TRUE(makeFolder(staging));
            if (need == Need::OtherAccountsFolderWithFiles) {
                ASSERT_TRUE(
                    planted::writeBytes(staging + QStringLiteral("/journal"), "commit\nH010\n"));
            }
            named = staging;
            if (::chown(QFile::encodeName(staging).constData(), 65534, 65534) != 0)
                named.clear(); // only root gives a folder away
            break;
        }
        const bool planted = !(attribute && !attribute->holds()) && !(disk && !disk->mounted()) &&
                             !(named.isEmpty() && c.stops);
        if (!planted) {
            std::printf("[ SKIPPED  ] row \"%s\": this machine cannot make the fault\n", c.name);
            attribute.reset();
            QDir(staging).removeRecursively();
            continue;
        }
        const auto setBefore = inputSet();
        const qint64 rows = historyRows();
        const qsizetype databases = claimDataBases();

        run();
        if (c.stops) {
            expectStoppedNaming(named, rows, databases);
            EXPECT_EQ(inputSet(), setBefore);
            const QString told = services.messages().shown().value(0).text;
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.says))) << told.toStdString();
            EXPECT_EQ(told.count(named), 1) << "the path once: " << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("이(가)"))) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("다른 작업이"))) << "told as busy";
            // Host and account names are the machine's own words.
            EXPECT_FALSE(EnglishBeforeSystemText(
                told, {named, QStringLiteral("reception-pc"), QFileInfo(named).owner()}))
                << told.toStdString();
            // The cause gone, the next run hands over a whole set.
            attribute.reset();
            if (disk) {
                disk->release();
                for (const QString& name : kSet)
                    QFile::remove(input(name));
                QFile::remove(folder);
                ASSERT_TRUE(QDir().rename(aside, folder));
            }
            if (GuardedFolder::KindAt(named) == GuardedFolder::Kind::Folder && named != folder)
                QDir(named).removeRecursively();
            else if (named != folder)
                QFile::remove(named);
            if (need == Need::OtherComputersLock || need == Need::FifoAtNewClaimFile ||
                need == Need::FolderAtJournalPart || need == Need::OtherAccountsFolderWithFiles)
                QDir(staging).removeRecursively();
            run();
        }
        expectHandedOver(rows, databases, setBefore);
        if (!left.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(left)) << left.toStdString();
        }
        // The next case starts from this set.
        for (const QString& name : kSet)
            ASSERT_TRUE(planted::writeBytes(input(name), "earlier claim " + name.toUtf8()));
        QDir(staging).removeRecursively();
    }
}

// Every place the run writes after recording is tried before it: an input folder that takes no
// new file beside a hidden folder a killed run left (and no earlier file to try), and a file that
// may not change at a name the claim database or the hand-over's journal is written under. Each
// stops the run before anything is recorded, naming that place once under the heading of its
// folder (the input folder or the claim-data folder); with the cause gone the next run hands over
// a whole set. An input folder on a disk that keeps no modes takes the whole set. An input folder
// the clerk's account cannot write is tried by bench/stage_handover_places.sh, which runs the
// claim-file run as that account: the window runs in this process, whose account a test cannot
// change for it.
TEST_F(HandOverPlaces, EveryPlaceWrittenAfterRecordingIsTriedBeforeIt) {
    enum class Place {
        InputImmutable,
        InputWithoutModes,
        ClaimDataBase,
        ClaimDataBaseJournal,
        WorkingFile,
        WorkingPart,
        WorkingJournal,
        WorkingWal,
        JournalPart,
        InputRefusesModes,
        DataFolderRefusesModes,
    };
    const QString kInputHeading = QStringLiteral(
        "청구 파일을 KTEDI 입력 폴더로 넘길 수 없어 작업을 중단합니다. 아무것도 기록하지 "
        "않았습니다.");
    const QString kDataHeading = QStringLiteral(
        "청구 데이터베이스를 만들 수 없어 작업을 중단합니다. 아무것도 기록하지 않았습니다.");
    const struct {
        Place place;
        const char* name;
        bool dataFolder; // told under the claim-data folder's heading
    } cases[] = {
        {Place::InputImmutable, "an immutable input folder beside a killed run's hidden folder",
         false},
        {Place::InputWithoutModes, "an input folder on a disk without modes", false},
        {Place::ClaimDataBase, "an immutable file at the next claim database", true},
        {Place::ClaimDataBaseJournal, "an immutable file at its journal", true},
        {Place::WorkingFile, "an immutable file at its working file", true},
        {Place::WorkingPart, "an immutable file at the working file's part file", true},
        {Place::WorkingJournal, "an immutable file at the working file's journal", true},
        {Place::WorkingWal, "an immutable file at the working file's WAL", true},
        {Place::JournalPart, "an immutable file at the hand-over journal's part file", false},
        {Place::InputRefusesModes, "an input folder whose disk refuses modes (EPERM)", false},
        {Place::DataFolderRefusesModes, "an EDI_DATA_060 whose disk refuses modes (EPERM)", true},
    };
    const QString folder = ktedi.filePath(QStringLiteral("tr/GEN_IN"));
    const QString aside = ktedi.filePath(QStringLiteral("tr/GEN_IN.kept"));
    const QString staging = input(QString::fromLatin1(SamFileSet::kStagingFolder));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString claimDataBase = nextClaimDataBase();
        ASSERT_FALSE(claimDataBase.isEmpty());
        const QString working = clsEDICheongGu060::WorkingFileName(claimDataBase);
        std::unique_ptr<ImmutablePath> attribute;
        std::unique_ptr<FatDisk> disk;
        std::unique_ptr<ModeRefusal> modes;
        QString named;
        switch (c.place) {
        case Place::InputRefusesModes:
            named = folder;
            modes = std::make_unique<ModeRefusal>(folder, EPERM);
            break;
        case Place::DataFolderRefusesModes:
            named = dataFolder();
            modes = std::make_unique<ModeRefusal>(dataFolder(), EPERM);
            break;
        case Place::InputImmutable:
            // The EDI client took the sent set; a killed run left its hidden folder.
            for (const QString& name : kSet)
                ASSERT_TRUE(QFile::remove(input(name)));
            ASSERT_TRUE(QDir().mkpath(staging + QStringLiteral("/new")));
            named = folder;
            attribute = std::make_unique<ImmutablePath>(folder);
            break;
        case Place::InputWithoutModes:
            disk = std::make_unique<FatDisk>();
            if (disk->mounted()) {
                ASSERT_TRUE(QDir().rename(folder, aside));
                ASSERT_TRUE(QFile::link(disk->path(), folder));
                for (const QString& name : kSet)
                    ASSERT_TRUE(QFile::copy(aside + QLatin1Char('/') + name, input(name)));
            }
            break;
        case Place::ClaimDataBase:
        case Place::ClaimDataBaseJournal:
        case Place::WorkingFile:
        case Place::WorkingPart:
        case Place::WorkingJournal:
        case Place::WorkingWal:
        case Place::JournalPart: {
            const QFileInfo w(working);
            named = c.place == Place::ClaimDataBase          ? claimDataBase
                    : c.place == Place::ClaimDataBaseJournal ? claimDataBase + "-journal"
                    : c.place == Place::WorkingFile          ? working
                    : c.place == Place::WorkingPart
                        ? w.path() + QLatin1Char('/') + GuardedFolder::PartName(w.fileName())
                    : c.place == Place::WorkingJournal ? working + "-journal"
                    : c.place == Place::WorkingWal     ? working + "-wal"
                                                       : staging + QStringLiteral("/.journal.part");
            if (c.place == Place::JournalPart) {
                ASSERT_TRUE(QDir().mkpath(staging));
            }
            ASSERT_TRUE(planted::writeBytes(named, "a file that may not change"));
            attribute = std::make_unique<ImmutablePath>(named);
            break;
        }
        }
        if ((attribute && !attribute->holds()) || (disk && !disk->mounted())) {
            std::printf("[ SKIPPED  ] row \"%s\": this machine cannot make the fault\n", c.name);
            attribute.reset();
            QFile::remove(named);
            QDir(staging).removeRecursively();
            for (const QString& name : kSet)
                ASSERT_TRUE(planted::writeBytes(input(name), "earlier claim " + name.toUtf8()));
            continue;
        }
        const auto setBefore = inputSet();
        const qint64 rows = historyRows();
        qsizetype databases = claimDataBases();

        run();
        if (!named.isEmpty()) {
            expectStoppedNaming(named, rows, databases);
            EXPECT_EQ(inputSet(), setBefore);
            const QString told = services.messages().shown().value(0).text;
            EXPECT_TRUE(told.startsWith(c.dataFolder ? kDataHeading : kInputHeading))
                << told.toStdString();
            EXPECT_EQ(told.count(named), 1) << "the path once: " << told.toStdString();
            if (modes) {
                EXPECT_TRUE(told.contains(QStringLiteral("본인만 읽을 수 있게 정할 수 없습니다")))
                    << told.toStdString();
                EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(EPERM))))
                    << told.toStdString();
            } else if (c.place != Place::InputImmutable) {
                EXPECT_TRUE(QFileInfo(named).isFile()) << "the file stays as it stood";
            }
            // The cause gone, the next run hands over a whole set.
            attribute.reset();
            if (!modes && c.place != Place::InputImmutable)
                QFile::remove(named);
            modes.reset();
            databases = claimDataBases(); // less the file at the claim database's name
            run();
        }
        expectHandedOver(rows, databases, setBefore);
        if (disk) {
            for (const QString& name : kSet)
                QFile::remove(input(name));
            QFile::remove(folder);
            ASSERT_TRUE(QDir().rename(aside, folder));
            disk.reset();
        }
        // The next case starts from this set.
        for (const QString& name : kSet)
            ASSERT_TRUE(planted::writeBytes(input(name), "earlier claim " + name.toUtf8()));
    }
}

// ---- Room for everything the run writes after it records the claim ----

namespace {

// EDI_DATA_060 on a small disk of its own from the start (an administrator's link), so that the
// temporary claim database and every claim database of the test live there.
class RoomForTheRun : public HandOverPlaces {
protected:
    void SetUp() override {
        // Few entries, so that a row can leave only a handful of them free.
        dataDisk = std::make_unique<SmallDisk>(8 * 1024 * 1024, 512);
        if (dataDisk->mounted()) {
            ASSERT_TRUE(QDir().mkpath(dataDisk->file(QStringLiteral("data"))));
            ASSERT_TRUE(QFile::link(dataDisk->file(QStringLiteral("data")), dataFolder()));
        }
        HandOverPlaces::SetUp();
    }

    // What the check asks for now: the set's size and the claim database's room, measured on
    // the temporary claim database the run works from.
    void measure(qint64& setBytes, qint64& dataBaseBytes) {
        QSqlDatabase temp = SqlUtil::openSqlite(dataFolder() + QStringLiteral("/EDITEMP.MDB"));
        QString cause;
        EXPECT_TRUE(SamFileSet::SetSize(temp, home.file(QStringLiteral("EDIDICT060.MDB")), setBytes,
                                        &cause))
            << cause.toStdString();
        EXPECT_TRUE(clsEDICheongGu060::EC_DataBaseRoom(temp, dataBaseBytes, &cause))
            << cause.toStdString();
        SqlUtil::closeAndRemove(temp);
    }

    // The input folder moved onto another disk's folder for a row, through an administrator's
    // link, with the earlier set; back in its place when the object goes.
    class InputElsewhere {
    public:
        InputElsewhere(RoomForTheRun& test, const QString& there)
            : m_folder(test.ktedi.filePath(QStringLiteral("tr/GEN_IN"))),
              m_aside(test.ktedi.filePath(QStringLiteral("tr/GEN_IN.kept"))), m_there(there) {
            EXPECT_TRUE(QDir().mkpath(there));
            EXPECT_TRUE(QDir().rename(m_folder, m_aside));
            EXPECT_TRUE(QFile::link(there, m_folder));
            for (const QString& name : kSet)
                EXPECT_TRUE(QFile::copy(m_aside + QLatin1Char('/') + name,
                                        m_folder + QLatin1Char('/') + name));
        }
        ~InputElsewhere() {
            QFile::remove(m_folder);
            QDir(m_there).removeRecursively();
            QDir().rename(m_aside, m_folder);
        }
        InputElsewhere(const InputElsewhere&) = delete;
        InputElsewhere& operator=(const InputElsewhere&) = delete;

    private:
        QString m_folder;
        QString m_aside;
        QString m_there;
    };

    // One run on a disk with little left: either refused before anything is recorded (one
    // message, no history row, no claim database, the earlier set as it was) or a whole set
    // handed over; never a claim recorded without its set. True when it was refused.
    bool refusedOrHandedOver(QString* told = nullptr) {
        const auto setBefore = inputSet();
        const qint64 rows = historyRows();
        const qsizetype databases = claimDataBases();
        run();
        if (historyRows() == rows) {
            const auto& shown = services.messages().shown();
            EXPECT_EQ(shown.size(), 1) << shownTexts().join(QStringLiteral(" | ")).toStdString();
            const QString text = shown.isEmpty() ? QString() : shown.at(0).text;
            EXPECT_TRUE(text.contains(QStringLiteral("아무것도 기록하지 않았습니다")))
                << text.toStdString();
            EXPECT_TRUE(manInfo->calls.isEmpty()) << "the writer dialog was asked";
            EXPECT_EQ(claimDataBases(), databases);
            EXPECT_EQ(inputSet(), setBefore);
            if (told)
                *told = text;
            return true;
        }
        expectHandedOver(rows, databases, setBefore);
        return false;
    }

    std::unique_ptr<SmallDisk> dataDisk;
};

} // namespace

// With the input folder and EDI_DATA_060 on one disk that has room for the claim files but not for
// the claim database beside them, with EDI_DATA_060's disk or the input folder's disk alone short,
// the run stops before recording: one message headed by what cannot be made, naming the folder(s)
// once, what is needed and what is left, no history row, no claim database, the earlier set as it
// was. With the room made the next run hands over a whole set.
TEST_F(RoomForTheRun, EverythingWrittenAfterRecordingFindsItsRoomBeforeIt) {
    if (!dataDisk->mounted())
        GTEST_SKIP() << "no small file system here";
    const QString kDataBaseShort = QStringLiteral(
        "청구 데이터베이스를 만들 수 없어 작업을 중단합니다. 아무것도 기록하지 않았습니다.");
    const QString kBothShort = QStringLiteral("청구 데이터베이스와 청구 파일을 만들 수 없어 작업을 "
                                              "중단합니다. 아무것도 기록하지 않았습니다.");
    const QString kInputShort = QStringLiteral(
        "청구 파일을 KTEDI 입력 폴더로 넘길 수 없어 작업을 중단합니다. 아무것도 기록하지 "
        "않았습니다.");
    enum class Short { OneDisk, DataFolder, InputFolder };
    const struct {
        Short shortOf;
        const char* name;
        const QString& heading;
        const char* what;
    } cases[] = {
        {Short::OneDisk, "one disk for both, room for the files only", kBothShort,
         "청구 데이터베이스와 청구 파일에 약 "},
        {Short::DataFolder, "EDI_DATA_060's disk nearly full", kDataBaseShort,
         "청구 데이터베이스에 약 "},
        {Short::InputFolder, "the input folder's disk nearly full", kInputShort, "청구 파일에 약 "},
    };
    const QString folder = ktedi.filePath(QStringLiteral("tr/GEN_IN"));
    const QString aside = ktedi.filePath(QStringLiteral("tr/GEN_IN.kept"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 setBytes = 0;
        qint64 dataBaseBytes = 0;
        measure(setBytes, dataBaseBytes);
        ASSERT_GT(setBytes, 0);
        ASSERT_GT(dataBaseBytes, 0);
        // The disk the input folder moves to for the row, through an administrator's link.
        std::unique_ptr<SmallDisk> inputDisk;
        QString inputHome;
        if (c.shortOf == Short::OneDisk) {
            inputHome = dataDisk->file(QStringLiteral("GEN_IN"));
        } else if (c.shortOf == Short::InputFolder) {
            inputDisk = std::make_unique<SmallDisk>(1024 * 1024);
            ASSERT_TRUE(inputDisk->mounted());
            inputHome = inputDisk->file(QStringLiteral("GEN_IN"));
        }
        if (!inputHome.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(inputHome));
            ASSERT_TRUE(QDir().rename(folder, aside));
            ASSERT_TRUE(QFile::link(inputHome, folder));
            for (const QString& name : kSet)
                ASSERT_TRUE(QFile::copy(aside + QLatin1Char('/') + name, input(name)));
        }
        qint64 left = 0;
        QStringList named;
        switch (c.shortOf) {
        case Short::OneDisk:
            // Room for the set and the hand-over's own files and folders in whole units, not for
            // the claim database too.
            left = setBytes + 96 * 1024;
            ASSERT_LT(left, setBytes + dataBaseBytes);
            dataDisk->fill(left);
            named = QStringList{dataFolder(), folder};
            break;
        case Short::DataFolder:
            left = dataBaseBytes / 2;
            dataDisk->fill(left);
            named = QStringList{dataFolder()};
            break;
        case Short::InputFolder:
            left = 8 * 1024;
            inputDisk->fill(left);
            named = QStringList{folder};
            break;
        }
        const auto setBefore = inputSet();
        const qint64 rows = historyRows();
        const qsizetype databases = claimDataBases();

        run();
        expectStoppedNaming(named.first(), rows, databases);
        EXPECT_EQ(inputSet(), setBefore);
        const QString told = services.messages().shown().value(0).text;
        EXPECT_TRUE(told.startsWith(c.heading + QLatin1Char('\n'))) << told.toStdString();
        EXPECT_TRUE(
            told.contains(QStringLiteral("디스크 공간이 부족합니다: ") + QString::fromUtf8(c.what)))
            << told.toStdString();
        for (const QString& path : named)
            EXPECT_EQ(told.count(path + QLatin1Char(',')) + told.count(path + QLatin1Char(' ')), 1)
                << path.toStdString() << " once: " << told.toStdString();
        const QRegularExpressionMatch figures =
            QRegularExpression(QStringLiteral("약 ([0-9]+) KB가 필요하지만 ([0-9]+) KB만"))
                .match(told);
        ASSERT_TRUE(figures.hasMatch()) << told.toStdString();
        const qint64 needed = figures.captured(1).toLongLong();
        const qint64 had = figures.captured(2).toLongLong();
        EXPECT_GT(needed, had);
        EXPECT_NEAR(static_cast<double>(had), static_cast<double>(left / 1024), 8.0);
        const qint64 asked = c.shortOf == Short::OneDisk      ? setBytes + dataBaseBytes
                             : c.shortOf == Short::DataFolder ? dataBaseBytes
                                                              : setBytes;
        EXPECT_GE(needed * 1024, asked);
        EXPECT_TRUE(told.contains(QStringLiteral("(") + QString::fromLocal8Bit(strerror(ENOSPC)) +
                                  QStringLiteral(")")))
            << told.toStdString();
        // Under the heading, after the figures: who looks at what, that disk's free space.
        EXPECT_TRUE(
            told.contains(QStringLiteral(") 병원 전산 담당자가 %1 있는 디스크의 빈 공간을 "
                                         "확인하십시오.")
                              .arg(c.shortOf == Short::OneDisk ? QStringLiteral("이 폴더들이")
                                                               : QStringLiteral("이 폴더가"))))
            << told.toStdString();

        // The room made, the next run hands over a whole set.
        dataDisk->release();
        if (inputDisk)
            inputDisk->release();
        run();
        expectHandedOver(rows, databases, setBefore);

        // The next row starts from the input folder in its place with the earlier set.
        if (!inputHome.isEmpty()) {
            ASSERT_TRUE(QFile::remove(folder));
            QDir(inputHome).removeRecursively();
            ASSERT_TRUE(QDir().rename(aside, folder));
        }
        for (const QString& name : kSet)
            ASSERT_TRUE(planted::writeBytes(input(name), "earlier claim " + name.toUtf8()));
    }
}

// An input folder on a FAT disk of 32 KiB clusters: every claim file, the hand-over's journal and
// its part file take whole clusters, "new/" and "old/" one each. Swept a cluster at a time around
// the room the run asks for (read from its own refusal), each run is either refused before it
// records anything or hands over a whole set: no room is ever found short after the history row.
TEST_F(RoomForTheRun, AFatInputFolderIsAskedForWholeClusters) {
    constexpr qint64 kCluster = 32 * 1024;
    FatDisk disk(kCluster);
    if (!disk.mounted())
        GTEST_SKIP() << "no FAT disk can be mounted here (fusefat, mkfs.vfat, /dev/fuse)";
    const QString folder = ktedi.filePath(QStringLiteral("tr/GEN_IN"));
    InputElsewhere elsewhere(*this, disk.file(QStringLiteral("GEN_IN")));

    // Six clusters left, enough for the tries before recording (the hidden folder, "new/", "old/"
    // and a probe) but not for the set: refused, and told what the run needs.
    disk.fill(6 * kCluster);
    QString told;
    ASSERT_TRUE(refusedOrHandedOver(&told));
    EXPECT_TRUE(told.startsWith(QStringLiteral("청구 파일을 KTEDI 입력 폴더로 넘길 수 없어")))
        << told.toStdString();
    const QRegularExpressionMatch figures =
        QRegularExpression(QStringLiteral("청구 파일에 약 ([0-9]+) KB가 필요하지만 ([0-9]+) KB만"))
            .match(told);
    ASSERT_TRUE(figures.hasMatch()) << told.toStdString();
    const qint64 needed = figures.captured(1).toLongLong() * 1024;
    EXPECT_EQ(needed % kCluster, 0) << "whole clusters";
    // The six files, the journal, its part file, new/ and old/: ten clusters at the least.
    EXPECT_GE(needed, 10 * kCluster);
    EXPECT_EQ(told.count(folder + QLatin1Char(' ')), 1) << told.toStdString();

    // What the run takes before it looks (the hidden folder and its lock file) is what was left
    // less what it was told was left.
    const qint64 had = figures.captured(2).toLongLong() * 1024;
    EXPECT_EQ(had % kCluster, 0) << "whole clusters";
    const qint64 threshold = (needed + 6 * kCluster - had) / kCluster;
    bool handedOver = false;
    for (qint64 left = threshold - 3; left <= threshold + 2; ++left) {
        SCOPED_TRACE(QStringLiteral("%1 clusters left").arg(left).toStdString());
        disk.release();
        disk.fill(left * kCluster);
        QString said;
        const bool refused = refusedOrHandedOver(&said);
        EXPECT_EQ(refused, left < threshold)
            << "asked for " << needed / 1024 << " KB at first: " << said.toStdString();
        EXPECT_FALSE(refused && handedOver)
            << "refused with more room than a run that went through";
        if (refused) {
            EXPECT_TRUE(
                said.contains(QStringLiteral("디스크 공간이 부족합니다: 청구 파일에 약 %1 KB")
                                  .arg(needed / 1024)))
                << "the check's own refusal: " << said.toStdString();
        }
        handedOver = handedOver || !refused;
    }
    EXPECT_TRUE(handedOver);
    disk.release();
}

// Disks with bytes to spare and a handful of free entries (files and folders) for the input
// folder, EDI_DATA_060, or one disk for both: every file and folder the run makes after recording
// is counted against the free entries, those that stand at once together. Each run is either
// refused before recording, told in the clerk's words with the folder, or a whole set.
TEST_F(RoomForTheRun, FewFreeEntriesStopTheRunBeforeRecording) {
    if (!dataDisk->mounted())
        GTEST_SKIP() << "no small file system here";
    const QString folder = ktedi.filePath(QStringLiteral("tr/GEN_IN"));
    enum class Short { InputFolder, DataFolder, OneDisk };
    const struct {
        Short shortOf;
        const char* name;
        std::initializer_list<int> left; // free entries before the run, ascending
        const char* what;
    } cases[] = {
        {Short::InputFolder,
         "the input folder's disk",
         {0, 1, 2, 3, 6, 9, 10, 11, 12, 20},
         "청구 파일에 "},
        {Short::DataFolder, "EDI_DATA_060's disk", {1, 2, 3, 4, 6, 20}, "청구 데이터베이스에 "},
        {Short::OneDisk,
         "one disk for both",
         {1, 2, 3, 6, 11, 12, 13, 14, 20},
         "청구 데이터베이스와 청구 파일에 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SmallDisk> inputDisk;
        std::unique_ptr<InputElsewhere> elsewhere;
        SmallDisk* shortDisk = dataDisk.get();
        if (c.shortOf == Short::InputFolder) {
            inputDisk = std::make_unique<SmallDisk>(2 * 1024 * 1024, 64);
            ASSERT_TRUE(inputDisk->mounted());
            elsewhere =
                std::make_unique<InputElsewhere>(*this, inputDisk->file(QStringLiteral("GEN_IN")));
            shortDisk = inputDisk.get();
        } else if (c.shortOf == Short::OneDisk) {
            elsewhere =
                std::make_unique<InputElsewhere>(*this, dataDisk->file(QStringLiteral("GEN_IN")));
        }
        bool refusedOnce = false;
        bool handedOver = false;
        for (const int left : c.left) {
            SCOPED_TRACE(QStringLiteral("%1 entries left").arg(left).toStdString());
            shortDisk->release();
            shortDisk->fillEntries(left);
            QString told;
            const bool refused = refusedOrHandedOver(&told);
            EXPECT_FALSE(refused && handedOver) << "refused with more entries than a run that went "
                                                   "through: "
                                                << told.toStdString();
            handedOver = handedOver || !refused;
            if (!refused)
                continue;
            // The disk has bytes to spare: whichever try refuses it, the run is told of entries.
            EXPECT_TRUE(told.contains(QStringLiteral("디스크의 파일 항목이 부족합니다")))
                << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("디스크 공간이 부족합니다")))
                << told.toStdString();
            if (!told.contains(QStringLiteral("만 더 만들 수 있습니다")))
                continue;
            // The check's own refusal: what is short of entries, the folder once, the figures.
            refusedOnce = true;
            EXPECT_TRUE(told.contains(QStringLiteral("디스크의 파일 항목이 부족합니다: ") +
                                      QString::fromUtf8(c.what) + QStringLiteral("파일과 폴더 ")))
                << told.toStdString();
            const QString where = c.shortOf == Short::InputFolder ? folder : dataFolder();
            EXPECT_EQ(told.count(where + QLatin1Char(',')) + told.count(where + QLatin1Char(' ')),
                      1)
                << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("만 더 만들 수 있습니다")))
                << told.toStdString();
            // Who looks at what: the free entries of that disk.
            EXPECT_TRUE(
                told.contains(QStringLiteral(") 병원 전산 담당자가 %1 있는 디스크의 남은 "
                                             "파일 항목 수를 확인하십시오.")
                                  .arg(c.shortOf == Short::OneDisk ? QStringLiteral("이 폴더들이")
                                                                   : QStringLiteral("이 폴더가"))))
                << told.toStdString();
        }
        EXPECT_TRUE(refusedOnce) << "no row was refused by the count of entries";
        EXPECT_TRUE(handedOver) << "no row went through";
        shortDisk->release();
    }
}

// EDI_DATA_060's disk with bytes to spare and no or one free entry, after a build alone and after
// an earlier claim-file run: the run is refused before recording, told as short of entries with
// the figures of the whole run and who looks at that disk, never as a full disk or a file that
// cannot be opened for its rights (the hidden notes, journalled there first, find no entry when
// none is free). Freeing the difference once gives a whole set.
TEST_F(RoomForTheRun, NoOrOneFreeEntryOnTheDataDiskIsToldWithTheRunsFigures) {
    if (!dataDisk->mounted())
        GTEST_SKIP() << "no small file system here";
    static const QRegularExpression entriesTold(QStringLiteral(
        "디스크의 파일 항목이 부족합니다: 청구 데이터베이스에 파일과 폴더 ([0-9]+)개를 "
        "만들어야 하지만 ([0-9]+)개만 더 만들 수 있습니다: (.+) \\(.+\\) 병원 전산 "
        "담당자가 이 폴더가 있는 디스크의 남은 파일 항목 수를 확인하십시오\\."));
    for (const bool earlierRun : {false, true}) {
        for (const int left : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 entries left")
                             .arg(earlierRun ? QStringLiteral("after a claim-file run")
                                             : QStringLiteral("after a build alone"))
                             .arg(left)
                             .toStdString());
            dataDisk->release();
            if (earlierRun) {
                QString told;
                ASSERT_FALSE(refusedOrHandedOver(&told)) << told.toStdString();
            }
            dataDisk->fillEntries(left);
            QString told;
            ASSERT_TRUE(refusedOrHandedOver(&told));
            const QRegularExpressionMatch m = entriesTold.match(told);
            ASSERT_TRUE(m.hasMatch()) << told.toStdString();
            EXPECT_EQ(QDir(m.captured(3)).canonicalPath(), QDir(dataFolder()).canonicalPath());
            EXPECT_FALSE(told.contains(QStringLiteral("권한"))) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("디스크 공간이 부족합니다")))
                << told.toStdString();
            const qint64 needed = m.captured(1).toLongLong();
            const qint64 had = m.captured(2).toLongLong();
            ASSERT_GT(needed, had);
            dataDisk->releaseEntries(needed - had);
            EXPECT_FALSE(refusedOrHandedOver(&told)) << told.toStdString();
        }
    }
    dataDisk->release();
}

// An input folder whose disk is full to the last byte, or has no, one or two free entries, is too
// full for what the run makes there before it can count (its probe, the hidden folder, the lock
// file). The run is refused all the same with the sentence the count gives: one message, the
// whole count (the hidden folder and its lock file among it) against what the disk had, the folder
// once and who looks at that disk; the figure is the count's of a run that could make them (a page
// or three entries left), nothing is recorded, and the input folder and EDI_DATA_060 hold what
// they held. With exactly the difference freed the next run hands over a whole set.
TEST_F(RoomForTheRun, AnInputFolderTooFullForItsHiddenFolderIsToldWithTheCountsFigures) {
    if (!dataDisk->mounted())
        GTEST_SKIP() << "no small file system here";
    SmallDisk inputDisk(2 * 1024 * 1024, 64);
    ASSERT_TRUE(inputDisk.mounted());
    const QString folder = ktedi.filePath(QStringLiteral("tr/GEN_IN"));
    InputElsewhere elsewhere(*this, inputDisk.file(QStringLiteral("GEN_IN")));
    const auto everything = [](const QString& at) {
        return QDir(at).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    const QString heading = QStringLiteral("청구 파일을 KTEDI 입력 폴더로 넘길 수 없어 작업을 "
                                           "중단합니다. 아무것도 기록하지 않았습니다.\n");
    // The whole message: the heading, then the count's sentence (figures, the folder, the
    // system's text) and who looks at what.
    const auto whole = [&](const QString& figures, const QString& check) {
        return QRegularExpression(
            QStringLiteral("^") + QRegularExpression::escape(heading) + figures +
            QRegularExpression::escape(
                QStringLiteral(": %1 (%2) 병원 전산 담당자가 이 폴더가 있는 디스크의 %3")
                    .arg(folder, QString::fromLocal8Bit(std::strerror(ENOSPC)), check)) +
            QStringLiteral("$"));
    };
    const QRegularExpression bytesSaid =
        whole(QStringLiteral("디스크 공간이 부족합니다: 청구 파일에 약 ([0-9]+) KB가 필요하지만 "
                             "([0-9]+) KB만 남아 있습니다"),
              QStringLiteral("빈 공간을 확인하십시오."));
    const QRegularExpression entriesSaid = whole(
        QStringLiteral("디스크의 파일 항목이 부족합니다: 청구 파일에 파일과 폴더 ([0-9]+)개를 "
                       "만들어야 하지만 ([0-9]+)개만 더 만들 수 있습니다"),
        QStringLiteral("남은 파일 항목 수를 확인하십시오."));
    const struct {
        const char* name;
        bool entries; // left counts entries, else bytes
        qint64 left;  // free before the run
        bool counted; // Take makes the hidden folder and its lock file, and the count refuses
    } rows[] = {
        {"a page left", false, 4096, true},    {"full to the last byte", false, 0, false},
        {"three entries left", true, 3, true}, {"two entries left", true, 2, false},
        {"one entry left", true, 1, false},    {"no entry left", true, 0, false},
    };
    qint64 countedBytes = -1;
    qint64 countedEntries = -1;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        inputDisk.release();
        if (r.entries)
            inputDisk.fillEntries(r.left);
        else
            inputDisk.fill(r.left);
        const QStringList inputBefore = everything(folder);
        const QStringList dataBefore = everything(dataFolder());
        QString told;
        ASSERT_TRUE(refusedOrHandedOver(&told));
        EXPECT_EQ(everything(folder), inputBefore) << everything(folder).join(' ').toStdString();
        EXPECT_EQ(everything(dataFolder()), dataBefore)
            << everything(dataFolder()).join(' ').toStdString();
        const QRegularExpressionMatch said = (r.entries ? entriesSaid : bytesSaid).match(told);
        ASSERT_TRUE(said.hasMatch()) << told.toStdString();
        const qint64 needed = said.captured(1).toLongLong();
        const qint64 had = said.captured(2).toLongLong();
        EXPECT_EQ(had, r.entries ? r.left : r.left / 1024);
        qint64& counted = r.entries ? countedEntries : countedBytes;
        if (r.counted)
            counted = needed;
        else
            EXPECT_EQ(needed, counted) << "the figure of the count where Take could make its own";
        // Exactly the difference freed, the next run hands over a whole set.
        if (r.entries)
            inputDisk.releaseEntries(needed - had);
        else
            inputDisk.releaseBytes((needed - had) * 1024);
        QString next;
        EXPECT_FALSE(refusedOrHandedOver(&next)) << next.toStdString();
        for (const QString& name : kSet)
            ASSERT_TRUE(planted::writeBytes(input(name), "earlier claim " + name.toUtf8()));
    }
}

// One disk for both folders short of bytes and of entries at once (a disk of few entries, as a
// small tmpfs): the one refusal names both, each with its figures, and a technician who frees
// both differences once gets a whole set on the next run, never a second refusal for the one not
// told.
TEST_F(RoomForTheRun, ADiskShortOfBytesAndEntriesIsToldBothAtOnce) {
    if (!dataDisk->mounted())
        GTEST_SKIP() << "no small file system here";
    const QString folder = ktedi.filePath(QStringLiteral("tr/GEN_IN"));
    InputElsewhere elsewhere(*this, dataDisk->file(QStringLiteral("GEN_IN")));
    qint64 setBytes = 0;
    qint64 dataBaseBytes = 0;
    measure(setBytes, dataBaseBytes);
    ASSERT_GT(setBytes + dataBaseBytes, 0);
    // The filler first, then the entries: the filler is a file of its own.
    dataDisk->fill((setBytes + dataBaseBytes) / 2);
    dataDisk->fillEntries(3);
    QString told;
    ASSERT_TRUE(refusedOrHandedOver(&told));
    const QString what = QStringLiteral("청구 데이터베이스와 청구 파일에 ");
    const QRegularExpressionMatch bytes =
        QRegularExpression(QStringLiteral("디스크 공간이 부족합니다: ") + what +
                           QStringLiteral("약 ([0-9]+) KB가 필요하지만 ([0-9]+) KB만"))
            .match(told);
    const QRegularExpressionMatch entries =
        QRegularExpression(QStringLiteral("디스크의 파일 항목이 부족합니다: ") + what +
                           QStringLiteral("파일과 폴더 ([0-9]+)개를 만들어야 하지만 ([0-9]+)개만"))
            .match(told);
    ASSERT_TRUE(bytes.hasMatch()) << told.toStdString();
    ASSERT_TRUE(entries.hasMatch()) << told.toStdString();
    // Each sentence with who looks at what, the folders once each.
    EXPECT_TRUE(told.contains(QStringLiteral("이 폴더들이 있는 디스크의 빈 공간을 확인하십시오.")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(
        QStringLiteral("이 폴더들이 있는 디스크의 남은 파일 항목 수를 확인하십시오.")))
        << told.toStdString();
    EXPECT_EQ(told.count(folder + QLatin1Char(' ')), 2) << told.toStdString();
    const qint64 bytesNeeded = bytes.captured(1).toLongLong();
    const qint64 bytesLeft = bytes.captured(2).toLongLong();
    const qint64 entriesNeeded = entries.captured(1).toLongLong();
    const qint64 entriesLeft = entries.captured(2).toLongLong();
    EXPECT_GT(bytesNeeded, bytesLeft);
    EXPECT_GT(entriesNeeded, entriesLeft);
    // The three it had, and the one the claim work's lock file holds while the window is open:
    // what the disk has once the claim work is given up.
    EXPECT_EQ(entriesLeft, 3 + 1);

    // Both differences freed once: a whole set.
    dataDisk->releaseBytes((bytesNeeded - bytesLeft) * 1024);
    dataDisk->releaseEntries(entriesNeeded - entriesLeft);
    QString next;
    EXPECT_FALSE(refusedOrHandedOver(&next)) << next.toStdString();
    dataDisk->release();
}
