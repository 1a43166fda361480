#include "claim_build/ClaimWorkLock.h"
#include "platform/ComponentHome.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "support/FatDisk.h"
#include "support/ImmutablePath.h"
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kHelperFolder = "EDI060_LOCK_HELPER_FOLDER";

} // namespace

// Run only as the child of WorkLock.ALockLeftByAProcessThatIsGoneIsTakenOver: takes the lock and
// ends the process at once, without unlocking, as a killed claim run would.
TEST(WorkLockHelper, TakeTheLockAndDie) {
    const QString folder = qEnvironmentVariable(kHelperFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    ClaimWorkLock lock(folder);
    if (!lock.TryLock())
        std::_Exit(3);
    std::_Exit(0);
}

TEST(WorkLock, ASecondHolderIsRefusedUntilTheFirstUnlocks) {
    QTemporaryDir dir;
    ClaimWorkLock first(dir.path());
    ClaimWorkLock second(dir.path());
    EXPECT_FALSE(first.IsLocked());
    ASSERT_TRUE(first.TryLock());
    EXPECT_TRUE(first.TryLock()) << "the holder asking again keeps it";
    EXPECT_TRUE(QFileInfo(first.FilePath()).isFile());
    EXPECT_EQ(first.FilePath(), second.FilePath());

    EXPECT_FALSE(second.TryLock());
    EXPECT_FALSE(second.IsLocked());
    EXPECT_TRUE(first.IsLocked());

    first.Unlock();
    EXPECT_FALSE(first.IsLocked());
    EXPECT_FALSE(QFileInfo::exists(first.FilePath()));
    ASSERT_TRUE(second.TryLock());
    EXPECT_FALSE(first.TryLock());

    // Releasing the object releases the lock.
    {
        ClaimWorkLock scoped(dir.path());
        second.Unlock();
        ASSERT_TRUE(scoped.TryLock());
        EXPECT_FALSE(second.TryLock());
    }
    EXPECT_TRUE(second.TryLock());
    EXPECT_FALSE(ClaimWorkLock::BusyMessage().isEmpty());
}

TEST(WorkLock, ALockLeftByAProcessThatIsGoneIsTakenOver) {
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHelperFolder), dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WorkLockHelper.TakeTheLockAndDie")});
    ASSERT_TRUE(child.waitForFinished(-1));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();

    ClaimWorkLock lock(dir.path());
    ASSERT_TRUE(QFileInfo(lock.FilePath()).isFile()) << "the child left its lock file behind";
    EXPECT_TRUE(lock.TryLock()) << "its process is gone";
    EXPECT_TRUE(lock.IsLocked());
}

TEST(WorkLock, AFolderThatCannotHoldTheLockFileRefuses) {
    QTemporaryDir dir;
    ClaimWorkLock lock(dir.filePath(QStringLiteral("no-such-folder")));
    EXPECT_FALSE(lock.TryLock());
    EXPECT_FALSE(lock.IsLocked());
}

// ---- Why the lock is refused ----

namespace {

enum class LockFault {
    LiveHolder,
    ReadOnlyFolder,
    FileInPlaceOfFolder,
    MissingFolder,
    FolderAtLockFile,
    FifoAtLockFile,
    LinkAtLockFile,
    DanglingLinkAtLockFile,
    DeadHoldersLockInReadOnlyFolder,
    DeadHoldersLockThatMayNotChange,
    FullDisk,
    NoFreeEntries,
};

struct LockCase {
    const char* name;
    LockFault fault;
    bool busy;        // told as another window at work
    const char* told; // what the cause says besides the path ("" for a busy lock)
    // Who looks at what, the message's last line, for a disk short of room or of free entries;
    // "" where the message says nothing of the disk.
    const char* check = "";
};

void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkLockCauses : public ::testing::TestWithParam<LockCase> {};

// The id of a process that has ended.
qint64 goneProcess() {
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished(-1);
    return p.processId() > 0 ? p.processId() : 999999;
}

} // namespace

