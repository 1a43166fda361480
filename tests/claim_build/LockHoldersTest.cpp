#include "claim_build/ClaimWorkLock.h"
#include "claim_output/SamFileSet.h"
#include "platform/GuardedFolder.h"
#include "platform/LocalProcess.h"
#include "platform/SystemIds.h"
#include "support/FatDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char* const kHoldEnv = "EDI060_LOCK_HOLD";
const char* const kWaitEnv = "EDI060_LOCK_WAIT";
const char* const kDieEnv = "EDI060_LOCK_DIE_AT";
const char* const kDieCountEnv = "EDI060_LOCK_DIE_COUNT";

// A test row's native locks: the system's own.
constexpr int kSystemsOwn = -1;

// A machine id no computer here has.
const QByteArray kOtherMachine("0123456789abcdef0123456789abcdef");
// The machine id a test gives this computer.
const QByteArray kThisMachine("fedcba9876543210fedcba9876543210");

} // namespace

// Run only as a child of the tests below: holds the lock file EDI060_LOCK_HOLD names (when set)
// as the module takes it, says so on its output and lives until its input is closed.
TEST(LockHolderHelper, HoldUntilTheInputCloses) {
    if (qEnvironmentVariableIsEmpty(kWaitEnv))
        GTEST_SKIP() << "only run as a child process";
    HeldLockFile lock;
    const QString file = qEnvironmentVariable(kHoldEnv);
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        const GuardedFolder folder = GuardedFolder::Open(info.path());
        if (ClaimWorkLock::TakeLockFile(lock, folder, info.fileName()).outcome !=
            ClaimWorkLock::Outcome::Taken)
            std::_Exit(3);
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    lock.Unlock();
    std::_Exit(0);
}

// Run only as a child of the tests below: takes the lock file EDI060_LOCK_HOLD names and ends at
// once, as a killed run would, when it comes to the step EDI060_LOCK_DIE_AT gives (the
// EDI060_LOCK_DIE_COUNT-th time it comes, the first unless set).
TEST(LockHolderHelper, DieAtAStep) {
    if (qEnvironmentVariableIsEmpty(kDieEnv))
        GTEST_SKIP() << "only run as a child process";
    const auto dieAt = static_cast<ClaimWorkLock::Step>(qEnvironmentVariableIntValue(kDieEnv));
    const int count = std::max(1, qEnvironmentVariableIntValue(kDieCountEnv));
    ClaimWorkLock::TestHook() = [dieAt, count, seen = 0](ClaimWorkLock::Step step) mutable {
        if (step == dieAt && ++seen == count)
            std::_Exit(0);
    };
    const QFileInfo info(qEnvironmentVariable(kHoldEnv));
    const GuardedFolder folder = GuardedFolder::Open(info.path());
    HeldLockFile lock;
    ClaimWorkLock::TakeLockFile(lock, folder, info.fileName());
    std::_Exit(3);
}

namespace {

// A child process of this program, living until the object goes; holding the lock file when one
// is given.
class LiveProcess {
public:
    explicit LiveProcess(const QString& holdFile = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWaitEnv), QStringLiteral("1"));
        env.insert(QString::fromLatin1(kHoldEnv), holdFile);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=LockHolderHelper.*")});
        if (!m_process.waitForStarted(-1))
            return;
        // The test program tells what it runs first; the helper's word comes after.
        while (!m_ready && (m_process.canReadLine() || m_process.waitForReadyRead(-1)))
            m_ready = m_process.readLine().startsWith("ready");
    }
    ~LiveProcess() {
        m_process.closeWriteChannel();
        m_process.waitForFinished(-1);
    }
    bool ready() const { return m_ready; }
    qint64 pid() const { return m_process.processId(); }
    // Ends it at once, as a kill does: a lock it holds stays as it stood.
    void Kill() {
        m_process.kill();
        m_process.waitForFinished(-1);
    }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Another program (sleep), living until the object goes.
class OtherProgram {
public:
    OtherProgram() {
        m_process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        m_process.waitForStarted(-1);
    }
    ~OtherProgram() {
        m_process.kill();
        m_process.waitForFinished(-1);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// The id of a process that has ended.
qint64 goneProcess() {
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished(-1);
    return p.processId() > 0 ? p.processId() : 999999;
}

// A lock file's bytes as QLockFile writes them, for the process pid of this program's name, in
// this boot unless another boot id is given.
QByteArray lockBytes(qint64 pid, const QByteArray& machineId,
                     const QByteArray& bootId = ClaimWorkLock::ThisBootId()) {
    return QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + machineId + '\n' + bootId + '\n';
}

// The same as this version writes them: with the moment the process started, in clock ticks
// since the boot.
QByteArray lockBytesStarted(qint64 pid, qint64 startTicks) {
    return lockBytes(pid, ClaimWorkLock::ThisMachineId()) + QByteArray::number(startTicks) + '\n';
}

// The lines of a lock file with another process number in place of the one written.
QByteArray withPid(const QByteArray& lines, qint64 pid) {
    return QByteArray::number(pid) + lines.mid(lines.indexOf('\n'));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// Sets the file's time of change an hour back, where QLockFile's own age-based take-over would
// see it as long stale.
void makeHourOld(const QString& path) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Either lock as the claim work meets it: EDITEMP.LCK through ClaimWorkLock, the hand-over's
// lock through SamFileSet::HandOver.
enum class Which { ClaimWork, HandOver };

const char* whichName(Which which) {
    return which == Which::ClaimWork ? "EDITEMP.LCK" : "the hand-over's lock";
}

// One taker of either lock in a folder of its own.
class Taker {
public:
    Taker(Which which, const QString& folder) : m_which(which), m_folder(folder) {}

    // The lock file's path (its folder made).
    static QString LockFile(Which which, const QString& folder) {
        if (which == Which::ClaimWork)
            return ClaimWorkLock(folder).FilePath();
        const QString staging = QDir(folder).filePath(SamFileSet::kStagingFolder);
        QDir().mkpath(staging);
        return staging + QStringLiteral("/lock");
    }

    bool Take() {
        if (m_which == Which::ClaimWork) {
            m_claimWork = std::make_unique<ClaimWorkLock>(m_folder);
            const bool taken = m_claimWork->TryLock();
            m_told = m_claimWork->RefusalMessage().join(QLatin1Char('\n'));
            return taken;
        }
        m_handOver = std::make_unique<SamFileSet::HandOver>();
        m_told.clear();
        return m_handOver->Take(m_folder, QString(), &m_told);
    }
    bool Holds() const {
        return m_claimWork ? m_claimWork->IsLocked() : m_handOver && m_handOver->IsTaken();
    }
    // Told as another window or program at work (as where the native locks work: no path but
    // the hand-over's input folder).
    bool ToldBusy() const {
        return m_which == Which::ClaimWork
                   ? m_claimWork->HeldElsewhere() && m_told == ClaimWorkLock::BusyMessage()
                   : m_told == ClaimWorkLock::BusyMessage(ClaimWorkLock::Which::HandOver, m_folder);
    }
    // Told as another window or program at work, with the path of the lock file that says so
    // (a disk whose native locks fail).
    bool ToldBusyAt(const QString& lockFile) const {
        const auto which = m_which == Which::ClaimWork ? ClaimWorkLock::Which::ClaimWork
                                                       : ClaimWorkLock::Which::HandOver;
        return (!m_claimWork || m_claimWork->HeldElsewhere()) &&
               m_told == ClaimWorkLock::BusyMessage(which, m_folder, lockFile) &&
               m_told.count(lockFile) == 1;
    }
    // Told, on a disk whose native locks fail, that the lock file was left and is left for the
    // technician, its path named once: not that someone is at work, nor that it cannot be made.
    bool ToldLeftBehindAt(const QString& lockFile) const {
        const QString heading =
            m_which == Which::ClaimWork
                ? QStringLiteral(
                      "보험 청구 작업의 잠금 파일(EDITEMP.LCK)이 남아 있어 작업을 시작할 "
                      "수 없습니다.")
                : QStringLiteral("청구 파일을 넘기는 작업의 잠금 파일이 남아 있습니다.");
        return m_told.startsWith(heading) &&
               m_told.contains(QStringLiteral("파일 잠금을 지원하지 않아")) &&
               m_told.contains(
                   QStringLiteral("병원 전산 담당자가 잠금 파일을 지운 뒤에 다시 진행하십시오")) &&
               m_told.count(lockFile) == 1 && !m_told.contains(QStringLiteral("진행 중")) &&
               !m_told.contains(QStringLiteral("넘기는 중")) &&
               !m_told.contains(QStringLiteral("만들 수 없")) &&
               (!m_claimWork || !m_claimWork->HeldElsewhere());
    }
    const QString& Told() const { return m_told; }
    void Release() {
        m_claimWork.reset();
        m_handOver.reset();
    }

private:
    Which m_which;
    QString m_folder;
    std::unique_ptr<ClaimWorkLock> m_claimWork;
    std::unique_ptr<SamFileSet::HandOver> m_handOver;
    QString m_told;
};

// The test hook set for one test, cleared when it goes.
class HookFor {
public:
    explicit HookFor(std::function<void(ClaimWorkLock::Step)> hook) {
        ClaimWorkLock::TestHook() = std::move(hook);
    }
    ~HookFor() { ClaimWorkLock::TestHook() = nullptr; }
    HookFor(const HookFor&) = delete;
    HookFor& operator=(const HookFor&) = delete;
};

// This computer's machine id as the lock sees it, for one test (empty: a computer without one).
class MachineIdFor {
public:
    explicit MachineIdFor(const QByteArray& id) {
        ClaimWorkLock::TestMachineId() = [id] { return id; };
    }
    ~MachineIdFor() { ClaimWorkLock::TestMachineId() = nullptr; }
    MachineIdFor(const MachineIdFor&) = delete;
    MachineIdFor& operator=(const MachineIdFor&) = delete;
};

// The device and inode of the file at path (zeros when none).
std::pair<dev_t, ino_t> identityOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0};
    return {st.st_dev, st.st_ino};
}

// A file kept open for one test, so that the system gives its number to no other file while the
// test compares what stands at its name with it (ext4 and tmpfs give a file made after a removal
// the removed one's number at once).
class KeptOpen {
public:
    explicit KeptOpen(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~KeptOpen() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    KeptOpen(const KeptOpen&) = delete;
    KeptOpen& operator=(const KeptOpen&) = delete;
    // Whether the file at path is still this very file.
    bool StandsAt(const QString& path) const {
        struct stat st {};
        return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_nlink > 0 &&
               identityOf(path) == std::pair<dev_t, ino_t>{st.st_dev, st.st_ino};
    }

private:
    int m_fd;
};

// What the native locks of every lock file answer for one test: 0 grants each (a share whose
// native locks do not pass between computers), ENOLCK refuses each (a share without its lock
// service).
class NativeLocksAnswer {
public:
    explicit NativeLocksAnswer(int err) {
        ClaimWorkLock::TestNativeLock() = [err](int) { return err; };
    }
    ~NativeLocksAnswer() { ClaimWorkLock::TestNativeLock() = nullptr; }
    NativeLocksAnswer(const NativeLocksAnswer&) = delete;
    NativeLocksAnswer& operator=(const NativeLocksAnswer&) = delete;
};

// The second look at a lock file without lines comes at once for one test: what happens meanwhile
// is done at the step Unfinished.
class SecondLookAtOnce {
public:
    SecondLookAtOnce() : m_wait(ClaimWorkLock::UnfinishedLookMs()) {
        ClaimWorkLock::UnfinishedLookMs() = 0;
    }
    ~SecondLookAtOnce() { ClaimWorkLock::UnfinishedLookMs() = m_wait; }
    SecondLookAtOnce(const SecondLookAtOnce&) = delete;
    SecondLookAtOnce& operator=(const SecondLookAtOnce&) = delete;

private:
    int m_wait;
};

// The process's umask for one test.
class UmaskFor {
public:
    explicit UmaskFor(mode_t mask) : m_before(::umask(mask)) {}
    ~UmaskFor() { ::umask(m_before); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;

private:
    mode_t m_before;
};

// Every name in folder (hidden ones too) but the given ones.
QStringList namesIn(const QString& folder, const QStringList& but = {}) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : but)
        names.removeAll(name);
    return names;
}

} // namespace

