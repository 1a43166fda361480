#include "LocalProcess.h"

#include <cerrno>
#include <csignal>

bool LocalProcess::Gone(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}
