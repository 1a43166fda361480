#include "claim_output/SamFileSet.h"
#include "ClaimOutputFixture.h"
#include "claim_build/ClaimWorkLock.h"
#include "platform/GuardedFolder.h"
#include "support/FatDisk.h"
#include "support/ImmutablePath.h"
#include "support/ModeRefusal.h"
#include "support/PlantedObjects.h"
#include "support/SmallDisk.h"
#include "support/SparseGrants.h"

#include <QLockFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace claimtest;

namespace {

using Action = SamFileSet::StepAction;
using Snapshot = std::map<QString, QByteArray>;

const QStringList kMedlog = {"10100001", "NULL", QStringLiteral("2004년 11월 보험 원청구")};

// What the EDI client sees in a folder: every entry that is not hidden, with its bytes.
Snapshot snapshot(const QString& folder) {
    Snapshot out;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& e : entries)
        out[e.fileName()] = e.isDir()    ? QByteArray("<folder>")
                            : e.isFile() ? readFile(e.filePath())
                                         : QByteArray("<not a file>"); // never opens a FIFO
    return out;
}

QString systemText(int errnum) {
    return QString::fromLocal8Bit(std::strerror(errnum));
}

// The inode of the regular file at path; 0 when none stands there.
quint64 inodeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<quint64>(st.st_ino);
}

// The names in folder (its hidden ones too), sorted.
QStringList namesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

QString describe(const Snapshot& s) {
    QStringList parts;
    for (const auto& [name, bytes] : s)
        parts << name + "=" + QString::fromLatin1(bytes.left(24).toHex());
    return parts.join(", ");
}

// Sets the test hook for the life of the object.
class HookScope {
public:
    explicit HookScope(std::function<Action(const QString&)> hook) {
        SamFileSet::TestHook() = std::move(hook);
    }
    ~HookScope() { SamFileSet::TestHook() = nullptr; }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
};

// A small claim database, the dictionary and input folders to hand it over into.
class HandOverFixture : public ::testing::Test {
protected:
    void SetUp() override {
        database = makeSmallClaim(dir.filePath("2004110012BOHUMWON.MDB"));
        dictionary = dir.filePath("EDIDICT060.MDB");
        ASSERT_TRUE(SamDictionary::create(dictionary));
    }

    // A fresh input folder holding an earlier claim's six files.
    QString folderWithEarlierSet(const QString& name) const {
        const QString folder = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const SamFileSet::ClaimFile& f : SamFileSet::Files())
            writeFile(QDir(folder).filePath(f.file), "earlier claim " + f.file.toUtf8());
        writeFile(QDir(folder).filePath("MEDLOG.ENC"), "earlier medlog\r\n");
        return folder;
    }

    bool write(const QString& folder, QString* failed = nullptr, QString* cause = nullptr,
               const QStringList& medlog = kMedlog) const {
        return SamFileSet::WriteSet(database, dictionary, folder, medlog, {}, failed, cause);
    }

    // The bytes of each file of this claim's set, as SamFileSet::SetSizes gives them.
    void setSizes(QMap<QString, qint64>& fileBytes) const {
        QString why;
        Db db(database);
        ASSERT_TRUE(SamFileSet::SetSizes(db.db(), dictionary, fileBytes, &why))
            << why.toStdString();
    }

    // The six files of this claim as a clean hand-over writes them.
    Snapshot newSet() {
        const QString folder = dir.filePath("reference");
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(write(folder));
        return snapshot(folder);
    }

    // Every step of a hand-over over an earlier set, in order.
    QStringList steps() {
        QStringList seen;
        HookScope hook([&seen](const QString& step) {
            seen << step;
            return Action::Run;
        });
        EXPECT_TRUE(write(folderWithEarlierSet("recorded")));
        return seen;
    }

    // A whole run into folder with the room asked for and given (Take, CheckRoom, WriteSet of this
    // claim's set of fileBytes): folder then holds expected.
    void handOverWithRoom(const QString& folder, const QMap<QString, qint64>& fileBytes,
                          const Snapshot& expected) const {
        QString cause;
        SamFileSet::HandOver handOver;
        ASSERT_TRUE(handOver.Take(folder, QString(), &cause)) << cause.toStdString();
        ASSERT_TRUE(handOver.CheckRoom(fileBytes, QString(), 0, &cause)) << cause.toStdString();
        EXPECT_TRUE(handOver.WriteSet(database, dictionary, kMedlog, {}, nullptr, &cause))
            << cause.toStdString();
        EXPECT_EQ(snapshot(folder), expected) << describe(snapshot(folder)).toStdString();
    }

    static bool stagingIsEmpty(const QString& folder) {
        const QDir staging(QDir(folder).filePath(SamFileSet::kStagingFolder));
        const QStringList left =
            staging.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        return left.isEmpty() || left == QStringList{"lock"};
    }

    QTemporaryDir dir;
    QString database;
    QString dictionary;
};

} // namespace

TEST_F(HandOverFixture, WritesTheSixFilesOwnerOnlyInOrder) {
    const QString folder = dir.filePath("GEN_IN");
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList announced;
    QString failed = "untouched";
    ASSERT_TRUE(SamFileSet::WriteSet(
        database, dictionary, folder, kMedlog, [&](const QString& f) { announced << f; }, &failed));
    EXPECT_EQ(announced,
              (QStringList{"H010", "K020.1", "K020.2", "K020.3", "K020.4", "MEDLOG.ENC"}));
    const Snapshot s = snapshot(folder);
    ASSERT_EQ(s.size(), 6u) << describe(s).toStdString();
    EXPECT_TRUE(s.at("H010").startsWith("      2004110012"));
    EXPECT_TRUE(s.at("K020.1").startsWith("200411001200001"));
    EXPECT_EQ(s.at("MEDLOG.ENC"),
              cp(QStringLiteral("10100001\r\nNULL\r\n2004년 11월 보험 원청구\r\n")));
    for (const auto& [name, bytes] : s) {
        const QFileDevice::Permissions p = QFileInfo(QDir(folder).filePath(name)).permissions();
        EXPECT_TRUE(p & QFileDevice::ReadOwner) << name.toStdString();
        EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther))
            << name.toStdString() << ": the files hold resident registration numbers";
    }
    EXPECT_TRUE(stagingIsEmpty(folder));
    EXPECT_TRUE(SamFileSet::RecoverHandOver(folder).isEmpty()) << "nothing was interrupted";

    // The five-file form leaves an earlier MEDLOG.ENC as it stands.
    writeFile(QDir(folder).filePath("MEDLOG.ENC"), "kept");
    ASSERT_TRUE(SamFileSet::WriteAll(database, dictionary, folder));
    EXPECT_EQ(readFile(QDir(folder).filePath("MEDLOG.ENC")), "kept");
    EXPECT_EQ(snapshot(folder).size(), 6u);
}

TEST_F(HandOverFixture, AFailureAtAnyStepLeavesTheEarlierSetByteForByte) {
    const QStringList all = steps();
    // Every file is converted, moved aside and moved in; then the journal and the finish.
    for (const char* name : {"H010", "K020.1", "K020.2", "K020.3", "K020.4", "MEDLOG.ENC"}) {
        EXPECT_TRUE(all.contains("backup " + QString(name))) << name;
        EXPECT_TRUE(all.contains("move " + QString(name))) << name;
    }
    EXPECT_TRUE(all.contains("journal"));
    int index = 0;
    for (const QString& step : all) {
        if (step == "finish")
            continue; // everything stands by then: the finish can only be interrupted
        SCOPED_TRACE(step.toStdString());
        const QString folder = folderWithEarlierSet(QStringLiteral("fail%1").arg(index++));
        const Snapshot earlier = snapshot(folder);
        QString failed;
        QString cause;
        {
            HookScope hook(
                [&step](const QString& s) { return s == step ? Action::Fail : Action::Run; });
            EXPECT_FALSE(write(folder, &failed, &cause));
        }
        EXPECT_EQ(snapshot(folder), earlier) << describe(snapshot(folder)).toStdString();
        EXPECT_FALSE(failed.isEmpty());
        EXPECT_TRUE(step.endsWith(failed) || step == "journal") << failed.toStdString();
        EXPECT_FALSE(cause.isEmpty());
        EXPECT_TRUE(stagingIsEmpty(folder));
        EXPECT_TRUE(SamFileSet::RecoverHandOver(folder).isEmpty());
        // The next run goes through.
        EXPECT_TRUE(write(folder));
        EXPECT_EQ(snapshot(folder), newSet());
    }
}

TEST_F(HandOverFixture, AKillAtAnyStepIsCompletedOrUndoneByTheNextRun) {
    const QStringList all = steps();
    const Snapshot fresh = newSet();
    const qsizetype commit = all.indexOf("journal");
    ASSERT_GE(commit, 0);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString& step = all.at(i);
        SCOPED_TRACE(step.toStdString());
        const QString folder = folderWithEarlierSet(QStringLiteral("kill%1").arg(i));
        const Snapshot earlier = snapshot(folder);
        {
            HookScope hook(
                [&step](const QString& s) { return s == step ? Action::Abandon : Action::Run; });
            EXPECT_FALSE(write(folder));
        }
        const QString told = SamFileSet::RecoverHandOver(folder);
        EXPECT_FALSE(told.isEmpty()) << "the clerk hears of the interrupted run";
        // Up to the journal the earlier set stands; once it is written the new set is completed.
        EXPECT_EQ(snapshot(folder), i <= commit ? earlier : fresh)
            << describe(snapshot(folder)).toStdString();
        EXPECT_TRUE(stagingIsEmpty(folder));
        EXPECT_TRUE(SamFileSet::RecoverHandOver(folder).isEmpty()) << "told once";
        EXPECT_TRUE(write(folder)) << "a second run after the recovery";
        EXPECT_EQ(snapshot(folder), fresh);
    }
}

// A killed hand-over whose journal may not change: the recovery cannot finish it and says which
// file stood in the way, with the system's text, while the earlier set is put back whole; with the
// attribute gone the next recovery completes the set.
TEST_F(HandOverFixture, ARecoveryThatCannotClearItsJournalNamesIt) {
    const QString folder = folderWithEarlierSet("stuck");
    const Snapshot earlier = snapshot(folder);
    {
        HookScope hook(
            [](const QString& s) { return s == "move K020.2" ? Action::Abandon : Action::Run; });
        EXPECT_FALSE(write(folder));
    }
    const QString journal =
        QDir(folder).filePath(QString::fromLatin1(SamFileSet::kStagingFolder) + "/journal");
    auto attribute = std::make_unique<ImmutablePath>(journal);
    if (!attribute->holds())
        GTEST_SKIP() << "the attribute cannot be set here";
    const QString told = SamFileSet::RecoverHandOver(folder);
    EXPECT_EQ(told.count(journal), 1) << told.toStdString();
    EXPECT_TRUE(told.contains(systemText(EPERM))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("()"))) << told.toStdString();
    EXPECT_EQ(snapshot(folder), earlier) << describe(snapshot(folder)).toStdString();
    // A run is refused with the same words, before it writes anything.
    QString cause;
    EXPECT_FALSE(write(folder, nullptr, &cause));
    EXPECT_EQ(cause, told);
    attribute.reset();
    EXPECT_FALSE(SamFileSet::RecoverHandOver(folder).isEmpty());
    EXPECT_EQ(snapshot(folder), newSet());
}