// What the module's lock and an older version's QLockFile write here are both read as this
// computer's lock of this process: the judging reads the lines QLockFile writes, machine id
// included, and the module writes the same lines.
TEST(LockHolders, ALockFileOfThisProcessIsReadAsThisComputersAndThisProcesss) {
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "QLockFile" : "the module's lock");
        QTemporaryDir dir;
        QLockFile qtLock(dir.filePath("lock"));
        HeldLockFile lock;
        if (older) {
            ASSERT_TRUE(qtLock.tryLock(0));
        } else {
            const GuardedFolder folder = GuardedFolder::Open(dir.path());
            ASSERT_EQ(ClaimWorkLock::TakeLockFile(lock, folder, "lock").outcome,
                      ClaimWorkLock::Outcome::Taken);
            EXPECT_EQ(lock.FilePath(), dir.filePath("lock"));
        }
        const QByteArray bytes = readFile(dir.filePath("lock"));
        ClaimWorkLock::Holder holder;
        ASSERT_TRUE(ClaimWorkLock::ReadHolder(bytes, holder));
        EXPECT_EQ(holder.pid, QCoreApplication::applicationPid());
        EXPECT_EQ(holder.strHost, QSysInfo::machineHostName());
        // QLockFile reads D-Bus's copy of the machine id first, the module systemd's own.
        EXPECT_EQ(holder.machineId,
                  older ? QSysInfo::machineUniqueId() : ClaimWorkLock::ThisMachineId());
        EXPECT_TRUE(ClaimWorkLock::IsThisComputer(holder));
        if (!older) {
            EXPECT_EQ(bytes, ClaimWorkLock::OwnLines());
            EXPECT_EQ(bytes.split('\n').value(1), QCoreApplication::applicationName().toUtf8());
            EXPECT_EQ(bytes.split('\n').value(4), ClaimWorkLock::ThisBootId());
        }
    }
}

// Which computer a lock names: a lock naming a machine id is this computer's only when this
// computer has that very id (computers cloned from one image share their host name; a computer
// without an id cannot tell its own lock from a clone's), a lock naming none is told by the host
// name.
TEST(LockHolders, TheMachineIdDecidesWhichComputerALockIs) {
    const QByteArray ours = kThisMachine;
    const QString host = QSysInfo::machineHostName();
    const struct {
        const char* name;
        QByteArray here; // this computer's machine id
        QString host;
        QByteArray machineId;
        bool isHere;
    } cases[] = {
        {"this host, this machine", ours, host, ours, true},
        {"this host, another machine (a clone)", ours, host, kOtherMachine, false},
        {"a renamed host, this machine", ours, QStringLiteral("renamed-pc"), ours, true},
        {"another host, no machine id", ours, QStringLiteral("reception-pc"), {}, false},
        {"this host, no machine id", ours, host, {}, true},
        {"no host, no machine id", ours, QString(), {}, true},
        {"this host, a machine id, on a computer without one", {}, host, ours, false},
        {"no host, a machine id, on a computer without one", {}, QString(), ours, false},
        {"this host, no machine id, on a computer without one", {}, host, {}, true},
        {"another host, no machine id, on a computer without one",
         {},
         QStringLiteral("reception-pc"),
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MachineIdFor machine(c.here);
        ClaimWorkLock::Holder holder;
        holder.pid = 4321;
        holder.strHost = c.host;
        holder.machineId = c.machineId;
        EXPECT_EQ(ClaimWorkLock::IsThisComputer(holder), c.isHere);
    }
}

namespace {

enum class Stands {
    AnotherMachineThisHost, // a clone's lock on a shared disk, its process gone here
    MachineIdHereNone,      // a lock naming a machine id, on a computer without one
    OwnPidUnheld,           // this very process named, the file's native lock held by no one
    LiveNamesakeUnheld,     // a live process of this program's name, without the native lock
    LiveHolder,             // another process holding the lock
};

struct HolderCase {
    const char* name;
    Stands stands;
    bool hourOld;
    enum { Taken, OtherComputer, Busy } told;
};

} // namespace

// Who holds a lock decides, for both locks: a live holder on this computer holds the file's
// native lock; a lock whose named process holds none has no holder, whatever process that is, and
// is taken over in place (the very file, never removed); a lock of another machine is never taken
// over, even with this computer's host name, nor one naming a machine id on a computer without
// one, and neither it nor a live holder's lock is taken over for its age.
TEST(LockHolders, ALockIsJudgedByWhoHoldsIt) {
    const HolderCase cases[] = {
        {"another machine id with this host name", Stands::AnotherMachineThisHost, false,
         HolderCase::OtherComputer},
        {"another machine id with this host name, an hour old", Stands::AnotherMachineThisHost,
         true, HolderCase::OtherComputer},
        {"a machine id with this host name, on a computer without one", Stands::MachineIdHereNone,
         false, HolderCase::OtherComputer},
        {"the run's own pid, held by no one", Stands::OwnPidUnheld, false, HolderCase::Taken},
        {"a live process of this program's name, not holding it", Stands::LiveNamesakeUnheld, false,
         HolderCase::Taken},
        {"a live holder in another process", Stands::LiveHolder, false, HolderCase::Busy},
        {"a live holder in another process, an hour old", Stands::LiveHolder, true,
         HolderCase::Busy},
    };
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const HolderCase& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": " + c.name);
            QTemporaryDir dir;
            const QString lockFile = Taker::LockFile(which, dir.path());
            std::optional<LiveProcess> other;
            std::optional<MachineIdFor> machine;
            switch (c.stands) {
            case Stands::AnotherMachineThisHost:
                writeFile(lockFile, lockBytes(goneProcess(), kOtherMachine));
                break;
            case Stands::MachineIdHereNone:
                writeFile(lockFile, lockBytes(goneProcess(), kThisMachine));
                machine.emplace(QByteArray());
                break;
            case Stands::OwnPidUnheld:
                writeFile(lockFile, lockBytes(QCoreApplication::applicationPid(),
                                              ClaimWorkLock::ThisMachineId()));
                break;
            case Stands::LiveNamesakeUnheld:
                other.emplace();
                ASSERT_TRUE(other->ready());
                writeFile(lockFile, lockBytes(other->pid(), ClaimWorkLock::ThisMachineId()));
                break;
            case Stands::LiveHolder:
                other.emplace(lockFile);
                ASSERT_TRUE(other->ready());
                break;
            }
            if (c.hourOld)
                makeHourOld(lockFile);
            const QByteArray before = readFile(lockFile);
            const QDateTime since = QFileInfo(lockFile).lastModified();
            const KeptOpen found(lockFile);

            Taker taker(which, dir.path());
            EXPECT_EQ(taker.Take(), c.told == HolderCase::Taken) << taker.Told().toStdString();
            if (c.told == HolderCase::Taken) {
                EXPECT_TRUE(taker.Holds());
                EXPECT_TRUE(found.StandsAt(lockFile)) << "taken over in place, not replaced";
                EXPECT_EQ(readFile(lockFile), ClaimWorkLock::OwnLines());
                // Held for real now: a second taker is told busy.
                Taker second(which, dir.path());
                EXPECT_FALSE(second.Take());
                EXPECT_TRUE(second.ToldBusy()) << second.Told().toStdString();
                continue;
            }
            EXPECT_FALSE(taker.Holds());
            EXPECT_EQ(readFile(lockFile), before) << "the lock stays as it stood";
            EXPECT_EQ(QFileInfo(lockFile).lastModified(), since);
            if (c.told == HolderCase::Busy) {
                EXPECT_TRUE(taker.ToldBusy()) << taker.Told().toStdString();
                continue;
            }
            const QString told = taker.Told();
            EXPECT_FALSE(taker.ToldBusy());
            EXPECT_TRUE(told.contains(QStringLiteral("이 컴퓨터와 이름이 같은 다른 컴퓨터(%1)가")
                                          .arg(QSysInfo::machineHostName())))
                << told.toStdString();
            EXPECT_TRUE(told.contains(since.toString(QStringLiteral("yyyy-MM-dd HH:mm"))))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("병원 전산 담당자가 잠금 파일을 지운")))
                << told.toStdString();
            EXPECT_EQ(told.count(lockFile), 1) << told.toStdString();
        }
    }
}

namespace {

enum class Meanwhile {
    SecondTakerTakesItWhole, // another run takes the same dead lock at that very moment
    LiveLockSwappedIn,       // the dead lock removed and a live holder's made at its name
};

} // namespace

