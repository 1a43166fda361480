#include "ClaimWorkLock.h"

#include "platform/ComponentHome.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ClaimWorkLock::ClaimWorkLock(const QString& strFolder)
    : m_strFolder(strFolder),
      m_strFile(ComponentHome::pathOf(strFolder, QStringLiteral("EDITEMP.LCK"))),
      m_lock(std::make_unique<QLockFile>(m_strFile)) {
    // A lock whose process is gone is taken over at once. A lock file that says nothing (a
    // process killed between creating it and writing its id into it) is taken over once it is
    // a little old; a live holder keeps its lock however long it works, since it also holds the
    // file's native lock, which a take-over must get first.
    m_lock->setStaleLockTime(kUnreadableLockAgeMs);
}

ClaimWorkLock::~ClaimWorkLock() = default;

bool ClaimWorkLock::TryLock() {
    // Folders other accounts can write, or a FIFO where a database belongs, stop every run first.
    if (!ComponentHome::CheckClaimFolders(m_strFolder, &m_strCause)) {
        m_bHeldElsewhere = false;
        return false;
    }
    m_bHeldElsewhere = false;
    m_strCause.clear();
    if (m_lock->isLocked())
        return true;
    return TakeLockFile(*m_lock, m_strFolder, m_strFile, m_bHeldElsewhere, m_strCause);
}

bool ClaimWorkLock::TakeLockFile(QLockFile& lock, const QString& strFolder, const QString& strFile,
                                 bool& bHeldElsewhere, QString& strCause) {
    bHeldElsewhere = false;
    strCause.clear();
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
        // A lock whose process is gone that QLockFile could not remove (a folder that became
        // read-only since) is no holder: the clerk would wait for nothing.
        qint64 pid = 0;
        QString host;
        QString app;
        if (lock.getLockInfo(&pid, &host, &app) && pid > 0 && host == QSysInfo::machineHostName() &&
            ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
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
    return {
        QStringLiteral("보험 청구 작업의 잠금 파일(EDITEMP.LCK)을 만들 수 없어 작업을 시작할 수 "
                       "없습니다."),
        m_strCause};
}

QString ClaimWorkLock::BusyMessage() {
    return QStringLiteral("다른 창 또는 다른 프로그램에서 보험 청구 작업이 진행 중입니다. 그 "
                          "작업을 마친 후에 다시 진행하십시오.");
}