TEST_F(HandOverFixture, AKillWhileUndoingIsUndoneByTheNextRun) {
    const QString folder = folderWithEarlierSet("undo");
    const Snapshot earlier = snapshot(folder);
    {
        HookScope hook(
            [](const QString& s) { return s == "move K020.3" ? Action::Abandon : Action::Run; });
        EXPECT_FALSE(write(folder));
    }
    // As a run leaves it when it was killed after deciding to undo a failed move.
    const QString journal = QDir(folder).filePath(QString(SamFileSet::kStagingFolder) + "/journal");
    QByteArray text = readFile(journal);
    ASSERT_TRUE(text.startsWith("commit\n")) << text.toStdString();
    writeFile(journal, "undo\n" + text.mid(7));
    EXPECT_NE(snapshot(folder), earlier) << "half of the new set is in place";
    EXPECT_TRUE(SamFileSet::RecoverHandOver(folder).contains("이전"));
    EXPECT_EQ(snapshot(folder), earlier);
    EXPECT_TRUE(stagingIsEmpty(folder));
}

// An earlier claim file that is a link (an administrator's) is set aside in "old/" as itself. While
// the journal stands, a link there is that earlier file, not a stranger's: a run killed after
// setting it aside is completed, or undone with the link back in its place, and what the link
// leads to is never touched.
TEST_F(HandOverFixture, AnEarlierLinkSetAsideIsRecoveredNotTakenForAStrangers) {
    const struct {
        const char* name;
        bool undo; // killed after deciding to undo
    } cases[] = {{"completed", false}, {"undone", true}};
    const Snapshot fresh = newSet();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = folderWithEarlierSet(QStringLiteral("earlier-link%1").arg(n++));
        const QString target = dir.filePath(QStringLiteral("elsewhere%1/K020.2").arg(n));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
        writeFile(target, "the administrator's K020.2");
        ASSERT_TRUE(QFile::remove(folder + "/K020.2"));
        ASSERT_TRUE(QFile::link(target, folder + "/K020.2"));
        const Snapshot earlier = snapshot(folder);
        {
            HookScope hook([](const QString& s) {
                return s == "move K020.3" ? Action::Abandon : Action::Run;
            });
            EXPECT_FALSE(write(folder));
        }
        const QString staging = folder + "/" + QString(SamFileSet::kStagingFolder);
        ASSERT_EQ(GuardedFolder::KindAt(staging + "/old/K020.2"), GuardedFolder::Kind::Link);
        if (c.undo) {
            const QByteArray text = readFile(staging + "/journal");
            ASSERT_TRUE(text.startsWith("commit\n")) << text.toStdString();
            writeFile(staging + "/journal", "undo\n" + text.mid(7));
        }
        const QString told = SamFileSet::RecoverHandOver(folder);
        EXPECT_TRUE(told.contains(QStringLiteral("중단되었습니다"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("모듈이 만들지 않은"))) << told.toStdString();
        EXPECT_EQ(snapshot(folder), c.undo ? earlier : fresh)
            << describe(snapshot(folder)).toStdString();
        EXPECT_EQ(GuardedFolder::KindAt(folder + "/K020.2"),
                  c.undo ? GuardedFolder::Kind::Link : GuardedFolder::Kind::File);
        EXPECT_TRUE(stagingIsEmpty(folder));
        EXPECT_EQ(readFile(target), "the administrator's K020.2");
    }
}

TEST_F(HandOverFixture, RefusalsLoseNothing) {
    // A folder under a claim file's name is not replaced or moved.
    const QString folder = folderWithEarlierSet("folder-target");
    QFile::remove(QDir(folder).filePath("K020.3"));
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath("K020.3")));
    writeFile(QDir(folder).filePath("K020.3/note.txt"), "clerk's own file");
    const Snapshot earlier = snapshot(folder);
    QString failed;
    QString cause;
    EXPECT_FALSE(write(folder, &failed, &cause));
    EXPECT_EQ(failed, "K020.3");
    EXPECT_TRUE(cause.contains("K020.3")) << cause.toStdString();
    EXPECT_EQ(snapshot(folder), earlier);
    EXPECT_EQ(readFile(QDir(folder).filePath("K020.3/note.txt")), "clerk's own file");

    // A conversion that fails names its file and the reason.
    const QString other = folderWithEarlierSet("bad-amount");
    const Snapshot before = snapshot(other);
    {
        Db db(database);
        db.exec("UPDATE K0203 SET 금액 = 123456789012");
    }
    EXPECT_FALSE(write(other, &failed, &cause));
    EXPECT_EQ(failed, "K020.3");
    EXPECT_TRUE(cause.contains("금액")) << cause.toStdString();
    EXPECT_EQ(snapshot(other), before);

    // No claim database: nothing is touched.
    EXPECT_FALSE(SamFileSet::WriteSet(dir.filePath("none.MDB"), dictionary, other, kMedlog, {},
                                      &failed, &cause));
    EXPECT_TRUE(cause.contains("none.MDB")) << cause.toStdString();
    EXPECT_EQ(snapshot(other), before);

    // No input folder.
    EXPECT_FALSE(write(dir.filePath("no-such-folder"), &failed, &cause));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no-such-folder")));
}

TEST_F(HandOverFixture, AHandOverInProgressElsewhereIsLeftAlone) {
    const QString folder = folderWithEarlierSet("busy");
    const Snapshot earlier = snapshot(folder);
    {
        HookScope hook(
            [](const QString& s) { return s == "move K020.2" ? Action::Abandon : Action::Run; });
        EXPECT_FALSE(write(folder));
    }
    const Snapshot half = snapshot(folder);
    ASSERT_NE(half, earlier);
    // Another process holds the hand-over's lock: neither a run nor a recovery touches it.
    QLockFile other(QDir(folder).filePath(QString(SamFileSet::kStagingFolder) + "/lock"));
    ASSERT_TRUE(other.tryLock(0));
    QString cause;
    EXPECT_FALSE(write(folder, nullptr, &cause));
    EXPECT_FALSE(cause.isEmpty());
    EXPECT_TRUE(SamFileSet::RecoverHandOver(folder).isEmpty());
    EXPECT_EQ(snapshot(folder), half);
    other.unlock();
    EXPECT_FALSE(SamFileSet::RecoverHandOver(folder).isEmpty());
    EXPECT_EQ(snapshot(folder), newSet());
}

// ---- A neighbour's objects at the hand-over's places ----

TEST_F(HandOverFixture, AStrangersObjectAtAHandOverPlaceIsNeverFollowedNorRemoved) {
    const Snapshot fresh = newSet();
    QTemporaryDir data; // EDI_DATA_060
    int n = 0;
    for (const planted::HandOverPlace& place : planted::kHandOverPlaces) {
        for (const planted::Object object : planted::kObjects) {
            SCOPED_TRACE(std::string(place.path) + ": " + planted::nameOf(object));
            const QString folder = folderWithEarlierSet(QStringLiteral("stranger%1").arg(n++));
            const QString at = QDir(folder).filePath(QString::fromLatin1(place.path));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(at).path()));
            QFile::remove(at); // the earlier claim file, where the object goes there
            const planted::Victim victim;
            ASSERT_TRUE(planted::plant(object, at, place.folder, victim));
            const auto victimBefore = victim.state();
            const Snapshot earlier = snapshot(folder);
            const GuardedFolder::Kind kind = GuardedFolder::KindAt(at);
            const bool stops = !(place.replaced && planted::isLink(object));

            QString cause;
            EXPECT_EQ(SamFileSet::HandOver().Take(folder, data.path(), &cause), !stops)
                << cause.toStdString();
            if (stops) {
                EXPECT_TRUE(cause.contains(at)) << cause.toStdString();
            }
            // Opening the fourth tab recovers: it never acts on the object either.
            EXPECT_TRUE(SamFileSet::RecoverHandOver(folder).isEmpty());
            QString failed;
            cause.clear();
            EXPECT_EQ(write(folder, &failed, &cause), !stops) << cause.toStdString();
            if (stops) {
                EXPECT_TRUE(cause.contains(at)) << cause.toStdString();
                EXPECT_EQ(snapshot(folder), earlier) << describe(snapshot(folder)).toStdString();
                EXPECT_EQ(GuardedFolder::KindAt(at), kind) << "the object stays as it stood";
            } else {
                EXPECT_EQ(snapshot(folder), fresh) << describe(snapshot(folder)).toStdString();
                EXPECT_TRUE(stagingIsEmpty(folder));
            }
            EXPECT_EQ(victim.state(), victimBefore) << "what a link leads to is never touched";
        }
    }
}

TEST_F(HandOverFixture, ClearingTheHandOverRemovesOnlyItsOwnNames) {
    const QString folder = folderWithEarlierSet("own-names");
    {
        HookScope hook(
            [](const QString& s) { return s == "convert K020.4" ? Action::Abandon : Action::Run; });
        EXPECT_FALSE(write(folder));
    }
    // Something that is not the module's stands in "new/" beside the half-made set.
    const QString newFolder = QDir(folder).filePath(QString(SamFileSet::kStagingFolder) + "/new");
    ASSERT_TRUE(QDir().mkpath(newFolder + "/kept"));
    writeFile(newFolder + "/kept/inside.txt", "not the module's");
    writeFile(newFolder + "/other.txt", "not the module's either");
    EXPECT_FALSE(SamFileSet::RecoverHandOver(folder).isEmpty());
    EXPECT_EQ(QDir(newFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"kept", "other.txt"}));
    EXPECT_EQ(readFile(newFolder + "/kept/inside.txt"), "not the module's");
    // The folder left behind is the module's own: the next run works in it.
    EXPECT_TRUE(write(folder));
    EXPECT_EQ(snapshot(folder), newSet());
}

// Without a journal, only an earlier claim file in "old/" tells of a run: one killed after it
// dropped its journal, before it emptied "old/" (told once, and the file dropped). What is not the
// module's there, under a name of its own, says nothing of a run: no earlier run is told as
// interrupted, the object stays as it stood, and the runs work beside it.
TEST_F(HandOverFixture, OnlyAnEarlierClaimFileInTheOldFolderTellsOfAnEarlierRun) {
    const struct {
        const char* name;
        const char* path; // below "old/"
        bool told;        // told as a run that was finishing, and dropped
    } cases[] = {{"an earlier claim file set aside", "K020.1", true},
                 {"a file of someone else's", "letter.txt", false},
                 {"a folder of someone else's", "kept/inside.txt", false}};
    const Snapshot fresh = newSet();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = folderWithEarlierSet(QStringLiteral("old-other%1").arg(n++));
        ASSERT_TRUE(write(folder));
        const QString planted =
            folder + "/" + QString(SamFileSet::kStagingFolder) + "/old/" + QString(c.path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(planted).path()));
        writeFile(planted, "not in the input folder");
        const QString told = SamFileSet::RecoverHandOver(folder);
        EXPECT_EQ(told.contains(QStringLiteral("모두 옮긴 뒤 마무리하던 중에 중단되었습니다")),
                  c.told)
            << told.toStdString();
        EXPECT_EQ(told.isEmpty(), !c.told) << told.toStdString();
        EXPECT_EQ(QFileInfo::exists(planted), !c.told);
        EXPECT_TRUE(SamFileSet::RecoverHandOver(folder).isEmpty()) << "told once";
        EXPECT_EQ(snapshot(folder), fresh) << describe(snapshot(folder)).toStdString();
        EXPECT_TRUE(write(folder));
        EXPECT_EQ(snapshot(folder), fresh) << describe(snapshot(folder)).toStdString();
        if (!c.told) {
            EXPECT_EQ(readFile(planted), "not in the input folder");
        }
    }
}

