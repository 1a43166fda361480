#pragma once

#include <QtGlobal>

#include <atomic>

// The flushes of this test program (fsync, fdatasync and syncfs, whoever makes them: the module
// itself or SQLite at a commit) made slow while watched, as on a disk another program keeps
// writing to, and counted by the thread that waited for them. Outside a watch they are the
// system's calls as they are.
namespace diskwait {

struct Flushes {
    std::atomic<int> all{0};
    std::atomic<int> onWindowThread{0};      // fsync and fdatasync the window waited for
    std::atomic<int> disksOnWindowThread{0}; // syncfs the window waited for
    std::atomic<int> disks{0};               // syncfs anywhere
    // The longest the window's ticks stood still while a flush paused on another thread.
    std::atomic<qint64> longestStill{0};
};

// While it stands, every flush of a file first pauses pauseMs and every flush of a disk
// diskPauseMs; what the flushes did is in flushes(). With ticks (counted by a timer of the
// window's), a pause on another thread watches them.
class SlowFlushes {
public:
    SlowFlushes(int pauseMs, int diskPauseMs, const std::atomic<int>* ticks = nullptr);
    ~SlowFlushes();
    SlowFlushes(const SlowFlushes&) = delete;
    SlowFlushes& operator=(const SlowFlushes&) = delete;

    const Flushes& flushes() const;
};

} // namespace diskwait
