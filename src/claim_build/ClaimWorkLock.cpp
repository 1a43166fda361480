#include "ClaimWorkLock.h"

#include "platform/ComponentHome.h"

#include <QLockFile>

ClaimWorkLock::ClaimWorkLock(const QString& strFolder)
    : m_strFile(ComponentHome::pathOf(strFolder, QStringLiteral("EDITEMP.LCK"))),
      m_lock(std::make_unique<QLockFile>(m_strFile)) {
    // A claim run can take minutes on a large month; a live holder is never taken over.
    m_lock->setStaleLockTime(0);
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