TEST_F(HandOverFixture, AnAdministratorsLinkedFoldersKeepWorking) {
    // The input folder and EDI_DATA_060 on another disk, reached through links made on purpose.
    const QString elsewhere = dir.filePath("other-disk/GEN_IN");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::setPermissions(
        elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    const QString input = dir.filePath("GEN_IN");
    ASSERT_TRUE(QFile::link(elsewhere, input));
    const QString dataElsewhere = dir.filePath("other-disk/EDI_DATA_060");
    ASSERT_TRUE(QDir().mkpath(dataElsewhere));
    ASSERT_TRUE(QFile::setPermissions(
        dataElsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                           QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString data = dir.filePath("EDI_DATA_060");
    ASSERT_TRUE(QFile::link(dataElsewhere, data));
    const auto modeOf = [](const QString& path) { return QFileInfo(path).permissions(); };
    const QFileDevice::Permissions inputMode = modeOf(elsewhere);
    const QFileDevice::Permissions dataMode = modeOf(dataElsewhere);

    EXPECT_TRUE(ComponentHome::makePrivateFolder(data));
    QString cause;
    EXPECT_TRUE(SamFileSet::HandOver().Take(input, data, &cause)) << cause.toStdString();
    EXPECT_TRUE(write(input, nullptr, &cause)) << cause.toStdString();
    EXPECT_EQ(snapshot(elsewhere), newSet());
    EXPECT_EQ(modeOf(elsewhere), inputMode);
    EXPECT_EQ(modeOf(dataElsewhere), dataMode);
    EXPECT_TRUE(QFileInfo(input).isSymLink());

    // A real folder of the running user's is made owner-only, as a folder the module makes is.
    const QString own = dir.filePath("own-data");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(QFile::setPermissions(own, inputMode));
    EXPECT_TRUE(ComponentHome::makePrivateFolder(own));
    EXPECT_EQ(modeOf(own), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner | QFileDevice::ReadUser |
                               QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// ---- The check before a claim is recorded ----

TEST_F(HandOverFixture, TheCheckBeforeRecordingNamesWhatTheHandOverLacks) {
    using Fault = planted::CheckFault;
    int n = 0;
    for (const planted::CheckFaultCase& c : planted::kCheckFaults) {
        SCOPED_TRACE(c.name);
        QString folder = folderWithEarlierSet(QStringLiteral("check%1").arg(n++));
        const QString data = dir.filePath(QStringLiteral("data%1").arg(n));
        ASSERT_TRUE(QDir().mkpath(data));
        const Snapshot earlier = snapshot(folder);
        std::unique_ptr<ImmutablePath> unwritable;
        QString named; // what the cause must name
        switch (c.fault) {
        case Fault::InputReadOnly:
            unwritable = std::make_unique<ImmutablePath>(folder);
            named = folder;
            break;
        case Fault::FileAtInput:
            folder = dir.filePath(QStringLiteral("file-input%1").arg(n));
            writeFile(folder, "a file where the input folder belongs");
            named = folder;
            break;
        case Fault::InputMissing:
            folder = dir.filePath(QStringLiteral("missing%1").arg(n));
            named = folder;
            break;
        case Fault::JournalUnreadable: {
            const QString staging = QDir(folder).filePath(SamFileSet::kStagingFolder);
            ASSERT_TRUE(QDir().mkpath(staging));
            writeFile(staging + "/journal", "\x01\x02 not a journal");
            named = staging;
            break;
        }
        case Fault::DataReadOnly:
            unwritable = std::make_unique<ImmutablePath>(data);
            named = data;
            break;
        }
        if (unwritable && !unwritable->holds()) {
            // Only this row needs a folder that root cannot write.
            std::printf("[ SKIPPED  ] row \"%s\": no folder can be made unwritable here\n", c.name);
            continue;
        }
        QString cause;
        EXPECT_FALSE(SamFileSet::HandOver().Take(folder, data, &cause));
        EXPECT_TRUE(cause.contains(named)) << cause.toStdString();
        if (c.fault == Fault::JournalUnreadable) {
            EXPECT_TRUE(cause.contains(".edi060-handover")) << cause.toStdString();
            EXPECT_TRUE(cause.contains(QStringLiteral("전산 담당자"))) << cause.toStdString();
            // Neither a recovery nor a run guesses at it; both say the same.
            EXPECT_EQ(SamFileSet::RecoverHandOver(folder), cause);
            QString runCause;
            EXPECT_FALSE(write(folder, nullptr, &runCause));
            EXPECT_EQ(runCause, cause);
        }
        if (c.fault == Fault::InputReadOnly || c.fault == Fault::DataReadOnly) {
            EXPECT_TRUE(cause.contains(systemText(EPERM)) || cause.contains(systemText(EACCES)) ||
                        cause.contains(systemText(EROFS)))
                << cause.toStdString();
        }
        unwritable.reset();
        if (c.fault != Fault::FileAtInput && c.fault != Fault::InputMissing) {
            EXPECT_EQ(snapshot(folder), earlier) << describe(snapshot(folder)).toStdString();
        }
    }
}

// An input folder that takes no new file (immutable), or keeps every file made in it
// (append-only), is refused before anything is made in it: the clerk is told who mends it and
// what to look at, and the folder holds afterwards exactly what it held before, with no hidden
// hand-over folder and no probe left behind.
TEST_F(HandOverFixture, ARefusingInputFolderSaysWhoActsAndKeepsWhatItHeld) {
    using Attribute = ImmutablePath::Attribute;
    const struct {
        const char* name;
        Attribute attribute;
        QStringList says;
    } cases[] = {
        {"immutable",
         Attribute::Immutable,
         {QStringLiteral("KTEDI 입력 폴더에 청구 파일을 쓸 수 없습니다. 병원 전산 담당자가 이 "
                         "폴더의 권한과 속성을 확인하십시오. 쓰기 또는 읽기 권한이 없습니다: ")}},
        {"append-only",
         Attribute::AppendOnly,
         {QStringLiteral("파일을 지울 수 없는 폴더입니다(추가 전용 속성). 병원 전산 담당자가 이 "
                         "폴더의 속성을 확인하십시오: ")}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = folderWithEarlierSet(QStringLiteral("refusing%1").arg(n++));
        const auto everything = [&folder] {
            return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                          QDir::System);
        };
        const QStringList before = everything();
        const Snapshot earlier = snapshot(folder);
        auto attribute = std::make_unique<ImmutablePath>(folder, c.attribute);
        if (!attribute->holds()) {
            std::printf("[ SKIPPED  ] row \"%s\": the attribute cannot be set here\n", c.name);
            continue;
        }
        // With the attribute set (the check whether it holds leaves a file of its own in an
        // append-only folder until the attribute goes).
        const QStringList held = everything();
        // Twice: a second try meets the folder as the first left it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString cause;
            SamFileSet::HandOver handOver;
            EXPECT_FALSE(handOver.Take(folder, QString(), &cause));
            EXPECT_EQ(handOver.FailedPlace(), SamFileSet::HandOver::Place::InputFolder);
            for (const QString& words : c.says)
                EXPECT_TRUE(cause.startsWith(words)) << cause.toStdString();
            EXPECT_EQ(cause.count(folder), 1) << cause.toStdString();
            EXPECT_EQ(everything(), held) << everything().join(' ').toStdString();
        }
        attribute.reset();
        EXPECT_EQ(everything(), before) << everything().join(' ').toStdString();
        EXPECT_EQ(snapshot(folder), earlier);
        // With the attribute gone the same folder takes a whole set.
        EXPECT_TRUE(write(folder));
    }
}

// An input folder on a disk whose table of files and folders is used up, with bytes to spare, is
// refused before anything is recorded as short of entries, never of space, whatever try before
// recording meets it: with none left the input folder's probe, with one or two the hidden folder
// or its lock file (Take fails, ShortOfRoom, and CheckRoom refuses), with three or four the count
// (Take makes its hidden folder and lock and leaves its tries that need entries to CheckRoom).
// Each tells the same sentence: the entries the run needs, the hidden folder and its lock file
// among them, against those the disk had, naming the folder once and who looks at the disk's free
// entries. Each refusal leaves the disk as it found it, and with exactly the entries told freed
// the next run hands over the set.
TEST_F(HandOverFixture, TooFewFreeEntriesAreToldAsEntriesAtEveryCount) {
    QMap<QString, qint64> fileBytes;
    ASSERT_NO_FATAL_FAILURE(setSizes(fileBytes));
    const Snapshot expected = newSet();
    for (int left = 0; left <= 4; ++left) {
        SCOPED_TRACE(QStringLiteral("%1 free entries").arg(left).toStdString());
        SmallDisk disk(4 * 1024 * 1024, 64);
        if (!disk.mounted())
            GTEST_SKIP() << "no small file system here";
        const QString input = disk.file(QStringLiteral("GEN_IN"));
        ASSERT_TRUE(QDir().mkpath(input));
        disk.fillEntries(left);
        const QStringList before = namesIn(input);
        QString cause;
        {
            SamFileSet::HandOver handOver;
            const bool taken = handOver.Take(input, QString(), &cause);
            EXPECT_EQ(taken, left >= 3) << cause.toStdString();
            EXPECT_EQ(handOver.ShortOfRoom(), left < 3);
            cause.clear();
            SamFileSet::HandOver::Shortage shortage = SamFileSet::HandOver::Shortage::None;
            EXPECT_FALSE(handOver.CheckRoom(fileBytes, QString(), 0, &cause, &shortage));
            EXPECT_EQ(shortage, SamFileSet::HandOver::Shortage::InputFolder);
            // Whatever came of the count, a run that did not take the hand-over writes nothing.
            if (!taken) {
                QString why;
                EXPECT_FALSE(handOver.WriteSet(database, dictionary, kMedlog, {}, nullptr, &why));
            }
        }
        // The set's six part files, "new/", "old/", the journal's two part files, and the hidden
        // folder with its lock file, against what the disk had.
        EXPECT_EQ(cause, QStringLiteral("디스크의 파일 항목이 부족합니다: 청구 파일에 파일과 폴더 "
                                        "12개를 만들어야 하지만 %1개만 더 만들 수 있습니다: %2 "
                                        "(%3) 병원 전산 담당자가 이 폴더가 있는 디스크의 남은 "
                                        "파일 항목 수를 확인하십시오.")
                             .arg(left)
                             .arg(input, systemText(ENOSPC)))
            << cause.toStdString();
        EXPECT_EQ(namesIn(input), before) << namesIn(input).join(' ').toStdString();
        disk.releaseEntries(12 - left);
        handOverWithRoom(input, fileBytes, expected);
    }
}

// An input folder whose disk is full to the last byte (the full disk a clinic meets most): Take
// cannot make the hidden folder's lock file, and the run is refused with the room it needs (the
// whole count, the hidden folder and its lock file among it) against the nothing the disk had,
// the sentence the count gives; with EDI_DATA_060 on that disk too, the sentence for both folders.
// A second run meets the disk as the first left it, nothing left in the input folder or
// EDI_DATA_060, and with exactly the difference freed the next run hands over a whole set.
TEST_F(HandOverFixture, AnInputFolderTooFullForTheHiddenFolderIsToldWithTheRoomTheRunNeeds) {
    using Shortage = SamFileSet::HandOver::Shortage;
    QMap<QString, qint64> fileBytes;
    ASSERT_NO_FATAL_FAILURE(setSizes(fileBytes));
    const Snapshot expected = newSet();
    constexpr qint64 kDataBase = 100 * 1024;
    const struct {
        const char* name;
        bool dataOnDisk; // EDI_DATA_060 on the full disk too
        const char* what;
        // A 4 KiB page for every file of the set, the journal's two part files, "new/", "old/",
        // the hidden folder and its lock file, and the claim database's room with a page more.
        qint64 needKb;
        Shortage shortage;
    } cases[] = {
        {"the input folder alone", false, "청구 파일", 48, Shortage::InputFolder},
        {"both folders on it", true, "청구 데이터베이스와 청구 파일", 48 + 104, Shortage::Both},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(1024 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "no small file system here";
        const QString input = disk.file(QStringLiteral("GEN_IN"));
        const QString data = c.dataOnDisk ? disk.file(QStringLiteral("EDI_DATA_060"))
                                          : dir.filePath(QStringLiteral("EDI_DATA_060"));
        ASSERT_TRUE(QDir().mkpath(input));
        ASSERT_TRUE(QDir().mkpath(data));
        disk.fill(0);
        const QStringList inputBefore = namesIn(input);
        const QStringList dataBefore = namesIn(data);
        const QString where = c.dataOnDisk ? data + QStringLiteral(", ") + input : input;
        const QString told =
            QStringLiteral("디스크 공간이 부족합니다: %1에 약 %2 KB가 필요하지만 0 KB만 남아 "
                           "있습니다: %3 (%4) 병원 전산 담당자가 %5 있는 디스크의 빈 공간을 "
                           "확인하십시오.")
                .arg(QString::fromUtf8(c.what))
                .arg(c.needKb)
                .arg(where, systemText(ENOSPC),
                     c.dataOnDisk ? QStringLiteral("이 폴더들이") : QStringLiteral("이 폴더가"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            QString cause;
            SamFileSet::HandOver handOver;
            EXPECT_FALSE(handOver.Take(input, data, &cause));
            EXPECT_TRUE(handOver.ShortOfRoom()) << cause.toStdString();
            EXPECT_FALSE(handOver.IsTaken());
            cause.clear();
            Shortage shortage = Shortage::None;
            EXPECT_FALSE(handOver.CheckRoom(fileBytes, data, kDataBase, &cause, &shortage));
            EXPECT_EQ(shortage, c.shortage);
            EXPECT_EQ(cause, told) << cause.toStdString();
            EXPECT_FALSE(handOver.WriteSet(database, dictionary, kMedlog, {}, nullptr, &cause));
            handOver.Release();
            EXPECT_EQ(namesIn(input), inputBefore) << namesIn(input).join(' ').toStdString();
            EXPECT_EQ(namesIn(data), dataBefore) << namesIn(data).join(' ').toStdString();
        }
        disk.releaseBytes(c.needKb * 1024);
        QString cause;
        SamFileSet::HandOver handOver;
        ASSERT_TRUE(handOver.Take(input, data, &cause)) << cause.toStdString();
        ASSERT_TRUE(handOver.CheckRoom(fileBytes, data, kDataBase, &cause)) << cause.toStdString();
        EXPECT_TRUE(handOver.WriteSet(database, dictionary, kMedlog, {}, nullptr, &cause))
            << cause.toStdString();
        EXPECT_EQ(snapshot(input), expected) << describe(snapshot(input)).toStdString();
    }
}

TEST(SamFileSet, FindUnencodableNamesTableStatementAndField) {
    QTemporaryDir dir;
    Db db(makeFromTemplate(dir.filePath("EDITEMP.MDB")));
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // 😀
    db.exec("INSERT INTO K010 (참조란) VALUES (?)", {"note " + smile});
    db.exec("INSERT INTO K0201 (명세서일련번호, 수진자성명, EDI_Select) VALUES "
            "('00001', ?, 1), ('00002', ?, 0), ('00003', '韓醫院', 1)",
            {QStringLiteral("홍") + smile, QStringLiteral("김") + smile});
    db.exec("INSERT INTO K0203 (명세서일련번호, 준용명) VALUES ('00001', ?), ('00002', ?)",
            {"needle" + smile, "unselected" + smile});
    db.exec("INSERT INTO K0204 (명세서일련번호, 특정내역) VALUES ('00003', '한글 abc ?')");

    auto found = [&](bool selectedOnly) {
        QList<SamFileSet::UnencodableValue> values;
        QString cause;
        EXPECT_TRUE(SamFileSet::FindUnencodable(db.db(), selectedOnly, values, &cause))
            << cause.toStdString();
        QStringList out;
        for (const auto& v : values)
            out << v.strTable + "/" + v.strMyeong + "/" + v.strField + "/" + v.strText;
        return out;
    };
    EXPECT_EQ(found(true),
              (QStringList{"K010//참조란/note " + smile, "K0201/00001/수진자성명/홍" + smile,
                           "K0203/00001/준용명/needle" + smile}));
    EXPECT_EQ(found(false).size(), 5);

    db.exec("DROP TABLE K0202");
    QList<SamFileSet::UnencodableValue> values;
    QString cause;
    EXPECT_FALSE(SamFileSet::FindUnencodable(db.db(), true, values, &cause));
    EXPECT_TRUE(cause.contains("K0202")) << cause.toStdString();
}

// ---- What the hand-over takes before a claim is recorded ----

// The estimate of a set is the records times the dictionary's line widths: for the claim files it
// is their size to the byte, so the room asked for is neither too little (a set cut off by a full
// disk after the claim is recorded) nor a guess. CheckRoom asks for that and a margin.
// The set's size follows the dictionary the set is written by (the clinic's EDIDICT060.MDB), not
// the layouts the module ships: a field made wider there makes every record of its file wider,
// in the estimate exactly as in the files written.
TEST_F(HandOverFixture, TheSetsSizeFollowsTheDictionaryTheFilesAreWrittenBy) {
    {
        Db db(database);
        db.exec("UPDATE K0201 SET EDI_Select = 1");
        db.exec("INSERT INTO K0203 (청구번호, 명세서일련번호, 줄번호, 코드, 금액) VALUES "
                "('2004110012', '00001', '0002', '40011', 2830), "
                "('2004110012', '00001', '0003', '40012', 400)");
    }
    auto sizes = [&](const QString& dict, const QString& name, qint64& estimate, qint64& written) {
        QString why;
        {
            Db db(database);
            ASSERT_TRUE(SamFileSet::SetSize(db.db(), dict, estimate, &why)) << why.toStdString();
        }
        const QString folder = dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(SamFileSet::WriteSet(database, dict, folder, {}, {}, nullptr, &why))
            << why.toStdString();
        written = 0;
        for (const SamFileSet::ClaimFile& f : SamFileSet::Files())
            written += QFileInfo(QDir(folder).filePath(f.file)).size();
    };
    qint64 baseEstimate = 0;
    qint64 baseWritten = 0;
    sizes(dictionary, "bundled", baseEstimate, baseWritten);

    const struct {
        const char* table;
        int wider;
        int records; // of the table in the claim
    } cases[] = {{"K010", 5, 1}, {"K0201", 9, 1}, {"K0203", 7, 3}, {"K0204", 13, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString widened = dir.filePath(QStringLiteral("wide-%1.MDB").arg(c.table));
        ASSERT_TRUE(QFile::copy(dictionary, widened));
        {
            Db dict(widened);
            dict.exec(QStringLiteral("UPDATE %1 SET FD_Length = FD_Length + ? WHERE FD_Order = "
                                     "(SELECT MIN(FD_Order) FROM %1)")
                          .arg(QLatin1String(c.table)),
                      {c.wider});
        }
        qint64 estimate = 0;
        qint64 written = 0;
        sizes(widened, QStringLiteral("wide-%1").arg(c.table), estimate, written);
        EXPECT_EQ(written - baseWritten, qint64{c.wider} * c.records);
        EXPECT_EQ(estimate - baseEstimate, written - baseWritten);
    }

    // A dictionary that cannot be read gives no size, with the cause.
    qint64 estimate = 1;
    QString cause;
    Db db(database);
    EXPECT_FALSE(SamFileSet::SetSize(db.db(), dir.filePath("missing.MDB"), estimate, &cause));
    EXPECT_EQ(estimate, 0);
    EXPECT_TRUE(cause.contains("missing.MDB")) << cause.toStdString();
}

TEST_F(HandOverFixture, TheSetsSizeIsKnownBeforeItIsWrittenAndTheRoomIsAskedFor) {
    {
        Db db(database);
        db.exec("UPDATE K0201 SET EDI_Select = 1");
        // A statement not selected does not go into the files.
        db.exec("INSERT INTO K0201 (청구번호, 명세서일련번호, EDI_Select) VALUES "
                "('2004110012', '00002', 0)");
        db.exec("INSERT INTO K0203 (청구번호, 명세서일련번호, 줄번호, 코드, 금액) VALUES "
                "('2004110012', '00002', '0001', '10100', 10110)");
    }
    // The estimate of the selected statements, and the claim files a hand-over writes of them.
    auto measure = [&](const QString& name, qint64& estimate, qint64& written) {
        QString why;
        {
            Db db(database);
            ASSERT_TRUE(SamFileSet::SetSize(db.db(), dictionary, estimate, &why))
                << why.toStdString();
        }
        // The files hold every statement of their database: a copy without the one not selected.
        const QString copy = dir.filePath(name + ".MDB");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(database, copy));
        {
            Db selected(copy);
            selected.exec("DELETE FROM K0203 WHERE 명세서일련번호 IN (SELECT 명세서일련번호 FROM "
                          "K0201 WHERE EDI_Select = 0)");
            selected.exec("DELETE FROM K0201 WHERE EDI_Select = 0");
        }
        const QString folder = dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(SamFileSet::WriteSet(copy, dictionary, folder, {}, {}, nullptr, &why))
            << why.toStdString();
        written = 0;
        for (const SamFileSet::ClaimFile& f : SamFileSet::Files())
            written += QFileInfo(QDir(folder).filePath(f.file)).size();
    };
    qint64 bytes = 0;
    qint64 written = 0;
    measure("sized1", bytes, written);
    EXPECT_GE(bytes, written);
    EXPECT_LE(bytes - written, 64) << "only MEDLOG.ENC beyond the claim files";
    // File by file, as the room is counted in the disk's units: each claim file's figure is its
    // size to the byte, and the figures make up the set's.
    QMap<QString, qint64> fileBytes;
    ASSERT_NO_FATAL_FAILURE(setSizes(fileBytes));
    qint64 sum = 0;
    for (const qint64 b : std::as_const(fileBytes))
        sum += b;
    EXPECT_EQ(sum, bytes);
    EXPECT_EQ(fileBytes.size(), SamFileSet::Files().size() + 1) << "the claim files and MEDLOG.ENC";
    for (const SamFileSet::ClaimFile& f : SamFileSet::Files())
        EXPECT_EQ(fileBytes.value(f.file, -1), QFileInfo(dir.filePath("sized1/" + f.file)).size())
            << f.file.toStdString();
    // One more selected statement with a record in each file: the estimate grows by exactly what
    // the files grow by.
    {
        Db db(database);
        db.exec("INSERT INTO K0201 (청구번호, 명세서일련번호, 수진자성명, EDI_Select) VALUES "
                "('2004110012', '00003', '김길동', 1)");
        db.exec("INSERT INTO K0202 (청구번호, 명세서일련번호, 상병분류기호) VALUES "
                "('2004110012', '00003', 'M545')");
        db.exec("INSERT INTO K0203 (청구번호, 명세서일련번호, 줄번호, 코드, 금액) VALUES "
                "('2004110012', '00003', '0001', '10100', 10110), "
                "('2004110012', '00003', '0002', '10100', 10110)");
        db.exec("INSERT INTO K0204 (청구번호, 명세서일련번호, 줄번호, 특정내역구분, 특정내역) "
                "VALUES ('2004110012', '00003', '    ', 'MT998', '야간')");
    }
    qint64 bytes2 = 0;
    qint64 written2 = 0;
    measure("sized2", bytes2, written2);
    EXPECT_GT(written2, written);
    EXPECT_EQ(bytes2 - bytes, written2 - written);
    QString cause;

    SmallDisk disk(512 * 1024);
    if (!disk.mounted()) {
        std::printf("[ SKIPPED  ] the room on a small disk: no small file system here\n");
        return;
    }
    const QString input = disk.file("GEN_IN");
    ASSERT_TRUE(QDir().mkpath(input));
    SamFileSet::HandOver handOver;
    ASSERT_TRUE(handOver.Take(input, QString(), &cause)) << cause.toStdString();
    EXPECT_TRUE(handOver.CheckRoom(fileBytes, QString(), 0, &cause)) << cause.toStdString();
    // The disk has given the set its room: the set's bytes at least, held until the run ends.
    EXPECT_GE(handOver.ReservedBytes(SamFileSet::HandOver::Place::InputFolder), bytes);
    EXPECT_EQ(handOver.DiskKind(SamFileSet::HandOver::Place::InputFolder), QStringLiteral("tmpfs"));
    handOver.Release();
    ASSERT_TRUE(handOver.Take(input, QString(), &cause)) << cause.toStdString();
    disk.fill(bytes / 2);
    EXPECT_FALSE(handOver.CheckRoom(fileBytes, QString(), 0, &cause));
    EXPECT_TRUE(cause.startsWith(QStringLiteral("디스크 공간이 부족합니다: ")))
        << cause.toStdString();
    EXPECT_EQ(cause.count(input), 1) << cause.toStdString();
}

// A folder, FIFO or device at any name the claim database is made under, or a file there that
// may not change, stops the run before it is recorded, naming that name and telling the claim-data
// folder as the place; a file or a link there is the module's to replace. The try leaves nothing.
TEST(SamFileSet, EveryNameTheClaimDataBaseIsMadeUnderIsTried) {
    enum class Object { Folder, Fifo, Immutable, AppendOnly, File, Link };
    const struct {
        Object object;
        const char* name;
        const char* told; // "" when the name is free for the run
    } objects[] = {
        {Object::Folder, "a folder", "폴더가"},
        {Object::Fifo, "a FIFO", "FIFO가"},
        {Object::Immutable, "an immutable file", ""},
        {Object::AppendOnly, "an append-only file", ""},
        {Object::File, "a file", ""},
        {Object::Link, "a link", ""},
    };
    QTemporaryDir dir;
    const QString db = dir.filePath("2005030001BOHUMWON.MDB");
    const QString working = dir.filePath(".2005030001BOHUMWON.MDB.making");
    const QStringList names = {db,
                               db + "-journal",
                               db + "-wal",
                               db + "-shm",
                               working,
                               working + "-journal",
                               working + "-wal",
                               dir.filePath("..2005030001BOHUMWON.MDB.making.part")};
    SamFileSet::HandOver handOver;
    QString cause;
    EXPECT_TRUE(handOver.CheckClaimDataBase(db, &cause)) << cause.toStdString();
    for (const QString& at : names) {
        for (const auto& o : objects) {
            SCOPED_TRACE(at.toStdString() + ": " + o.name);
            std::unique_ptr<ImmutablePath> attribute;
            switch (o.object) {
            case Object::Folder:
                ASSERT_TRUE(QDir().mkpath(at));
                break;
            case Object::Fifo:
                ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
                break;
            case Object::Immutable:
            case Object::AppendOnly:
            case Object::File:
                writeFile(at, "a file at the claim database's name");
                if (o.object != Object::File)
                    attribute = std::make_unique<ImmutablePath>(
                        at, o.object == Object::Immutable ? ImmutablePath::Attribute::Immutable
                                                          : ImmutablePath::Attribute::AppendOnly);
                break;
            case Object::Link:
                ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), at));
                break;
            }
            if (attribute && !attribute->holds()) {
                std::printf("[ SKIPPED  ] row \"%s\": the attribute cannot be set here\n", o.name);
                QFile::remove(at);
                continue;
            }
            const QStringList before = QDir(dir.path())
                                           .entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                      QDir::Hidden | QDir::System);
            const bool stops = o.object != Object::File && o.object != Object::Link;
            cause.clear();
            EXPECT_EQ(handOver.CheckClaimDataBase(db, &cause), !stops) << cause.toStdString();
            if (stops) {
                EXPECT_EQ(handOver.FailedPlace(), SamFileSet::HandOver::Place::DataFolder);
                EXPECT_EQ(cause.count(at), 1) << cause.toStdString();
                EXPECT_TRUE(cause.contains(QString::fromUtf8(o.told))) << cause.toStdString();
                if (attribute) {
                    EXPECT_TRUE(cause.contains(systemText(EPERM))) << cause.toStdString();
                }
            }
            EXPECT_EQ(QDir(dir.path())
                          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                     QDir::System),
                      before)
                << "the try leaves nothing";
            attribute.reset();
            QFileInfo(at).isDir() && !QFileInfo(at).isSymLink() ? QDir().rmdir(at)
                                                                : QFile::remove(at);
        }
    }
}

// The hand-over's lock as Take meets it: one without a live holder is taken over, another
// computer's is told with its name and what the technician should do, a live one as busy; after
// the run the hidden folder is gone, so that another account can make its own, and one another
// account left empty is taken over while one that holds files is told as that account's.
TEST_F(HandOverFixture, TakeTakesOverALockWithoutAHolderAndTellsAnotherComputers) {
    const struct {
        const char* name;
        QByteArray lock; // the lock file's bytes ("-" for none)
        bool taken;
        const char* told; // what the cause says
    } cases[] = {
        {"empty lock", "", true, ""},
        {"garbled lock", "\x01\x02", true, ""},
        {"lock of a process gone", "999999\nedi060\n" + QSysInfo::machineHostName().toUtf8() + "\n",
         true, ""},
        {"another computer's lock", "4321\nedi060\nreception-pc\n", false,
         "다른 컴퓨터(reception-pc)"},
        {"a live holder's lock", "-", false, "다른 창 또는 다른 프로그램이"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = folderWithEarlierSet(QStringLiteral("take%1").arg(n++));
        const QString staging = QDir(folder).filePath(SamFileSet::kStagingFolder);
        ASSERT_TRUE(QDir().mkpath(staging));
        const QString lockFile = staging + "/lock";
        QLockFile live(lockFile);
        if (c.lock == "-") {
            ASSERT_TRUE(live.tryLock(0));
        } else {
            writeFile(lockFile, c.lock);
        }
        const Snapshot earlier = snapshot(folder);
        SamFileSet::HandOver handOver;
        QString cause;
        EXPECT_EQ(handOver.Take(folder, QString(), &cause), c.taken) << cause.toStdString();
        if (!c.taken) {
            EXPECT_TRUE(cause.contains(QString::fromUtf8(c.told))) << cause.toStdString();
            EXPECT_EQ(snapshot(folder), earlier);
            EXPECT_TRUE(QFileInfo::exists(lockFile)) << "another's lock stays as it stood";
            if (c.lock != "-") {
                EXPECT_EQ(cause.count(lockFile), 1) << cause.toStdString();
                EXPECT_TRUE(cause.contains(QStringLiteral("병원 전산 담당자가 잠금 파일을 지운")));
            }
            live.unlock();
            QFile::remove(lockFile);
            ASSERT_TRUE(handOver.Take(folder, QString(), &cause)) << cause.toStdString();
        }
        EXPECT_TRUE(handOver.IsTaken());
        EXPECT_TRUE(handOver.WriteSet(database, dictionary, kMedlog, {}, nullptr, &cause))
            << cause.toStdString();
        handOver.Release();
        EXPECT_FALSE(QFileInfo::exists(staging)) << "the hidden folder goes with the run";
        EXPECT_EQ(snapshot(folder), newSet());
    }

    // Another account's hidden folder: an empty one goes, one holding files is that account's.
    const QString folder = folderWithEarlierSet("other-account");
    const QString staging = QDir(folder).filePath(SamFileSet::kStagingFolder);
    ASSERT_TRUE(QDir().mkpath(staging));
    if (::chown(QFile::encodeName(staging).constData(), 65534, 65534) != 0) {
        std::printf("[ SKIPPED  ] another account's folder: only root gives a folder away\n");
        return;
    }
    writeFile(staging + "/journal", "commit\nH010\n");
    SamFileSet::HandOver handOver;
    QString cause;
    EXPECT_FALSE(handOver.Take(folder, QString(), &cause));
    EXPECT_TRUE(
        cause.contains(QStringLiteral("다른 사용자 계정(") + QFileInfo(staging).owner() + ")"))
        << cause.toStdString();
    EXPECT_EQ(cause.count(staging), 1) << cause.toStdString();
    QFile::remove(staging + "/journal");
    EXPECT_TRUE(handOver.Take(folder, QString(), &cause)) << cause.toStdString();
    EXPECT_TRUE(QFileInfo(staging).isDir());
    EXPECT_EQ(QFileInfo(staging).ownerId(), ::geteuid()) << "made anew by this account";
}

// The hidden folder removed under the take (another run ending at that moment clears it) is
// made anew and the lock taken in it: the take goes by what taking the lock came to, whatever
// words its cause is told in, and tries again only for that.
TEST_F(HandOverFixture, TakeMakesTheHiddenFolderAnewWhenItVanishesUnderTheLock) {
    const QString folder = folderWithEarlierSet("vanished");
    const QString staging = QDir(folder).filePath(SamFileSet::kStagingFolder);
    int removals = 0;
    ClaimWorkLock::TestHook() = [&](ClaimWorkLock::Step step) {
        // Only the first take finds its folder gone.
        if (step == ClaimWorkLock::Step::BeforeTake && removals == 0 &&
            ::rmdir(QFile::encodeName(staging).constData()) == 0)
            ++removals;
    };
    SamFileSet::HandOver handOver;
    QString cause;
    const bool taken = handOver.Take(folder, QString(), &cause);
    ClaimWorkLock::TestHook() = nullptr;
    EXPECT_EQ(removals, 1);
    EXPECT_TRUE(taken) << cause.toStdString();
    EXPECT_TRUE(handOver.IsTaken());
    EXPECT_TRUE(QFileInfo(staging + QStringLiteral("/lock")).isFile());
    handOver.Release();
    EXPECT_FALSE(QFileInfo::exists(staging)) << "nothing left to recover, the folder goes";
}

// The room for what the run writes after it records the claim, each folder against its own disk
// or both summed on one: which disk is short decides the cause's words and the value the heading is
// chosen by; each short folder is named once with what it needs and what is left.
TEST(SamFileSetRoom, EachDiskIsAskedForWhatItWillHold) {
    using Shortage = SamFileSet::HandOver::Shortage;
    SmallDisk inputDisk(1024 * 1024);
    SmallDisk dataDisk(1024 * 1024);
    if (!inputDisk.mounted() || !dataDisk.mounted()) {
        std::printf("[ SKIPPED  ] the room of two disks: no small file system here\n");
        return;
    }
    constexpr qint64 kSet = 100 * 1024;
    constexpr qint64 kDataBase = 200 * 1024;
    // The set given as H010 alone: its 100 KiB, and a 4 KiB unit for each of the four other claim
    // files, MEDLOG.ENC, the journal, its part file, "new/" and "old/"; told with the hidden
    // folder and its lock file, which the run made before it counted (a unit each).
    const QMap<QString, qint64> set{{QStringLiteral("H010"), kSet}};
    const qint64 kSetNeeds = kSet + 9 * 4096;
    const struct {
        const char* name;
        bool oneDisk;     // EDI_DATA_060 on the input folder's disk
        qint64 inputLeft; // room left on the input folder's disk
        qint64 dataLeft;  // room left on EDI_DATA_060's disk (two disks)
        Shortage expected;
        const char* words; // what needs the room, as the cause says it
    } cases[] = {
        {"two disks, room on both", false, kSetNeeds + 32 * 1024, kDataBase + 32 * 1024,
         Shortage::None, ""},
        {"EDI_DATA_060's disk short", false, kSetNeeds + 32 * 1024, kDataBase - 64 * 1024,
         Shortage::DataFolder, "청구 데이터베이스에 약 204 KB"},
        {"the input folder's disk short", false, kSetNeeds - 32 * 1024, kDataBase + 32 * 1024,
         Shortage::InputFolder, "청구 파일에 약 144 KB"},
        {"both disks short", false, kSetNeeds - 32 * 1024, kDataBase - 64 * 1024, Shortage::Both,
         "청구 데이터베이스에 약 204 KB"},
        {"one disk, room for both", true, kSetNeeds + kDataBase + 32 * 1024, 0, Shortage::None, ""},
        {"one disk, room for either but not both", true, kDataBase + 32 * 1024, 0, Shortage::Both,
         "청구 데이터베이스와 청구 파일에 약 348 KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inputDisk.release();
        dataDisk.release();
        const QString input = inputDisk.file("GEN_IN");
        const QString data = (c.oneDisk ? inputDisk : dataDisk).file("EDI_DATA_060");
        ASSERT_TRUE(QDir().mkpath(input));
        ASSERT_TRUE(QDir().mkpath(data));
        SamFileSet::HandOver handOver;
        QString cause;
        ASSERT_TRUE(handOver.Take(input, data, &cause)) << cause.toStdString();
        inputDisk.fill(c.inputLeft);
        if (!c.oneDisk)
            dataDisk.fill(c.dataLeft);
        Shortage shortage = Shortage::Both;
        cause.clear();
        EXPECT_EQ(handOver.CheckRoom(set, data, kDataBase, &cause, &shortage),
                  c.expected == Shortage::None);
        EXPECT_EQ(shortage, c.expected);
        if (c.expected == Shortage::None) {
            EXPECT_TRUE(cause.isEmpty()) << cause.toStdString();
            continue;
        }
        EXPECT_TRUE(cause.startsWith(QStringLiteral("디스크 공간이 부족합니다: ") +
                                     QString::fromUtf8(c.words)))
            << cause.toStdString();
        const bool namesData = c.expected != Shortage::InputFolder;
        const bool namesInput = c.expected != Shortage::DataFolder;
        EXPECT_EQ(cause.count(data), namesData ? 1 : 0) << cause.toStdString();
        EXPECT_EQ(cause.count(input), namesInput ? 1 : 0) << cause.toStdString();
        // Two disks both short: one sentence for each, each saying who looks at that disk's free
        // space (the disk of both folders, on one).
        const int sentences = c.expected == Shortage::Both && !c.oneDisk ? 2 : 1;
        EXPECT_EQ(cause.count(QStringLiteral("디스크 공간이 부족합니다")), sentences)
            << cause.toStdString();
        EXPECT_EQ(cause.count(QStringLiteral(") 병원 전산 담당자가 %1 있는 디스크의 빈 공간을 "
                                             "확인하십시오.")
                                  .arg(c.oneDisk ? QStringLiteral("이 폴더들이")
                                                 : QStringLiteral("이 폴더가"))),
                  sentences)
            << cause.toStdString();
    }
}

// On a FAT disk of 32 KiB clusters every file of the set, the journal and its part file take a
// whole cluster, "new/" and "old/" one each, and the input folder and the hidden folder a cluster
// each for the names they gain (their last cluster may be full): twelve clusters for a set of
// small files, where its bytes and a margin would ask for three, and two more for what the run
// makes before it counts (the hidden folder and its lock file). A cluster at a time around that,
// from what the disk has before the run: the check refuses exactly where fewer than twelve are
// left once the run has made its hidden folder, telling the fourteen it needs against what the
// disk had, naming the input folder once and who looks at the disk's free space; the disk is then
// given exactly the difference, and the next run hands over the whole set.
TEST_F(HandOverFixture, TheRoomOfAFatDiskIsCountedInWholeClusters) {
    constexpr qint64 kCluster = 32 * 1024;
    FatDisk disk(kCluster);
    if (!disk.mounted())
        GTEST_SKIP() << "no FAT disk can be mounted here (fusefat, mkfs.vfat, /dev/fuse)";
    QMap<QString, qint64> fileBytes;
    ASSERT_NO_FATAL_FAILURE(setSizes(fileBytes));
    QString cause;
    for (const qint64 bytes : std::as_const(fileBytes))
        ASSERT_LT(bytes, kCluster) << "a set of small files";
    const Snapshot expected = newSet();
    const QString input = disk.file(QStringLiteral("GEN_IN"));
    ASSERT_TRUE(QDir().mkpath(input));
    const QRegularExpression told(
        QStringLiteral(
            "^디스크 공간이 부족합니다: 청구 파일에 약 (\\d+) KB가 필요하지만 (\\d+) KB만 "
            "남아 있습니다: %1 \\(%2\\) 병원 전산 담당자가 이 폴더가 있는 디스크의 빈 "
            "공간을 확인하십시오.$")
            .arg(QRegularExpression::escape(input),
                 QRegularExpression::escape(systemText(ENOSPC))));
    for (qint64 found = 12; found <= 15; ++found) {
        SCOPED_TRACE(QStringLiteral("%1 clusters before the run").arg(found).toStdString());
        disk.release();
        disk.fill(found * kCluster);
        const QStringList before = namesIn(input);
        bool room = false;
        {
            SamFileSet::HandOver handOver;
            ASSERT_TRUE(handOver.Take(input, QString(), &cause)) << cause.toStdString();
            const qint64 left = GuardedFolder::Open(input).FreeBytes() / kCluster;
            cause.clear();
            room = handOver.CheckRoom(fileBytes, QString(), 0, &cause);
            EXPECT_EQ(room, left >= 12) << left << " clusters left: " << cause.toStdString();
            if (room) {
                EXPECT_TRUE(handOver.WriteSet(database, dictionary, kMedlog, {}, nullptr, &cause))
                    << cause.toStdString();
                EXPECT_EQ(snapshot(input), expected) << describe(snapshot(input)).toStdString();
                continue;
            }
        }
        EXPECT_EQ(namesIn(input).join(QLatin1Char(' ')), before.join(QLatin1Char(' ')))
            << "the refusal leaves the folder as it found it";
        const QRegularExpressionMatch m = told.match(cause);
        ASSERT_TRUE(m.hasMatch()) << cause.toStdString();
        EXPECT_EQ(m.captured(1).toLongLong(), 14 * 32);
        EXPECT_EQ(m.captured(2).toLongLong(), found * 32) << "what the disk had, as found again";
        // Exactly the difference freed: the next run hands the set over.
        disk.release();
        disk.fill(found * kCluster +
                  (m.captured(1).toLongLong() - m.captured(2).toLongLong()) * 1024);
        handOverWithRoom(input, fileBytes, expected);
    }
    disk.release();
}

// Bytes to spare and a handful of free entries (a tmpfs of few inodes): the input folder's disk
// is asked for an entry for each file and folder the hand-over makes that stand at once (the six
// files, the journal and its part file, "new/" and "old/"), EDI_DATA_060's for the claim database
// and its journal and any folder of its path still to be made, one disk for both for the sum.
// Short, the cause says so in the clerk's words with the folder and the figures (on the input
// folder's disk with the hidden folder and its lock file, which the run made before it counted),
// and the shortage names the disk; where the input folder passes, the hand-over writes the whole
// set.
TEST_F(HandOverFixture, TheFreeEntriesOfADiskAreCountedForWhatStandsAtOnce) {
    using Shortage = SamFileSet::HandOver::Shortage;
    QMap<QString, qint64> fileBytes;
    ASSERT_NO_FATAL_FAILURE(setSizes(fileBytes));
    QString cause;
    const Snapshot expected = newSet();
    enum class Where { Input, Data, DataToMake, OneDisk };
    const struct {
        Where where;
        qint64 left; // free entries when the room is looked at
        Shortage expected;
        const char* told; // "<what>에 파일과 폴더 N개를 만들어야 하지만 M개만"
    } cases[] = {
        {Where::Input, 9, Shortage::InputFolder,
         "청구 파일에 파일과 폴더 12개를 만들어야 하지만 11개만"},
        {Where::Input, 10, Shortage::None, ""},
        {Where::Data, 1, Shortage::DataFolder,
         "청구 데이터베이스에 파일과 폴더 2개를 만들어야 하지만 1개만"},
        {Where::Data, 2, Shortage::None, ""},
        {Where::DataToMake, 3, Shortage::DataFolder,
         "청구 데이터베이스에 파일과 폴더 4개를 만들어야 하지만 3개만"},
        {Where::DataToMake, 4, Shortage::None, ""},
        {Where::OneDisk, 11, Shortage::Both,
         "청구 데이터베이스와 청구 파일에 파일과 폴더 14개를 만들어야 하지만 13개만"},
        {Where::OneDisk, 12, Shortage::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 entries left, case %2")
                         .arg(c.left)
                         .arg(static_cast<int>(c.where))
                         .toStdString());
        SmallDisk shortDisk(4 * 1024 * 1024, 64);
        SmallDisk roomyDisk(4 * 1024 * 1024);
        if (!shortDisk.mounted() || !roomyDisk.mounted())
            GTEST_SKIP() << "no small file system here";
        const bool inputShort = c.where == Where::Input || c.where == Where::OneDisk;
        const QString input = (inputShort ? shortDisk : roomyDisk).file(QStringLiteral("GEN_IN"));
        const bool dataShort = c.where != Where::Input;
        QString data = (dataShort ? shortDisk : roomyDisk).file(QStringLiteral("EDI_DATA_060"));
        ASSERT_TRUE(QDir().mkpath(input));
        ASSERT_TRUE(QDir().mkpath(data));
        if (c.where == Where::DataToMake)
            data += QStringLiteral("/claims/2005"); // two folders still to be made
        SamFileSet::HandOver handOver;
        ASSERT_TRUE(handOver.Take(input, QString(), &cause)) << cause.toStdString();
        shortDisk.fillEntries(c.left);
        Shortage shortage = Shortage::None;
        cause.clear();
        EXPECT_EQ(handOver.CheckRoom(fileBytes, data, 100 * 1024, &cause, &shortage),
                  c.expected == Shortage::None);
        EXPECT_EQ(shortage, c.expected);
        if (c.expected != Shortage::None) {
            const QString where = c.where == Where::Input     ? input
                                  : c.where == Where::OneDisk ? data + QStringLiteral(", ") + input
                                                              : data;
            // Who looks at what: the free entries of the disk of that folder (or both folders).
            EXPECT_EQ(cause, QStringLiteral("디스크의 파일 항목이 부족합니다: %1 만들 수 "
                                            "있습니다: %2 (%3) 병원 전산 담당자가 %4 있는 "
                                            "디스크의 남은 파일 항목 수를 확인하십시오.")
                                 .arg(QString::fromUtf8(c.told) + QStringLiteral(" 더"), where,
                                      systemText(ENOSPC),
                                      c.where == Where::OneDisk ? QStringLiteral("이 폴더들이")
                                                                : QStringLiteral("이 폴더가")));
            continue;
        }
        EXPECT_TRUE(cause.isEmpty()) << cause.toStdString();
        if (c.where == Where::Input) {
            EXPECT_TRUE(handOver.WriteSet(database, dictionary, kMedlog, {}, nullptr, &cause))
                << cause.toStdString();
            EXPECT_EQ(snapshot(input), expected) << describe(snapshot(input)).toStdString();
        }
    }
}

// A disk that refuses the owner-only mode of the claim files (EPERM: a FAT disk mounted without
// "quiet", a share) is refused by Take before anything is recorded, naming the folder and the
// cause, for the input folder and for EDI_DATA_060, with nothing left of the tries; a disk that
// keeps no modes at all is taken.
TEST_F(HandOverFixture, ADiskThatRefusesTheFilesModeIsRefusedBeforeRecording) {
    const QString input = dir.filePath(QStringLiteral("GEN_IN"));
    const QString data = dir.filePath(QStringLiteral("EDI_DATA_060"));
    ASSERT_TRUE(QDir().mkpath(input));
    ASSERT_TRUE(QDir().mkpath(data));
    using Place = SamFileSet::HandOver::Place;
    const struct {
        const char* name;
        const QString& folder;
        int errnum;
        Place place;
        const char* heading; // what Take's cause starts with
    } cases[] = {
        {"the input folder, EPERM", input, EPERM, Place::InputFolder,
         "KTEDI 입력 폴더에 청구 파일을 쓸 수 없습니다: "},
        {"EDI_DATA_060, EPERM", data, EPERM, Place::DataFolder,
         "청구 데이터베이스를 둘 폴더에 파일을 만들 수 없습니다: "},
        {"the input folder, no modes kept", input, ENOSYS, Place::InputFolder, ""},
        {"EDI_DATA_060, no modes kept", data, EOPNOTSUPP, Place::DataFolder, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModeRefusal refusal(c.folder, c.errnum);
        SamFileSet::HandOver handOver;
        QString cause;
        const bool taken = handOver.Take(input, data, &cause);
        if (*c.heading == '\0') {
            EXPECT_TRUE(taken) << cause.toStdString();
            continue;
        }
        EXPECT_FALSE(taken);
        EXPECT_EQ(handOver.FailedPlace(), c.place);
        EXPECT_EQ(cause, QString::fromUtf8(c.heading) +
                             QStringLiteral("이 폴더에서는 파일을 본인만 읽을 수 있게 정할 수 "
                                            "없습니다. 병원 전산 담당자가 이 폴더가 있는 디스크의 "
                                            "설정을 확인하십시오: %1 (%2)")
                                 .arg(c.folder, systemText(EPERM)));
        EXPECT_TRUE(QDir(c.folder)
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                        .isEmpty())
            << "nothing left of the tries";
    }
}

// A try of the hidden folder that the disk refuses (the mode of a probe in the hidden folder, its
// "new/" or its "old/", as a share refuses it) refuses Take naming that folder, and leaves the
// input folder holding exactly what it held: no hidden folder, no "new/" or "old/" in it.
TEST_F(HandOverFixture, ARefusedTryOfTheHiddenFoldersLeavesNothing) {
    for (const char* sub : {"", "/new", "/old"}) {
        SCOPED_TRACE(sub);
        const QString input = folderWithEarlierSet(QStringLiteral("tried%1").arg(sub).remove('/'));
        const QStringList before = namesIn(input);
        const QString refusing =
            QDir(input).filePath(QString::fromLatin1(SamFileSet::kStagingFolder)) +
            QString::fromLatin1(sub);
        QString cause;
        {
            ModeRefusal refusal(refusing, EPERM);
            SamFileSet::HandOver handOver;
            EXPECT_FALSE(handOver.Take(input, QString(), &cause));
        }
        EXPECT_TRUE(
            cause.startsWith(QStringLiteral("KTEDI 입력 폴더의 숨은 폴더에 청구 파일을 쓸 수 "
                                            "없습니다: ")))
            << cause.toStdString();
        EXPECT_TRUE(cause.contains(refusing + QLatin1Char(' '))) << cause.toStdString();
        EXPECT_EQ(namesIn(input), before) << namesIn(input).join(' ').toStdString();
        EXPECT_TRUE(write(input)) << "the folder takes a whole set once the disk allows it";
    }
}

// ---- The room the disks give before a claim is recorded ----

// CheckRoom has the disk give every file the hand-over writes its room: each part file of the set
// in "new/" at its exact size, the journal's two part files, and a file of the claim database's
// room in EDI_DATA_060, both held at once and told in ReservedBytes; ReleaseDataBaseRoom gives the
// claim database's room back just before the claim database is made. WriteSet then writes into
// the very files given: each claim file and the journal are the files made before recording, and
// the set is the one a plain hand-over writes.
TEST_F(HandOverFixture, TheSetIsWrittenIntoTheRoomTheDiskGaveBeforeRecording) {
    QMap<QString, qint64> fileBytes;
    ASSERT_NO_FATAL_FAILURE(setSizes(fileBytes));
    QString cause;
    const Snapshot expected = newSet();
    const QString input = folderWithEarlierSet(QStringLiteral("given"));
    const QString data = dir.filePath(QStringLiteral("EDI_DATA_060"));
    ASSERT_TRUE(QDir().mkpath(data));
    const QStringList dataBefore = namesIn(data);
    const QString staging = QDir(input).filePath(QString::fromLatin1(SamFileSet::kStagingFolder));
    constexpr qint64 kDataBase = 300 * 1024;

    SamFileSet::HandOver handOver;
    ASSERT_TRUE(handOver.Take(input, data, &cause)) << cause.toStdString();
    ASSERT_TRUE(handOver.CheckRoom(fileBytes, data, kDataBase, &cause)) << cause.toStdString();
    using Place = SamFileSet::HandOver::Place;
    qint64 setBytes = 0;
    std::map<QString, quint64> given;
    for (auto it = fileBytes.cbegin(); it != fileBytes.cend(); ++it) {
        const QString part = staging + QStringLiteral("/new/") + GuardedFolder::PartName(it.key());
        EXPECT_EQ(QFileInfo(part).size(), it.value()) << it.key().toStdString();
        given[it.key()] = inodeOf(part);
        EXPECT_NE(given[it.key()], 0u) << it.key().toStdString();
        setBytes += it.value();
    }
    const quint64 journalGiven = inodeOf(staging + QStringLiteral("/.journal.part"));
    EXPECT_NE(journalGiven, 0u);
    EXPECT_NE(inodeOf(staging + QStringLiteral("/.journal.undo.part")), 0u);
    EXPECT_GE(handOver.ReservedBytes(Place::InputFolder), setBytes);
    EXPECT_GE(handOver.ReservedBytes(Place::DataFolder), kDataBase);
    EXPECT_FALSE(handOver.DiskKind(Place::InputFolder).isEmpty());
    EXPECT_EQ(handOver.DiskKind(Place::DataFolder), handOver.DiskKind(Place::InputFolder));
    const QStringList dataReserved = namesIn(data);
    ASSERT_EQ(dataReserved.size(), dataBefore.size() + 1);
    handOver.ReleaseDataBaseRoom();
    EXPECT_EQ(namesIn(data), dataBefore) << "given back before the claim database is made";

    // The journal that stands while the files move is the first part file given.
    quint64 journal = 0;
    {
        HookScope hook([&](const QString& step) {
            if (step == QLatin1String("move H010"))
                journal = inodeOf(staging + QStringLiteral("/journal"));
            return Action::Run;
        });
        ASSERT_TRUE(handOver.WriteSet(database, dictionary, kMedlog, {}, nullptr, &cause))
            << cause.toStdString();
    }
    EXPECT_NE(journal, 0u);
    EXPECT_EQ(journal, journalGiven) << "the journal is the part file given before recording";
    for (const auto& [file, inode] : given)
        EXPECT_EQ(inodeOf(QDir(input).filePath(file)), inode)
            << file.toStdString() << " is the file the disk gave its room";
    EXPECT_EQ(snapshot(input), expected) << describe(snapshot(input)).toStdString();
    handOver.Release();
    EXPECT_FALSE(QFileInfo::exists(staging));
}

// A disk that grants fallocate sparsely (the file's length, no block, as a share without strict
// allocation does) still holds the room the check had it give: the reservation counts what the
// disk allocated and has the rest written as zeros, so that once another program has taken all
// the disk had left after the check, the set is still written whole into what was given.
TEST_F(HandOverFixture, TheRoomOfADiskThatGrantsSparselyIsHeldAllTheSame) {
    QMap<QString, qint64> fileBytes;
    ASSERT_NO_FATAL_FAILURE(setSizes(fileBytes));
    const Snapshot expected = newSet();
    SmallDisk disk(4 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system here";
    const QString input = disk.file(QStringLiteral("GEN_IN"));
    const QString data = disk.file(QStringLiteral("EDI_DATA_060"));
    ASSERT_TRUE(QDir().mkpath(input));
    ASSERT_TRUE(QDir().mkpath(data));
    const SparseGrants sparse(disk.path());
    SamFileSet::HandOver handOver;
    QString cause;
    ASSERT_TRUE(handOver.Take(input, data, &cause)) << cause.toStdString();
    ASSERT_TRUE(handOver.CheckRoom(fileBytes, data, 200 * 1024, &cause)) << cause.toStdString();
    using Place = SamFileSet::HandOver::Place;
    qint64 setBytes = 0;
    for (const qint64 bytes : std::as_const(fileBytes))
        setBytes += bytes;
    EXPECT_GE(handOver.ReservedBytes(Place::InputFolder), setBytes) << "the blocks, not the length";
    EXPECT_GE(handOver.ReservedBytes(Place::DataFolder), 200 * 1024);
    disk.fill(0);
    handOver.ReleaseDataBaseRoom();
    EXPECT_TRUE(handOver.WriteSet(database, dictionary, kMedlog, {}, nullptr, &cause))
        << cause.toStdString();
    EXPECT_EQ(snapshot(input), expected) << describe(snapshot(input)).toStdString();
}

// A disk that will not give a file its room, wherever the reservation stands: the run is refused
// before recording with what is needed and what is left and who looks at which disk, the shortage
// names that disk, and nothing reserved stays: the hidden folder holds its lock alone,
// EDI_DATA_060 what it held, the earlier set is as it was. A clerk who stops after the check
// (Release) leaves nothing either.
TEST_F(HandOverFixture, ADiskThatWillNotGiveTheRoomRefusesBeforeRecordingAndKeepsNothing) {
    using Shortage = SamFileSet::HandOver::Shortage;
    QMap<QString, qint64> fileBytes;
    ASSERT_NO_FATAL_FAILURE(setSizes(fileBytes));
    QString cause;
    SmallDisk otherDisk(4 * 1024 * 1024);
    const struct {
        const char* step; // the reservation the disk refuses; "" for none, the clerk stops
        bool dataApart;   // EDI_DATA_060 on a disk of its own
        Shortage expected;
    } cases[] = {
        {"reserve journal", false, Shortage::Both},
        {"reserve journal undo", true, Shortage::InputFolder},
        {"reserve folders", true, Shortage::InputFolder},
        {"reserve H010", false, Shortage::Both},
        {"reserve K020.4", true, Shortage::InputFolder},
        {"reserve MEDLOG.ENC", true, Shortage::InputFolder},
        {"reserve 청구 데이터베이스", false, Shortage::Both},
        {"reserve 청구 데이터베이스", true, Shortage::DataFolder},
        {"", true, Shortage::None},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, EDI_DATA_060 %2")
                         .arg(QString::fromUtf8(c.step),
                              c.dataApart ? QStringLiteral("apart") : QStringLiteral("beside"))
                         .toStdString());
        if (c.dataApart && !otherDisk.mounted()) {
            std::printf("[ SKIPPED  ] EDI_DATA_060 on a disk of its own: no small disk here\n");
            continue;
        }
        const QString input = folderWithEarlierSet(QStringLiteral("refused%1").arg(++n));
        const Snapshot earlier = snapshot(input);
        const QString data = c.dataApart ? otherDisk.file(QStringLiteral("EDI_DATA_060%1").arg(n))
                                         : dir.filePath(QStringLiteral("EDI_DATA_060-%1").arg(n));
        ASSERT_TRUE(QDir().mkpath(data));
        const QStringList dataBefore = namesIn(data);
        const QString staging =
            QDir(input).filePath(QString::fromLatin1(SamFileSet::kStagingFolder));
        SamFileSet::HandOver handOver;
        ASSERT_TRUE(handOver.Take(input, data, &cause)) << cause.toStdString();
        Shortage shortage = Shortage::None;
        cause.clear();
        bool room = false;
        {
            HookScope hook([&](const QString& step) {
                return step == QString::fromUtf8(c.step) ? Action::Fail : Action::Run;
            });
            room = handOver.CheckRoom(fileBytes, data, 200 * 1024, &cause, &shortage);
        }
        EXPECT_EQ(room, c.expected == Shortage::None) << cause.toStdString();
        EXPECT_EQ(shortage, c.expected);
        if (room) {
            handOver.Release();
            EXPECT_FALSE(QFileInfo::exists(staging)) << namesIn(staging).join(' ').toStdString();
        } else {
            const bool both = c.expected == Shortage::Both;
            const QString what = both ? QStringLiteral("청구 데이터베이스와 청구 파일")
                                 : c.expected == Shortage::DataFolder
                                     ? QStringLiteral("청구 데이터베이스")
                                     : QStringLiteral("청구 파일");
            const QString where = both ? data + QStringLiteral(", ") + input
                                  : c.expected == Shortage::DataFolder ? data
                                                                       : input;
            const QRegularExpression told(
                QStringLiteral("^디스크 공간이 부족합니다: %1에 약 (\\d+) KB가 필요하지만 (\\d+) "
                               "KB만 남아 있습니다: %2 \\(%3\\) 병원 전산 담당자가 %4 있는 "
                               "디스크의 빈 공간을 확인하십시오.$")
                    .arg(QRegularExpression::escape(what), QRegularExpression::escape(where),
                         QRegularExpression::escape(systemText(ENOSPC)),
                         both ? QStringLiteral("이 폴더들이") : QStringLiteral("이 폴더가")));
            const QRegularExpressionMatch m = told.match(cause);
            ASSERT_TRUE(m.hasMatch()) << cause.toStdString();
            EXPECT_GT(m.captured(1).toLongLong(), m.captured(2).toLongLong())
                << "more needed than left";
            EXPECT_EQ(namesIn(staging), QStringList{QStringLiteral("lock")});
        }
        EXPECT_EQ(namesIn(data), dataBefore);
        EXPECT_EQ(snapshot(input), earlier);
    }
}

// A disk that refuses while it still shows room kept back all it showed: freeing N - M must give
// the room of what it refused and of every ask after it on top of that. The input folder and
// EDI_DATA_060 on a small disk of their own, so that nothing else moves its free space.
TEST_F(HandOverFixture, ARefusalWithRoomStillShownAsksForThatRoomToo) {
    QMap<QString, qint64> fileBytes;
    ASSERT_NO_FATAL_FAILURE(setSizes(fileBytes));
    SmallDisk disk(4 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small disk can be mounted here";
    const QString input = disk.file(QStringLiteral("input"));
    ASSERT_TRUE(QDir().mkpath(input));
    const QString data = disk.file(QStringLiteral("EDI_DATA_060"));
    ASSERT_TRUE(QDir().mkpath(data));
    QString cause;
    SamFileSet::HandOver handOver;
    ASSERT_TRUE(handOver.Take(input, data, &cause)) << cause.toStdString();
    bool room = true;
    {
        HookScope hook([](const QString& step) {
            return step == QLatin1String("reserve journal") ? Action::Fail : Action::Run;
        });
        room = handOver.CheckRoom(fileBytes, data, 200 * 1024, &cause);
    }
    ASSERT_FALSE(room);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("에 약 (\\d+) KB가 필요하지만 (\\d+) KB만")).match(cause);
    ASSERT_TRUE(m.hasMatch()) << cause.toStdString();
    // Refused at the journal's first part file: its second, the set's six files and the claim
    // database's room are still to be given, a unit each at least, the database its 200 KB.
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(QFile::encodeName(input).constData(), &vfs), 0);
    const qint64 unitKb = std::max<qint64>(static_cast<qint64>(vfs.f_frsize) / 1024, 1);
    EXPECT_GE(m.captured(1).toLongLong() - m.captured(2).toLongLong(), 200 + 7 * unitKb)
        << cause.toStdString();
}

// A run killed once the disks gave its room leaves it given: the part files in "new/", the
// journal's part files and the spare file in the hidden folder, the claim database's room in
// EDI_DATA_060. The next run clears them all before it asks for its own, and hands its set over.
TEST_F(HandOverFixture, TheRoomAKilledRunWasGivenIsClearedByTheNextRun) {
    QMap<QString, qint64> fileBytes;
    ASSERT_NO_FATAL_FAILURE(setSizes(fileBytes));
    QString cause;
    const Snapshot expected = newSet();
    const QString input = folderWithEarlierSet(QStringLiteral("killed"));
    const QString data = dir.filePath(QStringLiteral("EDI_DATA_060"));
    ASSERT_TRUE(QDir().mkpath(data));
    const QStringList dataBefore = namesIn(data);
    const QString staging = QDir(input).filePath(QString::fromLatin1(SamFileSet::kStagingFolder));
    {
        SamFileSet::HandOver killed;
        ASSERT_TRUE(killed.Take(input, data, &cause)) << cause.toStdString();
        HookScope hook([](const QString& step) {
            return step == QLatin1String("reserved") ? Action::Abandon : Action::Run;
        });
        EXPECT_FALSE(killed.CheckRoom(fileBytes, data, 200 * 1024, &cause));
    }
    // The killed process is gone: its own files carry its process number.
    const QString mine = QStringLiteral(".edi060-probe-%1-").arg(::getpid());
    int leftovers = 0;
    for (const QString& folder : {staging, data}) {
        for (const QString& name : namesIn(folder)) {
            if (!name.startsWith(mine))
                continue;
            ++leftovers;
            ASSERT_TRUE(QFile::rename(QDir(folder).filePath(name),
                                      QDir(folder).filePath(QString(name).replace(
                                          mine, QStringLiteral(".edi060-probe-999999-")))));
        }
    }
    EXPECT_EQ(leftovers, 2) << "the spare file and the claim database's room";
    EXPECT_EQ(namesIn(staging + QStringLiteral("/new")).size(), fileBytes.size());

    SamFileSet::HandOver next;
    ASSERT_TRUE(next.Take(input, data, &cause)) << cause.toStdString();
    EXPECT_EQ(namesIn(data), dataBefore);
    EXPECT_EQ(namesIn(staging), QStringList{QStringLiteral("lock")});
    ASSERT_TRUE(next.CheckRoom(fileBytes, data, 200 * 1024, &cause)) << cause.toStdString();
    next.ReleaseDataBaseRoom();
    ASSERT_TRUE(next.WriteSet(database, dictionary, kMedlog, {}, nullptr, &cause))
        << cause.toStdString();
    EXPECT_EQ(snapshot(input), expected) << describe(snapshot(input)).toStdString();
    next.Release();
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_EQ(namesIn(data), dataBefore);
}
