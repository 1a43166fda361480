#pragma once

#include <functional>

// A system call that may wait on other programs for long: a flush of a whole disk (syncfs) waits
// for every program's unwritten data on that disk, many seconds while another program writes
// gigabytes there. Such a call is made through Run, so that a window can keep answering meanwhile.
class SlowCall {
public:
    // How a caller of this thread waits for such a call: runner is given the work and returns once
    // it has run, exactly once. A window sets one that runs it on a thread of its own and keeps
    // itself drawn; without one the work runs on the calling thread. Set for the life of the
    // object.
    using Runner = std::function<void(const std::function<void()>& work)>;
    class Running {
    public:
        explicit Running(Runner runner);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        Runner m_previous;
    };

    // work's result, run through this thread's runner when one is set. work touches no window.
    static bool Run(const std::function<bool()>& work);

    // fsync(2) of fd through Run: 0, or -1 with errno set as the call left it on the thread that
    // made it. A file's flush waits for the disk's journal, which another program's writes keep
    // busy for seconds.
    static int Fsync(int fd);

    // For tests: called on the thread that runs the work, before it: a pause there stands for a
    // disk busy with another program's writes.
    static std::function<void()>& TestHook();
};
