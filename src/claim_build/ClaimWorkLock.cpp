#include "ClaimWorkLock.h"

#include "platform/ComponentHome.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "platform/LocalProcess.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kLockName = "EDITEMP.LCK";

// How often a taker looks again when the lock file changes under it (another taker removing or
// making it at the same moment) before it tells the clerk that someone is at work.
constexpr int kLooks = 6;

// A lock file opened for the look; closing it also gives back the native lock taken on it.
struct LookedAt {
    explicit LookedAt(int descriptor) : fd(descriptor) {}
    int fd;
    LookedAt(const LookedAt&) = delete;
    LookedAt& operator=(const LookedAt&) = delete;
    ~LookedAt() {
        if (fd >= 0)
            ::close(fd);
    }
};

void onStep(ClaimWorkLock::Step step) {
    if (const auto& hook = ClaimWorkLock::TestHook())
        hook(step);
}

ClaimWorkLock::Taking takingOf(ClaimWorkLock::Outcome outcome, const QString& cause = QString()) {
    ClaimWorkLock::Taking taking;
    taking.outcome = outcome;
    taking.strCause = cause;
    return taking;
}

// Why QLockFile could not make the lock file: it tells a permission problem from others but
// keeps the system's error to itself, so one more try at creating the file brings it out. A full
// disk lets the empty file be made and refuses the holder's id written into it.
ClaimWorkLock::Taking whyNotMade(const QString& strFile, const GuardedFolder& folder) {
    const int fd = ::open(QFile::encodeName(strFile).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    int err = errno;
    if (fd >= 0) {
        static const char probe[] = "0\nedi060\nlocalhost\n";
        const ssize_t written = ::write(fd, probe, sizeof probe - 1);
        // A part written means the disk took what still fitted.
        err = written == static_cast<ssize_t>(sizeof probe - 1) ? 0 : written < 0 ? errno : ENOSPC;
        // The file is ours and goes again.
        ::close(fd);
        ::unlink(QFile::encodeName(strFile).constData());
    }
    using Outcome = ClaimWorkLock::Outcome;
    if (fd >= 0 && err == 0)
        return takingOf(Outcome::CannotMake,
                        QStringLiteral("잠금 파일을 만들 수 없습니다: %1").arg(strFile));
    // Someone made it in the meantime.
    if (err == EEXIST)
        return takingOf(Outcome::HeldHere);
    return takingOf(err == ENOENT ? Outcome::FolderVanished : Outcome::CannotMake,
                    FileCause::OfErrno(err, folder.path()));
}

} // namespace

ClaimWorkLock::ClaimWorkLock(const QString& strFolder)
    : m_strFolder(strFolder),
      m_strFile(ComponentHome::pathOf(strFolder, QString::fromLatin1(kLockName))),
      m_lock(LockFor(m_strFile)) {}

ClaimWorkLock::~ClaimWorkLock() = default;

std::unique_ptr<QLockFile> ClaimWorkLock::LockFor(const QString& strFile) {
    auto lock = std::make_unique<QLockFile>(strFile);
    // Never taken over for its age alone: a live holder keeps its lock however long it works, and
    // a lock of another computer is that computer's to give back. Whether a lock has a live
    // holder is decided by TakeLockFile.
    lock->setStaleLockTime(0);
    return lock;
}

std::function<void(ClaimWorkLock::Step)>& ClaimWorkLock::TestHook() {
    static std::function<void(Step)> hook;
    return hook;
}

bool ClaimWorkLock::TryLock() {
    m_refusal = Refusal::None;
    m_strCause.clear();
    m_otherComputer = {};
    // Folders other accounts can write, or a FIFO where a database belongs, stop every run first.
    if (!ComponentHome::CheckClaimFolders(m_strFolder, &m_strCause)) {
        m_refusal = Refusal::Folders;
        return false;
    }
    if (m_lock->isLocked())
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
    const Taking taking = TakeLockFile(*m_lock, folder, QString::fromLatin1(kLockName));
    switch (taking.outcome) {
    case Outcome::Taken:
        m_refusal = Refusal::None;
        return true;
    case Outcome::HeldHere:
        m_refusal = Refusal::Busy;
        return false;
    case Outcome::OtherComputer:
        m_refusal = Refusal::OtherComputer;
        m_otherComputer = taking.other;
        m_strCause = OtherComputerMessage(Which::ClaimWork, taking.other).constLast();
        return false;
    case Outcome::FolderVanished:
    case Outcome::CannotMake:
        m_strCause = taking.strCause;
        return false;
    }
    return false;
}

bool ClaimWorkLock::ReadHolder(const QByteArray& bytes, Holder& holder) {
    // As QLockFile writes it: the process id, the program's name, the host name, the machine id
    // and the boot id, one a line (files of older versions end after the host name).
    const QList<QByteArray> lines = bytes.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
    holder.pid = pid;
    holder.strApp = QString::fromUtf8(lines.value(1));
    holder.strHost = QString::fromUtf8(lines.value(2));
    holder.machineId = lines.value(3);
    return true;
}

bool ClaimWorkLock::IsThisComputer(const Holder& holder) {
    // The same judgement QLockFile makes before it removes a lock on its own, so that it never
    // takes one this routine tells as another computer's.
    const QByteArray ours = QSysInfo::machineUniqueId();
    if (!holder.machineId.isEmpty() && !ours.isEmpty())
        return holder.machineId == ours;
    return holder.strHost.isEmpty() || holder.strHost == QSysInfo::machineHostName();
}