// Two runs meeting one dead lock: between one judging it stale and removing it, the other runs
// its whole taking, or the dead lock is removed and a live holder's lock made in its place. One
// of them holds the lock afterwards, the other is told busy, and the file at the name is the
// holder's.
TEST(LockHolders, TwoTakersOfOneDeadLockNeverBothHoldIt) {
    const struct {
        const char* name;
        Meanwhile meanwhile;
    } cases[] = {
        {"a second taker takes it whole", Meanwhile::SecondTakerTakesItWhole},
        {"a live lock swapped in", Meanwhile::LiveLockSwappedIn},
    };
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": " + c.name);
            QTemporaryDir dir;
            const QString lockFile = Taker::LockFile(which, dir.path());
            writeFile(lockFile, lockBytes(goneProcess(), ClaimWorkLock::ThisMachineId()));

            Taker first(which, dir.path());
            Taker second(which, dir.path());
            // An older version's holder making its lock at the name.
            const auto swapped = std::make_unique<QLockFile>(lockFile);
            bool secondTook = false;
            bool came = false;
            HookFor hook([&](ClaimWorkLock::Step step) {
                if (step != ClaimWorkLock::Step::Judged || came)
                    return;
                came = true;
                if (c.meanwhile == Meanwhile::SecondTakerTakesItWhole) {
                    secondTook = second.Take();
                } else {
                    ASSERT_TRUE(QFile::remove(lockFile));
                    ASSERT_TRUE(swapped->tryLock(0));
                }
            });
            const bool firstTook = first.Take();
            ASSERT_TRUE(came) << "the dead lock was judged stale";

            if (c.meanwhile == Meanwhile::SecondTakerTakesItWhole) {
                EXPECT_NE(firstTook, secondTook) << "exactly one holds the lock";
                EXPECT_TRUE(firstTook ? second.ToldBusy() : first.ToldBusy())
                    << first.Told().toStdString() << " / " << second.Told().toStdString();
                EXPECT_NE(first.Holds(), second.Holds());
            } else {
                EXPECT_FALSE(firstTook) << "the live lock swapped in was not removed";
                EXPECT_TRUE(first.ToldBusy()) << first.Told().toStdString();
                EXPECT_TRUE(swapped->isLocked());
                ClaimWorkLock::Holder holder;
                EXPECT_TRUE(ClaimWorkLock::ReadHolder(readFile(lockFile), holder));
                EXPECT_EQ(holder.pid, QCoreApplication::applicationPid());
                swapped->unlock();
            }
            // The holder of the lock ends its work: the lock is free for the next run.
            first.Release();
            second.Release();
            Taker next(which, dir.path());
            EXPECT_TRUE(next.Take()) << next.Told().toStdString();
        }
    }
}

namespace {

// What happens while one taker or holder stands at a step of its own.
enum class Meets {
    TakerTakesAndKeeps,     // a maker between making the file and its native lock: a taker takes it
    TakerTakesAndGivesBack, // ... and gives it back before the maker goes on
    TakerWhileUnlocking,    // a holder giving back, its file still there: a taker looks
    TakerAfterRemoval,      // a holder giving back, its file removed, its native lock still held
    HolderGoesAfterOpen,    // a taker opened the holder's file; the holder gives back wholly
    HolderGoesAndAnotherTakes, // ... and a third taker takes the lock anew meanwhile
};

struct MeetCase {
    const char* name;
    ClaimWorkLock::Step step; // the step the first one stands at
    Meets meets;
    bool firstHolds; // the first one holds the lock afterwards
};

} // namespace

// One holder at every moment, for both locks, wherever a maker, taker or holder is held up: a maker
// that finds its empty file taken before it locked it never goes on, a holder removes its file
// before it gives back the native lock, and a taker that gets the native lock of a file that is
// no longer the one at the name looks again. The file a taker holds is never removed by another.
TEST(LockHolders, AMakerOrHolderHeldUpMidwayLeavesOneHolder) {
    using Step = ClaimWorkLock::Step;
    const MeetCase cases[] = {
        {"maker held before its native lock, a taker takes and keeps it", Step::Made,
         Meets::TakerTakesAndKeeps, false},
        {"maker held before its native lock, a taker takes and gives it back", Step::Made,
         Meets::TakerTakesAndGivesBack, true},
        {"holder giving back, its file still there", Step::Unlocking, Meets::TakerWhileUnlocking,
         false},
        {"holder giving back, its file removed, its native lock still held", Step::Removed,
         Meets::TakerAfterRemoval, false},
        {"a taker opened the file, the holder gives back", Step::Opened, Meets::HolderGoesAfterOpen,
         true},
        {"a taker opened the file, the holder gives back and a third takes it", Step::Opened,
         Meets::HolderGoesAndAnotherTakes, false},
    };
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const MeetCase& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": " + c.name);
            QTemporaryDir dir;
            const QString lockFile = Taker::LockFile(which, dir.path());
            Taker first(which, dir.path());
            Taker holder(which, dir.path());
            Taker third(which, dir.path());
            const bool firstTakes = c.step != Step::Unlocking && c.step != Step::Removed;
            if (!firstTakes || c.step == Step::Opened) {
                ASSERT_TRUE(holder.Take()) << holder.Told().toStdString();
            }
            bool came = false;
            bool thirdTook = false;
            bool thirdHeldThen = false;
            bool fileThen = false; // the lock file stood at the name when the step came
            HookFor hook([&](ClaimWorkLock::Step step) {
                if (step != c.step || came)
                    return;
                came = true;
                fileThen = QFileInfo::exists(lockFile);
                switch (c.meets) {
                case Meets::TakerTakesAndKeeps:
                case Meets::TakerWhileUnlocking:
                case Meets::TakerAfterRemoval:
                    thirdTook = third.Take();
                    break;
                case Meets::TakerTakesAndGivesBack:
                    thirdTook = third.Take();
                    thirdHeldThen = third.Holds();
                    third.Release();
                    break;
                case Meets::HolderGoesAfterOpen:
                    holder.Release();
                    break;
                case Meets::HolderGoesAndAnotherTakes:
                    holder.Release();
                    thirdTook = third.Take();
                    break;
                }
            });
            bool firstTook = false;
            if (firstTakes)
                firstTook = first.Take();
            else
                holder.Release();
            ASSERT_TRUE(came) << "the step was reached";

            switch (c.meets) {
            case Meets::TakerTakesAndKeeps:
                EXPECT_TRUE(thirdTook) << third.Told().toStdString();
                EXPECT_FALSE(firstTook) << "a maker whose native lock was taken never goes on";
                EXPECT_TRUE(first.ToldBusy()) << first.Told().toStdString();
                break;
            case Meets::TakerTakesAndGivesBack:
                EXPECT_TRUE(thirdTook && thirdHeldThen) << third.Told().toStdString();
                EXPECT_TRUE(firstTook) << first.Told().toStdString();
                break;
            case Meets::TakerWhileUnlocking:
                EXPECT_TRUE(fileThen);
                EXPECT_FALSE(thirdTook) << "the holder still holds it";
                EXPECT_TRUE(third.ToldBusy()) << third.Told().toStdString();
                EXPECT_FALSE(holder.Holds());
                EXPECT_FALSE(QFileInfo::exists(lockFile)) << "its holder removed it";
                break;
            case Meets::TakerAfterRemoval:
                EXPECT_FALSE(fileThen) << "removed before the native lock is given back";
                EXPECT_TRUE(thirdTook) << third.Told().toStdString();
                EXPECT_FALSE(holder.Holds());
                break;
            case Meets::HolderGoesAfterOpen:
                EXPECT_TRUE(firstTook) << first.Told().toStdString();
                break;
            case Meets::HolderGoesAndAnotherTakes:
                EXPECT_TRUE(thirdTook) << third.Told().toStdString();
                EXPECT_FALSE(firstTook) << "the file it opened was no longer the lock";
                EXPECT_TRUE(first.ToldBusy()) << first.Told().toStdString();
                break;
            }
            // Exactly one holds the lock now, and its file stands at the name with its lines.
            const int holders = int(first.Holds()) + int(holder.Holds()) + int(third.Holds());
            EXPECT_LE(holders, 1);
            EXPECT_EQ(first.Holds(), c.firstHolds);
            if (holders == 1) {
                EXPECT_TRUE(QFileInfo(lockFile).isFile()) << "the holder's file was not removed";
                EXPECT_EQ(readFile(lockFile), ClaimWorkLock::OwnLines());
                Taker next(which, dir.path());
                EXPECT_FALSE(next.Take());
                EXPECT_TRUE(next.ToldBusy()) << next.Told().toStdString();
            }
            // Given back by all: free for the next run, nothing left at the name.
            first.Release();
            holder.Release();
            third.Release();
            EXPECT_FALSE(QFileInfo::exists(lockFile));
            Taker next(which, dir.path());
            EXPECT_TRUE(next.Take()) << next.Told().toStdString();
        }
    }
}

// A lock of another machine made at the moment a taker found the name free: the taking must not
// remove or replace it (its process is gone here and the file an hour old), and the taker tells it
// as another computer's; no lock.rmlock is made beside it.
TEST(LockHolders, AnotherComputersLockAppearingAtTheLastMomentIsNeverRemoved) {
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        SCOPED_TRACE(whichName(which));
        QTemporaryDir dir;
        const QString lockFile = Taker::LockFile(which, dir.path());
        const QByteArray planted = lockBytes(goneProcess(), kOtherMachine);
        bool came = false;
        HookFor hook([&](ClaimWorkLock::Step step) {
            if (step != ClaimWorkLock::Step::BeforeTake || came)
                return;
            came = true;
            writeFile(lockFile, planted);
            makeHourOld(lockFile);
        });
        Taker taker(which, dir.path());
        EXPECT_FALSE(taker.Take());
        ASSERT_TRUE(came);
        EXPECT_FALSE(taker.Holds());
        EXPECT_EQ(readFile(lockFile), planted);
        EXPECT_TRUE(taker.Told().contains(
            QStringLiteral("다른 컴퓨터(%1)").arg(QSysInfo::machineHostName())))
            << taker.Told().toStdString();
        EXPECT_FALSE(QFileInfo::exists(lockFile + QStringLiteral(".rmlock")));
    }
}

