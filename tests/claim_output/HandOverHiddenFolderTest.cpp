#include "ClaimOutputFixture.h"
#include "claim_build/ClaimWorkLock.h"
#include "claim_output/SamFileSet.h"
#include "platform/GuardedFolder.h"
#include "support/FatDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

using namespace claimtest;

namespace {

const QString kHidden = QString::fromLatin1(SamFileSet::kStagingFolder);
const QString kFuseKept = QStringLiteral(".fuse_hidden000012340000001");
const QString kNfsKept = QStringLiteral(".nfs000000000012abcd00000001");

QString busyFor(const QString& folder) {
    return QStringLiteral("다른 창 또는 다른 프로그램이 KTEDI 입력 폴더에 청구 파일을 넘기는 "
                          "중입니다. 그 작업을 마친 뒤에 다시 진행하십시오: ") +
           folder;
}

bool removeFolder(const QString& path) {
    return ::rmdir(QFile::encodeName(path).constData()) == 0;
}

// Every name in a folder, hidden ones included, in order, one space between.
std::string namesIn(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names.join(' ').toStdString();
}

// An input folder with an earlier claim file the EDI client may be reading.
QString inputFolder(const QTemporaryDir& dir, const QString& name) {
    const QString folder = dir.filePath(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    writeFile(folder + "/H010", "earlier claim");
    return folder;
}

// Sets the lock's and the folders' test hooks for the life of the object.
struct HooksScope {
    HooksScope() = default;
    HooksScope(const HooksScope&) = delete;
    HooksScope& operator=(const HooksScope&) = delete;
    ~HooksScope() {
        ClaimWorkLock::TestHook() = nullptr;
        GuardedFolder::FolderTestHook() = nullptr;
    }
};

} // namespace

// A disk that keeps the lock file, removed while still open, under a name of its own until it has
// handled the close (a FUSE disk's ".fuse_hidden...", an NFS share's ".nfs...") refuses the hidden
// folder's removal for that moment: the removal is tried again until the disk lets go, and the
// hidden folder goes. Anything else in it keeps it there at once, without waiting.
TEST(HandOverHiddenFolder, GoesOnceTheDiskLetsGoOfTheRemovedLockFile) {
    enum class Through { Release, Recovery };
    // When the disk lets go of the kept names: a moment after the close, between a refused removal
    // and the look into the folder, or never.
    enum class LetGo { Later, AtTheRefusal, Never };
    const QString fuse = kFuseKept;
    const QString nfs = kNfsKept;
    const QString notes = QStringLiteral("notes.txt"); // anyone's file
    const struct {
        const char* name;
        Through through;
        QStringList planted; // put in the hidden folder when the lock file is removed
        LetGo letGo;
        bool gone;  // the hidden folder is gone after
        bool waits; // the removal is tried more than once
    } cases[] = {
        {"a FUSE disk keeps the lock file", Through::Release, {fuse}, LetGo::Later, true, true},
        {"an NFS share keeps it", Through::Release, {nfs}, LetGo::Later, true, true},
        {"two kept files", Through::Release, {fuse, nfs}, LetGo::Later, true, true},
        {"let go right after a refusal", Through::Release, {fuse}, LetGo::AtTheRefusal, true, true},
        {"the recovery's lock kept", Through::Recovery, {fuse}, LetGo::Later, true, true},
        {"a file of someone else's", Through::Release, {notes}, LetGo::Never, false, false},
        {"a kept file beside it", Through::Release, {fuse, notes}, LetGo::Later, false, false},
        {"the recovery finds it", Through::Recovery, {notes}, LetGo::Never, false, false},
        {"a disk that never lets go", Through::Release, {fuse}, LetGo::Never, false, true},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = inputFolder(dir, QStringLiteral("kept%1").arg(n++));
        const QString hidden = folder + "/" + kHidden;
        SamFileSet::HandOver handOver;
        QString cause;
        if (c.through == Through::Release) {
            ASSERT_TRUE(handOver.Take(folder, QString(), &cause)) << cause.toStdString();
        } else {
            ASSERT_TRUE(QDir().mkpath(hidden)); // what a killed run left: nothing to finish
        }
        const auto letGo = [&hidden, &c] {
            for (const QString& name : c.planted)
                if (GuardedFolder::IsHeldRemovedName(name))
                    QFile::remove(hidden + "/" + name);
        };

        HooksScope hooks;
        std::unique_ptr<std::thread> disk;
        ClaimWorkLock::TestHook() = [&](ClaimWorkLock::Step step) {
            if (step != ClaimWorkLock::Step::Removed || disk)
                return;
            for (const QString& name : c.planted)
                writeFile(hidden + "/" + name, "removed while open");
            // The disk handles the close some time after the system passed it on.
            disk = std::make_unique<std::thread>([&letGo, &c] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (c.letGo == LetGo::Later)
                    letGo();
            });
        };
        int tries = 0;
        GuardedFolder::FolderTestHook() = [&](GuardedFolder::FolderStep step, const QString& name) {
            if (name != kHidden)
                return;
            if (step == GuardedFolder::FolderStep::Removing)
                ++tries;
            if (step == GuardedFolder::FolderStep::Refused && c.letGo == LetGo::AtTheRefusal)
                letGo();
        };
        QString told;
        if (c.through == Through::Release)
            handOver.Release();
        else
            told = SamFileSet::RecoverHandOver(folder);
        ClaimWorkLock::TestHook() = nullptr;
        if (disk)
            disk->join();

        EXPECT_TRUE(told.isEmpty()) << told.toStdString();
        EXPECT_EQ(tries > 1, c.waits) << tries << " tries";
        EXPECT_EQ(!QFileInfo::exists(hidden), c.gone) << namesIn(hidden);
        if (!c.gone) {
            QStringList kept;
            for (const QString& name : c.planted)
                if (c.letGo == LetGo::Never || !GuardedFolder::IsHeldRemovedName(name))
                    kept << name;
            kept.sort();
            EXPECT_EQ(namesIn(hidden), kept.join(' ').toStdString())
                << "what is not the module's stays as it stood";
        }
        EXPECT_EQ(namesIn(folder), c.gone ? "H010" : kHidden.toStdString() + " H010");
        EXPECT_EQ(readFile(folder + "/H010"), "earlier claim");
    }
}

