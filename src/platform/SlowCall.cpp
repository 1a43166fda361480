#include "SlowCall.h"

#include <utility>

namespace {

thread_local SlowCall::Runner t_runner;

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

std::function<void()>& SlowCall::TestHook() {
    static std::function<void()> hook;
    return hook;
}