// The lock an older version's QLockFile made beside the hand-over's lock while it removed a stale
// one, left there: judged as every lock file is when the hand-over is taken. One without a live
// holder on this computer goes; a live holder's and another machine's stay as they stood.
TEST(LockHolders, TheHandOversLeftRemovalLockIsJudgedAsEveryLock) {
    const struct {
        const char* name;
        Stands stands;
        bool removed;
    } cases[] = {
        {"its process gone", Stands::OwnPidUnheld, true},
        {"a live namesake not holding it", Stands::LiveNamesakeUnheld, true},
        {"a live holder", Stands::LiveHolder, false},
        {"another machine id with this host name", Stands::AnotherMachineThisHost, false},
        {"a machine id, on a computer without one", Stands::MachineIdHereNone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString rmlock = Taker::LockFile(Which::HandOver, dir.path()) + ".rmlock";
        std::optional<LiveProcess> other;
        std::optional<MachineIdFor> machine;
        switch (c.stands) {
        case Stands::MachineIdHereNone:
            writeFile(rmlock, lockBytes(goneProcess(), kThisMachine));
            machine.emplace(QByteArray());
            break;
        case Stands::OwnPidUnheld:
            writeFile(rmlock, lockBytes(goneProcess(), ClaimWorkLock::ThisMachineId()));
            break;
        case Stands::LiveNamesakeUnheld:
            other.emplace();
            ASSERT_TRUE(other->ready());
            writeFile(rmlock, lockBytes(other->pid(), ClaimWorkLock::ThisMachineId()));
            break;
        case Stands::LiveHolder:
            other.emplace(rmlock);
            ASSERT_TRUE(other->ready());
            break;
        case Stands::AnotherMachineThisHost:
            writeFile(rmlock, lockBytes(goneProcess(), kOtherMachine));
            break;
        }
        const QByteArray before = readFile(rmlock);
        SamFileSet::HandOver handOver;
        QString cause;
        EXPECT_TRUE(handOver.Take(dir.path(), QString(), &cause)) << cause.toStdString();
        EXPECT_EQ(QFileInfo::exists(rmlock), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(readFile(rmlock), before);
        }
    }
}

// Another account's lock file in a folder both accounts may write: the clerk's account cannot
// write it, yet asks for its native lock all the same. A live holder's is told as one at work; a
// dead holder's goes while its native lock is held and is made anew as the clerk's own; in a
// folder where only owners may remove (sticky) it stays as it stood and the cause names it. So it
// goes with a lock file the module itself made as another account (root, under the usual umask):
// it is made readable for that.
TEST(LockHolders, AnotherAccountsLockFileIsJudgedByItsNativeLockToo) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can set up another account's lock file";
    using Outcome = ClaimWorkLock::Outcome;
    const struct {
        const char* name;
        bool live;
        bool sticky;
        bool byTheModule; // made by the module's own taking, not written by hand
        Outcome outcome;
    } cases[] = {
        {"a live holder's", true, false, false, Outcome::HeldHere},
        {"a dead holder's", false, false, false, Outcome::Taken},
        {"a dead holder's where only owners may remove", false, true, false, Outcome::CannotMake},
        {"a live holder's the module made", true, false, true, Outcome::HeldHere},
        {"a dead holder's the module made", false, false, true, Outcome::Taken},
    };
    const UmaskFor usual(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), c.sticky ? 01777 : 0777), 0);
        const QString lockFile = dir.filePath("lock");
        HeldLockFile madeHere;
        if (c.byTheModule && c.live) {
            ASSERT_EQ(ClaimWorkLock::TakeLockFile(madeHere, GuardedFolder::Open(dir.path()), "lock")
                          .outcome,
                      Outcome::Taken);
        } else if (c.byTheModule) {
            LiveProcess holder(lockFile);
            ASSERT_TRUE(holder.ready());
            holder.Kill();
        } else {
            const qint64 pid = c.live ? QCoreApplication::applicationPid() : goneProcess();
            writeFile(lockFile, lockBytes(pid, ClaimWorkLock::ThisMachineId()));
            ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0644), 0);
        }
        const QByteArray before = readFile(lockFile);
        const int held = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        if (c.live && !c.byTheModule) {
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        // The taking runs in a child process that has become an ordinary account; it exits with
        // the outcome, plus 10 when what it then finds is wrong.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
            const GuardedFolder folder = GuardedFolder::Open(dir.path());
            HeldLockFile lock;
            const ClaimWorkLock::Taking taking = ClaimWorkLock::TakeLockFile(lock, folder, "lock");
            bool right = true;
            switch (taking.outcome) {
            case Outcome::Taken:
                right = folder.kindOf("lock") == GuardedFolder::Kind::File &&
                        folder.OtherOwnerOf("lock").isEmpty() &&
                        readFile(lockFile) == ClaimWorkLock::OwnLines();
                lock.Unlock();
                right = right && !folder.has("lock");
                break;
            case Outcome::CannotMake:
                right = taking.strCause.count(lockFile) == 1 &&
                        taking.strCause.contains(QStringLiteral("권한이 없습니다"));
                break;
            default:
                break;
            }
            ::_exit(static_cast<int>(taking.outcome) + (right ? 0 : 10));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(held);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 99) << "the child could not become another account";
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.outcome));
        if (c.outcome == Outcome::Taken) {
            EXPECT_FALSE(QFileInfo::exists(lockFile)) << "given back by the clerk's account";
        } else {
            EXPECT_EQ(readFile(lockFile), before) << "the lock stays as it stood";
        }
    }
}

// Two computers on a share whose native locks do not pass between them (NFS mounted without
// locks, sshfs, SMB without byte-range locks: every native lock is granted): the first is held up
// at each step of making its lock file while the second, with a machine id of its own, takes the
// lock. The second finds the name free or the first's whole lines there, never an unfinished
// file: one holder each time, the other told of the other computer, and no maker's file left.
TEST(LockHolders, TwoComputersOnAShareThatGrantsEveryNativeLockNeverBothHoldIt) {
    using Step = ClaimWorkLock::Step;
    const struct {
        const char* name;
        Step step; // where the first computer is held up
    } cases[] = {
        {"before the first makes its file", Step::BeforeTake},
        {"the first's file made, its lines not yet written", Step::Made},
        {"the first's lines written and synced, not yet at the lock's name", Step::Written},
    };
    const NativeLocksAnswer granted(0);
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": " + c.name);
            QTemporaryDir dir;
            const QString lockFile = Taker::LockFile(which, dir.path());
            const MachineIdFor firstComputer(kThisMachine);
            Taker first(which, dir.path());
            Taker second(which, dir.path());
            bool came = false;
            bool secondTook = false;
            HookFor hook([&](Step step) {
                if (step != c.step || came)
                    return;
                came = true;
                ClaimWorkLock::TestMachineId() = [] { return kOtherMachine; };
                secondTook = second.Take();
                ClaimWorkLock::TestMachineId() = [] { return kThisMachine; };
            });
            const bool firstTook = first.Take();
            ASSERT_TRUE(came) << "the step was reached";
            EXPECT_EQ(int(firstTook) + int(secondTook), 1)
                << first.Told().toStdString() << " / " << second.Told().toStdString();
            const Taker& refused = firstTook ? second : first;
            EXPECT_TRUE(
                refused.Told().contains(QStringLiteral("이 컴퓨터와 이름이 같은 다른 컴퓨터(%1)가")
                                            .arg(QSysInfo::machineHostName())))
                << refused.Told().toStdString();
            // The lock file carries its holder's whole lines, and nothing a maker made under a
            // name of its own stays beside it.
            ClaimWorkLock::Holder holder;
            ASSERT_TRUE(ClaimWorkLock::ReadHolder(readFile(lockFile), holder));
            EXPECT_EQ(holder.machineId, firstTook ? kThisMachine : kOtherMachine);
            const QString lockFolder = QFileInfo(lockFile).path();
            EXPECT_EQ(namesIn(lockFolder, {QStringLiteral("lock"), QStringLiteral("new"),
                                           QStringLiteral("old"), QStringLiteral("EDITEMP.LCK")}),
                      QStringList());
            first.Release();
            second.Release();
            EXPECT_FALSE(QFileInfo::exists(lockFile));
        }
    }
}

namespace {

enum class Lockless {
    DeadHolder, // a lock naming a process of this computer that is gone
    Unnamed,    // a lock file without lines
    LiveNamed,  // a lock naming a live process of this computer
    Free,       // no lock file
};

enum class LocklessTold { Taken, Busy, Technician };

} // namespace

// A disk whose native locks fail (a share without its lock service: every one refused with
// ENOLCK): a live named process still holds the lock and a free name is made and held, but a lock
// without a live holder is never taken over, for two takers of it could not tell each other
// apart: a second taker coming while the first opened or judged it leaves both refused, the lock
// as it stood and its path told for the technician.
TEST(LockHolders, OnADiskWhoseNativeLocksFailALockWithoutALiveHolderIsLeftForTheTechnician) {
    using Step = ClaimWorkLock::Step;
    const struct {
        const char* name;
        Lockless stands;
        std::optional<Step> secondAt; // where a second taker comes; none: after the first
        bool second;                  // whether a second taker comes at all
        LocklessTold firstTold;
        LocklessTold secondTold;
    } cases[] = {
        {"a dead holder's, the second when the first opened it", Lockless::DeadHolder, Step::Opened,
         true, LocklessTold::Technician, LocklessTold::Technician},
        {"a dead holder's, the second when the first judged it", Lockless::DeadHolder, Step::Judged,
         true, LocklessTold::Technician, LocklessTold::Technician},
        {"one without lines", Lockless::Unnamed, std::nullopt, false, LocklessTold::Technician,
         LocklessTold::Technician},
        {"a live process named", Lockless::LiveNamed, std::nullopt, false, LocklessTold::Busy,
         LocklessTold::Busy},
        {"none: made, then held against the second", Lockless::Free, std::nullopt, true,
         LocklessTold::Taken, LocklessTold::Busy},
    };
    const NativeLocksAnswer refused(ENOLCK);
    const SecondLookAtOnce atOnce;
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": " + c.name);
            QTemporaryDir dir;
            const QString lockFile = Taker::LockFile(which, dir.path());
            std::optional<LiveProcess> other;
            switch (c.stands) {
            case Lockless::DeadHolder:
                writeFile(lockFile, lockBytes(goneProcess(), ClaimWorkLock::ThisMachineId()));
                break;
            case Lockless::Unnamed:
                writeFile(lockFile, QByteArray());
                break;
            case Lockless::LiveNamed:
                other.emplace();
                ASSERT_TRUE(other->ready());
                writeFile(lockFile, lockBytes(other->pid(), ClaimWorkLock::ThisMachineId()));
                break;
            case Lockless::Free:
                break;
            }
            const QByteArray before = readFile(lockFile);
            Taker first(which, dir.path());
            Taker second(which, dir.path());
            bool came = false;
            bool secondTook = false;
            HookFor hook([&](Step step) {
                if (!c.secondAt || step != *c.secondAt || came)
                    return;
                came = true;
                secondTook = second.Take();
            });
            const bool firstTook = first.Take();
            if (c.second && !came)
                secondTook = second.Take();
            EXPECT_LE(int(first.Holds()) + int(second.Holds()), 1);
            const auto check = [&](const Taker& taker, bool took, LocklessTold told) {
                EXPECT_EQ(took, told == LocklessTold::Taken) << taker.Told().toStdString();
                if (told == LocklessTold::Busy) {
                    EXPECT_TRUE(taker.ToldBusyAt(lockFile)) << taker.Told().toStdString();
                } else if (told == LocklessTold::Technician) {
                    EXPECT_TRUE(taker.ToldLeftBehindAt(lockFile)) << taker.Told().toStdString();
                }
            };
            check(first, firstTook, c.firstTold);
            if (c.second)
                check(second, secondTook, c.secondTold);
            if (c.firstTold == LocklessTold::Taken) {
                EXPECT_EQ(readFile(lockFile), ClaimWorkLock::OwnLines());
                first.Release();
                EXPECT_FALSE(QFileInfo::exists(lockFile));
            } else {
                EXPECT_EQ(readFile(lockFile), before) << "the lock stays as it stood";
            }
        }
    }
}

