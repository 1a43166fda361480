#include "GuardedFolder.h"

#include "FileCause.h"
#include "LocalProcess.h"
#include "SlowCall.h"
#include "SystemIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/fs.h>
#include <mutex>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnlyFolder = S_IRWXU;
constexpr mode_t kOwnerOnlyFile = S_IRUSR | S_IWUSR;

// Probes are hidden files of this name followed by the process id, a number and the boot's id
// (its hex digits; older versions wrote none, and none is written where it cannot be read).
const QString kProbePrefix = QStringLiteral(".edi060-probe-");

// This boot's id as a probe's name carries it: its hex digits alone.
QString bootTag() {
    return QString::fromLatin1(SystemIds::ThisBoot()).remove(QLatin1Char('-'));
}

// How long a folder holding nothing but removed files the disk still keeps open is waited for,
// and the pause between two tries: a FUSE disk handles the close within milliseconds, a busy one
// within a fraction of a second.
constexpr std::chrono::milliseconds kHeldNamesWait{2000};
constexpr std::chrono::milliseconds kHeldNamesPause{20};
// How many times a folder found empty after a refused removal is tried again.
constexpr int kEmptyLooks = 3;

QByteArray native(const QString& name) {
    return QFile::encodeName(name);
}

QString join(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

void setCause(QString* cause, const QString& text) {
    if (cause)
        *cause = text;
}

// Whether the system reaches a folder through the path of one of its descriptors.
bool descriptorPaths() {
    static const bool available = QFileInfo(QStringLiteral("/proc/self/fd")).isDir();
    return available;
}

QString descriptorPath(int fd) {
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

GuardedFolder::Kind kindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return GuardedFolder::Kind::File;
    if (S_ISDIR(mode))
        return GuardedFolder::Kind::Folder;
    if (S_ISLNK(mode))
        return GuardedFolder::Kind::Link;
    return GuardedFolder::Kind::Other;
}

} // namespace

GuardedFolder::GuardedFolder(int fd, const QString& path) : m_fd(fd), m_path(path) {}

GuardedFolder::GuardedFolder(GuardedFolder&& other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)), m_lastFailure(other.m_lastFailure) {
    other.m_fd = -1;
}

GuardedFolder& GuardedFolder::operator=(GuardedFolder&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        m_lastFailure = other.m_lastFailure;
        other.m_fd = -1;
    }
    return *this;
}

GuardedFolder::~GuardedFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

GuardedFolder GuardedFolder::Open(const QString& path, QString* cause) {
    const int fd =
        ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        setCause(cause, FileCause::OfErrno(err, path));
        GuardedFolder closed;
        closed.m_lastFailure = FileCause::KindOfErrno(err);
        return closed;
    }
    return GuardedFolder(fd, path);
}

GuardedFolder GuardedFolder::Again() const {
    if (!isOpen())
        return {};
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return {};
    return GuardedFolder(fd, m_path);
}

GuardedFolder GuardedFolder::OpenData(const QString& path, QString* cause) {
    struct stat before {};
    bool found = ::lstat(native(path).constData(), &before) == 0;
    if (!found) {
        if (errno != ENOENT) {
            setCause(cause, FileCause::OfErrno(errno, path));
            return {};
        }
        const QString parent = QFileInfo(path).path();
        if (!QDir().mkpath(parent)) {
            setCause(cause, FileCause::OfErrno(errno ? errno : EACCES, parent));
            return {};
        }
        if (::mkdir(native(path).constData(), kOwnerOnlyFolder) != 0 && errno != EEXIST) {
            setCause(cause, FileCause::OfErrno(errno, path));
            return {};
        }
        found = ::lstat(native(path).constData(), &before) == 0;
    }
    GuardedFolder folder = Open(path, cause);
    if (!folder.isOpen())
        return folder;
    // Only the real folder looked at, found the running user's, is made owner-only: never the
    // folder an administrator's link leads to, nor another account's.
    struct stat st {};
    if (found && !S_ISLNK(before.st_mode) && ::fstat(folder.m_fd, &st) == 0 &&
        st.st_dev == before.st_dev && st.st_ino == before.st_ino && st.st_uid == ::geteuid() &&
        (st.st_mode & 07777) != kOwnerOnlyFolder)
        ::fchmod(folder.m_fd, kOwnerOnlyFolder);
    return folder;
}

GuardedFolder GuardedFolder::Own(const QString& name, QString* cause, bool create) const {
    if (!isOpen()) {
        fail(EBADF, name, cause);
        return {};
    }
    if (create && ::mkdirat(m_fd, native(name).constData(), kOwnerOnlyFolder) != 0 &&
        errno != EEXIST) {
        fail(errno, name, cause);
        return {};
    }
    if (const auto& hook = FolderTestHook(); hook && create)
        hook(FolderStep::Made, name);
    const int fd = ::openat(m_fd, native(name).constData(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT && !create)
            return {};
        if (err == ELOOP || err == ENOTDIR)
            setCause(cause, strangerAt(name));
        else
            fail(err, name, cause);
        return {};
    }
    GuardedFolder folder(fd, pathOf(name));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        fail(errno, name, cause);
        return {};
    }
    // Another account's folder at the module's place could hold anything that account put there.
    if (st.st_uid != ::geteuid()) {
        m_lastFailure = FileCause::Kind::Stranger;
        setCause(cause, FileCause::Stranger(folder.path(), FileCause::KindOfMode(st.st_mode)));
        return {};
    }
    if ((st.st_mode & 07777) != kOwnerOnlyFolder && ::fchmod(fd, kOwnerOnlyFolder) != 0 &&
        !KeepsNoModes(errno)) {
        fail(errno, name, cause);
        return {};
    }
    return folder;
}

QString GuardedFolder::pathOf(const QString& name) const {
    return join(m_path, name);
}

QString GuardedFolder::anchored(const QString& name) const {
    if (!isOpen() || !descriptorPaths())
        return pathOf(name);
    return join(descriptorPath(m_fd), name);
}

QString GuardedFolder::shown(const QString& text) const {
    if (!isOpen())
        return text;
    QString out = text;
    out.replace(descriptorPath(m_fd) + QLatin1Char('/'), join(m_path, QString()));
    return out;
}

