/*
 * Makes a path refuse changes by setting the file system's immutable or append-only flag through
 * FS_IOC_SETFLAGS, then probes whether the refusal really takes effect. For Immutable, the write
 * bits are cleared before the flag is set, because afterwards even a mode change is refused. The
 * destructor clears the flag first, so the chmod and unlink after it are allowed again.
 */
#include "ImmutablePath.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether something can be written: a new file inside a folder, or the file itself.
bool writable(const QString& path) {
    // A folder counts as writable when a new probe file can be made in it; the probe is then
    // removed.
    const QByteArray p = QFile::encodeName(path);
    if (QFileInfo(path).isDir()) {
        const QByteArray probe = p + "/.immutable-probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.constData());
        return true;
    }
    // Opening in append mode without O_TRUNC tests write access while leaving the file's bytes
    // untouched.
    const int fd = ::open(p.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Whether a file made inside a folder can be removed again.
bool removable(const QString& path) {
    // In an append-only folder the create succeeds but the unlink fails, so the probe stays behind
    // until the destructor removes it.
    const QByteArray probe = QFile::encodeName(path) + "/.append-probe";
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return ::unlink(probe.constData()) == 0;
}

} // namespace

ImmutablePath::ImmutablePath(const QString& path, Attribute attribute)
    : m_path(path), m_kind(attribute) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    if (attribute == Attribute::AppendOnly) {
        m_attribute = setImmutable(true);
        // The check holds only when the flag was set and the probe could not be removed.
        m_holds = m_attribute && !removable(path);
        return;
    }
    // Keeps the permission and special bits; 0755, for example, is chmodded to 0555.
    m_mode = st.st_mode & 07777;
    ::chmod(QFile::encodeName(path).constData(), m_mode & ~0222u);
    m_attribute = setImmutable(true);
    // This follows the probe alone, so it can also hold through the cleared write bits when the
    // flag itself could not be set.
    m_holds = !writable(path);
}

ImmutablePath::~ImmutablePath() {
    if (m_attribute)
        setImmutable(false);
    if (m_kind == Attribute::AppendOnly) {
        // The probe the append-only folder would not give up.
        ::unlink((QFile::encodeName(m_path) + "/.append-probe").constData());
        return;
    }
    if (m_mode != 0)
        ::chmod(QFile::encodeName(m_path).constData(), m_mode);
}

bool ImmutablePath::setImmutable(bool on) const {
    // O_NONBLOCK keeps the open from waiting on a FIFO, and read-only access lets folders be
    // opened too.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // Reads the current flags first, so that only the one chosen bit changes.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        const int bit = m_kind == Attribute::AppendOnly ? FS_APPEND_FL : FS_IMMUTABLE_FL;
        flags = on ? (flags | bit) : (flags & ~bit);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