namespace {

// Who lives under the number a lock file names, on a disk whose native locks fail.
enum class UnderTheNumber {
    KilledRunsNumberTaken,     // a killed run's lock; its number taken by another program since
    ThisProgramStartedAnother, // this version's lines; a process of this program that started at
                               // another moment than the lines say
    OlderLinesOtherProgram,    // an older version's lines (no start); another program under it
    OlderLinesStartedLater,    // an older version's lines; this program, started after they were
                               // written
    LiveHolder,                // the live process that took the lock and holds it
};

} // namespace

// A disk whose native locks fail (a share without its lock service: every native lock refused
// with ENOLCK): the process number a lock names decides, and a number another process took after
// the lock was written holds nothing: such a lock is told as left behind, with its path, and left
// for the technician, never told as work under way for as long as that other process lives. The
// process that wrote the lock and lives still holds it, told as work under way with the lock
// file's path. Nothing on the disk changes.
TEST(LockHolders, OnADiskWhoseNativeLocksFailANumberAnotherProcessTookHoldsNothing) {
    const struct {
        const char* name;
        UnderTheNumber under;
        bool held;
    } cases[] = {
        {"a killed run's, its number taken by another program",
         UnderTheNumber::KilledRunsNumberTaken, false},
        {"this version's, a process of this program that started at another moment",
         UnderTheNumber::ThisProgramStartedAnother, false},
        {"an older version's, another program under its number",
         UnderTheNumber::OlderLinesOtherProgram, false},
        {"an older version's, this program started after it was written",
         UnderTheNumber::OlderLinesStartedLater, false},
        {"its live holder's", UnderTheNumber::LiveHolder, true},
    };
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": " + c.name);
            QTemporaryDir dir;
            const QString lockFile = Taker::LockFile(which, dir.path());
            std::optional<LiveProcess> live;
            std::optional<OtherProgram> other;
            switch (c.under) {
            case UnderTheNumber::KilledRunsNumberTaken: {
                // A run takes the lock as the module does and is killed while it holds it; its
                // number then goes to another program (given here to one started since).
                live.emplace(lockFile);
                ASSERT_TRUE(live->ready());
                const qint64 killedStart = LocalProcess::StartTicks(live->pid());
                live->Kill();
                live.reset();
                const QByteArray killed = readFile(lockFile);
                ClaimWorkLock::Holder holder;
                ASSERT_TRUE(ClaimWorkLock::ReadHolder(killed, holder));
                ASSERT_EQ(holder.startTicks, killedStart) << "the lines carry the run's start";
                other.emplace();
                ASSERT_NE(LocalProcess::StartTicks(other->pid()), killedStart);
                writeFile(lockFile, withPid(killed, other->pid()));
                break;
            }
            case UnderTheNumber::ThisProgramStartedAnother:
                live.emplace();
                ASSERT_TRUE(live->ready());
                writeFile(lockFile,
                          lockBytesStarted(live->pid(), LocalProcess::StartTicks(live->pid()) - 1));
                break;
            case UnderTheNumber::OlderLinesOtherProgram:
                other.emplace();
                writeFile(lockFile, lockBytes(other->pid(), ClaimWorkLock::ThisMachineId()));
                break;
            case UnderTheNumber::OlderLinesStartedLater:
                live.emplace();
                ASSERT_TRUE(live->ready());
                writeFile(lockFile, lockBytes(live->pid(), ClaimWorkLock::ThisMachineId()));
                makeHourOld(lockFile);
                break;
            case UnderTheNumber::LiveHolder:
                live.emplace(lockFile);
                ASSERT_TRUE(live->ready());
                break;
            }
            const QByteArray before = readFile(lockFile);
            const QDateTime since = QFileInfo(lockFile).lastModified();
            const QString lockFolder = QFileInfo(lockFile).path();
            const QStringList namesBefore = namesIn(lockFolder);

            const NativeLocksAnswer refused(ENOLCK);
            Taker taker(which, dir.path());
            EXPECT_FALSE(taker.Take());
            EXPECT_FALSE(taker.Holds());
            if (c.held) {
                EXPECT_TRUE(taker.ToldBusyAt(lockFile)) << taker.Told().toStdString();
            } else {
                EXPECT_TRUE(taker.ToldLeftBehindAt(lockFile)) << taker.Told().toStdString();
            }
            // The lock stays as it stood, and the taking left nothing beside it.
            EXPECT_EQ(readFile(lockFile), before);
            EXPECT_EQ(QFileInfo(lockFile).lastModified(), since);
            EXPECT_EQ(namesIn(lockFolder), namesBefore);
        }
    }
}

namespace {

// What happens to a lock file without lines while a taker waits for its second look.
enum class WhileWaiting {
    OtherComputerWrites,       // its maker, another computer, writes its lines
    ThisComputersMakerHoldsIt, // a maker of this computer takes its native lock and writes them
    LeftAsItIs,
    AnotherWithoutLines, // removed, and another file without lines made at the name
};

} // namespace

// A lock file without lines gets a second look some seconds later before anyone takes it: its
// maker may be another computer whose lines do not show here yet, or one on a disk that makes the
// file at its name. What it carries by then decides; only the very file still without lines is
// taken, in place.
TEST(LockHolders, ALockFileWithoutLinesIsTakenOnlyWhenItStaysSoAtTheSecondLook) {
    const struct {
        const char* name;
        WhileWaiting meanwhile;
    } cases[] = {
        {"another computer's maker writes its lines", WhileWaiting::OtherComputerWrites},
        {"a maker of this computer takes its native lock and writes its lines",
         WhileWaiting::ThisComputersMakerHoldsIt},
        {"left as it is", WhileWaiting::LeftAsItIs},
        {"removed, and another without lines made (which the disk may give the same number)",
         WhileWaiting::AnotherWithoutLines},
    };
    const SecondLookAtOnce atOnce;
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": " + c.name);
            QTemporaryDir dir;
            const QString lockFile = Taker::LockFile(which, dir.path());
            writeFile(lockFile, QByteArray());
            // Kept open by the test only where it must not be: a file made after the first one's
            // removal must be free to get its number.
            std::optional<KeptOpen> found;
            if (c.meanwhile == WhileWaiting::LeftAsItIs)
                found.emplace(lockFile);
            const QByteArray otherLines = lockBytes(goneProcess(), kOtherMachine);
            int maker = -1;
            int looks = 0; // second looks given
            HookFor hook([&](ClaimWorkLock::Step step) {
                if (step != ClaimWorkLock::Step::Unfinished || looks++ > 0)
                    return;
                switch (c.meanwhile) {
                case WhileWaiting::OtherComputerWrites:
                    writeFile(lockFile, otherLines);
                    break;
                case WhileWaiting::ThisComputersMakerHoldsIt:
                    maker = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
                    ASSERT_EQ(::flock(maker, LOCK_EX | LOCK_NB), 0);
                    writeFile(lockFile, lockBytes(QCoreApplication::applicationPid(),
                                                  ClaimWorkLock::ThisMachineId()));
                    break;
                case WhileWaiting::LeftAsItIs:
                    break;
                case WhileWaiting::AnotherWithoutLines:
                    ASSERT_TRUE(QFile::remove(lockFile));
                    writeFile(lockFile, QByteArray());
                    break;
                }
            });
            Taker taker(which, dir.path());
            const bool took = taker.Take();
            ASSERT_GE(looks, 1) << "the file without lines was given a second look";
            EXPECT_EQ(looks, c.meanwhile == WhileWaiting::AnotherWithoutLines ? 2 : 1)
                << "a new file without lines gets a second look of its own";
            switch (c.meanwhile) {
            case WhileWaiting::OtherComputerWrites:
                EXPECT_FALSE(took);
                EXPECT_TRUE(taker.Told().contains(
                    QStringLiteral("이 컴퓨터와 이름이 같은 다른 컴퓨터(%1)가")
                        .arg(QSysInfo::machineHostName())))
                    << taker.Told().toStdString();
                EXPECT_EQ(readFile(lockFile), otherLines);
                break;
            case WhileWaiting::ThisComputersMakerHoldsIt:
                EXPECT_FALSE(took);
                EXPECT_TRUE(taker.ToldBusy()) << taker.Told().toStdString();
                ::close(maker);
                break;
            case WhileWaiting::LeftAsItIs:
                EXPECT_TRUE(took) << taker.Told().toStdString();
                EXPECT_TRUE(found->StandsAt(lockFile)) << "taken over in place, not replaced";
                EXPECT_EQ(readFile(lockFile), ClaimWorkLock::OwnLines());
                break;
            case WhileWaiting::AnotherWithoutLines:
                EXPECT_TRUE(took) << taker.Told().toStdString();
                EXPECT_EQ(readFile(lockFile), ClaimWorkLock::OwnLines());
                break;
            }
        }
    }
}

// A maker killed before its file stands at the lock's name leaves it under a name of its own: the
// lock is free for the next run at once, and the module's clean-up of the folder (the next
// claim-file run's hand-over, for EDI_DATA_060 and the hidden folder alike) clears it.
TEST(LockHolders, AKilledMakersOwnFileIsClearedByTheNextRun) {
    using Step = ClaimWorkLock::Step;
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const Step step : {Step::Made, Step::Written}) {
            SCOPED_TRACE(std::string(whichName(which)) + (step == Step::Made
                                                              ? ": killed with its file made"
                                                              : ": killed with its lines written"));
            QTemporaryDir dir;
            const QString claimFolder = dir.filePath(QStringLiteral("EDI_DATA_060"));
            const QString inputFolder = dir.filePath(QStringLiteral("GEN_IN"));
            ASSERT_TRUE(QDir().mkpath(claimFolder) && QDir().mkpath(inputFolder));
            const QString lockFile =
                Taker::LockFile(which, which == Which::ClaimWork ? claimFolder : inputFolder);
            const QString lockFolder = QFileInfo(lockFile).path();

            QProcess maker;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kDieEnv), QString::number(static_cast<int>(step)));
            env.insert(QString::fromLatin1(kHoldEnv), lockFile);
            maker.setProcessEnvironment(env);
            maker.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=LockHolderHelper.DieAtAStep")});
            ASSERT_TRUE(maker.waitForStarted(-1));
            const qint64 makerPid = maker.processId();
            ASSERT_TRUE(maker.waitForFinished(-1));
            ASSERT_EQ(maker.exitCode(), 0) << "the maker came to the step";
            EXPECT_FALSE(QFileInfo::exists(lockFile)) << "never at the lock's name";
            const QStringList left = namesIn(lockFolder);
            ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
            if (step == Step::Written) {
                EXPECT_TRUE(readFile(lockFolder + QLatin1Char('/') + left.first())
                                .startsWith(QByteArray::number(makerPid) + '\n'));
            }

            // The next run takes the lock at once, and its hand-over clears what the maker left.
            Taker next(which, which == Which::ClaimWork ? claimFolder : inputFolder);
            EXPECT_TRUE(next.Take()) << next.Told().toStdString();
            next.Release();
            SamFileSet::HandOver handOver;
            QString cause;
            EXPECT_TRUE(handOver.Take(inputFolder, claimFolder, &cause)) << cause.toStdString();
            handOver.Release();
            EXPECT_EQ(namesIn(claimFolder), QStringList());
            EXPECT_EQ(namesIn(inputFolder), QStringList());
        }
    }
}

