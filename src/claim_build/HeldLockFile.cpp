#include "HeldLockFile.h"

#include "ClaimWorkLock.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

void onStep(ClaimWorkLock::Step step) {
    if (const auto& hook = ClaimWorkLock::TestHook())
        hook(step);
}

} // namespace

HeldLockFile::~HeldLockFile() {
    Unlock();
}

HeldLockFile::HeldLockFile(HeldLockFile&& other) noexcept
    : m_folder(std::move(other.m_folder)), m_name(std::move(other.m_name)), m_fd(other.m_fd),
      m_device(other.m_device), m_inode(other.m_inode) {
    other.m_fd = -1;
}

HeldLockFile& HeldLockFile::operator=(HeldLockFile&& other) noexcept {
    if (this != &other) {
        Unlock();
        m_folder = std::move(other.m_folder);
        m_name = std::move(other.m_name);
        m_fd = other.m_fd;
        m_device = other.m_device;
        m_inode = other.m_inode;
        other.m_fd = -1;
    }
    return *this;
}

bool HeldLockFile::Hold(const GuardedFolder& folder, const QString& name, int fd, dev_t device,
                        ino_t inode) {
    Unlock();
    m_folder = folder.Again();
    if (!m_folder.isOpen())
        return false;
    m_name = name;
    m_fd = fd;
    m_device = device;
    m_inode = inode;
    return true;
}

QString HeldLockFile::FilePath() const {
    return isLocked() ? m_folder.pathOf(m_name) : QString();
}

void HeldLockFile::Unlock() {
    if (m_fd < 0)
        return;
    onStep(ClaimWorkLock::Step::Unlocking);
    // The file goes while its native lock is still held here, and only when the name still is
    // this very file: a file another made at the name after this one was taken from it stays.
    quint64 device = 0;
    quint64 inode = 0;
    if (m_folder.fileIdentity(m_name, device, inode) && device == static_cast<quint64>(m_device) &&
        inode == static_cast<quint64>(m_inode))
        m_folder.RemoveFile(m_name);
    onStep(ClaimWorkLock::Step::Removed);
    // Closing gives the native lock back.
    ::close(m_fd);
    m_fd = -1;
    m_folder = GuardedFolder();
}