TEST_P(WorkLockCauses, EachFailureNamesItsOwnCause) {
    const LockCase& c = GetParam();
    QTemporaryDir dir;
    const bool shortDisk = c.fault == LockFault::FullDisk || c.fault == LockFault::NoFreeEntries;
    SmallDisk disk(64 * 1024, c.fault == LockFault::NoFreeEntries ? 32 : 0);
    if (shortDisk && !disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QString folder = shortDisk ? disk.file(QStringLiteral("EDI_DATA_060"))
                                     : dir.filePath(QStringLiteral("EDI_DATA_060"));
    const QString lockFile = folder + QStringLiteral("/EDITEMP.LCK");
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    {
        QFile f(elsewhere + QStringLiteral("/keep.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    if (c.fault != LockFault::FileInPlaceOfFolder && c.fault != LockFault::MissingFolder) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    std::unique_ptr<ClaimWorkLock> holder;
    std::unique_ptr<ImmutablePath> readOnly;
    QString named = folder; // the path the cause must name
    switch (c.fault) {
    case LockFault::LiveHolder:
        holder = std::make_unique<ClaimWorkLock>(folder);
        ASSERT_TRUE(holder->TryLock());
        break;
    case LockFault::ReadOnlyFolder:
        readOnly = std::make_unique<ImmutablePath>(folder);
        break;
    case LockFault::FileInPlaceOfFolder: {
        QFile f(folder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
        break;
    }
    case LockFault::MissingFolder:
        break;
    case LockFault::FolderAtLockFile:
        ASSERT_TRUE(QDir().mkpath(lockFile + QStringLiteral("/inside")));
        named = lockFile;
        break;
    case LockFault::FifoAtLockFile:
        ASSERT_EQ(::mkfifo(QFile::encodeName(lockFile).constData(), 0600), 0);
        named = lockFile;
        break;
    case LockFault::LinkAtLockFile:
        ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/keep.txt"), lockFile));
        named = lockFile;
        break;
    case LockFault::DanglingLinkAtLockFile:
        ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/none"), lockFile));
        named = lockFile;
        break;
    case LockFault::FullDisk:
        disk.fill(0);
        break;
    case LockFault::NoFreeEntries:
        disk.fillEntries(0);
        break;
    case LockFault::DeadHoldersLockInReadOnlyFolder:
    case LockFault::DeadHoldersLockThatMayNotChange: {
        QFile f(lockFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(goneProcess()) + "\nedi060\n" +
                QSysInfo::machineHostName().toUtf8() + "\n");
        f.close();
        // A lock file that may not change is neither written in place nor removed: it cannot be
        // taken over.
        const bool lockItself = c.fault == LockFault::DeadHoldersLockThatMayNotChange;
        readOnly = std::make_unique<ImmutablePath>(lockItself ? lockFile : folder);
        if (lockItself)
            named = lockFile;
        break;
    }
    }
    if (readOnly && !readOnly->holds())
        GTEST_SKIP() << "this file system cannot make a folder that root cannot write";

    ClaimWorkLock lock(folder);
    EXPECT_FALSE(lock.TryLock());
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_EQ(lock.HeldElsewhere(), c.busy);
    const QString told = lock.RefusalMessage().join(QLatin1Char('\n'));
    // Read only where a plain file stands: a FIFO would keep the open waiting.
    const QByteArray leftLock = [&] {
        QFile f(lockFile);
        return QFileInfo(lockFile).isFile() && !QFileInfo(lockFile).isSymLink() &&
                       f.open(QIODevice::ReadOnly)
                   ? f.readAll()
                   : QByteArray();
    }();
    if (c.busy) {
        EXPECT_EQ(lock.RefusalMessage(), QStringList{ClaimWorkLock::BusyMessage()});
    } else {
        EXPECT_FALSE(told.contains(ClaimWorkLock::BusyMessage()));
        EXPECT_TRUE(told.contains(QStringLiteral("EDITEMP.LCK"))) << told.toStdString();
        EXPECT_TRUE(lock.Cause().contains(named)) << lock.Cause().toStdString();
        EXPECT_TRUE(lock.Cause().contains(QString::fromUtf8(c.told))) << lock.Cause().toStdString();
        // A disk short of room or of entries says who looks at it; no other cause does.
        if (*c.check)
            EXPECT_EQ(
                lock.RefusalMessage(),
                (QStringList{QStringLiteral("보험 청구 작업의 잠금 파일(EDITEMP.LCK)을 만들 수 "
                                            "없어 작업을 시작할 수 없습니다."),
                             lock.Cause(), QString::fromUtf8(c.check)}))
                << told.toStdString();
        else
            EXPECT_FALSE(told.contains(QStringLiteral("있는 디스크의"))) << told.toStdString();
    }
    readOnly.reset();

    // Nothing that stood there was opened, followed or removed.
    EXPECT_EQ(QFile(elsewhere + QStringLiteral("/keep.txt")).size(), 4);
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/none")));
    switch (c.fault) {
    case LockFault::FolderAtLockFile:
        EXPECT_TRUE(QFileInfo(lockFile + QStringLiteral("/inside")).isDir());
        break;
    case LockFault::FifoAtLockFile:
        EXPECT_EQ(FileCause::KindAt(lockFile), QStringLiteral("FIFO"));
        break;
    case LockFault::LinkAtLockFile:
    case LockFault::DanglingLinkAtLockFile:
        EXPECT_TRUE(QFileInfo(lockFile).isSymLink());
        break;
    case LockFault::FileInPlaceOfFolder:
        EXPECT_TRUE(QFileInfo(folder).isFile());
        break;
    case LockFault::DeadHoldersLockInReadOnlyFolder:
    case LockFault::DeadHoldersLockThatMayNotChange:
        EXPECT_TRUE(leftLock.endsWith("\nedi060\n" + QSysInfo::machineHostName().toUtf8() + "\n"))
            << "the dead holder's lock stays as it stood: " << leftLock.toStdString();
        break;
    default:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, WorkLockCauses,
    ::testing::Values(
        LockCase{"LiveHolder", LockFault::LiveHolder, true, ""},
        LockCase{"ReadOnlyFolder", LockFault::ReadOnlyFolder, false, "권한이 없습니다"},
        LockCase{"FileInPlaceOfFolder", LockFault::FileInPlaceOfFolder, false,
                 "모듈이 만들지 않은 파일"},
        LockCase{"MissingFolder", LockFault::MissingFolder, false, "폴더 또는 파일이 없습니다"},
        LockCase{"FolderAtLockFile", LockFault::FolderAtLockFile, false, "모듈이 만들지 않은 폴더"},
        LockCase{"FifoAtLockFile", LockFault::FifoAtLockFile, false, "모듈이 만들지 않은 FIFO"},
        LockCase{"LinkAtLockFile", LockFault::LinkAtLockFile, false,
                 "모듈이 만들지 않은 심볼릭 링크"},
        LockCase{"DanglingLinkAtLockFile", LockFault::DanglingLinkAtLockFile, false,
                 "모듈이 만들지 않은 심볼릭 링크"},
        LockCase{"DeadHoldersLockInReadOnlyFolder", LockFault::DeadHoldersLockInReadOnlyFolder,
                 false, "권한이 없습니다"},
        LockCase{"DeadHoldersLockThatMayNotChange", LockFault::DeadHoldersLockThatMayNotChange,
                 false, "권한이 없습니다"},
        LockCase{"FullDisk", LockFault::FullDisk, false, "디스크 공간이 부족합니다",
                 "병원 전산 담당자가 이 폴더가 있는 디스크의 빈 공간을 확인하십시오."},
        LockCase{"NoFreeEntries", LockFault::NoFreeEntries, false,
                 "디스크의 파일 항목이 부족합니다",
                 "병원 전산 담당자가 이 폴더가 있는 디스크의 남은 파일 항목 수를 확인하십시오."}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// ---- Lock files without a live holder, and a lock of another computer ----

namespace {

enum class Left { Empty, Garbled, ProcessGone, EmptyHeldByAStartingHolder, OtherComputer };

struct LeftCase {
    const char* name;
    Left left;
    bool taken; // taken over at once
    bool busy;  // told as another window at work
};

// Qt's own complaints about a lock file, caught while a test runs: the clerk is never shown them.
QStringList& QtWarnings() {
    static QStringList warnings;
    return warnings;
}

void CatchWarning(QtMsgType, const QMessageLogContext&, const QString& text) {
    QtWarnings() << text;
}

} // namespace

// A lock file that no live process of this computer holds is no reason to wait: an empty or
// garbled one (a holder killed between making it and writing its id) and one whose process is gone
// are taken over at once. One that a holder has just made and still fills holds the file's native
// lock and is busy; one that another computer made is that computer's, told with its name and
// since when, and left as it stands.
TEST(WorkLock, ALockFileWithoutALiveHolderIsTakenOverAndAnotherComputersIsTold) {
    const LeftCase cases[] = {
        {"empty", Left::Empty, true, false},
        {"garbled", Left::Garbled, true, false},
        {"its process gone", Left::ProcessGone, true, false},
        {"empty, held by a holder just starting", Left::EmptyHeldByAStartingHolder, false, true},
        {"another computer's", Left::OtherComputer, false, false},
    };
    for (const LeftCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ClaimWorkLock lock(dir.path());
        QFile file(lock.FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        switch (c.left) {
        case Left::Empty:
        case Left::EmptyHeldByAStartingHolder:
            break;
        case Left::Garbled:
            file.write("\x01\x02 not a holder\n");
            break;
        case Left::ProcessGone:
            file.write(QByteArray::number(goneProcess()) + "\nedi060\n" +
                       QSysInfo::machineHostName().toUtf8() + "\n");
            break;
        case Left::OtherComputer:
            file.write("4321\nedi060\nreception-pc\n");
            break;
        }
        file.close();
        int holder = -1;
        if (c.left == Left::EmptyHeldByAStartingHolder) {
            holder = ::open(QFile::encodeName(lock.FilePath()).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        const QByteArray before = [&] {
            QFile f(lock.FilePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        EXPECT_EQ(lock.TryLock(), c.taken);
        EXPECT_EQ(lock.HeldElsewhere(), c.busy);
        if (holder >= 0)
            ::close(holder);
        if (c.taken) {
            lock.Unlock();
            EXPECT_FALSE(QFileInfo::exists(lock.FilePath()));
            continue;
        }
        // Left as it stood.
        QFile after(lock.FilePath());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before);
        const QString told = lock.RefusalMessage().join(QLatin1Char('\n'));
        if (c.left == Left::OtherComputer) {
            EXPECT_EQ(lock.HeldByOtherComputer().strHost, QStringLiteral("reception-pc"));
            EXPECT_TRUE(lock.HeldByOtherComputer().since.isValid());
            EXPECT_FALSE(told.contains(ClaimWorkLock::BusyMessage()));
            EXPECT_TRUE(told.contains(QStringLiteral("다른 컴퓨터(reception-pc)")))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("전산 담당자가 잠금 파일을 지운")))
                << told.toStdString();
            EXPECT_EQ(told.count(lock.FilePath()), 1) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("이(가)")));
        }
    }
}

// A folder that takes files but never gives one up (the append-only attribute) would keep the
// lock file for good after the work: refused before the lock is made, with the folder named and
// none of Qt's own complaints about its lock file.
TEST(WorkLock, AFolderThatKeepsItsFilesIsRefusedBeforeTheLockIsMade) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("EDI_DATA_060"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ImmutablePath appendOnly(folder, ImmutablePath::Attribute::AppendOnly);
    if (!appendOnly.holds())
        GTEST_SKIP() << "the append-only attribute cannot be set here (root on ext4 or tmpfs)";
    QtWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(CatchWarning);
    {
        ClaimWorkLock lock(folder);
        EXPECT_FALSE(lock.TryLock());
        EXPECT_FALSE(lock.HeldElsewhere());
        EXPECT_TRUE(lock.Cause().contains(QStringLiteral("추가 전용")))
            << lock.Cause().toStdString();
        EXPECT_EQ(lock.Cause().count(folder), 1) << lock.Cause().toStdString();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(QtWarnings().isEmpty()) << QtWarnings().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/EDITEMP.LCK")));
}

// A disk that loses what is appended to a file it had closed (fusefat, under whatever name it is
// mounted) damages the databases SQLite grows on it: the claim work does not start with the
// component folder or EDI_DATA_060 there, as the wizard takes it (EDI_DATA_060 made private, then
// the lock), says which folder, the disk as the mount table names it and who acts, and leaves
// nothing on that disk: no EDI_DATA_060, no lock file, no probe.
TEST(WorkLock, FoldersOnAFusefatDiskAreRefusedBeforeAnythingIsMade) {
    using Mount = FatDisk::Mount;
    QTemporaryDir elsewhere;
    const QByteArray home = qgetenv("EDI060_HOME");
    const auto restore = qScopeGuard([&] {
        if (home.isNull())
            qunsetenv("EDI060_HOME");
        else
            qputenv("EDI060_HOME", home);
    });
    for (const Mount mount : {Mount::Fusefat, Mount::LinkNamedFatfs, Mount::SubtypeVfat}) {
        for (const bool homeOnFat : {false, true}) {
            SCOPED_TRACE(std::string(FatDisk::NameOf(mount)) +
                         (homeOnFat ? ", the component folder on it" : ", EDI_DATA_060 on it"));
            FatDisk::Options options;
            options.mount = mount;
            FatDisk disk(options);
            if (!disk.mounted())
                GTEST_SKIP() << "no FAT disk can be mounted here";
            // EDI_DATA_060 on the FAT disk is a folder an administrator made there; with the
            // component folder there it is the run's to make.
            const QString fatData = disk.file(QStringLiteral("EDI_DATA_060"));
            if (!homeOnFat)
                ASSERT_TRUE(QDir().mkpath(fatData));
            const QString home = homeOnFat ? disk.path() : elsewhere.path();
            qputenv("EDI060_HOME", QFile::encodeName(home));
            const QString dataFolder =
                homeOnFat ? ComponentHome::pathOf(home, QStringLiteral("EDI_DATA_060")) : fatData;
            const QStringList before =
                QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            {
                EXPECT_EQ(ComponentHome::makePrivateFolder(dataFolder), !homeOnFat);
                ClaimWorkLock lock(dataFolder);
                EXPECT_FALSE(lock.TryLock());
                EXPECT_FALSE(lock.IsLocked());
                EXPECT_FALSE(lock.HeldElsewhere());
                const QString told = lock.RefusalMessage().join(QLatin1Char('\n'));
                EXPECT_TRUE(told.contains(QStringLiteral("이 폴더가 있는 디스크(%1)는 파일 끝에 "
                                                         "덧붙인 내용을 잃어")
                                              .arg(FatDisk::KindOf(mount))) &&
                            told.contains(QStringLiteral("청구 작업을 시작하지 않았습니다")) &&
                            told.contains(QStringLiteral("병원 전산 담당자가")) &&
                            told.endsWith(homeOnFat ? disk.path() : fatData))
                    << told.toStdString();
            }
            EXPECT_EQ(
                QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                before);
            if (!homeOnFat)
                EXPECT_EQ(
                    QDir(fatData).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                    QStringList());
        }
    }
}

// A disk without hard links nor a rename that refuses a taken name (a FAT disk) gets the lock file
// made at its name, its lines written at once: it is held there as anywhere, a second taker is
// told someone is at work, and nothing its maker made under a name of its own stays beside it.
TEST(WorkLock, OnADiskWithoutHardLinksTheLockIsMadeAtItsName) {
    FatDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no FAT disk can be mounted here";
    using Outcome = ClaimWorkLock::Outcome;
    const QString name = QStringLiteral("EDITEMP.LCK");
    const GuardedFolder folder = GuardedFolder::Open(disk.path());
    ASSERT_TRUE(folder.isOpen());
    HeldLockFile first;
    const ClaimWorkLock::Taking taking = ClaimWorkLock::TakeLockFile(first, folder, name);
    ASSERT_EQ(taking.outcome, Outcome::Taken) << taking.strCause.toStdString();
    QByteArray lines;
    EXPECT_TRUE(folder.ReadFile(name, lines));
    EXPECT_EQ(lines, ClaimWorkLock::OwnLines());
    const auto names = [&] {
        return QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    EXPECT_EQ(names(), QStringList{name});

    HeldLockFile second;
    EXPECT_EQ(ClaimWorkLock::TakeLockFile(second, folder, name).outcome, Outcome::HeldHere);
    first.Unlock();
    EXPECT_EQ(names(), QStringList());
    EXPECT_EQ(ClaimWorkLock::TakeLockFile(second, folder, name).outcome, Outcome::Taken);
    second.Unlock();
    EXPECT_EQ(names(), QStringList());
}