// ---- Which computer and which boot a lock is ----

namespace {

// The files this computer's ids are read from, for one test: each written in a folder of the
// test's with exactly the bytes given (a null id: no such file).
class IdFiles {
public:
    IdFiles() : m_saved(ClaimWorkLock::TestIdFiles()), m_savedBoot(SystemIds::BootIdFile()) {}
    ~IdFiles() {
        ClaimWorkLock::TestIdFiles() = m_saved;
        SystemIds::BootIdFile() = m_savedBoot;
    }
    IdFiles(const IdFiles&) = delete;
    IdFiles& operator=(const IdFiles&) = delete;

    // A file of the test's with the given bytes; its path (none made for a null id).
    QString Place(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        if (!bytes.isNull())
            writeFile(path, bytes);
        return path;
    }
    // This computer reads its machine id from machineId (systemd's) and dbus (D-Bus's copy), and
    // its boot id from boot (this boot's own unless given).
    static void Use(const QString& machineId, const QString& dbus,
                    const QString& boot = QStringLiteral("/proc/sys/kernel/random/boot_id")) {
        ClaimWorkLock::TestIdFiles() = {machineId, dbus};
        SystemIds::BootIdFile() = boot;
    }

private:
    QTemporaryDir m_dir;
    ClaimWorkLock::IdFiles m_saved;
    QString m_savedBoot;
};

const QByteArray kCloneMachine("00112233445566778899aabbccddeeff");
const QByteArray kDBusCopy("ffeeddccbbaa99887766554433221100");
// A boot id no boot of this computer has.
const QByteArray kEarlierBoot("0badb007-0000-4000-8000-000000000001");

} // namespace

// The machine id is systemd's /etc/machine-id, the file a technician gives a cloned computer
// anew; D-Bus's copy only where that is missing or not set up yet. The lock file carries it, and
// the boot id the kernel gives.
TEST(LockHolders, TheMachineIdIsSystemdsOwnAndDBusCopyOnlyWhereThatIsMissing) {
    const struct {
        const char* name;
        QByteArray systemd; // /etc/machine-id's bytes (null: no file)
        QByteArray dbus;    // /var/lib/dbus/machine-id's bytes (null: no file)
        QByteArray read;
    } cases[] = {
        {"both, a clone's own beside the copy it kept", kCloneMachine + '\n', kDBusCopy + '\n',
         kCloneMachine},
        {"systemd's alone", kCloneMachine + '\n', QByteArray(), kCloneMachine},
        {"D-Bus's copy alone", QByteArray(), kDBusCopy + '\n', kDBusCopy},
        {"systemd's empty", QByteArray(""), kDBusCopy + '\n', kDBusCopy},
        {"systemd's not set up yet", QByteArray("uninitialized\n"), kDBusCopy + '\n', kDBusCopy},
        {"neither", QByteArray(), QByteArray(), QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IdFiles files;
        const QByteArray boot = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
        IdFiles::Use(files.Place("machine-id", c.systemd), files.Place("dbus", c.dbus),
                     files.Place("boot_id", boot + '\n'));
        EXPECT_EQ(ClaimWorkLock::ThisMachineId(), c.read);
        EXPECT_EQ(ClaimWorkLock::ThisBootId(), boot);
        const QList<QByteArray> lines = ClaimWorkLock::OwnLines().split('\n');
        EXPECT_EQ(lines.value(3), c.read);
        EXPECT_EQ(lines.value(4), boot);
    }
}

// A workstation cloned from the first one's disk image, given its own /etc/machine-id as the
// README says but keeping D-Bus's copy as cloned, on a share that grants every native lock: the
// lock of each is the other's computer's, never taken over, and the lock file stays its
// holder's.
TEST(LockHolders, AClonesOwnMachineIdKeepsItFromTheFirstComputersLock) {
    const NativeLocksAnswer granted(0);
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        SCOPED_TRACE(whichName(which));
        IdFiles files;
        const QString dbus = files.Place("dbus", kDBusCopy + '\n');
        const QString first = files.Place("first", kThisMachine + '\n');
        const QString clone = files.Place("clone", kCloneMachine + '\n');
        QTemporaryDir dir;
        const QString lockFile = Taker::LockFile(which, dir.path());
        const QString otherComputer = QStringLiteral("이 컴퓨터와 이름이 같은 다른 컴퓨터(%1)가")
                                          .arg(QSysInfo::machineHostName());
        const auto holderId = [&] {
            ClaimWorkLock::Holder holder;
            ClaimWorkLock::ReadHolder(readFile(lockFile), holder);
            return holder.machineId;
        };
        const struct {
            const char* name;
            QString holds;
            QString takes;
            QByteArray holderId;
        } turns[] = {{"the first holds it", first, clone, kThisMachine},
                     {"the clone holds it", clone, first, kCloneMachine}};
        for (const auto& turn : turns) {
            SCOPED_TRACE(turn.name);
            IdFiles::Use(turn.holds, dbus);
            Taker holder(which, dir.path());
            ASSERT_TRUE(holder.Take()) << holder.Told().toStdString();
            IdFiles::Use(turn.takes, dbus);
            Taker taker(which, dir.path());
            EXPECT_FALSE(taker.Take());
            EXPECT_FALSE(taker.Holds());
            EXPECT_TRUE(taker.Told().contains(otherComputer)) << taker.Told().toStdString();
            EXPECT_EQ(holderId(), turn.holderId);
            IdFiles::Use(turn.holds, dbus);
            holder.Release();
            EXPECT_FALSE(QFileInfo::exists(lockFile));
        }
    }
}

namespace {

enum class Boot { This, Earlier, None };

enum class BootTold { Taken, Busy, LeftBehind };

} // namespace

// A lock naming this computer and a process that lives now, written in an earlier boot: that
// process is another one under a reused number. Where the native locks work it is taken over as
// any lock without a holder; where they fail it is left for the technician with its path, under
// a heading that says a lock file was left (the file is there: it is no lock file that cannot be
// made). A lock of this boot naming a live process, or an older one naming no boot, is someone at
// work there as before.
TEST(LockHolders, ALockOfAnEarlierBootHasNoHolder) {
    const struct {
        const char* name;
        bool nativeLocksFail;
        Boot boot;
        BootTold told;
    } cases[] = {
        {"an earlier boot, native locks working", false, Boot::Earlier, BootTold::Taken},
        {"an earlier boot, native locks failing", true, Boot::Earlier, BootTold::LeftBehind},
        {"this boot, native locks failing", true, Boot::This, BootTold::Busy},
        {"no boot id, native locks failing", true, Boot::None, BootTold::Busy},
    };
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": " + c.name);
            QTemporaryDir dir;
            const QString lockFile = Taker::LockFile(which, dir.path());
            const QByteArray boot = c.boot == Boot::This      ? ClaimWorkLock::ThisBootId()
                                    : c.boot == Boot::Earlier ? kEarlierBoot
                                                              : QByteArray();
            // A process that lives now: this test's own.
            writeFile(lockFile, lockBytes(QCoreApplication::applicationPid(),
                                          ClaimWorkLock::ThisMachineId(), boot));
            const QByteArray before = readFile(lockFile);
            std::optional<NativeLocksAnswer> refused;
            if (c.nativeLocksFail)
                refused.emplace(ENOLCK);
            Taker taker(which, dir.path());
            EXPECT_EQ(taker.Take(), c.told == BootTold::Taken) << taker.Told().toStdString();
            switch (c.told) {
            case BootTold::Taken:
                EXPECT_EQ(readFile(lockFile), ClaimWorkLock::OwnLines());
                taker.Release();
                EXPECT_FALSE(QFileInfo::exists(lockFile));
                break;
            case BootTold::Busy:
                EXPECT_TRUE(taker.ToldBusyAt(lockFile)) << taker.Told().toStdString();
                EXPECT_EQ(readFile(lockFile), before);
                break;
            case BootTold::LeftBehind:
                EXPECT_TRUE(taker.ToldLeftBehindAt(lockFile)) << taker.Told().toStdString();
                EXPECT_EQ(readFile(lockFile), before) << "the lock stays as it stood";
                break;
            }
        }
    }
}