// Another hand-over of this account makes the hidden folder and removes it again when it ends;
// under load it does so between the looks of a take. A hidden folder that comes and goes under the
// take is looked for anew; still doing so after the last look, or found made again by this
// account with that hand-over's lock in it, it is that hand-over at work: never a missing folder,
// never another account's.
TEST(HandOverHiddenFolder, AFolderComingAndGoingUnderTheTakeIsAnotherHandOverAtWork) {
    enum class When { AfterItsMaking, BeforeTheLockFile, AtAnotherAccountsRemoval };
    const struct {
        const char* name;
        When when;
        int times;  // how often the other hand-over strikes (-1: every time)
        bool taken; // else told the busy sentence
    } cases[] = {
        {"removed after its making, once", When::AfterItsMaking, 1, true},
        {"removed before the lock file, once", When::BeforeTheLockFile, 1, true},
        {"removed after its making, every time", When::AfterItsMaking, -1, false},
        {"removed before the lock file, every time", When::BeforeTheLockFile, -1, false},
        {"another account's folder made anew by this account's hand-over",
         When::AtAnotherAccountsRemoval, 1, false},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = inputFolder(dir, QStringLiteral("race%1").arg(n++));
        const QString hidden = folder + "/" + kHidden;
        if (c.when == When::AtAnotherAccountsRemoval) {
            ASSERT_TRUE(QDir().mkpath(hidden));
            if (::chown(QFile::encodeName(hidden).constData(), 65534, 65534) != 0) {
                std::printf("[ SKIPPED  ] %s: only root gives a folder away\n", c.name);
                continue;
            }
        }
        HooksScope hooks;
        int struck = 0;
        const auto strike = [&] { return c.times < 0 || struck < c.times; };
        // The other hand-over's lock, held while it works in the folder it made anew.
        std::unique_ptr<QLockFile> other;
        ClaimWorkLock::TestHook() = [&](ClaimWorkLock::Step step) {
            if (c.when == When::BeforeTheLockFile && step == ClaimWorkLock::Step::BeforeTake &&
                strike() && removeFolder(hidden))
                ++struck;
        };
        GuardedFolder::FolderTestHook() = [&](GuardedFolder::FolderStep step, const QString& name) {
            if (name != kHidden || !strike())
                return;
            if (c.when == When::AfterItsMaking && step == GuardedFolder::FolderStep::Made &&
                removeFolder(hidden))
                ++struck;
            if (c.when == When::AtAnotherAccountsRemoval &&
                step == GuardedFolder::FolderStep::Removing) {
                // This account's other hand-over cleared the left-over folder and made its own.
                ASSERT_TRUE(removeFolder(hidden));
                ASSERT_TRUE(QDir().mkpath(hidden));
                other = std::make_unique<QLockFile>(hidden + "/lock");
                ASSERT_TRUE(other->tryLock(0));
                ++struck;
            }
        };
        SamFileSet::HandOver handOver;
        QString cause;
        const bool taken = handOver.Take(folder, QString(), &cause);
        ClaimWorkLock::TestHook() = nullptr;
        GuardedFolder::FolderTestHook() = nullptr;

        EXPECT_GE(struck, 1);
        EXPECT_EQ(taken, c.taken) << cause.toStdString();
        if (c.taken) {
            EXPECT_TRUE(QFileInfo(hidden + "/lock").isFile());
            handOver.Release();
        } else {
            EXPECT_EQ(cause, busyFor(folder));
        }
        EXPECT_EQ(readFile(folder + "/H010"), "earlier claim");
        if (other) {
            EXPECT_EQ(namesIn(hidden), "lock") << "the other hand-over's lock stays";
            other->unlock();
            removeFolder(hidden);
        }
        EXPECT_EQ(namesIn(folder), "H010") << "nothing left behind";
    }
}

