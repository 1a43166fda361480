#include "claim_build/ClaimWorkLock.h"
#include "claim_output/SamFileSet.h"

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

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kHoldEnv = "EDI060_LOCK_HOLD";
const char* const kWaitEnv = "EDI060_LOCK_WAIT";

// A machine id no computer here has.
const QByteArray kOtherMachine("0123456789abcdef0123456789abcdef");

} // namespace

// Run only as a child of the tests below: holds a QLockFile on the file EDI060_LOCK_HOLD names
// (when set), says so on its output and lives until its input is closed.
TEST(LockHolderHelper, HoldUntilTheInputCloses) {
    if (qEnvironmentVariableIsEmpty(kWaitEnv))
        GTEST_SKIP() << "only run as a child process";
    std::unique_ptr<QLockFile> lock;
    const QString file = qEnvironmentVariable(kHoldEnv);
    if (!file.isEmpty()) {
        lock = ClaimWorkLock::LockFor(file);
        if (!lock->tryLock(0))
            std::_Exit(3);
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    if (lock)
        lock->unlock();
    std::_Exit(0);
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

private:
    QProcess m_process;
    bool m_ready = false;
};

// The id of a process that has ended.
qint64 goneProcess() {
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished(-1);
    return p.processId() > 0 ? p.processId() : 999999;
}

// A lock file's bytes as QLockFile writes them, for the process pid of this program's name.
QByteArray lockBytes(qint64 pid, const QByteArray& machineId) {
    return QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + machineId + '\n' +
           QSysInfo::bootUniqueId() + '\n';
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
    // Told as another window or program at work.
    bool ToldBusy() const {
        return m_which == Which::ClaimWork
                   ? m_claimWork->HeldElsewhere() && m_told == ClaimWorkLock::BusyMessage()
                   : m_told.startsWith(QStringLiteral("다른 창 또는 다른 프로그램이"));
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

} // namespace

// What QLockFile writes here is read as this computer's lock of this process: the judging reads
// the lines QLockFile writes, machine id included.
TEST(LockHolders, AFileQLockFileMakesIsReadAsThisComputersAndThisProcesss) {
    QTemporaryDir dir;
    const std::unique_ptr<QLockFile> lock = ClaimWorkLock::LockFor(dir.filePath("lock"));
    ASSERT_TRUE(lock->tryLock(0));
    ClaimWorkLock::Holder holder;
    ASSERT_TRUE(ClaimWorkLock::ReadHolder(readFile(dir.filePath("lock")), holder));
    EXPECT_EQ(holder.pid, QCoreApplication::applicationPid());
    EXPECT_EQ(holder.strHost, QSysInfo::machineHostName());
    EXPECT_EQ(holder.machineId, QSysInfo::machineUniqueId());
    EXPECT_TRUE(ClaimWorkLock::IsThisComputer(holder));
}

// Which computer a lock names: the machine id decides where both sides know one (computers
// cloned from one image share their host name), else the host name.
TEST(LockHolders, TheMachineIdDecidesWhichComputerALockIs) {
    const QByteArray ours = QSysInfo::machineUniqueId();
    if (ours.isEmpty())
        GTEST_SKIP() << "this computer has no machine id";
    const QString host = QSysInfo::machineHostName();
    const struct {
        const char* name;
        QString host;
        QByteArray machineId;
        bool here;
    } cases[] = {
        {"this host, this machine", host, ours, true},
        {"this host, another machine (a clone)", host, kOtherMachine, false},
        {"a renamed host, this machine", QStringLiteral("renamed-pc"), ours, true},
        {"another host, no machine id", QStringLiteral("reception-pc"), {}, false},
        {"this host, no machine id", host, {}, true},
        {"no host, no machine id", QString(), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClaimWorkLock::Holder holder;
        holder.pid = 4321;
        holder.strHost = c.host;
        holder.machineId = c.machineId;
        EXPECT_EQ(ClaimWorkLock::IsThisComputer(holder), c.here);
    }
}

namespace {

enum class Stands {
    AnotherMachineThisHost, // a clone's lock on a shared disk, its process gone here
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
// native lock; a lock whose named process holds none has no holder, whatever process that is; a
// lock of another machine is never taken over, even with this computer's host name, and neither
// it nor a live holder's lock is taken over for its age.
TEST(LockHolders, ALockIsJudgedByWhoHoldsIt) {
    const HolderCase cases[] = {
        {"another machine id with this host name", Stands::AnotherMachineThisHost, false,
         HolderCase::OtherComputer},
        {"another machine id with this host name, an hour old", Stands::AnotherMachineThisHost,
         true, HolderCase::OtherComputer},
        {"the run's own pid, held by no one", Stands::OwnPidUnheld, false, HolderCase::Taken},
        {"a live process of this program's name, not holding it", Stands::LiveNamesakeUnheld, false,
         HolderCase::Taken},
        {"a live holder in another process", Stands::LiveHolder, false, HolderCase::Busy},
        {"a live holder in another process, an hour old", Stands::LiveHolder, true,
         HolderCase::Busy},
    };
    const bool knowsMachine = !QSysInfo::machineUniqueId().isEmpty();
    for (const Which which : {Which::ClaimWork, Which::HandOver}) {
        for (const HolderCase& c : cases) {
            SCOPED_TRACE(std::string(whichName(which)) + ": " + c.name);
            if (c.stands == Stands::AnotherMachineThisHost && !knowsMachine) {
                std::printf("[ SKIPPED  ] %s: this computer has no machine id\n", c.name);
                continue;
            }
            QTemporaryDir dir;
            const QString lockFile = Taker::LockFile(which, dir.path());
            std::optional<LiveProcess> other;
            switch (c.stands) {
            case Stands::AnotherMachineThisHost:
                writeFile(lockFile, lockBytes(goneProcess(), kOtherMachine));
                break;
            case Stands::OwnPidUnheld:
                writeFile(lockFile, lockBytes(QCoreApplication::applicationPid(),
                                              QSysInfo::machineUniqueId()));
                break;
            case Stands::LiveNamesakeUnheld:
                other.emplace();
                ASSERT_TRUE(other->ready());
                writeFile(lockFile, lockBytes(other->pid(), QSysInfo::machineUniqueId()));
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

            Taker taker(which, dir.path());
            EXPECT_EQ(taker.Take(), c.told == HolderCase::Taken) << taker.Told().toStdString();
            if (c.told == HolderCase::Taken) {
                EXPECT_TRUE(taker.Holds());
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
            writeFile(lockFile, lockBytes(goneProcess(), QSysInfo::machineUniqueId()));

            Taker first(which, dir.path());
            Taker second(which, dir.path());
            const std::unique_ptr<QLockFile> swapped = ClaimWorkLock::LockFor(lockFile);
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

// A lock of another machine made at the moment a taker found the name free: QLockFile's own
// judgement inside its taking must not remove it behind the routine's back (its process is gone
// here and the file an hour old), and the taker tells it as another computer's.
TEST(LockHolders, AnotherComputersLockAppearingAtTheLastMomentIsNeverRemovedByQLockFile) {
    if (QSysInfo::machineUniqueId().isEmpty())
        GTEST_SKIP() << "this computer has no machine id";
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

// The lock QLockFile makes beside the hand-over's lock while it removes a stale one, left there:
// judged as every lock file is when the hand-over is taken. One without a live holder on this
// computer goes; a live holder's and another machine's stay as they stood.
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stands == Stands::AnotherMachineThisHost && QSysInfo::machineUniqueId().isEmpty())
            continue;
        QTemporaryDir dir;
        const QString rmlock = Taker::LockFile(Which::HandOver, dir.path()) + ".rmlock";
        std::optional<LiveProcess> other;
        switch (c.stands) {
        case Stands::OwnPidUnheld:
            writeFile(rmlock, lockBytes(goneProcess(), QSysInfo::machineUniqueId()));
            break;
        case Stands::LiveNamesakeUnheld:
            other.emplace();
            ASSERT_TRUE(other->ready());
            writeFile(rmlock, lockBytes(other->pid(), QSysInfo::machineUniqueId()));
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