// The lock files one kill of the claim-file run leaves on disks whose native locks fail (after a
// restart, naming a process number that lives again): the claim work lock's refusal names the
// hand-over's lock file too when it is left as well, in one message whose heading says that lock
// files were left, so that the technician clears both at once. A hand-over's lock with a holder,
// another computer's, or none is not named.
TEST(LockHolders, BothLockFilesOneKillLeavesAreToldInOneMessage) {
    enum class HandOverLock { EarlierBoot, ProcessGone, Unnamed, LiveHolder, OtherComputer, None };
    const struct {
        const char* name;
        HandOverLock stands;
        bool named; // the hand-over's lock file named in the message
    } cases[] = {
        {"an earlier boot's", HandOverLock::EarlierBoot, true},
        {"a gone process's", HandOverLock::ProcessGone, true},
        {"one without lines", HandOverLock::Unnamed, true},
        {"a live process's of this boot", HandOverLock::LiveHolder, false},
        {"another computer's", HandOverLock::OtherComputer, false},
        {"none", HandOverLock::None, false},
    };
    const NativeLocksAnswer refused(ENOLCK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString claimFolder = dir.filePath(QStringLiteral("EDI_DATA_060"));
        const QString inputFolder = dir.filePath(QStringLiteral("GEN_IN"));
        ASSERT_TRUE(QDir().mkpath(claimFolder) && QDir().mkpath(inputFolder));
        const QString claimLock = Taker::LockFile(Which::ClaimWork, claimFolder);
        const QString handOverLock = Taker::LockFile(Which::HandOver, inputFolder);
        ASSERT_EQ(handOverLock, SamFileSet::HandOver::LockFile(inputFolder));
        const qint64 living = QCoreApplication::applicationPid();
        writeFile(claimLock, lockBytes(living, ClaimWorkLock::ThisMachineId(), kEarlierBoot));
        switch (c.stands) {
        case HandOverLock::EarlierBoot:
            writeFile(handOverLock,
                      lockBytes(living, ClaimWorkLock::ThisMachineId(), kEarlierBoot));
            break;
        case HandOverLock::ProcessGone:
            writeFile(handOverLock, lockBytes(goneProcess(), ClaimWorkLock::ThisMachineId()));
            break;
        case HandOverLock::Unnamed:
            writeFile(handOverLock, QByteArray());
            break;
        case HandOverLock::LiveHolder:
            writeFile(handOverLock, lockBytes(living, ClaimWorkLock::ThisMachineId()));
            break;
        case HandOverLock::OtherComputer:
            writeFile(handOverLock, lockBytes(goneProcess(), kOtherMachine));
            break;
        case HandOverLock::None:
            break;
        }
        const QByteArray handOverBefore = readFile(handOverLock);

        ClaimWorkLock lock(claimFolder);
        EXPECT_FALSE(lock.TryLock());
        EXPECT_FALSE(lock.HeldElsewhere());
        const QStringList told = lock.RefusalMessage(handOverLock);
        const QString text = told.join(QLatin1Char('\n'));
        EXPECT_TRUE(told.value(0).contains(QStringLiteral("남아 있어 작업을 시작할 수 없습니다")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("만들 수 없"))) << text.toStdString();
        EXPECT_EQ(text.count(claimLock), 1) << text.toStdString();
        EXPECT_EQ(text.count(handOverLock), c.named ? 1 : 0) << text.toStdString();
        if (c.named) {
            EXPECT_TRUE(
                told.value(0).contains(QStringLiteral("청구 파일을 넘기는 작업의 잠금 파일")))
                << text.toStdString();
            EXPECT_EQ(text.count(QStringLiteral("병원 전산 담당자가")), 1) << text.toStdString();
        } else {
            EXPECT_EQ(told, lock.RefusalMessage());
        }
        // Nothing was taken or changed by the look at the hand-over's lock.
        EXPECT_EQ(readFile(handOverLock), handOverBefore);
        EXPECT_FALSE(lock.IsLocked());
    }
}

// A lock file that an older version wrote here names D-Bus's copy of the machine id, which it
// read first. Where that copy and /etc/machine-id differ (a clone given its own), such a lock of
// an earlier boot may be this computer's or the first computer's: it is neither taken over nor
// told as another computer's, but named for the technician. One of this boot is this computer's,
// and where both files agree the copy is this computer's id.
TEST(LockHolders, AnOlderVersionsLockNamingTheDBusCopyIsToldWithItsPath) {
    enum class Told { Taken, LeftBehind, OtherComputer };
    const QByteArray thisBoot = ClaimWorkLock::ThisBootId();
    const struct {
        const char* name;
        QByteArray dbus;     // D-Bus's copy on this computer (its own id is kThisMachine)
        QByteArray lockId;   // the machine id the lock names
        QByteArray lockBoot; // the boot id it names
        Told told;
    } cases[] = {
        {"the copy, an earlier boot", kDBusCopy, kDBusCopy, kEarlierBoot, Told::LeftBehind},
        {"the copy, this boot", kDBusCopy, kDBusCopy, thisBoot, Told::Taken},
        {"the copy, where it is this computer's id", kThisMachine, kThisMachine, kEarlierBoot,
         Told::Taken},
        {"this computer's own id, an earlier boot", kDBusCopy, kThisMachine, kEarlierBoot,
         Told::Taken},
        {"another machine id", kDBusCopy, kOtherMachine, kEarlierBoot, Told::OtherComputer},
    };
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": " + c.name);
            IdFiles files;
            IdFiles::Use(files.Place("machine-id", kThisMachine + '\n'),
                         files.Place("dbus", c.dbus + '\n'));
            QTemporaryDir dir;
            const QString lockFile = Taker::LockFile(which, dir.path());
            writeFile(lockFile, lockBytes(goneProcess(), c.lockId, c.lockBoot));
            const QByteArray before = readFile(lockFile);
            Taker taker(which, dir.path());
            EXPECT_EQ(taker.Take(), c.told == Told::Taken) << taker.Told().toStdString();
            const QString told = taker.Told();
            switch (c.told) {
            case Told::Taken:
                EXPECT_EQ(readFile(lockFile), ClaimWorkLock::OwnLines());
                taker.Release();
                break;
            case Told::LeftBehind:
                EXPECT_TRUE(told.contains(QStringLiteral("이전 버전의 프로그램이 남긴 잠금 파일")))
                    << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("남아 있")));
                EXPECT_FALSE(told.contains(QStringLiteral("다른 컴퓨터(")));
                EXPECT_EQ(told.count(lockFile), 1) << told.toStdString();
                EXPECT_EQ(readFile(lockFile), before);
                break;
            case Told::OtherComputer:
                EXPECT_TRUE(told.contains(QStringLiteral("이 컴퓨터와 이름이 같은 다른 컴퓨터")))
                    << told.toStdString();
                EXPECT_EQ(readFile(lockFile), before);
                break;
            }
        }
    }
}

// The lines of a lock file are synced once they are whole and before the file stands at the
// lock's name, both when it is made and when a lock without a holder is taken over: a computer
// that crashes never leaves a lock whose name stands without its lines. A sync that fails
// refuses with its cause and leaves no lock at the name.
TEST(LockHolders, ALockFilesLinesAreSyncedBeforeItStandsAtTheName) {
    struct Synced {
        QByteArray lines; // what the file held when it was synced
        bool atTheName;   // whether it stood at the lock's name then
    };
    const struct {
        const char* name;
        bool deadLock; // a dead holder's lock stands (taken over), else the name is free
        int err;       // what the sync answers
    } cases[] = {
        {"made at a free name", false, 0},
        {"a dead holder's taken over", true, 0},
        {"made, its sync failing", false, EIO},
        {"taken over, its sync failing", true, EIO},
    };
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": " + c.name);
            QTemporaryDir dir;
            const QString lockFile = Taker::LockFile(which, dir.path());
            if (c.deadLock)
                writeFile(lockFile, lockBytes(goneProcess(), ClaimWorkLock::ThisMachineId()));
            QList<Synced> syncs;
            ClaimWorkLock::TestSync() = [&](int fd) {
                QByteArray bytes(4096, '\0');
                const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
                bytes.truncate(got > 0 ? got : 0);
                struct stat st {};
                ::fstat(fd, &st);
                syncs.append(
                    {bytes, identityOf(lockFile) == std::pair<dev_t, ino_t>{st.st_dev, st.st_ino}});
                return c.err;
            };
            Taker taker(which, dir.path());
            const bool took = taker.Take();
            ClaimWorkLock::TestSync() = nullptr;
            ASSERT_EQ(syncs.size(), 1) << "the lines are synced once they are whole";
            EXPECT_EQ(syncs.first().lines, ClaimWorkLock::OwnLines());
            // Made under a name of its own first; taken over in place.
            EXPECT_EQ(syncs.first().atTheName, c.deadLock);
            EXPECT_EQ(took, c.err == 0) << taker.Told().toStdString();
            if (c.err == 0) {
                EXPECT_EQ(readFile(lockFile), ClaimWorkLock::OwnLines());
                taker.Release();
            } else {
                EXPECT_TRUE(taker.Told().contains(QStringLiteral("장치 오류가 발생했습니다")))
                    << taker.Told().toStdString();
                EXPECT_EQ(taker.Told().count(lockFile), 1) << taker.Told().toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(lockFile)) << "no lock left at the name";
            EXPECT_EQ(
                namesIn(QFileInfo(lockFile).path(), {QStringLiteral("new"), QStringLiteral("old")}),
                QStringList());
        }
    }
}

// The second look at a lock file without lines waits as the thread's waiter says (a window's
// keeps itself drawn and tells the clerk), given the lock file's path and the time to wait; only
// while the waiter is set.
TEST(LockHolders, TheSecondLookWaitsAsTheWaiterSays) {
    const int wait = ClaimWorkLock::UnfinishedLookMs();
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        SCOPED_TRACE(whichName(which));
        QTemporaryDir dir;
        const QString lockFile = Taker::LockFile(which, dir.path());
        QStringList waited;
        {
            writeFile(lockFile, QByteArray());
            const ClaimWorkLock::Waiting waiting([&](const QString& path, int ms) {
                waited << QStringLiteral("%1 %2").arg(path).arg(ms);
            });
            Taker taker(which, dir.path());
            EXPECT_TRUE(taker.Take()) << taker.Told().toStdString();
        }
        EXPECT_EQ(waited, QStringList{QStringLiteral("%1 %2").arg(lockFile).arg(wait)});
        // Without the waiter the thread sleeps: none is asked.
        const SecondLookAtOnce atOnce;
        const QString folder = dir.filePath(QStringLiteral("again"));
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(Taker::LockFile(which, folder), QByteArray());
        Taker again(which, folder);
        EXPECT_TRUE(again.Take()) << again.Told().toStdString();
        EXPECT_EQ(waited.size(), 1);
    }
}

namespace {

// The machine id of each thread of a test whose threads play computers of their own.
thread_local QByteArray tMachine;

class MachineIdPerThread {
public:
    explicit MachineIdPerThread(const QByteArray& thisThreads) {
        tMachine = thisThreads;
        ClaimWorkLock::TestMachineId() = [] { return tMachine; };
    }
    ~MachineIdPerThread() { ClaimWorkLock::TestMachineId() = nullptr; }
    MachineIdPerThread(const MachineIdPerThread&) = delete;
    MachineIdPerThread& operator=(const MachineIdPerThread&) = delete;
};

// Either lock taken on a disk the claim work itself does not start on (a FAT disk through
// fusefat): EDITEMP.LCK by the rules every lock file of the module is judged by, the hand-over's
// lock through the hand-over into an input folder there. Told what the clerk would be told.
class OnTheDisk {
public:
    OnTheDisk(Which which, const QString& folder)
        : m_which(which), m_folder(folder), m_handOver(which, folder) {}

