#include "SlowCall.h"

#include "SlowSyncVfs.h"

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace {

thread_local SlowCall::Runner t_runner;

// SQLite's flushes at a commit come through Run too, for every database of the process, the
// host's included: the way is made the default before any of them is opened.
const bool g_sqliteThroughRun = SlowSyncVfs::Install();

// call's result with its errno carried back to the calling thread: errno is the thread's own.
int WithErrno(const std::function<int()>& call) {
    int err = 0;
    const bool ok = SlowCall::Run([&call, &err] {
        const bool done = call() == 0;
        err = done ? 0 : errno;
        return done;
    });
    if (ok)
        return 0;
    errno = err;
    return -1;
}

} // namespace

SlowCall::Running::Running(Runner runner)
    : m_previous(std::exchange(t_runner, std::move(runner))) {}

SlowCall::Running::~Running() {
    t_runner = std::move(m_previous);
}

bool SlowCall::Run(const std::function<bool()>& work) {
    bool result = false;
    const auto call = [&work, &result] {
        if (const std::function<void()>& hook = TestHook())
            hook();
        result = work();
    };
    if (t_runner)
        t_runner(call);
    else
        call();
    return result;
}

int SlowCall::Fsync(int fd) {
    return WithErrno([fd] { return ::fsync(fd); });
}

std::function<void()>& SlowCall::TestHook() {
    static std::function<void()> hook;
    return hook;
}
