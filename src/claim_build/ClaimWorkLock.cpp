#include "ClaimWorkLock.h"

#include "platform/ClaimDataNames.h"
#include "platform/ComponentHome.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "platform/LocalProcess.h"
#include "platform/SlowCall.h"
#include "platform/SystemIds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const char* const kLockName = ClaimDataNames::kLockFile;

// How often a taker looks again when the lock file changes under it (another taker making it,
// taking it over or removing it at the same moment) before it tells the clerk that someone is at
// work.
constexpr int kLooks = 6;

// A lock file is opened and made without following a link, waiting on a FIFO or becoming a
// terminal.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// A lock file opened by a taker; closing it also gives back the native lock taken on it, unless
// it was handed to its holder.
struct Opened {
    explicit Opened(int descriptor) : fd(descriptor) {}
    int fd;
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() {
        if (fd >= 0)
            ::close(fd);
    }
    int handOn() {
        const int handed = fd;
        fd = -1;
        return handed;
    }
};

// What asking for a lock file's native lock came to.
enum class Native {
    Held,    // held here now
    Busy,    // another holds it
    NoLocks, // the disk's native locks fail (a share without its lock service): nobody holds any
};

Native takeNative(int fd) {
    int err = 0;
    if (const auto& asked = ClaimWorkLock::TestNativeLock())
        err = asked(fd);
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        err = errno;
    if (err == 0)
        return Native::Held;
    return err == EWOULDBLOCK ? Native::Busy : Native::NoLocks;
}

// The whole lines of a lock file: a line its writer had not finished (still writing, or killed
// while it wrote) names nothing, least of all another computer.
QByteArray wholeLines(int fd) {
    QByteArray bytes(4096, '\0');
    const ssize_t got = ::pread(fd, bytes.data(), static_cast<size_t>(bytes.size()), 0);
    bytes.truncate(got > 0 ? got : 0);
    bytes.truncate(bytes.lastIndexOf('\n') + 1);
    return bytes;
}

void onStep(ClaimWorkLock::Step step) {
    if (const auto& hook = ClaimWorkLock::TestHook())
        hook(step);
}

bool isThisHostName(const QString& host) {
    return host == QSysInfo::machineHostName();
}

// The clerk's step for a lock file the module does not take over.
QString technicianRemoves() {
    return QStringLiteral("병원 전산 담당자가 잠금 파일을 지운 뒤에 다시 진행하십시오");
}

// Why a lock file without a live holder is left on a disk whose native locks fail: two takers of
// it could not tell each other apart and would both work on.
QString locklessLeftover(const QString& path) {
    return QStringLiteral("이 폴더의 디스크는 파일 잠금을 지원하지 않아, 남아 있는 잠금 파일을 "
                          "넘겨받으면 다른 창과 함께 작업하게 될 수 있으므로 넘겨받지 않습니다. "
                          "다른 창이나 다른 컴퓨터에서 작업하고 있지 않다면 %1: %2")
        .arg(technicianRemoves(), path);
}

// Why a lock file without its lines is left on a disk that makes a lock file at its name and
// writes its lines after: nothing tells a maker held up before its lines, here or on another
// computer, from one killed there, and a file taken over in place could not be taken atomically.
QString holderUnknown(const QString& path) {
    return QStringLiteral("이 잠금 파일에는 누가 만들었는지 적혀 있지 않아, 다른 창이나 다른 "
                          "컴퓨터에서 작업하는 중인지 중단된 작업이 남긴 것인지 알 수 없으므로 "
                          "넘겨받지 않습니다(이 폴더의 디스크는 잠금 파일을 만든 뒤에야 그 내용을 "
                          "적습니다). 어느 창이나 컴퓨터에서도 청구 작업을 하고 있지 않다면 %1: %2")
        .arg(technicianRemoves(), path);
}

// The same for the two lock files one kill of the claim-file run leaves, both on such disks.
QString locklessLeftovers(const QString& first, const QString& second) {
    return QStringLiteral("이 잠금 파일들이 있는 디스크는 파일 잠금을 지원하지 않아, 남아 있는 "
                          "잠금 파일을 넘겨받으면 다른 창과 함께 작업하게 될 수 있으므로 넘겨받지 "
                          "않습니다. 다른 창이나 다른 컴퓨터에서 작업하고 있지 않다면 병원 전산 "
                          "담당자가 두 잠금 파일을 모두 지운 뒤에 다시 진행하십시오: %1, %2")
        .arg(first, second);
}

// Why a lock an older version may have written on this computer or on a clone of it is left.
QString olderVersionsLeftover(const QString& path) {
    return QStringLiteral(
               "이 컴퓨터와 이름이 같은 컴퓨터에서 이전 버전의 프로그램이 남긴 잠금 "
               "파일입니다. 이 컴퓨터의 것인지 같은 디스크 이미지로 설치한 다른 컴퓨터의 "
               "것인지 알 수 없어 넘겨받지 않습니다. 그 컴퓨터들에서 청구 작업을 하고 "
               "있지 않다면 %1: %2")
        .arg(technicianRemoves(), path);
}

