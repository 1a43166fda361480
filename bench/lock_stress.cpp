// edi060-lock-stress: three processes take and give back each of the module's two locks in a loop
// (the claim work lock EDITEMP.LCK through ClaimWorkLock, the hand-over's lock through
// SamFileSet::HandOver) beside busy loops on every core, and every hold is checked against every
// other: no two may overlap.
//
//   edi060-lock-stress [--seconds S] [--takers N] [--busy B] [--min-holds H] [--computers]
//
// With --computers each taker plays a computer of its own on a share whose native locks do not
// pass between computers (NFS mounted without locks, sshfs): every native lock is granted, and the
// computers are clones of one disk image, each given its own /etc/machine-id while D-Bus's copy
// /var/lib/dbus/machine-id stays as cloned (one file that every taker reads as its copy), so that
// only the machine id read from the right file and what a lock file carries when another finds it
// keep two holders apart; another computer's lock counts as someone at work.
// B busy loops run on every core (1 unless given). Each taker goes on past S seconds until it has
// held the lock its share of H times, at the most twelve times S.
// Each taker logs the start and the end of each hold on CLOCK_MONOTONIC, which all processes of
// the computer share; a hold is logged from the moment the lock is taken to the moment before it
// is given back, so two logged holds that overlap were two holders at once. Prints the holds, the
// overlaps and any refusal other than "someone is at work" for each lock; exits 1 when any hold
// overlaps another, when a lock was refused for another reason, or when fewer than H holds were
// made (too few to mean anything), else 0.
#include "claim_build/ClaimWorkLock.h"
#include "claim_output/SamFileSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const kClaimWork = "claim-work";
const char* const kHandOver = "hand-over";

qint64 monotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// How long a taker keeps the lock each time it holds it.
constexpr qint64 kHoldNs = 2 * 1000 * 1000;

void holdFor(qint64 ns) {
    const timespec ts{0, static_cast<long>(ns)};
    ::nanosleep(&ts, nullptr);
}

// One taker: takes and gives back the lock until its time is up and it has held the lock
// minHolds times (a busy computer gives each taker fewer turns in the time; the holds must still
// be enough to mean something), at the most kLongest times its time, writing "start end" for
// every hold and "refused: TEXT" for every refusal that is not a holder at work.
constexpr int kLongest = 12;

// The machine id a taker playing computer number computer has (32 hex digits, as a real one);
// -1 gives the one D-Bus's copy of every clone holds.
QByteArray computerId(int computer) {
    return QByteArray::number(computer + 1).rightJustified(32, '0');
}

// The files of the ids of computer number computer in idsFolder: its own /etc/machine-id, and
// D-Bus's copy that every clone shares.
QString machineIdFile(const QString& idsFolder, int computer) {
    return QDir(idsFolder).filePath(QStringLiteral("machine-id-%1").arg(computer));
}
QString dbusMachineIdFile(const QString& idsFolder) {
    return QDir(idsFolder).filePath(QStringLiteral("dbus-machine-id"));
}

bool writeIds(const QString& idsFolder, int computers) {
    for (int computer = -1; computer < computers; ++computer) {
        QFile file(computer < 0 ? dbusMachineIdFile(idsFolder)
                                : machineIdFile(idsFolder, computer));
        if (!file.open(QIODevice::WriteOnly) || file.write(computerId(computer) + '\n') <= 0)
            return false;
    }
    return true;
}

int runTaker(const QString& which, const QString& folder, int seconds, int minHolds,
             const QString& logPath, int computer, const QString& idsFolder) {
    if (computer >= 0) {
        ClaimWorkLock::TestNativeLock() = [](int) { return 0; };
        ClaimWorkLock::TestIdFiles().strMachineId = machineIdFile(idsFolder, computer);
        ClaimWorkLock::TestIdFiles().strDBusMachineId = dbusMachineIdFile(idsFolder);
    }
    // Another computer's lock is someone at work for a taker playing a computer; every computer
    // here has the same host name.
    const QString otherComputer =
        QStringLiteral("이 컴퓨터와 이름이 같은 다른 컴퓨터(%1)").arg(QSysInfo::machineHostName());
    QFile log(logPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(logPath));
        return 2;
    }
    QTextStream out(&log);
    const qint64 begun = monotonicNs();
    const qint64 deadline = begun + static_cast<qint64>(seconds) * 1000000000;
    const qint64 latest = begun + static_cast<qint64>(seconds) * kLongest * 1000000000;
    const QString busyHandOver = ClaimWorkLock::BusyMessage(ClaimWorkLock::Which::HandOver, folder);
    int held = 0;
    for (qint64 now = begun; now < latest && (now < deadline || held < minHolds);
         now = monotonicNs()) {
        if (which == QLatin1String(kClaimWork)) {
            ClaimWorkLock lock(folder);
            if (lock.TryLock()) {
                const qint64 start = monotonicNs();
                holdFor(kHoldNs);
                out << start << ' ' << monotonicNs() << '\n';
                ++held;
                lock.Unlock();
            } else if (!lock.HeldElsewhere() &&
                       (computer < 0 || lock.HeldByOtherComputer().strHost.isEmpty())) {
                out << "refused: " << lock.RefusalMessage().join(QLatin1Char(' ')) << '\n';
            }
        } else {
            SamFileSet::HandOver handOver;
            QString cause;
            if (handOver.Take(folder, QString(), &cause)) {
                const qint64 start = monotonicNs();
                holdFor(kHoldNs);
                out << start << ' ' << monotonicNs() << '\n';
                ++held;
                handOver.Release();
            } else if (cause != busyHandOver &&
                       (computer < 0 || !cause.startsWith(otherComputer))) {
                out << "refused: " << cause << '\n';
            }
        }
        std::this_thread::yield();
    }
    return 0;
}