    bool Take() {
        if (m_which == Which::HandOver) {
            const bool taken = m_handOver.Take();
            m_told = m_handOver.Told();
            return taken;
        }
        const GuardedFolder folder = GuardedFolder::Open(m_folder);
        const ClaimWorkLock::Taking taking =
            ClaimWorkLock::TakeLockFile(m_lock, folder, QStringLiteral("EDITEMP.LCK"));
        using Outcome = ClaimWorkLock::Outcome;
        using Lock = ClaimWorkLock::Which;
        switch (taking.outcome) {
        case Outcome::Taken:
            m_told.clear();
            break;
        case Outcome::OtherComputer:
            m_told = ClaimWorkLock::OtherComputerMessage(Lock::ClaimWork, taking.other)
                         .join(QLatin1Char('\n'));
            break;
        case Outcome::LeftBehind:
            m_told = ClaimWorkLock::LeftBehindMessage(Lock::ClaimWork, taking.strCause)
                         .join(QLatin1Char('\n'));
            break;
        case Outcome::HeldHere:
            m_told = ClaimWorkLock::BusyMessage(Lock::ClaimWork, QString(), taking.strLockFile);
            break;
        case Outcome::FolderVanished:
        case Outcome::CannotMake:
            m_told = taking.strCause;
            break;
        }
        return taking.outcome == Outcome::Taken;
    }
    bool Holds() const {
        return m_which == Which::HandOver ? m_handOver.Holds() : m_lock.isLocked();
    }
    const QString& Told() const { return m_told; }
    void Release() {
        m_lock.Unlock();
        m_handOver.Release();
    }

private:
    Which m_which;
    QString m_folder;
    Taker m_handOver;
    HeldLockFile m_lock;
    QString m_told;
};

// Told that a lock file without its lines stands whose maker cannot be known there: that work may
// be under way or the file was left, the lock file's path named once, and who removes it when.
bool toldHolderUnknownAt(const QString& told, const QString& lockFile) {
    return told.contains(QStringLiteral("누가 만들었는지 적혀 있지 않아")) &&
           told.contains(QStringLiteral("병원 전산 담당자가 잠금 파일을 지운 뒤에 다시 "
                                        "진행하십시오")) &&
           told.count(lockFile) == 1;
}

} // namespace

// A disk without hard links (a FAT disk through fusefat) shared by two computers: the lock file is
// made at its name and stands there without lines until its maker writes them. The run whose
// making made the file holds the lock, however long it is held up in the making, just after it or
// before its lines; the other computer, finding the file at any moment, never takes it: without
// lines it is told that its holder cannot be known, with the path; with them, of the first
// computer. Whether the native locks do not pass between the computers or fail, one holder.
TEST(LockHolders, OnADiskWithoutHardLinksTheMakerHoldsItsLockWhateverItsHoldUps) {
    FatDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no FAT disk can be mounted here";
    using Step = ClaimWorkLock::Step;
    const struct {
        const char* name;
        // What every native lock answers: 0 granted (they do not pass), ENOLCK; kSystemsOwn: the
        // system's own, the other taker a process of the same computer.
        int nativeLocks;
        // The maker's hold-ups from the moment the file stands at the lock's name: before its
        // making call returns, just after it, and before its lines.
        int inMakingMs;
        int afterMakingMs;
        int beforeLinesMs;
        int foundAfterMs; // when the other computer looks, after the file stands (0: at once)
    } cases[] = {
        {"2 s in the making, 1 s before the lines, found after 2.5 s", 0, 2000, 0, 1000, 2500},
        {"2 s just after the making, 1 s before the lines, found after 2.5 s", 0, 0, 2000, 1000,
         2500},
        {"3 s in the making, 1.3 s before the lines, found after 3 s", 0, 3000, 0, 1300, 3000},
        {"0.5 s in the making, found at once", 0, 500, 0, 0, 0},
        {"8 s in the making, found after 5 s", 0, 8000, 0, 0, 5000},
        {"1.5 s before the lines, found after 4 s", 0, 0, 0, 1500, 4000},
        {"native locks that fail: 1 s each, found after 2 s", ENOLCK, 1000, 1000, 1000, 2000},
        // One computer whose native locks work: a taker that finds the file before its maker took
        // the native lock holds that lock only while it reads, and the maker waits for it.
        {"one computer: 1 s in the making, found after 0.5 s", kSystemsOwn, 1000, 0, 0, 500},
        {"one computer: 1.5 s before the lines, found after 0.5 s", kSystemsOwn, 0, 0, 1500, 500},
    };
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": " + c.name);
            const QString folder = disk.path();
            const QString lockFile = which == Which::ClaimWork ? disk.file("EDITEMP.LCK")
                                                               : Taker::LockFile(which, folder);
            const bool foundWithoutLines =
                c.foundAfterMs < c.inMakingMs + c.afterMakingMs + c.beforeLinesMs;
            const bool oneComputer = c.nativeLocks == kSystemsOwn;
            // Found by the same computer once the maker holds the file's native lock.
            const bool foundHeld = oneComputer && c.foundAfterMs > c.inMakingMs + c.afterMakingMs;
            std::optional<NativeLocksAnswer> answer;
            if (!oneComputer)
                answer.emplace(c.nativeLocks);
            const MachineIdPerThread maker(kThisMachine);
            const std::thread::id makerThread = std::this_thread::get_id();
            OnTheDisk first(which, folder);
            OnTheDisk second(which, folder);
            bool secondTook = false;
            std::thread otherComputer;
            std::promise<void> looked;
            bool created = false;
            bool made = false;
            bool wrote = false;
            std::chrono::steady_clock::time_point createdAt;
            const auto holdUntil = [&](int ms) {
                std::this_thread::sleep_until(createdAt + std::chrono::milliseconds(ms));
            };
            HookFor hook([&](Step step) {
                if (std::this_thread::get_id() != makerThread)
                    return;
                // Made at the lock's name (a probe's file comes first, at a name of its own, and
                // is never Created).
                if (step == Step::Created && !created) {
                    created = true;
                    createdAt = std::chrono::steady_clock::now();
                    otherComputer = std::thread([&] {
                        tMachine = oneComputer ? kThisMachine : kOtherMachine;
                        holdUntil(c.foundAfterMs);
                        secondTook = second.Take();
                        looked.set_value();
                    });
                    if (c.foundAfterMs == 0)
                        looked.get_future().wait();
                    holdUntil(c.inMakingMs);
                } else if (step == Step::Made && created && !made) {
                    made = true;
                    holdUntil(c.inMakingMs + c.afterMakingMs);
                } else if (step == Step::Writing && made && !wrote) {
                    wrote = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(c.beforeLinesMs));
                }
            });
            const bool firstTook = first.Take();
            // The holder keeps its lock while the other computer looks.
            if (otherComputer.joinable())
                otherComputer.join();
            ASSERT_TRUE(created && made) << "the maker made the file at the lock's name";
            EXPECT_TRUE(firstTook) << first.Told().toStdString();
            EXPECT_TRUE(wrote) << "the maker wrote its lines";
            EXPECT_FALSE(secondTook) << "never two holders";
            EXPECT_FALSE(second.Holds());
            if (foundHeld) {
                EXPECT_TRUE(second.Told().contains(QStringLiteral("진행 중입니다")) ||
                            second.Told().contains(QStringLiteral("넘기는 중입니다")))
                    << second.Told().toStdString();
            } else if (foundWithoutLines) {
                EXPECT_TRUE(toldHolderUnknownAt(second.Told(), lockFile))
                    << second.Told().toStdString();
            } else {
                EXPECT_TRUE(second.Told().contains(QStringLiteral("이 컴퓨터와 이름이 같은 다른 "
                                                                  "컴퓨터(")) &&
                            second.Told().count(lockFile) == 1)
                    << second.Told().toStdString();
            }
            // The maker's lines stand, written once it was held up as long as it was.
            ClaimWorkLock::Holder holder;
            EXPECT_TRUE(ClaimWorkLock::ReadHolder(readFile(lockFile), holder) &&
                        holder.machineId == kThisMachine)
                << readFile(lockFile).toStdString();
            first.Release();
            second.Release();
            EXPECT_FALSE(QFileInfo::exists(lockFile)) << "the holder's file went with it";
        }
    }
}

// A run killed at any step of making its lock file on a disk without hard links: the next run of
// this computer takes the lock over when the file carries the killed run's whole lines (this
// computer and this boot, a process that is gone) and finds nothing at the name when it was
// killed before the file stood there; it is told the lock file's path when the file carries no
// lines, and takes the lock once the technician has removed exactly that file.
TEST(LockHolders, OnADiskWithoutHardLinksARunKilledWhileMakingItsLockIsTakenOverOrToldWithThePath) {
    FatDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no FAT disk can be mounted here";
    using Step = ClaimWorkLock::Step;
    enum class Next { Takes, ToldThePath };
    const struct {
        const char* name;
        Step step;
        int count; // the step's how-manieth coming (a probe's file comes first)
        Next next;
    } cases[] = {
        {"before anything is made", Step::BeforeTake, 1, Next::Takes},
        {"with a probe's file made", Step::Made, 1, Next::Takes},
        {"with a probe's file written", Step::Written, 1, Next::Takes},
        {"with the file made at the name", Step::Created, 1, Next::ToldThePath},
        {"just after the making", Step::Made, 2, Next::ToldThePath},
        {"before its lines", Step::Writing, 1, Next::ToldThePath},
        {"with its lines written", Step::Written, 2, Next::Takes},
    };
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": killed " + c.name);
            const QString lockFile = which == Which::ClaimWork
                                         ? disk.file("EDITEMP.LCK")
                                         : Taker::LockFile(which, disk.path());
            QProcess maker;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kDieEnv), QString::number(static_cast<int>(c.step)));
            env.insert(QString::fromLatin1(kDieCountEnv), QString::number(c.count));
            env.insert(QString::fromLatin1(kHoldEnv), lockFile);
            maker.setProcessEnvironment(env);
            maker.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=LockHolderHelper.DieAtAStep")});
            ASSERT_TRUE(maker.waitForStarted(-1));
            ASSERT_TRUE(maker.waitForFinished(-1));
            ASSERT_EQ(maker.exitCode(), 0) << "the maker came to the step";

            OnTheDisk next(which, disk.path());
            if (c.next == Next::Takes) {
                EXPECT_TRUE(next.Take()) << next.Told().toStdString();
            } else {
                EXPECT_FALSE(next.Take());
                EXPECT_TRUE(toldHolderUnknownAt(next.Told(), lockFile))
                    << next.Told().toStdString();
                EXPECT_TRUE(QFileInfo::exists(lockFile)) << "left where it stands";
                // Named the same where the other lock's refusal names it beside its own.
                QString cause;
                EXPECT_TRUE(ClaimWorkLock::LeftBehindAt(lockFile, &cause) &&
                            toldHolderUnknownAt(cause, lockFile))
                    << cause.toStdString();
                // The technician removes what was named, and nothing else.
                ASSERT_TRUE(QFile::remove(lockFile));
                EXPECT_TRUE(next.Take()) << next.Told().toStdString();
                EXPECT_EQ(readFile(lockFile), ClaimWorkLock::OwnLines());
            }
            EXPECT_TRUE(next.Holds());
            next.Release();
            EXPECT_FALSE(QFileInfo::exists(lockFile));
        }
    }
}