GuardedFolder::Kind GuardedFolder::kindOf(const QString& name) const {
    struct stat st {};
    if (!isOpen() || ::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::None;
    return kindOfMode(st.st_mode);
}

QStringList GuardedFolder::names() const {
    QStringList out;
    if (!isOpen())
        return out;
    // A description of its own, so that reading it moves no offset of the held one.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return out;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return out;
    }
    while (const dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            out << name;
    }
    ::closedir(dir);
    return out;
}

QString GuardedFolder::strangerAt(const QString& name) const {
    m_lastFailure = FileCause::Kind::Stranger;
    struct stat st {};
    if (isOpen() && ::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return FileCause::Stranger(pathOf(name), FileCause::KindOfMode(st.st_mode));
    return FileCause::Stranger(pathOf(name));
}

bool GuardedFolder::fileIdentity(const QString& name, quint64& device, quint64& inode) const {
    struct stat st {};
    if (!isOpen() || ::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
        return false;
    device = static_cast<quint64>(st.st_dev);
    inode = static_cast<quint64>(st.st_ino);
    return true;
}

bool GuardedFolder::failHere(int errnum, QString* cause) const {
    return failAt(errnum, m_path, cause);
}

bool GuardedFolder::fail(int errnum, const QString& name, QString* cause) const {
    return failAt(errnum, pathOf(name), cause);
}

FileCause::Cause GuardedFolder::causeAt(int errnum, const QString& path) const {
    FileCause::Cause told = FileCause::ErrnoCause(errnum, path);
    // The system says "no space" for a disk whose table of files and folders is used up too:
    // with bytes left there, more room would not help, free entries would.
    if (told.kind == FileCause::Kind::NoSpace && errnum == ENOSPC) {
        const DiskRoom room = Room();
        if (room.freeEntries == 0 && room.freeBytes >= room.unit)
            told.kind = FileCause::Kind::NoEntries;
    }
    return told;
}

bool GuardedFolder::failAt(int errnum, const QString& path, QString* cause) const {
    const FileCause::Cause told = causeAt(errnum, path);
    m_lastFailure = told.kind;
    setCause(cause, told.text());
    return false;
}

QString GuardedFolder::CauseOf(int errnum, const QString& name) const {
    const FileCause::Cause told = causeAt(errnum, name.isEmpty() ? m_path : pathOf(name));
    m_lastFailure = told.kind;
    return told.text();
}

bool GuardedFolder::RemoveFile(const QString& name, QString* cause, bool replaceLink) const {
    if (!isOpen())
        return fail(EBADF, name, cause);
    struct stat st {};
    if (::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? true : fail(errno, name, cause);
    if (!S_ISREG(st.st_mode) && !(replaceLink && S_ISLNK(st.st_mode))) {
        m_lastFailure = FileCause::Kind::Stranger;
        setCause(cause, FileCause::Stranger(pathOf(name), FileCause::KindOfMode(st.st_mode)));
        return false;
    }
    // unlinkat never follows a link and never removes a folder without AT_REMOVEDIR.
    if (::unlinkat(m_fd, native(name).constData(), 0) != 0 && errno != ENOENT)
        return fail(errno, name, cause);
    return true;
}

bool GuardedFolder::RemoveFolder(const QString& name, QString* cause) const {
    if (!isOpen())
        return fail(EBADF, name, cause);
    if (kindOf(name) == Kind::None)
        return true;
    if (kindOf(name) != Kind::Folder) {
        setCause(cause, strangerAt(name));
        return false;
    }
    if (::unlinkat(m_fd, native(name).constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return fail(errno, name, cause);
    return true;
}

bool GuardedFolder::RemoveEmptiedFolder(const QString& name, QString* cause) const {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + kHeldNamesWait;
    const auto& hook = FolderTestHook();
    // A folder found empty (or gone) right after its removal was refused: what stood in the way
    // went in between, as the disk let go of it, or the refusal has another cause, which a few
    // more tries tell apart.
    int emptyLooks = 0;
    for (;;) {
        if (hook)
            hook(FolderStep::Removing, name);
        QString why;
        if (RemoveFolder(name, &why))
            return true;
        if (hook)
            hook(FolderStep::Refused, name);
        bool again = false;
        if (Clock::now() < until) {
            const int fd = ::openat(m_fd, native(name).constData(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            if (fd >= 0) {
                const QStringList left = GuardedFolder(fd, pathOf(name)).names();
                again = std::all_of(left.begin(), left.end(), &GuardedFolder::IsHeldRemovedName) &&
                        (!left.isEmpty() || ++emptyLooks <= kEmptyLooks);
            } else {
                again = errno == ENOENT && ++emptyLooks <= kEmptyLooks;
            }
        }
        if (!again) {
            setCause(cause, why);
            return false;
        }
        std::this_thread::sleep_for(kHeldNamesPause);
    }
}

bool GuardedFolder::IsHeldRemovedName(const QString& name) {
    return name.startsWith(QLatin1String(".fuse_hidden")) || name.startsWith(QLatin1String(".nfs"));
}

bool GuardedFolder::Move(const QString& name, const GuardedFolder& to, const QString& toName,
                         QString* cause) const {
    if (!isOpen())
        return fail(EBADF, name, cause);
    if (!to.isOpen())
        return to.fail(EBADF, toName, cause);
    const Kind from = kindOf(name);
    if (from == Kind::None)
        return fail(ENOENT, name, cause);
    if (from != Kind::File && from != Kind::Link) {
        setCause(cause, strangerAt(name));
        return false;
    }
    const Kind there = to.kindOf(toName);
    if (there != Kind::None && there != Kind::File && there != Kind::Link) {
        setCause(cause, to.strangerAt(toName));
        return false;
    }
    if (::renameat(m_fd, native(name).constData(), to.m_fd, native(toName).constData()) != 0)
        return fail(errno, name, cause);
    return true;
}

bool GuardedFolder::WriteFile(const QString& name, const QByteArray& bytes, QString* cause,
                              bool reserved) const {
    const int fd = OpenPart(name, cause, reserved);
    if (fd < 0)
        return false;
    // A reserved part longer than the bytes is cut to them first; a disk that refuses every cut
    // but to nothing (a FAT disk through fusefat) has it emptied instead, which frees its
    // clusters at once for the bytes written next.
    struct stat st {};
    if (reserved && ::fstat(fd, &st) == 0 && st.st_size > bytes.size() &&
        ::ftruncate(fd, bytes.size()) != 0 && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        DropPart(fd, name);
        return fail(err, name, cause);
    }
    if (!WritePart(fd, name, bytes.constData(), bytes.size(), cause)) {
        DropPart(fd, name);
        return false;
    }
    return PublishPart(fd, name, cause);
}

int GuardedFolder::OpenPart(const QString& name, QString* cause, bool reserved) const {
    if (!isOpen()) {
        fail(EBADF, name, cause);
        return -1;
    }
    const Kind there = kindOf(name);
    if (there != Kind::None && there != Kind::File && there != Kind::Link) {
        setCause(cause, strangerAt(name));
        return -1;
    }
    const QString part = PartName(name);
    if (reserved) {
        // Only a file of the running user's with no other name: one that another name reaches
        // would carry what is written there too.
        const int fd = ::openat(m_fd, native(part).constData(),
                                O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
            st.st_uid == ::geteuid())
            return fd;
        if (fd >= 0)
            ::close(fd);
    }
    // A part file left by a killed run is the module's own; anything else there is not.
    if (!RemoveFile(part, cause, true))
        return -1;
    const int fd = ::openat(m_fd, native(part).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnlyFile);
    if (fd < 0) {
        fail(errno, name, cause);
        return -1;
    }
    // The mode given to openat is narrowed by the umask only; a wider one is never asked for. A
    // disk that keeps no modes gives its own.
    if (const int err = changeMode(fd, part, kOwnerOnlyFile); err && !KeepsNoModes(err)) {
        DropPart(fd, name);
        fail(err, name, cause);
        return -1;
    }
    return fd;
}

bool GuardedFolder::WritePart(int fd, const QString& name, const char* data, qsizetype size,
                              QString* cause) const {
    while (size > 0) {
        // After a short write (a nearly full disk takes what still fits and reports nothing) the
        // next one is refused with the system's reason.
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : EIO, name, cause);
        data += n;
        size -= n;
    }
    return true;
}

bool GuardedFolder::PublishPart(int fd, const QString& name, QString* cause) const {
    const QString part = PartName(name);
    int err = 0;
    // A part written into its reservation is cut to what was written: the writer writes from
    // its start, so where it stands is the file's length. A part no longer is not cut (a FAT
    // disk through fusefat refuses every cut but to nothing).
    struct stat st {};
    const off_t written = ::lseek(fd, 0, SEEK_CUR);
    if (written >= 0 && ::fstat(fd, &st) == 0 && st.st_size > written &&
        ::ftruncate(fd, written) != 0)
        err = errno;
    if (!err && SlowCall::Fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    // renameat replaces a link at name as itself, never what it leads to.
    if (!err && ::renameat(m_fd, native(part).constData(), m_fd, native(name).constData()) != 0)
        err = errno;
    if (err) {
        ::unlinkat(m_fd, native(part).constData(), 0);
        return fail(err, name, cause);
    }
    Sync();
    return true;
}

void GuardedFolder::DropPart(int fd, const QString& name) const {
    if (fd >= 0)
        ::close(fd);
    if (isOpen())
        ::unlinkat(m_fd, native(PartName(name)).constData(), 0);
}

int GuardedFolder::openOwnFile(const QString& name, bool mustBeMine, QString* cause) const {
    if (!isOpen()) {
        fail(EBADF, name, cause);
        return -1;
    }
    const int fd =
        ::openat(m_fd, native(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            setCause(cause, strangerAt(name));
        else
            fail(errno, name, cause);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        fail(err, name, cause);
        return -1;
    }
    if (!S_ISREG(st.st_mode) || (mustBeMine && st.st_uid != ::geteuid())) {
        ::close(fd);
        m_lastFailure = FileCause::Kind::Stranger;
        setCause(cause, FileCause::Stranger(pathOf(name), FileCause::KindOfMode(st.st_mode)));
        return -1;
    }
    return fd;
}

bool GuardedFolder::ReadFile(const QString& name, QByteArray& bytes, QString* cause) const {
    bytes.clear();
    const int fd = openOwnFile(name, false, cause);
    if (fd < 0)
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            bytes.clear();
            return fail(err, name, cause);
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return true;
}

bool GuardedFolder::MakeFilePrivate(const QString& name, QString* cause) const {
    return SetFileMode(name, kOwnerOnlyFile, cause);
}

bool GuardedFolder::KeepsNoModes(int errnum) {
    return errnum == ENOSYS || errnum == ENOTSUP || errnum == EOPNOTSUPP;
}

bool GuardedFolder::SetFileMode(const QString& name, unsigned int mode, QString* cause) const {
    const int fd = openOwnFile(name, true, cause);
    if (fd < 0)
        return false;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if ((st.st_mode & 07777) != mode) {
        err = changeMode(fd, name, mode);
        // A disk that keeps no modes gives every file its own: nobody's mode is kept there.
        if (KeepsNoModes(err))
            err = 0;
    }
    ::close(fd);
    return err ? fail(err, name, cause) : true;
}

bool GuardedFolder::Sync() const {
    return isOpen() && SlowCall::Fsync(m_fd) == 0;
}

bool GuardedFolder::ProbeWritable(QString* cause) const {
    return ProbeBlock(0, cause);
}

bool GuardedFolder::RemovalAllowed(QString* cause) const {
    if (!isOpen())
        return fail(EBADF, QString(), cause);
    int flags = 0;
    if (::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) != 0)
        return true; // no attributes on this file system
    // An immutable folder refuses the file being made already, with the system's own cause.
    if (flags & FS_APPEND_FL) {
        m_lastFailure = FileCause::Kind::NoPermission;
        setCause(cause, QStringLiteral("파일을 지울 수 없는 폴더입니다(추가 전용 속성). 병원 전산 "
                                       "담당자가 이 폴더의 속성을 확인하십시오: %1 (%2)")
                            .arg(m_path, QString::fromLocal8Bit(std::strerror(EPERM))));
        return false;
    }
    return true;
}

bool GuardedFolder::ProbeBlock(qint64 bytes, QString* cause) const {
    if (!isOpen())
        return failHere(EBADF, cause);
    const QString name = ProbeName();
    const int fd = ::openat(m_fd, native(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnlyFile);
    if (fd < 0)
        return failHere(errno, cause);
    // The mode every file of the module's gets, as the writers give it: a disk that refuses it
    // for any reason but keeping no modes at all refuses every claim file the same way.
    int err = changeMode(fd, name, kOwnerOnlyFile);
    const bool modeRefused = err && !KeepsNoModes(err);
    if (!modeRefused)
        err = 0;
    const QByteArray block(static_cast<qsizetype>(bytes), '\0');
    qsizetype put = 0;
    while (!err && put < block.size()) {
        const ssize_t n =
            ::write(fd, block.constData() + put, static_cast<size_t>(block.size() - put));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            err = n < 0 ? errno : ENOSPC;
        else
            put += n;
    }
    if (!err && bytes > 0 && SlowCall::Fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (::unlinkat(m_fd, native(name).constData(), 0) != 0 && !err)
        err = errno;
    // The folder is what the clerk's technician looks at, not the probe's name.
    if (modeRefused) {
        m_lastFailure = FileCause::Kind::ModeRefused;
        setCause(cause, FileCause::ModeRefusedCause(m_path, err).text());
        return false;
    }
    return !err || failHere(err, cause);
}

namespace {

QByteArray mountTableLine(int fd);

// The mounts found losing what is appended to a reopened file, by their lines in the mount table.
QSet<QByteArray>& losingMounts() {
    static QSet<QByteArray> mounts;
    return mounts;
}
std::mutex& losingMountsLock() {
    static std::mutex lock;
    return lock;
}

// bytes bytes that no two probes share, so that what a disk reads back from a unit an earlier
// probe left never passes for what was written.
QByteArray probeBytes(qsizetype bytes) {
    static std::atomic<quint32> probes{0};
    quint32 x = static_cast<quint32>(::getpid()) * 2654435761u ^
                static_cast<quint32>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (probes.fetch_add(1) << 24);
    x |= 1;
    QByteArray data(bytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data[i] = static_cast<char>(x);
    }
    return data;
}

// Writes all of data into fd at offset: 0, or the system error of the refusal (a short write
// told as a full disk).
int writeAllAt(int fd, const QByteArray& data, qint64 offset) {
    qsizetype put = 0;
    while (put < data.size()) {
        const ssize_t n =
            ::pwrite(fd, data.constData() + put, static_cast<size_t>(data.size() - put),
                     static_cast<off_t>(offset + put));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        put += n;
    }
    return 0;
}

// Whether a refusal of the system is the disk's want of room, which the run's own making meets
// and tells with its figures.
bool wantOfRoom(int errnum) {
    return errnum == ENOSPC || errnum == EDQUOT || FileCause::IsNoSpace(errnum);
}

} // namespace

bool GuardedFolder::KeepsAppends() const {
    if (!isOpen())
        return true;
    const QByteArray mount = mountTableLine(m_fd);
    {
        const std::lock_guard<std::mutex> held(losingMountsLock());
        if (!mount.isEmpty() && losingMounts().contains(mount))
            return false;
    }
    // A probe a killed run left here goes first: the component folder has no other clean-up.
    ClearDeadProbes();
    const QString name = ProbeName();
    const QByteArray path = native(name);
    int fd = ::openat(m_fd, path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      kOwnerOnlyFile);
    if (fd < 0)
        return true; // no file can be made here: the run's own making tells why
    // Two of the disk's units, written whole and closed, then one byte past their end: fusefat
    // loses the file's units after its first once it links a new one to a file of two or more
    // whole units it had closed. Its unit is its cluster, which it tells as the block size; more
    // than the largest FAT cluster is a transfer size (a network share's). Two units and no more:
    // all but the first are lost to the disk where the fault shows.
    struct stat st {};
    qint64 unit = ::fstat(fd, &st) == 0 ? static_cast<qint64>(st.st_blksize) : 0;
    unit = std::clamp<qint64>(unit, 512, 64 * 1024);
    while (unit & (unit - 1))
        unit &= unit - 1; // a power of two, as every cluster is
    const QByteArray written = probeBytes(static_cast<qsizetype>(2 * unit + 1));
    int err = writeAllAt(fd, written.left(2 * unit), 0);
    if (::close(fd) != 0 && !err)
        err = errno;
    bool whole = true;
    if (!err) {
        // The byte past the end, in a file opened again as SQLite opens a database it grows.
        fd = ::openat(m_fd, path.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            int appended = writeAllAt(fd, written.right(1), 2 * unit);
            if (::close(fd) != 0 && !appended)
                appended = errno;
            // Refused for want of room the probe tells nothing; refused otherwise (fusefat on
            // clusters of 64 KiB refuses it as not permitted, or ends) the disk does not keep it.
            whole = !appended || wantOfRoom(appended);
            if (!appended) {
                // Read back through a descriptor opened anew, from the disk's own reading (a FUSE
                // disk's cached pages are dropped at the open).
                QByteArray read;
                whole = ReadFile(name, read) && read == written;
            }
        }
    }
    ::unlinkat(m_fd, path.constData(), 0);
    if (!whole && !mount.isEmpty()) {
        const std::lock_guard<std::mutex> held(losingMountsLock());
        losingMounts().insert(mount);
    }
    return whole;
}

bool GuardedFolder::Replaceable(const QString& name, QString* cause) const {
    const Kind kind = kindOf(name);
    if (kind == Kind::None)
        return true;
    if (kind != Kind::File && kind != Kind::Link) {
        setCause(cause, strangerAt(name));
        return false;
    }
    // The file itself stays where it is: a second name of it is made and removed, which the
    // system refuses where it would refuse to replace or remove the file.
    const QString probe = ProbeName();
    QString why;
    if (HardLink(name, probe, &why) && RemoveFile(probe, &why, true))
        return true;
    RemoveFile(probe, nullptr, true);
    setCause(cause, why.replace(pathOf(probe), pathOf(name)));
    return false;
}

QString GuardedFolder::ProbeName() {
    static std::atomic<unsigned> counter{0};
    QString name = kProbePrefix + QStringLiteral("%1-%2").arg(::getpid()).arg(counter.fetch_add(1));
    if (const QString boot = bootTag(); !boot.isEmpty())
        name += QLatin1Char('-') + boot;
    return name;
}

void GuardedFolder::ClearDeadProbes() const {
    const QString thisBoot = bootTag();
    for (const QString& entry : names()) {
        if (!entry.startsWith(kProbePrefix))
            continue;
        const QString rest = entry.mid(kProbePrefix.size());
        bool ok = false;
        const qint64 pid = rest.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (!ok)
            continue;
        // A probe of another boot is a killed run's, whatever lives under its number now (a
        // reserve of tens of megabytes would wait for that number to be free); one naming no boot
        // (an older version's), or where this boot's id cannot be read, by its number alone.
        const QString boot = rest.section(QLatin1Char('-'), 2, 2);
        if ((!boot.isEmpty() && !thisBoot.isEmpty() && boot != thisBoot) || LocalProcess::Gone(pid))
            RemoveFile(entry);
    }
}

bool GuardedFolder::HardLink(const QString& name, const QString& toName, QString* cause) const {
    if (!isOpen())
        return fail(EBADF, name, cause);
    const Kind from = kindOf(name);
    if (from != Kind::File && from != Kind::Link) {
        setCause(cause, strangerAt(name));
        return false;
    }
    if (::linkat(m_fd, native(name).constData(), m_fd, native(toName).constData(), 0) == 0)
        return true;
    const int err = errno;
    if (err != EPERM && err != EOPNOTSUPP && err != ENOTSUP && err != EMLINK && err != ENOSYS)
        return fail(err, name, cause);
    // A disk without hard links (a shared disk of another system) refuses every one: there what
    // the system would refuse is looked at instead, the file's attributes and, in a folder where
    // only owners may remove (sticky), its owner.
    struct stat st {};
    struct stat folder {};
    if (::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(m_fd, &folder) != 0)
        return fail(err, name, cause);
    bool refused = (folder.st_mode & S_ISVTX) && st.st_uid != ::geteuid() &&
                   folder.st_uid != ::geteuid() && ::geteuid() != 0;
    if (!refused && S_ISREG(st.st_mode)) {
        const int fd = ::openat(m_fd, native(name).constData(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        refused = fd < 0 || (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                             (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)));
        if (fd >= 0)
            ::close(fd);
    }
    return refused ? fail(err, name, cause) : true;
}

namespace {

// Writes zeros into the file fd from 0 to bytes, in large pieces: 0, or the system error of the
// first refusal (a short write told as a full disk).
int writeZeros(int fd, qint64 bytes) {
    const QByteArray zeros(static_cast<qsizetype>(std::min<qint64>(bytes, 256 * 1024)), '\0');
    for (qint64 put = 0; put < bytes; put += zeros.size()) {
        const qsizetype length =
            static_cast<qsizetype>(std::min<qint64>(bytes - put, zeros.size()));
        if (const int err = writeAllAt(fd, length < zeros.size() ? zeros.left(length) : zeros, put))
            return err;
    }
    return 0;
}

// The bytes the disk has given the open file fd (its blocks, as stat counts them).
qint64 allocatedOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<qint64>(st.st_blocks) * 512 : 0;
}

} // namespace

bool GuardedFolder::Reserve(const QString& name, qint64 bytes, QString* cause) const {
    if (!isOpen())
        return fail(EBADF, name, cause);
    // A file of the module's left there (a killed run's) is the module's own to replace.
    if (!RemoveFile(name, cause, true))
        return false;
    const int fd = ::openat(m_fd, native(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnlyFile);
    if (fd < 0)
        return fail(errno, name, cause);
    int err = changeMode(fd, name, kOwnerOnlyFile);
    if (KeepsNoModes(err))
        err = 0;
    if (!err && bytes > 0) {
        // fallocate(2), never posix_fallocate: where the disk has none, the C library's would
        // write a byte into every block, slowly, through FUSE.
        int tried = 0;
        if (const auto& sparse = SparseGrantTestHook(); sparse && sparse(pathOf(name))) {
            tried = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0 ? 0 : errno;
        } else {
            do {
                tried = ::fallocate(fd, 0, 0, static_cast<off_t>(bytes)) == 0 ? 0 : errno;
            } while (tried == EINTR);
        }
        // A disk without one of its own gives its units only to bytes written; one that says it
        // gave the room but holds fewer blocks than bytes (a share that grants it sparsely, SMB
        // without strict allocation) would want them when the file is written after recording.
        // Either way the bytes are written as zeros, which takes the blocks now or is refused now.
        bool zeros = tried == EOPNOTSUPP || tried == ENOSYS;
        if (!tried && allocatedOf(fd) < bytes)
            zeros = true;
        if (zeros) {
            tried = writeZeros(fd, bytes);
            // fusefat refuses a write the full disk cannot hold as not permitted: a refusal
            // where less than the whole is free is the disk's want of room.
            if (tried && tried != ENOSPC && !FileCause::IsNoSpace(tried)) {
                const qint64 free = Room().freeBytes;
                if (free >= 0 && free < bytes)
                    tried = ENOSPC;
            }
        }
        err = tried;
    }
    if (!err && SlowCall::Fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (err) {
        ::unlinkat(m_fd, native(name).constData(), 0);
        return fail(err, name, cause);
    }
    return true;
}

qint64 GuardedFolder::AllocatedBytes(const QString& name) const {
    struct stat st {};
    if (!isOpen() || ::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
        return 0;
    return static_cast<qint64>(st.st_blocks) * 512;
}

void GuardedFolder::LetGoPastEnd(const QString& name) const {
    struct stat st {};
    if (!isOpen() || ::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return;
    // Whole blocks of the file's own length; anything beyond is held past its end.
    const qint64 block = std::max<qint64>(st.st_blksize, 512);
    const qint64 own = (static_cast<qint64>(st.st_size) + block - 1) / block * block;
    if (static_cast<qint64>(st.st_blocks) * 512 <= own)
        return;
    const int fd =
        ::openat(m_fd, native(name).constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat now {};
    // The same file, at the length it has now.
    if (::fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && now.st_ino == st.st_ino &&
        now.st_dev == st.st_dev)
        (void)::ftruncate(fd, now.st_size);
    ::close(fd);
}

qint64 GuardedFolder::UnitShown() const {
    const qint64 told = Room().unit;
    struct stat st {};
    if (!isOpen() || ::fstat(m_fd, &st) != 0 || st.st_size <= 0 || st.st_size > told)
        return told;
    return std::max<qint64>(told, static_cast<qint64>(st.st_blocks) * 512);
}

bool GuardedFolder::SyncDisk() const {
    // It waits for every other program's unwritten data on the disk too.
    return isOpen() && SlowCall::Run([this] { return ::syncfs(m_fd) == 0; });
}

QByteArray GuardedFolder::DiskIdentity() const {
    struct stat st {};
    if (!isOpen() || ::fstat(m_fd, &st) != 0)
        return {};
    struct statfs fs {};
    constexpr unsigned long kBtrfs = 0x9123683E;
    if (::fstatfs(m_fd, &fs) == 0 && static_cast<unsigned long>(fs.f_type) == kBtrfs) {
        // Every subvolume of one pool has a device number of its own; the pool's id is one.
        btrfs_ioctl_fs_info_args info{};
        if (::ioctl(m_fd, BTRFS_IOC_FS_INFO, &info) == 0)
            return QByteArrayLiteral("btrfs:") +
                   QByteArray(reinterpret_cast<const char*>(info.fsid), BTRFS_FSID_SIZE).toHex();
    }
    return QByteArrayLiteral("device:") + QByteArray::number(static_cast<quint64>(st.st_dev));
}

qint64 GuardedFolder::FreeBytes() const {
    return Room().freeBytes;
}

namespace {

using Layout = GuardedFolder::DiskRoom::Layout;

qint64 ceilDiv(qint64 a, qint64 b) {
    return (a + b - 1) / b;
}

// The blocks of a tree that maps items entries, of which the file's own entry (its inode) holds
// inlineItems and a block perBlock, level by level up to the one the inode holds; levels counts
// the levels that take blocks.
qint64 treeBlocks(qint64 items, qint64 inlineItems, qint64 perBlock, int& levels) {
    qint64 blocks = 0;
    levels = 0;
    perBlock = std::max<qint64>(perBlock, 2);
    while (items > inlineItems) {
        items = ceilDiv(items, perBlock);
        blocks += items;
        ++levels;
    }
    return blocks;
}

// ext2 and ext3 map a file by indirect blocks: 12 units in the inode, then a single, a double
// and a triple indirect block of unit / 4 pointers each.
qint64 indirectBlocks(qint64 units, qint64 unit, int& levels) {
    const qint64 pointers = std::max<qint64>(unit / 4, 2);
    qint64 left = units - 12;
    qint64 blocks = 0;
    levels = 0;
    for (qint64 reach = pointers; left > 0 && levels < 3; reach *= pointers) {
        const qint64 here = std::min(left, reach);
        // The top block of this level and the blocks between it and the units.
        qint64 below = here;
        blocks += 1;
        for (int level = 1; level <= levels; ++level) {
            below = ceilDiv(below, pointers);
            blocks += below;
        }
        left -= here;
        ++levels;
    }
    return blocks;
}

// The blocks that map units data units lying one by one (one extent each, the worst case of a
// disk whose free space is in one-unit holes) on a disk of layout.
qint64 mappingBlocks(Layout layout, qint64 unit, qint64 units, int& levels) {
    levels = 0;
    if (units <= 0)
        return 0;
    switch (layout) {
    case Layout::Memory:
    case Layout::Fat:
        // FAT keeps a file's chain in the table it has already; tmpfs keeps nothing on a disk.
        return 0;
    case Layout::Ext: {
        // ext4: the inode holds 4 extents; an extent tree block holds (unit - 12) / 12 of them,
        // 340 at 4 KiB, 84 at 1 KiB, and its index blocks as many children. ext2 and ext3 use
        // indirect blocks instead; statfs tells them apart from ext4 by nothing, so the larger.
        int extentLevels = 0;
        int indirectLevels = 0;
        const qint64 extents = treeBlocks(units, 4, (unit - 12) / 12, extentLevels);
        const qint64 indirect = indirectBlocks(units, unit, indirectLevels);
        levels = std::max(extentLevels, indirectLevels);
        return std::max(extents, indirect);
    }
    case Layout::Xfs:
        // XFS: a block of the bmap btree holds (unit - 72) / 16 extent records (251 at 4 KiB,
        // the 72-byte header of a checksummed block); the inode's fork holds at least 5, the
        // literal area of the smallest inode, (256 - 176) / 16.
        return treeBlocks(units, 5, (unit - 72) / 16, levels);
    case Layout::Btrfs:
        // btrfs: each extent has a file extent item (25 + 53 bytes), an extent item with its
        // back reference (25 + 53) and a checksum item (25 + 4), 185 bytes of metadata, kept
        // twice on a single disk.
        levels = 1;
        return ceilDiv(units * 370, unit);
    case Layout::Unknown:
        break;
    }
    qint64 most = 0;
    for (Layout known : {Layout::Ext, Layout::Xfs, Layout::Btrfs}) {
        int knownLevels = 0;
        most = std::max(most, mappingBlocks(known, unit, units, knownLevels));
        levels = std::max(levels, knownLevels);
    }
    return most;
}

// The bytes a folder's entry for a name of nameBytes takes on a disk of layout, and the bytes of
// each of its units the entries cannot use.
struct EntrySize {
    qint64 bytes = 0;
    qint64 reserved = 0;
};
EntrySize entrySize(Layout layout, qint64 nameBytes) {
    switch (layout) {
    case Layout::Memory:
        // tmpfs keeps its folders' entries in memory, not in its pages.
        return {0, 0};
    case Layout::Fat:
        // FAT: a 32-byte entry and one more for each 13 characters of its long name.
        return {32 * (1 + ceilDiv(nameBytes, 13)), 0};
    case Layout::Ext:
        // ext2/3/4: 8 bytes and the name, in steps of 4; 12 bytes of each block for its
        // checksum.
        return {(8 + nameBytes + 3) / 4 * 4, 12};
    case Layout::Xfs:
        // XFS: a data entry of 12 bytes and the name in steps of 8, a leaf entry of 8; a
        // 64-byte block header.
        return {(12 + nameBytes + 7) / 8 * 8 + 8, 64};
    case Layout::Btrfs:
        // btrfs: a directory item, an index item and the inode's back reference, each 25 + 30
        // bytes and the name, kept twice.
        return {2 * 3 * (55 + nameBytes), 0};
    case Layout::Unknown:
        break;
    }
    EntrySize most;
    for (Layout known : {Layout::Fat, Layout::Ext, Layout::Xfs, Layout::Btrfs}) {
        const EntrySize size = entrySize(known, nameBytes);
        most.bytes = std::max(most.bytes, size.bytes);
        most.reserved = std::max(most.reserved, size.reserved);
    }
    return most;
}

// The line of the mount table for the disk of fd ("36 35 0:51 / /mnt rw - fuse.fusefat
// /dev/loop0 rw,..."): the device third, the kind after the dash; empty when it names none (a
// btrfs subvolume has a device number of its own that the table does not name).
QByteArray mountTableLine(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QByteArray device =
        QByteArray::number(major(st.st_dev)) + ':' + QByteArray::number(minor(st.st_dev));
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 3 && fields.at(2) == device)
            return line;
    }
    return {};
}

// The kind of the disk of fd as the mount table names it; empty when it names none.
QByteArray mountTableKind(int fd) {
    const QList<QByteArray> fields = mountTableLine(fd).split(' ');
    const qsizetype dash = fields.indexOf("-");
    return dash >= 0 && dash + 1 < fields.size() ? fields.at(dash + 1) : QByteArray();
}

// The layout of a disk by statfs's kind; a disk through FUSE by the program the mount table
// names for it (fusefat's FAT keeps no mapping blocks; any other is not known).
Layout layoutOf(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return Layout::Unknown;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53: // ext2, ext3, ext4
        return Layout::Ext;
    case 0x58465342: // XFS
        return Layout::Xfs;
    case 0x9123683E: // btrfs
        return Layout::Btrfs;
    case 0x4d44:     // FAT (msdos, vfat)
    case 0x2011BAB0: // exFAT
        return Layout::Fat;
    case 0x01021994: // tmpfs
    case 0x858458f6: // ramfs
        return Layout::Memory;
    case 0x65735546: // FUSE
        break;
    default:
        return Layout::Unknown;
    }
    return mountTableKind(fd) == "fuse.fusefat" ? Layout::Fat : Layout::Unknown;
}

} // namespace

qint64 GuardedFolder::DiskRoom::taken(qint64 bytes) const {
    const qint64 u = std::max<qint64>(unit, 1);
    return std::max<qint64>((std::max<qint64>(bytes, 0) + u - 1) / u, 1) * u;
}

namespace {

// The block a disk of room maps its units by: its own block where that is smaller than the unit.
qint64 mappedBy(const GuardedFolder::DiskRoom& room) {
    const qint64 u = std::max<qint64>(room.unit, 1);
    return room.block > 0 && room.block < u ? room.block : u;
}

} // namespace

qint64 GuardedFolder::DiskRoom::mappingUnits(qint64 units) const {
    int levels = 0;
    return mappingBlocks(layout, mappedBy(*this), units, levels);
}

qint64 GuardedFolder::DiskRoom::stored(qint64 bytes) const {
    const qint64 data = taken(bytes);
    return data + mappingUnits(data / std::max<qint64>(unit, 1)) * std::max<qint64>(unit, 1);
}

qint64 GuardedFolder::DiskRoom::storedApart(qint64 bytes, int files) const {
    // Shared out, each file's last unit is part-filled and each level of its mapping rounds up
    // on its own: one unit more a file, and one a level of the mapping.
    const qint64 u = std::max<qint64>(unit, 1);
    int levels = 0;
    mappingBlocks(layout, mappedBy(*this), taken(bytes) / u, levels);
    return stored(bytes) + std::max(files - 1, 0) * (1 + levels) * u;
}

qint64 GuardedFolder::DiskRoom::inodeChunks(int folders) const {
    if (layout != Layout::Xfs && layout != Layout::Unknown)
        return 0;
    constexpr qint64 kInodesAChunk = 64;
    constexpr qint64 kInodeBytes = 512;
    return std::max(folders, 0) * taken(kInodesAChunk * kInodeBytes);
}

qint64 GuardedFolder::DiskRoom::makingHeld() const {
    if (layout != Layout::Xfs && layout != Layout::Unknown)
        return 0;
    // Measured on XFS (a file and a folder alike, made with each count of blocks shown free): of
    // 4 KiB blocks made with 47 (188 KiB) and refused with 46, on a 32 MB disk of two groups and
    // a 2 GB one of four; of 1 KiB blocks made with 107 (107 KiB) and refused with 103. Given:
    // 192 KiB, a block above the larger, in whole units.
    constexpr qint64 kHeld = 192 * 1024;
    return taken(kHeld);
}

qint64 GuardedFolder::DiskRoom::rewrites(qint64 bytes) const {
    // Measured on btrfs (bench/btrfs-data-room.sh: the least free space in which the claim
    // database of the sample clinics of 40 to 10,000 patients is made, on a disk filled by
    // writes): beyond the making's height on a disk that writes a page where it stands (the file
    // and its journal at their largest, which bytes never falls short of), btrfs takes the
    // stamped tables' pages once more. The stamping writes them anew, and the extents the copy
    // wrote them into stay held whole while any page of theirs is in use, after the commit too:
    // 26.5 % of the height and up to 110 KB (40 % of it at 40 patients, 26.5 % at 10,000), alike
    // on the disk's own volume and on a pool's subvolume, with a commit every second or every
    // five minutes; compressed (compress=zstd:1) the making takes less than the height. On mixed
    // block groups (mkfs.btrfs --mixed: data and metadata in one space, for small disks) the
    // metadata btrfs holds back while files are written comes from the same room: 1.5 MB beyond
    // the height at least, whatever the disk's size, 1.72 MB with the input folder's writes on
    // the same pool, and 27.2 % of the height at 2,000 patients. Given: a third of bytes and
    // 2 MiB, a fifth over the 27.2 % and the 1.72 MB measured.
    constexpr qint64 kHeldWhileWriting = 2 * 1024 * 1024;
    return layout == Layout::Btrfs ? std::max<qint64>(bytes, 0) / 3 + kHeldWhileWriting : 0;
}

qint64 GuardedFolder::DiskRoom::folder(const QStringList& names, bool made) const {
    const qint64 u = std::max<qint64>(unit, 1);
    qint64 bytes = 0;
    qint64 reserved = entrySize(layout, 0).reserved;
    for (const QString& name : names)
        bytes += entrySize(layout, QFile::encodeName(name).size()).bytes;
    if (made)
        bytes += entrySize(layout, 1).bytes + entrySize(layout, 2).bytes; // "." and ".."
    const qint64 units = bytes > 0 ? ceilDiv(bytes, std::max<qint64>(u - reserved, 1)) : 0;
    return (made ? std::max<qint64>(units, 1) : units) * u;
}

GuardedFolder::DiskRoom GuardedFolder::Room() const {
    DiskRoom room;
    struct statvfs vfs {};
    if (!isOpen() || ::fstatvfs(m_fd, &vfs) != 0)
        return room;
    room.layout = layoutOf(m_fd);
    const qint64 fragment = static_cast<qint64>(vfs.f_frsize);
    room.unit = std::max<qint64>(fragment, 1);
    // A disk that tells no size at all (a FAT32 disk through fusefat tells 0 blocks, of which 0
    // free, whatever it holds) does not tell its free room either.
    if (vfs.f_blocks > 0)
        room.freeBytes = static_cast<qint64>(vfs.f_bavail) * fragment;
    // A FAT disk through FUSE counts its room in kilobytes but gives it in clusters, and tells its
    // cluster only as the folder's block size. A larger block size than the largest FAT cluster is
    // a transfer size (a network share's), not what a file takes.
    constexpr qint64 kLargestCluster = 64 * 1024;
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && st.st_blksize > room.unit && st.st_blksize <= kLargestCluster)
        room.unit = static_cast<qint64>(st.st_blksize);
    // A file system without a table of entries (FAT through the kernel, btrfs) gives no count; a
    // FAT disk keeps its entries in its folders, whatever count the system gives for it.
    if (vfs.f_files > 0 && room.layout != DiskRoom::Layout::Fat)
        room.freeEntries = static_cast<qint64>(vfs.f_favail);
    return room;
}

QString GuardedFolder::DiskKind() const {
    if (!isOpen())
        return {};
    if (const QByteArray kind = mountTableKind(m_fd); !kind.isEmpty())
        return QString::fromLocal8Bit(kind);
    return layoutOf(m_fd) == DiskRoom::Layout::Btrfs ? QStringLiteral("btrfs") : QString();
}

namespace {

// The login name of the account uid, or its number when the system knows no name for it.
QString accountName(uid_t uid) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

} // namespace

QString GuardedFolder::OwnerOf(const QString& name) const {
    struct stat st {};
    if (!isOpen() || ::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return QString();
    return accountName(st.st_uid);
}

QString GuardedFolder::OtherOwnerOf(const QString& name) const {
    struct stat st {};
    if (!isOpen() || ::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        st.st_uid == ::geteuid())
        return QString();
    return accountName(st.st_uid);
}

bool GuardedFolder::RemoveFileAt(const QString& path, QString* cause, bool replaceLink) {
    const QFileInfo info(path);
    const GuardedFolder folder = Open(info.path(), cause);
    if (!folder.isOpen())
        return false;
    return folder.RemoveFile(info.fileName(), cause, replaceLink);
}

bool GuardedFolder::MoveAt(const QString& from, const QString& to, QString* cause) {
    const QFileInfo source(from);
    const QFileInfo target(to);
    const GuardedFolder sourceFolder = Open(source.path(), cause);
    if (!sourceFolder.isOpen())
        return false;
    const GuardedFolder targetFolder = Open(target.path(), cause);
    if (!targetFolder.isOpen())
        return false;
    return sourceFolder.Move(source.fileName(), targetFolder, target.fileName(), cause);
}

bool GuardedFolder::MakeFilePrivateAt(const QString& path, QString* cause) {
    const QFileInfo info(path);
    const GuardedFolder folder = Open(info.path(), cause);
    if (!folder.isOpen())
        return false;
    return folder.MakeFilePrivate(info.fileName(), cause);
}

bool GuardedFolder::SetFileModeAt(const QString& path, unsigned int mode, QString* cause) {
    const QFileInfo info(path);
    const GuardedFolder folder = Open(info.path(), cause);
    if (!folder.isOpen())
        return false;
    return folder.SetFileMode(info.fileName(), mode, cause);
}

GuardedFolder::Kind GuardedFolder::KindAt(const QString& path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        return Kind::None;
    return kindOfMode(st.st_mode);
}

std::function<int(const QString&)>& GuardedFolder::ModeTestHook() {
    static std::function<int(const QString&)> hook;
    return hook;
}

std::function<bool(const QString&)>& GuardedFolder::SparseGrantTestHook() {
    static std::function<bool(const QString&)> hook;
    return hook;
}

std::function<void(GuardedFolder::FolderStep, const QString&)>& GuardedFolder::FolderTestHook() {
    static std::function<void(FolderStep, const QString&)> hook;
    return hook;
}

int GuardedFolder::changeMode(int fd, const QString& name, unsigned int mode) const {
    if (const auto& hook = ModeTestHook(); hook)
        if (const int err = hook(pathOf(name)))
            return err;
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

QString GuardedFolder::PartName(const QString& name, const QString& tag) {
    return QLatin1Char('.') + name + (tag.isEmpty() ? QString() : QLatin1Char('.') + tag) +
           QStringLiteral(".part");
}
