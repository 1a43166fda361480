#include "LocalProcess.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace {

// The bytes of a small file of the system's (/proc): empty when it cannot be read.
QByteArray procFile(const QByteArray& path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(4096);
}

QByteArray procPath(qint64 pid, const char* name) {
    return "/proc/" + QByteArray::number(pid) + '/' + name;
}

// The moment this boot began, in seconds since the epoch (/proc/stat's btime); -1 when unknown.
qint64 bootedAt() {
    for (const QByteArray& line : procFile("/proc/stat").split('\n')) {
        if (!line.startsWith("btime "))
            continue;
        bool ok = false;
        const qint64 at = line.mid(6).trimmed().toLongLong(&ok);
        return ok ? at : -1;
    }
    return -1;
}

} // namespace

bool LocalProcess::Gone(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

qint64 LocalProcess::StartTicks(qint64 pid) {
    if (pid <= 0 || pid > INT_MAX)
        return -1;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, so the fields are
    // counted from the last ')'; the start is the 22nd field, the 20th after the name.
    const QByteArray stat = procFile(procPath(pid, "stat"));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    bool ok = false;
    const qint64 ticks = fields.value(19).toLongLong(&ok);
    return ok && ticks >= 0 ? ticks : -1;
}

qint64 LocalProcess::StartedAt(qint64 pid) {
    const qint64 ticks = StartTicks(pid);
    const qint64 booted = bootedAt();
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (ticks < 0 || booted < 0 || perSecond <= 0)
        return -1;
    return booted + ticks / perSecond;
}

bool LocalProcess::RunsProgram(qint64 pid, const QString& program) {
    if (program.isEmpty() || pid <= 0 || pid > INT_MAX)
        return true;
    const QByteArray name = program.toLocal8Bit();
    char target[PATH_MAX];
    const ssize_t got = ::readlink(procPath(pid, "exe").constData(), target, sizeof target - 1);
    bool known = false;
    if (got > 0) {
        known = true;
        QByteArray exe(target, got);
        // An executable replaced while it runs (an update) is shown so.
        if (exe.endsWith(" (deleted)"))
            exe.chop(10);
        if (exe.mid(exe.lastIndexOf('/') + 1) == name)
            return true;
    }
    const QByteArray comm = procFile(procPath(pid, "comm")).trimmed();
    if (!comm.isEmpty()) {
        known = true;
        if (comm == name.left(15))
            return true;
    }
    return !known;
}