ClaimWorkLock::Taking ClaimWorkLock::TakeLockFile(QLockFile& lock, const GuardedFolder& folder,
                                                  const QString& strName) {
    Taking taking;
    // A folder whose files can be made but never removed again would keep the lock file for
    // good after the work (and the system's complaint about it).
    if (!folder.RemovalAllowed(&taking.strCause))
        return taking;
    // The identity of an empty or garbled file seen without a holder at the last look.
    dev_t unnamedDevice = 0;
    ino_t unnamedInode = 0;
    for (int look = 0; look < kLooks; ++look) {
        const GuardedFolder::Kind kind = folder.kindOf(strName);
        if (kind == GuardedFolder::Kind::None) {
            onStep(Step::BeforeTake);
            if (lock.tryLock(0))
                return takingOf(Outcome::Taken);
            // Another taker made it at this very moment: judged at the next look.
            if (lock.error() == QLockFile::LockFailedError)
                continue;
            return whyNotMade(lock.fileName(), folder);
        }
        // The lock file is opened, read and, when stale, removed: none of that may happen to a
        // stranger's object (a FIFO would even keep the open waiting for ever).
        if (kind != GuardedFolder::Kind::File)
            return takingOf(Outcome::CannotMake, folder.strangerAt(strName));
        const LookedAt file{::open(QFile::encodeName(folder.anchored(strName)).constData(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        if (file.fd < 0) {
            if (errno == ENOENT)
                continue; // removed by its holder meanwhile
            if (errno == ELOOP)
                return takingOf(Outcome::CannotMake, folder.strangerAt(strName));
            return takingOf(Outcome::CannotMake, FileCause::OfErrno(errno, folder.pathOf(strName)));
        }
        struct stat st {};
        if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
            return takingOf(Outcome::CannotMake, folder.strangerAt(strName));
        QByteArray bytes(4096, '\0');
        const ssize_t got = ::pread(file.fd, bytes.data(), bytes.size(), 0);
        bytes.truncate(got > 0 ? got : 0);
        Holder holder;
        const bool named = ReadHolder(bytes, holder);
        if (named && !IsThisComputer(holder)) {
            // Whether that computer still works cannot be seen from here.
            taking.outcome = Outcome::OtherComputer;
            taking.other = {holder.strHost, QDateTime::fromSecsSinceEpoch(st.st_mtime),
                            folder.pathOf(strName)};
            return taking;
        }
        // On this computer every live holder holds the file's native lock.
        if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                return takingOf(Outcome::HeldHere);
            // A file system that keeps no native locks: the named process's life is all there
            // is to go by.
            if (named && !LocalProcess::Gone(holder.pid))
                return takingOf(Outcome::HeldHere);
        }
        if (!named && (st.st_dev != unnamedDevice || st.st_ino != unnamedInode)) {
            // A holder in its first instant has made the file and not locked it yet: a short
            // second look keeps its first moments from being taken for a dead holder's. The
            // native lock goes back meanwhile, so that such a holder can take it.
            unnamedDevice = st.st_dev;
            unnamedInode = st.st_ino;
            ::flock(file.fd, LOCK_UN);
            QThread::msleep(100);
            continue;
        }
        onStep(Step::Judged);
        // Only the very file judged goes, while its native lock is held here: another taker that
        // removed it and made its own meanwhile keeps what it made (judged at the next look).
        quint64 device = 0;
        quint64 inode = 0;
        if (folder.fileIdentity(strName, device, inode) &&
            device == static_cast<quint64>(st.st_dev) && inode == static_cast<quint64>(st.st_ino) &&
            !folder.RemoveFile(strName, &taking.strCause))
            return taking;
    }
    // Still changing hands after every look: someone is at work.
    return takingOf(Outcome::HeldHere);
}

void ClaimWorkLock::Unlock() {
    if (m_lock->isLocked())
        m_lock->unlock();
}

bool ClaimWorkLock::IsLocked() const {
    return m_lock->isLocked();
}

QString ClaimWorkLock::FilePath() const {
    return m_strFile;
}

QStringList ClaimWorkLock::OtherComputerMessage(Which which, const OtherComputer& other) {
    const QString since = other.since.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // A workstation cloned from the same image keeps this computer's name: the clerk would take
    // "다른 컴퓨터(its own name)" for a mistake.
    const QString who =
        other.strHost == QSysInfo::machineHostName()
            ? QStringLiteral("이 컴퓨터와 이름이 같은 다른 컴퓨터(%1)").arg(other.strHost)
            : QStringLiteral("다른 컴퓨터(%1)").arg(other.strHost);
    const QString remove =
        QStringLiteral("병원 전산 담당자가 잠금 파일을 지운 뒤에 다시 진행하십시오");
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
        return {BusyMessage()};
    case Refusal::Folders:
        return {m_strCause};
    case Refusal::OtherComputer:
        return OtherComputerMessage(Which::ClaimWork, m_otherComputer);
    case Refusal::CannotMake:
        break;
    }
    return {
        QStringLiteral("보험 청구 작업의 잠금 파일(EDITEMP.LCK)을 만들 수 없어 작업을 시작할 수 "
                       "없습니다."),
        m_strCause};
}

QString ClaimWorkLock::BusyMessage() {
    return QStringLiteral("다른 창 또는 다른 프로그램에서 보험 청구 작업이 진행 중입니다. 그 "
                          "작업을 마친 후에 다시 진행하십시오.");
}