thread_local ClaimWorkLock::Waiter t_waiter;

// The wait before the second look at the lock file at path: the window's, else a sleep.
void waitForSecondLook(const QString& path) {
    const int ms = ClaimWorkLock::UnfinishedLookMs();
    if (t_waiter)
        t_waiter(path, ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

// Syncs the lines just written to the lock file open as fd: 0 or the system error.
int syncLines(int fd) {
    if (const auto& sync = ClaimWorkLock::TestSync())
        return sync(fd);
    return SlowCall::Fsync(fd) == 0 ? 0 : errno;
}

ClaimWorkLock::Taking takingOf(ClaimWorkLock::Outcome outcome, const QString& cause = QString(),
                               FileCause::Kind kind = FileCause::Kind::Other) {
    ClaimWorkLock::Taking taking;
    taking.outcome = outcome;
    taking.strCause = cause;
    taking.kind = kind;
    return taking;
}

// The lock file cannot be made, for the cause folder's latest failure gave.
ClaimWorkLock::Taking cannotMake(const GuardedFolder& folder, const QString& cause) {
    return takingOf(ClaimWorkLock::Outcome::CannotMake, cause, folder.lastFailure());
}

// Someone at work on a disk whose native locks fail, by the lock file at path.
ClaimWorkLock::Taking heldByNamed(const QString& path) {
    ClaimWorkLock::Taking taking = takingOf(ClaimWorkLock::Outcome::HeldHere);
    taking.strLockFile = path;
    return taking;
}

// Writes lines over what the file open as fd carried, cuts it to their length and syncs it: a
// reader meanwhile finds the former lines or the new ones, never an empty file. A file no longer
// than the lines is not cut (a FAT disk through fusefat refuses every cut but to nothing).
bool writeOver(const GuardedFolder& folder, const QString& name, int fd, const QByteArray& lines,
               QString* cause) {
    struct stat st {};
    bool written = ::fstat(fd, &st) == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
    if (written && !folder.WritePart(fd, name, lines.constData(), lines.size(), cause))
        return false;
    int err = 0;
    if (!written || (st.st_size > lines.size() && ::ftruncate(fd, lines.size()) != 0))
        err = errno;
    else
        err = syncLines(fd);
    if (err != 0) {
        const QString told = folder.CauseOf(err, name);
        if (cause)
            *cause = told;
    }
    return err == 0;
}

// Hands the lock file open as file (its native lock held here, its lines written, the very file at
// name) to lock.
ClaimWorkLock::Taking handOn(HeldLockFile& lock, const GuardedFolder& folder, const QString& name,
                             Opened& file, const struct stat& st) {
    if (lock.Hold(folder, name, file.fd, st.st_dev, st.st_ino)) {
        file.handOn();
        return takingOf(ClaimWorkLock::Outcome::Taken);
    }
    // No descriptor left to keep the folder by for the removal.
    const QString cause = FileCause::OfErrno(errno, folder.path());
    folder.RemoveFile(name);
    return takingOf(ClaimWorkLock::Outcome::CannotMake, cause);
}

// Makes the lock file open as file (its native lock held here, the very file at name) this
// process's and hands it to lock: its lines are written over what it carried. A file that cannot
// be made this process's goes again, while its native lock is still held here.
ClaimWorkLock::Taking holdAsOwn(HeldLockFile& lock, const GuardedFolder& folder,
                                const QString& name, const QByteArray& lines, Opened& file,
                                const struct stat& st) {
    onStep(ClaimWorkLock::Step::Writing);
    QString cause;
    if (writeOver(folder, name, file.fd, lines, &cause)) {
        onStep(ClaimWorkLock::Step::Written);
        return handOn(lock, folder, name, file, st);
    }
    // No use to anyone without its holder's id.
    const ClaimWorkLock::Taking taking = cannotMake(folder, cause);
    folder.RemoveFile(name);
    return taking;
}

// What making a lock file whole under a name of its own and giving it the lock's name came to.
enum class Placed {
    Held,      // it stands at the name, its native lock held here
    NameTaken, // another file stood at the name first: judged at the next look
    Again,     // its own name was cleared meanwhile: made again at the next look
    NoOneStep, // the disk can give no file a taken name's refusal in one step (no hard links)
    Vanished,  // the folder is gone
    Failed,    // the cause says why
};

struct Placing {
    Placed placed = Placed::Failed;
    QString cause;
    FileCause::Kind kind = FileCause::Kind::Other; // the kind of cause
};

// Whether a system error of link(2) says the disk makes no hard links.
bool noHardLinks(int err) {
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK;
}

// Gives the file at own the name name in one step that refuses a name already taken: a hard
// link, or where the disk has none a rename that does not replace. 0 or the system error; EINVAL
// and the like when the disk offers neither.
int placeAt(const QByteArray& own, const QByteArray& name) {
    if (::link(own.constData(), name.constData()) == 0)
        return 0;
    if (const int err = errno; !noHardLinks(err))
        return err;
    return ::renameat2(AT_FDCWD, own.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0
               ? 0
               : errno;
}

// Makes the lock file name whole under a name of its own (a probe's, which the clean-ups of the
// module's folders clear once its maker is gone), with its native lock taken and its lines
// written and synced, and then gives it the lock's name: file is the lock file, st its identity
// when it is Held. Its own name goes again whatever came of it.
Placing placeWhole(const GuardedFolder& folder, const QString& name, const QByteArray& lines,
                   Opened& file, struct stat& st) {
    const QString own = GuardedFolder::ProbeName();
    const QByteArray ownPath = QFile::encodeName(folder.anchored(own));
    file.fd = ::open(ownPath.constData(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0644);
    if (file.fd < 0) {
        const int err = errno;
        const QString cause = folder.CauseOf(err);
        return {err == ENOENT ? Placed::Vanished : Placed::Failed, cause, folder.lastFailure()};
    }
    onStep(ClaimWorkLock::Step::Made);
    Placing placing;
    if (::fstat(file.fd, &st) != 0) {
        placing.cause = folder.CauseOf(errno, name);
    } else if (takeNative(file.fd) == Native::Busy) {
        // Nobody else opens a file under this name: a stranger's object took it meanwhile.
        placing.placed = Placed::Again;
    } else if (writeOver(folder, name, file.fd, lines, &placing.cause)) {
        onStep(ClaimWorkLock::Step::Written);
        const int err = placeAt(ownPath, QFile::encodeName(folder.anchored(name)));
        if (err == 0)
            placing.placed = Placed::Held;
        else if (err == EEXIST)
            placing.placed = Placed::NameTaken;
        else if (err == ENOENT)
            placing.placed = Placed::Again;
        else if (err == EINVAL || noHardLinks(err))
            placing.placed = Placed::NoOneStep;
        else
            placing.cause = folder.CauseOf(err, name);
    }
    if (placing.placed == Placed::Failed)
        placing.kind = folder.lastFailure();
    folder.RemoveFile(own);
    if (placing.placed != Placed::Held)
        ::close(file.handOn());
    return placing;
}

// How a disk lets a lock file come to stand at its name.
enum class Making {
    Unknown, // not found out yet, or the disk would not say
    Whole,   // only whole: made under a name of its own and given the lock's name in one step
    AtName,  // made at the lock's name, its lines written after (no hard link, no such rename)
};

// Finds out how folder's disk lets a lock file stand at its name, by giving a probe's file
// another name as a maker would.
Making makingOf(const GuardedFolder& folder) {
    const QString own = GuardedFolder::ProbeName();
    const QString other = GuardedFolder::ProbeName();
    const QByteArray ownPath = QFile::encodeName(folder.anchored(own));
    const int fd = ::open(ownPath.constData(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0644);
    if (fd < 0)
        return Making::Unknown;
    ::close(fd);
    const int err = placeAt(ownPath, QFile::encodeName(folder.anchored(other)));
    folder.RemoveFile(own);
    folder.RemoveFile(other);
    if (err == 0)
        return Making::Whole;
    return err == EINVAL || noHardLinks(err) ? Making::AtName : Making::Unknown;
}

// How long a maker waits for the native lock of the file it has just made at the lock's name: a
// taker of this computer that finds the file without lines holds that lock only while it reads
// them.
constexpr int kOwnNativeTries = 100;
constexpr unsigned long kOwnNativeWaitMs = 20;

Native takeOwnNative(int fd) {
    Native native = takeNative(fd);
    for (int i = 0; native == Native::Busy && i < kOwnNativeTries; ++i) {
        QThread::msleep(kOwnNativeWaitMs);
        native = takeNative(fd);
    }
    return native;
}

} // namespace

ClaimWorkLock::ClaimWorkLock(const QString& strFolder)
    : m_strFolder(strFolder),
      m_strFile(ComponentHome::pathOf(strFolder, QString::fromLatin1(kLockName))) {}

ClaimWorkLock::~ClaimWorkLock() = default;

std::function<void(ClaimWorkLock::Step)>& ClaimWorkLock::TestHook() {
    static std::function<void(Step)> hook;
    return hook;
}

bool ClaimWorkLock::TryLock() {
    m_refusal = Refusal::None;
    m_strCause.clear();
    m_causeKind = FileCause::Kind::Other;
    m_strBusyFile.clear();
    m_otherComputer = {};
    // Folders other accounts can write, or a FIFO where a database belongs, stop every run first.
    if (!ComponentHome::CheckClaimFolders(m_strFolder, &m_strCause)) {
        m_refusal = Refusal::Folders;
        return false;
    }
    if (m_lock.isLocked())
        return true;
    m_refusal = Refusal::CannotMake;
    // The folder may be a link an administrator made to another disk; it must lead to a folder.
    struct stat st {};
    if (::stat(QFile::encodeName(m_strFolder).constData(), &st) != 0) {
        m_strCause = FileCause::OfErrno(errno, m_strFolder);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        m_strCause = FileCause::Stranger(m_strFolder);
        return false;
    }
    const GuardedFolder folder = GuardedFolder::Open(m_strFolder, &m_strCause);
    if (!folder.isOpen())
        return false;
    const Taking taking = TakeLockFile(m_lock, folder, QString::fromLatin1(kLockName));
    switch (taking.outcome) {
    case Outcome::Taken:
        m_refusal = Refusal::None;
        return true;
    case Outcome::HeldHere:
        m_refusal = Refusal::Busy;
        m_strBusyFile = taking.strLockFile;
        return false;
    case Outcome::OtherComputer:
        m_refusal = Refusal::OtherComputer;
        m_otherComputer = taking.other;
        m_strCause = OtherComputerMessage(Which::ClaimWork, taking.other).constLast();
        return false;
    case Outcome::LeftBehind:
        m_refusal = Refusal::LeftBehind;
        m_strCause = taking.strCause;
        return false;
    case Outcome::FolderVanished:
    case Outcome::CannotMake:
        m_strCause = taking.strCause;
        m_causeKind = taking.kind;
        return false;
    }
    return false;
}

bool ClaimWorkLock::ReadHolder(const QByteArray& bytes, Holder& holder) {
    // As QLockFile writes it: the process id, the program's name, the host name, the machine id
    // and the boot id, one a line (files of older versions end after the host name), and the
    // module's own line after them: the process's start.
    const QList<QByteArray> lines = bytes.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
    holder.pid = pid;
    holder.strApp = QString::fromUtf8(lines.value(1));
    holder.strHost = QString::fromUtf8(lines.value(2));
    holder.machineId = lines.value(3);
    holder.bootId = lines.value(4);
    const qint64 started = lines.value(5).toLongLong(&ok);
    holder.startTicks = ok && started >= 0 ? started : -1;
    return true;
}

namespace {

// A lock naming this host and the machine id of D-Bus's copy, where that is not the machine id
// read now: what an older version (which read D-Bus's copy first) wrote here, or a clone that
// kept the copy.
bool namesTheDBusCopy(const ClaimWorkLock::Holder& holder) {
    const QByteArray dbus = ClaimWorkLock::DBusMachineId();
    return !holder.machineId.isEmpty() && holder.machineId == dbus &&
           dbus != ClaimWorkLock::ThisMachineId() && isThisHostName(holder.strHost);
}

// Whether the lock names this computer's boot: no other computer, nor this one after a restart,
// has that id.
bool namesThisBoot(const ClaimWorkLock::Holder& holder) {
    return !holder.bootId.isEmpty() && holder.bootId == ClaimWorkLock::ThisBootId();
}

} // namespace

bool ClaimWorkLock::IsThisComputer(const Holder& holder) {
    // A computer without a machine id cannot tell a lock of its own from a clone's that names
    // one: it is never taken for this computer's.
    if (!holder.machineId.isEmpty())
        return holder.machineId == ThisMachineId() ||
               (namesTheDBusCopy(holder) && namesThisBoot(holder));
    return holder.strHost.isEmpty() || isThisHostName(holder.strHost);
}

bool ClaimWorkLock::OlderVersionsLock(const Holder& holder) {
    return namesTheDBusCopy(holder) && !namesThisBoot(holder);
}

bool ClaimWorkLock::IsEarlierBoot(const Holder& holder) {
    const QByteArray boot = ThisBootId();
    return !holder.bootId.isEmpty() && !boot.isEmpty() && holder.bootId != boot;
}

bool ClaimWorkLock::NamedProcessHolds(const Holder& holder, qint64 writtenAt) {
    if (IsEarlierBoot(holder) || LocalProcess::Gone(holder.pid))
        return false;
    if (holder.startTicks >= 0) {
        // Within one boot no two processes under one number start at the same tick.
        const qint64 started = LocalProcess::StartTicks(holder.pid);
        return started < 0 || started == holder.startTicks;
    }
    // An older version's lock: its writer started before it wrote the file, and ran the program
    // the file names.
    const qint64 startedAt = LocalProcess::StartedAt(holder.pid);
    if (startedAt >= 0 && startedAt > writtenAt)
        return false;
    return LocalProcess::RunsProgram(holder.pid, holder.strApp);
}

std::function<int(int)>& ClaimWorkLock::TestSync() {
    static std::function<int(int)> sync;
    return sync;
}

ClaimWorkLock::Waiting::Waiting(Waiter waiter) : m_previous(std::exchange(t_waiter, waiter)) {}

ClaimWorkLock::Waiting::~Waiting() {
    t_waiter = std::move(m_previous);
}

QString ClaimWorkLock::WaitingSentence() {
    return QStringLiteral("만드는 중인 잠금 파일을 기다리는 중...");
}

bool ClaimWorkLock::LeftBehindAt(const QString& strPath, QString* strCause) {
    if (strPath.isEmpty())
        return false;
    Opened file{::open(QFile::encodeName(strPath).constData(), O_RDONLY | kOpenFlags)};
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // A holder's, or one the next taker takes over: nothing for the technician. The native lock
    // asked here goes again when the file is closed.
    const Native native = takeNative(file.fd);
    if (native == Native::Busy)
        return false;
    Holder holder;
    const bool named = ReadHolder(wholeLines(file.fd), holder);
    QString cause;
    if (named && OlderVersionsLock(holder)) {
        cause = olderVersionsLeftover(strPath);
    } else if (named && !IsThisComputer(holder)) {
        return false;
    } else if (!named &&
               makingOf(GuardedFolder::Open(QFileInfo(strPath).path())) == Making::AtName) {
        cause = holderUnknown(strPath);
    } else if (native == Native::Held || (named && NamedProcessHolds(holder, st.st_mtime))) {
        return false;
    } else {
        cause = locklessLeftover(strPath);
    }
    if (strCause)
        *strCause = cause;
    return true;
}

int& ClaimWorkLock::UnfinishedLookMs() {
    static int wait = 3000;
    return wait;
}

std::function<int(int)>& ClaimWorkLock::TestNativeLock() {
    static std::function<int(int)> asked;
    return asked;
}

std::function<QByteArray()>& ClaimWorkLock::TestMachineId() {
    static std::function<QByteArray()> machineId;
    return machineId;
}

ClaimWorkLock::IdFiles& ClaimWorkLock::TestIdFiles() {
    static IdFiles files{QStringLiteral("/etc/machine-id"),
                         QStringLiteral("/var/lib/dbus/machine-id")};
    return files;
}

QByteArray ClaimWorkLock::ThisMachineId() {
    if (const auto& machineId = TestMachineId())
        return machineId();
    // systemd's own first: the file a technician gives a cloned computer anew. Qt's
    // QSysInfo::machineUniqueId reads D-Bus's copy first, which a clone keeps.
    const QByteArray id = SystemIds::InFile(TestIdFiles().strMachineId);
    return id.isEmpty() ? DBusMachineId() : id;
}

QByteArray ClaimWorkLock::DBusMachineId() {
    return SystemIds::InFile(TestIdFiles().strDBusMachineId);
}

QByteArray ClaimWorkLock::ThisBootId() {
    return SystemIds::ThisBoot();
}

QByteArray ClaimWorkLock::OwnLines() {
    const qint64 pid = QCoreApplication::applicationPid();
    const qint64 started = LocalProcess::StartTicks(pid);
    return QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + ThisMachineId() + '\n' + ThisBootId() +
           '\n' + (started >= 0 ? QByteArray::number(started) : QByteArray()) + '\n';
}

QString ClaimWorkLock::RemovalLockName(const QString& strName) {
    return strName + QStringLiteral(".rmlock");
}

namespace {

// One taking of a lock file by this process: the rules by which every lock file of the module is
// made or judged, a look at a time.
class LockTaking {
public:
    LockTaking(HeldLockFile& lock, const GuardedFolder& folder, const QString& name)
        : m_lock(lock), m_folder(folder), m_name(name),
          m_path(QFile::encodeName(folder.anchored(name))), m_lines(ClaimWorkLock::OwnLines()) {}

    // A free name: the file is made this run's. Nothing (std::nullopt) when it is to be looked
    // at again.
    std::optional<ClaimWorkLock::Taking> Make();
    // A file at the name: whose it is decides.
    std::optional<ClaimWorkLock::Taking> Judge();
    // Still changing hands after every look: someone is at work.
    ClaimWorkLock::Taking StillChanging() const {
        return m_lockless ? heldByNamed(shown()) : takingOf(ClaimWorkLock::Outcome::HeldHere);
    }

private:
    std::optional<ClaimWorkLock::Taking> makeAtName();
    std::optional<ClaimWorkLock::Taking> judgeNamed(const ClaimWorkLock::Holder& holder,
                                                    Native native, const struct stat& st) const;
    std::optional<ClaimWorkLock::Taking> takeOver(Opened& file, const struct stat& st,
                                                  bool writable);
    // The lock file's path as the clerk is shown it.
    QString shown() const { return m_folder.pathOf(m_name); }
    ClaimWorkLock::Taking leftBehind(const QString& cause) const {
        return takingOf(ClaimWorkLock::Outcome::LeftBehind, cause);
    }
    bool standsWhole() {
        if (m_making == Making::Unknown)
            m_making = makingOf(m_folder);
        return m_making == Making::Whole;
    }

    HeldLockFile& m_lock;
    const GuardedFolder& m_folder;
    QString m_name;
    QByteArray m_path;
    QByteArray m_lines;
    Making m_making = Making::Unknown;
    // A file without lines seen at the last look, kept open so that no other file gets its
    // number while it waits for its second look.
    std::optional<Opened> m_unnamed;
    dev_t m_unnamedDevice = 0;
    ino_t m_unnamedInode = 0;
    bool m_lockless = false; // the disk's native locks were found to fail
};

std::optional<ClaimWorkLock::Taking> LockTaking::Make() {
    using Outcome = ClaimWorkLock::Outcome;
    onStep(ClaimWorkLock::Step::BeforeTake);
    if (m_making != Making::AtName) {
        Opened file{-1};
        struct stat st {};
        const Placing placing = placeWhole(m_folder, m_name, m_lines, file, st);
        switch (placing.placed) {
        case Placed::Held:
            m_making = Making::Whole;
            return handOn(m_lock, m_folder, m_name, file, st);
        case Placed::NameTaken:
            m_making = Making::Whole;
            return std::nullopt;
        case Placed::Again:
            return std::nullopt;
        case Placed::Vanished:
            return takingOf(Outcome::FolderVanished, placing.cause);
        case Placed::Failed:
            return takingOf(Outcome::CannotMake, placing.cause, placing.kind);
        case Placed::NoOneStep:
            m_making = Making::AtName;
            break;
        }
    }
    return makeAtName();
}

// On a disk without that one step the file is made at the lock's name, and the run whose making
// made it holds the lock, however late its making returns or its lines come: no one else takes a
// file without lines there, and this run yields to no one.
std::optional<ClaimWorkLock::Taking> LockTaking::makeAtName() {
    using Outcome = ClaimWorkLock::Outcome;
    Opened file{::open(m_path.constData(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0644)};
    if (file.fd < 0) {
        const int err = errno;
        if (err == EEXIST)
            return std::nullopt; // another made it at this very moment: judged at the next look
        const QString cause = m_folder.CauseOf(err);
        return takingOf(err == ENOENT ? Outcome::FolderVanished : Outcome::CannotMake, cause,
                        m_folder.lastFailure());
    }
    onStep(ClaimWorkLock::Step::Created);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        const ClaimWorkLock::Taking taking = cannotMake(m_folder, m_folder.CauseOf(errno, m_name));
        m_folder.RemoveFile(m_name);
        return taking;
    }
    onStep(ClaimWorkLock::Step::Made);
    // A native lock kept longer than a taker's reading is a holder's of this computer that took
    // the file as its own (an older version takes one without lines after its second look).
    const Native native = takeOwnNative(file.fd);
    if (native == Native::Busy)
        return takingOf(Outcome::HeldHere);
    m_lockless = m_lockless || native == Native::NoLocks;
    return holdAsOwn(m_lock, m_folder, m_name, m_lines, file, st);
}

std::optional<ClaimWorkLock::Taking> LockTaking::Judge() {
    using Outcome = ClaimWorkLock::Outcome;
    bool writable = true;
    Opened file{::open(m_path.constData(), O_RDWR | kOpenFlags)};
    if (file.fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // Another account's lock file: its native lock can be asked for all the same.
        file.fd = ::open(m_path.constData(), O_RDONLY | kOpenFlags);
        writable = false;
    }
    if (file.fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return std::nullopt; // removed by its holder meanwhile
        if (err == ELOOP)
            return takingOf(Outcome::CannotMake, m_folder.strangerAt(m_name));
        return cannotMake(m_folder, m_folder.CauseOf(err, m_name));
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return takingOf(Outcome::CannotMake, m_folder.strangerAt(m_name));
    onStep(ClaimWorkLock::Step::Opened);
    const Native native = takeNative(file.fd);
    m_lockless = m_lockless || native == Native::NoLocks;
    ClaimWorkLock::Holder holder;
    if (ClaimWorkLock::ReadHolder(wholeLines(file.fd), holder)) {
        if (auto told = judgeNamed(holder, native, st))
            return told;
        return takeOver(file, st, writable);
    }
    // Without its lines: a live maker of this computer holds its native lock while it writes them.
    if (native == Native::Busy)
        return takingOf(Outcome::HeldHere);
    // Where a lock file stands at its name without lines until its maker writes them, nothing
    // tells a maker held up (here or on another computer) from one killed: it is the
    // technician's. Its native lock goes with the file's closing, for a maker that waits for it.
    if (!standsWhole())
        return leftBehind(holderUnknown(shown()));
    // Where a lock file stands only whole, one without lines is an older version's in its first
    // instant, or another computer's whose lines do not show here yet: it gets a second look some
    // seconds later, its native lock given back meanwhile, and only the same file still without
    // them has no maker at work.
    if (!m_unnamed || st.st_dev != m_unnamedDevice || st.st_ino != m_unnamedInode) {
        if (native == Native::Held)
            ::flock(file.fd, LOCK_UN);
        m_unnamed.reset();
        m_unnamed.emplace(file.handOn());
        m_unnamedDevice = st.st_dev;
        m_unnamedInode = st.st_ino;
        onStep(ClaimWorkLock::Step::Unfinished);
        waitForSecondLook(shown());
        return std::nullopt;
    }
    if (native == Native::NoLocks)
        return leftBehind(locklessLeftover(shown()));
    return takeOver(file, st, writable);
}

// A file naming its holder: nothing (std::nullopt) when no one holds it and this run takes it
// over.
std::optional<ClaimWorkLock::Taking> LockTaking::judgeNamed(const ClaimWorkLock::Holder& holder,
                                                            Native native,
                                                            const struct stat& st) const {
    using Outcome = ClaimWorkLock::Outcome;
    if (native != Native::Busy && ClaimWorkLock::OlderVersionsLock(holder))
        return leftBehind(olderVersionsLeftover(shown()));
    if (!ClaimWorkLock::IsThisComputer(holder)) {
        // Whether that computer still works cannot be seen from here.
        ClaimWorkLock::Taking taking = takingOf(Outcome::OtherComputer);
        taking.other = {holder.strHost, QDateTime::fromSecsSinceEpoch(st.st_mtime), shown()};
        return taking;
    }
    // On this computer every live holder holds the file's native lock.
    if (native == Native::Busy)
        return takingOf(Outcome::HeldHere);
    if (native == Native::NoLocks) {
        // Without native locks the named process is all there is to go by (a process of an
        // earlier boot, or one that took the number later, holds nothing), and two takers of a
        // lock without a live holder could not tell each other apart. The clerk told of someone
        // at work is given the path, which the technician needs should that judgement ever be
        // wrong.
        if (ClaimWorkLock::NamedProcessHolds(holder, st.st_mtime))
            return heldByNamed(shown());
        return leftBehind(locklessLeftover(shown()));
    }
    return std::nullopt;
}

// A file of this computer without a holder, its native lock held here: taken over in place.
std::optional<ClaimWorkLock::Taking> LockTaking::takeOver(Opened& file, const struct stat& st,
                                                          bool writable) {
    onStep(ClaimWorkLock::Step::Judged);
    // Only the file at the name is the lock: one its holder removed, or that was replaced, while
    // this taker waited for its native lock is nobody's.
    quint64 device = 0;
    quint64 inode = 0;
    if (!m_folder.fileIdentity(m_name, device, inode) ||
        device != static_cast<quint64>(st.st_dev) || inode != static_cast<quint64>(st.st_ino))
        return std::nullopt;
    QString cause;
    if (!writable) {
        // Not to be written here: it goes while its native lock is held here, and a new one is
        // made at the next look.
        if (!m_folder.RemoveFile(m_name, &cause))
            return cannotMake(m_folder, cause);
        return std::nullopt;
    }
    // A lock file taken over is removed again after the work: a folder that lets no file go (one
    // that may not change) refuses now, not then.
    if (!m_folder.ProbeWritable(&cause))
        return cannotMake(m_folder, cause);
    return holdAsOwn(m_lock, m_folder, m_name, m_lines, file, st);
}

} // namespace

ClaimWorkLock::Taking ClaimWorkLock::TakeLockFile(HeldLockFile& lock, const GuardedFolder& folder,
                                                  const QString& strName) {
    // A folder whose files can be made but never removed again would keep the lock file for
    // good after the work (and the system's complaint about it).
    QString cause;
    if (!folder.RemovalAllowed(&cause))
        return cannotMake(folder, cause);
    LockTaking taking(lock, folder, strName);
    for (int look = 0; look < kLooks; ++look) {
        const GuardedFolder::Kind kind = folder.kindOf(strName);
        // The lock file is opened, read and written: none of that may happen to a stranger's
        // object (a FIFO would even keep the open waiting for ever), and a link is never followed.
        if (kind != GuardedFolder::Kind::None && kind != GuardedFolder::Kind::File)
            return takingOf(Outcome::CannotMake, folder.strangerAt(strName));
        if (auto decided = kind == GuardedFolder::Kind::None ? taking.Make() : taking.Judge())
            return *decided;
    }
    return taking.StillChanging();
}

void ClaimWorkLock::Unlock() {
    m_lock.Unlock();
}

bool ClaimWorkLock::IsLocked() const {
    return m_lock.isLocked();
}

QString ClaimWorkLock::FilePath() const {
    return m_strFile;
}

QStringList ClaimWorkLock::OtherComputerMessage(Which which, const OtherComputer& other) {
    const QString since = other.since.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // A workstation cloned from the same image keeps this computer's name: the clerk would take
    // "다른 컴퓨터(its own name)" for a mistake.
    const QString who =
        isThisHostName(other.strHost)
            ? QStringLiteral("이 컴퓨터와 이름이 같은 다른 컴퓨터(%1)").arg(other.strHost)
            : QStringLiteral("다른 컴퓨터(%1)").arg(other.strHost);
    const QString remove = technicianRemoves();
    switch (which) {
    case Which::ClaimWork:
        return {QStringLiteral("%1가 이 구성 요소 폴더에서 보험 청구 작업을 하고 "
                               "있다는 잠금 파일(EDITEMP.LCK)이 있어 작업을 시작할 수 없습니다.")
                    .arg(who),
                QStringLiteral("그 컴퓨터에서 보험 청구 작업을 하고 있지 않다면 %1.").arg(remove),
                QStringLiteral("%1가 %2부터 잠가 두었습니다: %3").arg(who, since, other.strPath)};
    case Which::HandOver:
        return {QStringLiteral("%1가 %2부터 KTEDI 입력 폴더에 청구 파일을 넘기고 "
                               "있다는 잠금 파일이 있습니다. 그 컴퓨터에서 청구용 파일 생성 "
                               "작업을 하고 있지 않다면 %3: %4")
                    .arg(who, since, remove, other.strPath)};
    }
    return {};
}

QStringList ClaimWorkLock::RefusalMessage() const {
    switch (m_refusal) {
    case Refusal::None:
    case Refusal::Busy:
        return {BusyMessage(Which::ClaimWork, QString(), m_strBusyFile)};
    case Refusal::Folders:
        return {m_strCause};
    case Refusal::OtherComputer:
        return OtherComputerMessage(Which::ClaimWork, m_otherComputer);
    case Refusal::LeftBehind:
        return LeftBehindMessage(Which::ClaimWork, m_strCause);
    case Refusal::CannotMake:
        break;
    }
    return CannotMakeMessage(Which::ClaimWork, m_strCause, m_causeKind);
}

QStringList ClaimWorkLock::RefusalMessage(const QString& strHandOverLock) const {
    QString other;
    if (m_refusal != Refusal::LeftBehind || !LeftBehindAt(strHandOverLock, &other))
        return RefusalMessage();
    const QString heading = QStringLiteral(
        "보험 청구 작업의 잠금 파일(EDITEMP.LCK)과 청구 파일을 넘기는 작업의 잠금 파일이 남아 "
        "있어 작업을 시작할 수 없습니다.");
    // Both of one kill on disks without file locks: one sentence for both paths.
    const QString lockless = locklessLeftover(QString());
    if (m_strCause.startsWith(lockless) && other.startsWith(lockless))
        return {heading,
                locklessLeftovers(m_strCause.mid(lockless.size()), other.mid(lockless.size()))};
    return {heading, m_strCause, other};
}

QString ClaimWorkLock::BusyMessage(Which which, const QString& strFolder,
                                   const QString& strLockFile) {
    switch (which) {
    case Which::ClaimWork:
        break;
    case Which::HandOver:
        // The lock file lies in the input folder: its path names both.
        return QStringLiteral("다른 창 또는 다른 프로그램이 KTEDI 입력 폴더에 청구 파일을 "
                              "넘기는 중입니다. 그 작업을 마친 뒤에 다시 진행하십시오: %1")
            .arg(strLockFile.isEmpty() ? strFolder : strLockFile);
    }
    if (!strLockFile.isEmpty())
        return QStringLiteral("다른 창 또는 다른 프로그램에서 보험 청구 작업이 진행 중입니다. 그 "
                              "작업을 마친 후에 다시 진행하십시오: %1")
            .arg(strLockFile);
    return QStringLiteral("다른 창 또는 다른 프로그램에서 보험 청구 작업이 진행 중입니다. 그 "
                          "작업을 마친 후에 다시 진행하십시오.");
}

QStringList ClaimWorkLock::LeftBehindMessage(Which which, const QString& strCause) {
    switch (which) {
    case Which::ClaimWork:
        break;
    case Which::HandOver:
        return {QStringLiteral("청구 파일을 넘기는 작업의 잠금 파일이 남아 있습니다. %1")
                    .arg(strCause)};
    }
    return {QStringLiteral("보험 청구 작업의 잠금 파일(EDITEMP.LCK)이 남아 있어 작업을 시작할 수 "
                           "없습니다."),
            strCause};
}

QStringList ClaimWorkLock::CannotMakeMessage(Which which, const QString& strCause,
                                             FileCause::Kind kind) {
    QStringList lines;
    switch (which) {
    case Which::ClaimWork:
        lines << QStringLiteral("보험 청구 작업의 잠금 파일(EDITEMP.LCK)을 만들 수 없어 작업을 "
                                "시작할 수 없습니다.")
              << strCause;
        break;
    case Which::HandOver:
        lines << QStringLiteral("청구 파일을 넘기는 작업의 잠금 파일을 만들 수 없습니다: %1")
                     .arg(strCause);
        break;
    }
    // A full disk, or one out of free entries, is the clinic's technician's to look at.
    if (const QString check = FileCause::DiskCheck(kind); !check.isEmpty())
        lines << check;
    return lines;
}
