#pragma once

// A FIFO planted where the module opens a file, and a watch that frees whoever would wait on it
// for ever: after a while it opens the FIFO for reading and writing (a blocked open returns) and
// closes it (a blocked read sees the end). The test then fails on released() instead of hanging.

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class FifoWatch {
public:
    // Makes the FIFO at path; made() says whether it could be.
    explicit FifoWatch(const QString& path, std::chrono::seconds after = std::chrono::seconds(30))
        : m_path(QFile::encodeName(path)) {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_thread = std::thread([this, after] { watch(after); });
    }
    ~FifoWatch() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool made() const { return m_made; }
    // Whether the watch had to free a reader or writer that waited on the FIFO.
    bool released() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_released;
    }
    // Whether a FIFO still stands at the path.
    bool standing() const {
        struct stat st {};
        return ::lstat(m_path.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    void watch(std::chrono::seconds after) {
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_wake.wait_for(guard, after, [this] { return m_done; }))
            return;
        m_released = true;
        guard.unlock();
        const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::close(fd);
        }
    }

    QByteArray m_path;
    bool m_made = false;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_released = false;
    std::thread m_thread;
};