// Another account's hidden folder left over empty goes at the take, also while the disk still
// keeps a file removed there under a name of its own; one holding anything else is that
// account's, told at once.
TEST(HandOverHiddenFolder, AnotherAccountsLeftOverFolderGoesOnceTheDiskLetsGo) {
    const struct {
        const char* name;
        QStringList left;  // what stands in the other account's folder
        QStringList letGo; // removed a moment after the take starts, as the disk does
        bool taken;        // else told as that account's
    } cases[] = {
        {"a kept file the disk lets go", {kFuseKept}, {kFuseKept}, true},
        {"a kept file beside that account's journal", {kFuseKept, "journal"}, {kFuseKept}, false},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = inputFolder(dir, QStringLiteral("left%1").arg(n++));
        const QString hidden = folder + "/" + kHidden;
        ASSERT_TRUE(QDir().mkpath(hidden));
        for (const QString& name : c.left)
            writeFile(hidden + "/" + name, "commit\nH010\n");
        if (::chown(QFile::encodeName(hidden).constData(), 65534, 65534) != 0) {
            std::printf("[ SKIPPED  ] %s: only root gives a folder away\n", c.name);
            return;
        }
        const QString owner = QFileInfo(hidden).owner();
        HooksScope hooks;
        int tries = 0;
        GuardedFolder::FolderTestHook() = [&](GuardedFolder::FolderStep step, const QString& name) {
            if (step == GuardedFolder::FolderStep::Removing && name == kHidden)
                ++tries;
        };
        std::thread diskLetsGo([&hidden, &c] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (const QString& name : c.letGo)
                QFile::remove(hidden + "/" + name);
        });
        SamFileSet::HandOver handOver;
        QString cause;
        const bool taken = handOver.Take(folder, QString(), &cause);
        const int triesAtTake = tries;
        diskLetsGo.join();
        GuardedFolder::FolderTestHook() = nullptr;

        EXPECT_EQ(taken, c.taken) << cause.toStdString();
        if (c.taken) {
            EXPECT_GT(triesAtTake, 1);
            EXPECT_EQ(QFileInfo(hidden).ownerId(), ::geteuid()) << "made anew by this account";
            handOver.Release();
            EXPECT_EQ(namesIn(folder), "H010");
        } else {
            // One try at the take's look and one as the refused take gives back what it held.
            EXPECT_EQ(triesAtTake, 2) << "told at once, without waiting";
            EXPECT_TRUE(cause.startsWith(QStringLiteral("KTEDI 입력 폴더의 숨은 폴더는 다른 사용자 "
                                                        "계정(%1)의 것이며")
                                             .arg(owner)))
                << cause.toStdString();
            EXPECT_EQ(namesIn(hidden), "journal") << "that account's file stays";
        }
        EXPECT_EQ(readFile(folder + "/H010"), "earlier claim");
    }
}

// On a FAT disk through fusefat the lock file removed while open lives on as ".fuse_hidden..."
// until fusefat has handled its last close, which comes after the removal of the hidden folder
// now and then, and always while another descriptor of it is still open: no hidden folder stays
// behind either way.
TEST(HandOverHiddenFolder, NoneStaysOnAFuseDisk) {
    FatDisk disk;
    if (!disk.mounted()) {
        std::printf("[ SKIPPED  ] no fusefat, mkfs.vfat or /dev/fuse\n");
        return;
    }
    const QString folder = disk.path();
    const QString hidden = folder + "/" + kHidden;
    writeFile(folder + "/H010", "earlier claim");
    const struct {
        const char* name;
        bool openElsewhere; // the lock file is open elsewhere until a moment after its removal
        int runs;
    } cases[] = {
        {"the lock file closed at its removal", false, 20},
        {"the lock file open elsewhere a moment longer", true, 3},
    };
    for (const auto& c : cases) {
        for (int run = 0; run < c.runs; ++run) {
            SCOPED_TRACE(c.name + std::string(", run ") + std::to_string(run));
            SamFileSet::HandOver handOver;
            QString cause;
            ASSERT_TRUE(handOver.Take(folder, QString(), &cause)) << cause.toStdString();
            HooksScope hooks;
            int elsewhere = -1;
            std::unique_ptr<std::thread> closing;
            ClaimWorkLock::TestHook() = [&](ClaimWorkLock::Step step) {
                if (!c.openElsewhere)
                    return;
                if (step == ClaimWorkLock::Step::Unlocking)
                    elsewhere = ::open(QFile::encodeName(hidden + "/lock").constData(), O_RDONLY);
                if (step == ClaimWorkLock::Step::Removed && elsewhere >= 0)
                    closing = std::make_unique<std::thread>([elsewhere] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(200));
                        ::close(elsewhere);
                    });
            };
            handOver.Release();
            ClaimWorkLock::TestHook() = nullptr;
            if (closing)
                closing->join();
            EXPECT_EQ(c.openElsewhere, elsewhere >= 0);
            ASSERT_EQ(namesIn(folder), "H010") << namesIn(hidden);
        }
    }
}
