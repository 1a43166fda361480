/*
 * Replaces fsync, fdatasync and syncfs for the whole test program with wrappers. Each wrapper runs
 * watched() first and then the system's own call. SlowFlushes stores the pauses and the tick
 * counter in globals that every thread reads. While both pauses are zero (at start and after
 * destruction), watched returns at once and counts nothing. All counts go into one static Flushes,
 * so a second SlowFlushes resets the counts of the first.
 */
#include "DiskWaitFlushes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

#include <dlfcn.h>

namespace diskwait {
namespace {

// Atomics, because flushes arrive from any thread: the window's, workers', SQLite's.
std::atomic<int> g_pauseMs{0};
std::atomic<int> g_diskPauseMs{0};
std::atomic<const std::atomic<int>*> g_ticks{nullptr};
Flushes g_flushes;

enum class Call { File, Disk };

// The system's call of that name, past this program's own.
template <class Fn> Fn systemCall(const char* name) {
    // RTLD_NEXT skips this program's own definitions, so the wrappers reach the C library's
    // functions rather than calling themselves.
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

void watched(Call call) {
    // A pause of zero or less means the flush is not watched, and it is not counted either.
    const int pauseMs = call == Call::Disk ? g_diskPauseMs : g_pauseMs;
    if (pauseMs <= 0)
        return;
    const QCoreApplication* app = QCoreApplication::instance();
    // Without a QCoreApplication, every thread counts as another thread.
    const bool windowThread = app && QThread::currentThread() == app->thread();
    ++g_flushes.all;
    if (call == Call::Disk)
        ++g_flushes.disks;
    if (windowThread)
        ++(call == Call::Disk ? g_flushes.disksOnWindowThread : g_flushes.onWindowThread);
    const std::atomic<int>* ticks = g_ticks;
    // The window thread cannot watch its own ticks while it sleeps, since they stop with it;
    // without ticks there is nothing to watch.
    if (windowThread || !ticks) {
        QThread::msleep(static_cast<unsigned long>(pauseMs));
        return;
    }
    QElapsedTimer paused;
    QElapsedTimer still;
    paused.start();
    still.start();
    int seen = *ticks;
    // Polls every 2 ms and restarts still whenever the tick count moves. With pauseMs 100 and
    // ticks at 30 and 80 ms, the gaps are 30, 50 and 20, so longestStill reaches about 50.
    while (paused.elapsed() < pauseMs) {
        QThread::msleep(2);
        if (*ticks != seen) {
            seen = *ticks;
            still.restart();
        }
        g_flushes.longestStill = std::max<qint64>(g_flushes.longestStill, still.elapsed());
    }
}

} // namespace

SlowFlushes::SlowFlushes(int pauseMs, int diskPauseMs, const std::atomic<int>* ticks) {
    g_flushes.all = 0;
    g_flushes.onWindowThread = 0;
    g_flushes.disksOnWindowThread = 0;
    g_flushes.disks = 0;
    g_flushes.longestStill = 0;
    // Ticks and disk pause are stored before g_pauseMs, so a file flush that sees its pause also
    // finds the ticks in place.
    g_ticks = ticks;
    g_diskPauseMs = diskPauseMs;
    g_pauseMs = pauseMs;
}

SlowFlushes::~SlowFlushes() {
    // Pauses go to zero before the ticks pointer is cleared. The counts stay readable after
    // destruction.
    g_pauseMs = 0;
    g_diskPauseMs = 0;
    g_ticks = nullptr;
}

const Flushes& SlowFlushes::flushes() const {
    return g_flushes;
}

} // namespace diskwait

// This program's flushes, SQLite's included (the program's own definitions come before the C
// library's for every library it loads).
extern "C" int fsync(int fd) {
    // A static local, so the lookup happens once, on the first call, with initialisation that is
    // safe across threads.
    static const auto call = diskwait::systemCall<int (*)(int)>("fsync");
    // The pause comes before the real flush, so the caller waits for both.
    diskwait::watched(diskwait::Call::File);
    return call(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto call = diskwait::systemCall<int (*)(int)>("fdatasync");
    diskwait::watched(diskwait::Call::File);
    return call(fd);
}

extern "C" int syncfs(int fd) {
    static const auto call = diskwait::systemCall<int (*)(int)>("syncfs");
    // syncfs is counted as a disk flush and uses the separate disk pause.
    diskwait::watched(diskwait::Call::Disk);
    return call(fd);
}
