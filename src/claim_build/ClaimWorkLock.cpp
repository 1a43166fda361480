#include "ClaimWorkLock.h"

#include "platform/ComponentHome.h"

#include <QLockFile>

ClaimWorkLock::ClaimWorkLock(const QString& strFolder)
    : m_strFile(ComponentHome::pathOf(strFolder, QStringLiteral("EDITEMP.LCK"))),
      m_lock(std::make_unique<QLockFile>(m_strFile)) {
    // A lock whose process is gone is taken over at once. A lock file that says nothing (a
    // process killed between creating it and writing its id into it) is taken over once it is
    // a little old; a live holder keeps its lock however long it works, since it also holds the
    // file's native lock, which a take-over must get first.
    m_lock->setStaleLockTime(kUnreadableLockAgeMs);
}

ClaimWorkLock::~ClaimWorkLock() = default;

bool ClaimWorkLock::TryLock() {
    if (m_lock->isLocked())
        return true;
    // Stale locks (their process is gone) are removed by QLockFile itself.
    return m_lock->tryLock(0);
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

QString ClaimWorkLock::BusyMessage() {
    return QStringLiteral("다른 창 또는 다른 프로그램에서 보험 청구 작업이 진행 중입니다. 그 "
                          "작업을 마친 후에 다시 진행하십시오.");
}
