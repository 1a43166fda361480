#include "ClaimWorkLock.h"

#include "platform/ComponentHome.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

ClaimWorkLock::ClaimWorkLock(const QString& strFolder)
    : m_strFolder(strFolder),
      m_strFile(ComponentHome::pathOf(strFolder, QStringLiteral("EDITEMP.LCK"))),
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

bool ClaimWorkLock::TryLock() {
    m_bHeldElsewhere = false;
    m_strCause.clear();
    m_otherComputer = {};
    // Folders other accounts can write, or a FIFO where a database belongs, stop every run first.
    if (!ComponentHome::CheckClaimFolders(m_strFolder, &m_strCause))
        return false;
    if (m_lock->isLocked())
        return true;
    return TakeLockFile(*m_lock, m_strFolder, m_strFile, m_bHeldElsewhere, m_strCause,
                        &m_otherComputer);
}

namespace {

// Whether some process holds the native lock of the lock file: every live holder does from the
// moment it made the file (QLockFile locks it before it writes its id). False also when the
// file is gone or cannot be opened (then there is nothing to wait for either).
bool nativelyHeld(const QString& strFile) {
    const int fd = ::open(QFile::encodeName(strFile).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool held = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also gives back the lock taken for the look
    return held;
}

bool processGone(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

bool ClaimWorkLock::TakeLockFile(QLockFile& lock, const QString& strFolder, const QString& strFile,
                                 bool& bHeldElsewhere, QString& strCause,
                                 OtherComputer* otherComputer) {
    bHeldElsewhere = false;
    strCause.clear();
    if (otherComputer)
        *otherComputer = {};
    // The folder may be a link an administrator made to another disk; it must lead to a folder.
    struct stat st {};
    if (::stat(QFile::encodeName(strFolder).constData(), &st) != 0) {
        strCause = FileCause::OfErrno(errno, strFolder);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        strCause = FileCause::Stranger(strFolder);
        return false;
    }
    // A folder whose files can be made but never removed again would keep the lock file for
    // good after the work (and the system's complaint about it).
    if (!GuardedFolder::Open(strFolder).RemovalAllowed(&strCause))
        return false;
    // The lock file would be opened, read and, when it looks stale, removed: none of that may
    // happen to a stranger's object (a FIFO would even keep the open waiting for ever).
    if (::lstat(QFile::encodeName(strFile).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        strCause = FileCause::Stranger(strFile);
        return false;
    }

    // Stale locks (their process is gone) are removed by QLockFile itself.
    if (lock.tryLock(0))
        return true;
    if (lock.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString app;
        const bool named = lock.getLockInfo(&pid, &host, &app) && pid > 0;
        if (named && !host.isEmpty() && host != QSysInfo::machineHostName()) {
            // Whether that computer still works cannot be seen from here.
            if (otherComputer)
                *otherComputer = {host, QFileInfo(strFile).lastModified()};
            strCause = QStringLiteral("다른 컴퓨터(%1)가 %2부터 잠가 두었습니다: %3")
                           .arg(host,
                                QFileInfo(strFile).lastModified().toString(
                                    QStringLiteral("yyyy-MM-dd HH:mm")),
                                strFile);
            return false;
        }
        // A lock whose process is gone that QLockFile could not remove, and a lock file that
        // names no process (a holder killed between making the file and writing its id into it)
        // that no process holds: no holder, so the clerk would wait for nothing. A holder just
        // starting holds the file's native lock before it writes; a short second look keeps its
        // first moments from being taken for a dead holder's.
        bool stale = named ? processGone(pid) : !nativelyHeld(strFile);
        if (stale && !named) {
            QThread::msleep(100);
            stale = !nativelyHeld(strFile) && !(lock.getLockInfo(&pid, &host, &app) && pid > 0);
        }
        if (stale) {
            // Only the regular file it was a moment ago, never what a link swapped in leads to.
            if (!GuardedFolder::RemoveFileAt(strFile, &strCause))
                return false;
            if (lock.tryLock(0))
                return true;
        }
        bHeldElsewhere = true;
        return false;
    }
    // QLockFile tells a permission problem from others but keeps the system's error to itself:
    // one more try at creating the file brings it out.
    // A full disk lets the empty file be made and refuses the holder's id written into it.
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
    if (fd >= 0 && err == 0) {
        strCause = QStringLiteral("잠금 파일을 만들 수 없습니다: %1").arg(strFile);
    } else if (err == EEXIST) {
        // Someone made it in the meantime.
        bHeldElsewhere = true;
    } else {
        strCause = FileCause::OfErrno(err, strFolder);
    }
    return false;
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

QStringList ClaimWorkLock::RefusalMessage() const {
    if (m_bHeldElsewhere || m_strCause.isEmpty())
        return {BusyMessage()};
    if (ComponentHome::IsFolderCause(m_strCause))
        return {m_strCause};
    if (!m_otherComputer.strHost.isEmpty())
        return {QStringLiteral("다른 컴퓨터(%1)가 이 구성 요소 폴더에서 보험 청구 작업을 하고 "
                               "있다는 잠금 파일(EDITEMP.LCK)이 있어 작업을 시작할 수 없습니다.")
                    .arg(m_otherComputer.strHost),
                QStringLiteral("그 컴퓨터에서 보험 청구 작업을 하고 있지 않다면 병원 전산 "
                               "담당자가 잠금 파일을 지운 뒤에 다시 진행하십시오."),
                m_strCause};
    return {
        QStringLiteral("보험 청구 작업의 잠금 파일(EDITEMP.LCK)을 만들 수 없어 작업을 시작할 수 "
                       "없습니다."),
        m_strCause};
}

QString ClaimWorkLock::BusyMessage() {
    return QStringLiteral("다른 창 또는 다른 프로그램에서 보험 청구 작업이 진행 중입니다. 그 "
                          "작업을 마친 후에 다시 진행하십시오.");
}