// A loop that keeps one core busy for the given time, so that the takers are held up at any
// instruction as on a busy computer.
pid_t startBusyLoop(int seconds) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const qint64 deadline = monotonicNs() + static_cast<qint64>(seconds) * 1000000000;
        volatile unsigned long spin = 0;
        while (monotonicNs() < deadline)
            for (int i = 0; i < 100000; ++i)
                spin = spin + 1;
        ::_exit(0);
    }
    return pid;
}

struct Hold {
    qint64 start;
    qint64 end;
    int taker;
};

struct Round {
    int holds = 0;
    int overlaps = 0;
    QStringList refusals;
};

// Runs the takers of one lock beside the busy loops and reads their logs.
Round runRound(const QString& which, const QString& folder, const QString& logFolder,
               const QString& idsFolder, int takers, int seconds, int minHolds, int busyPerCore,
               bool computers) {
    std::vector<pid_t> busy;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores * static_cast<unsigned>(std::max(0, busyPerCore)); ++i)
        if (const pid_t pid = startBusyLoop(seconds * kLongest + 5); pid > 0)
            busy.push_back(pid);

    std::vector<std::unique_ptr<QProcess>> processes;
    QStringList logs;
    for (int t = 0; t < takers; ++t) {
        const QString logPath =
            QDir(logFolder).filePath(QStringLiteral("%1-%2.log").arg(which).arg(t));
        logs << logPath;
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--taker"), which, folder, QString::number(seconds),
                        QString::number((minHolds + takers - 1) / std::max(1, takers)), logPath,
                        QString::number(computers ? t : -1), idsFolder});
        processes.push_back(std::move(process));
    }
    Round round;
    for (const auto& process : processes) {
        process->waitForFinished(-1);
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            round.refusals << QStringLiteral("a taker ended with %1").arg(process->exitCode());
    }
    for (const pid_t pid : busy) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    std::vector<Hold> holds;
    for (int t = 0; t < logs.size(); ++t) {
        QFile log(logs[t]);
        if (!log.open(QIODevice::ReadOnly | QIODevice::Text)) {
            round.refusals << QStringLiteral("no log %1").arg(logs[t]);
            continue;
        }
        QTextStream in(&log);
        QString line;
        while (in.readLineInto(&line)) {
            if (line.startsWith(QLatin1String("refused: "))) {
                round.refusals << line;
                continue;
            }
            const QStringList times = line.split(QLatin1Char(' '));
            holds.push_back({times.value(0).toLongLong(), times.value(1).toLongLong(), t});
        }
    }
    std::sort(holds.begin(), holds.end(),
              [](const Hold& a, const Hold& b) { return a.start < b.start; });
    qint64 latestEnd = 0;
    for (const Hold& hold : holds) {
        if (hold.start < latestEnd)
            ++round.overlaps;
        latestEnd = std::max(latestEnd, hold.end);
    }
    round.holds = static_cast<int>(holds.size());
    return round;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--taker"))
        return runTaker(args.value(2), args.value(3), args.value(4).toInt(), args.value(5).toInt(),
                        args.value(6), args.value(7).toInt(), args.value(8));

    int seconds = 10;
    int takers = 3;
    int minHolds = 300;
    int busyPerCore = 1;
    bool computers = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--computers"))
            computers = true;
        else if (i + 1 >= args.size())
            break;
        else if (args[i] == QLatin1String("--seconds"))
            seconds = args[++i].toInt();
        else if (args[i] == QLatin1String("--takers"))
            takers = args[++i].toInt();
        else if (args[i] == QLatin1String("--busy"))
            busyPerCore = args[++i].toInt();
        else if (args[i] == QLatin1String("--min-holds"))
            minHolds = args[++i].toInt();
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 2;
    }
    const QString claimFolder = dir.filePath(QStringLiteral("EDI_DATA_060"));
    const QString inputFolder = dir.filePath(QStringLiteral("GEN_IN"));
    const QString logFolder = dir.filePath(QStringLiteral("logs"));
    const QString idsFolder = dir.filePath(QStringLiteral("ids"));
    for (const QString& folder : {claimFolder, inputFolder, logFolder, idsFolder})
        QDir().mkpath(folder);
    if (computers && !writeIds(idsFolder, takers)) {
        std::fprintf(stderr, "cannot write the computers' machine ids in %s\n",
                     qPrintable(idsFolder));
        return 2;
    }

    bool passed = true;
    const struct {
        const char* which;
        QString folder;
        const char* name;
    } locks[] = {{kClaimWork, claimFolder, "claim work lock (EDITEMP.LCK)"},
                 {kHandOver, inputFolder, "hand-over lock"}};
    for (const auto& lock : locks) {
        const Round round = runRound(QString::fromLatin1(lock.which), lock.folder, logFolder,
                                     idsFolder, takers, seconds, minHolds, busyPerCore, computers);
        std::printf("%s: %d %s, %d s, %d holds, %d overlaps, %lld other refusals\n", lock.name,
                    takers, computers ? "computers cloned from one image" : "takers", seconds,
                    round.holds, round.overlaps, static_cast<long long>(round.refusals.size()));
        for (qsizetype i = 0; i < std::min<qsizetype>(round.refusals.size(), 5); ++i)
            std::printf("  %s\n", qPrintable(round.refusals[i]));
        if (round.overlaps > 0 || !round.refusals.isEmpty()) {
            passed = false;
        } else if (round.holds < minHolds) {
            std::printf("  fewer than %d holds: too few to mean anything\n", minHolds);
            passed = false;
        }
    }
    std::fflush(stdout);
    return passed ? 0 : 1;
}
