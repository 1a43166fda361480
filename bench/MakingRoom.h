#pragma once

#include "platform/GuardedFolder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

// edi060-stage --making-room BYTES: the claim database made with exactly BYTES free on
// EDI_DATA_060's disk, whatever the check before recording reserved there, and the disk's use
// watched while it is made (from the start of its copy to its publishing); --watch-making: the
// watch alone.
//
// Once the check has reserved its room, hold() sets BYTES aside in a file of their own
// (fallocate) and fills the rest of the disk (written until the disk refuses, so that a disk
// whose statfs lags behind its writes, btrfs, is filled all the same). Once the check's reserve
// is given back, set() frees what was held, has the disk commit (syncfs: on btrfs removed room
// comes free only then), gives a file BYTES, fills the rest of the disk again and removes that
// file: BYTES are free, and what the disk would not give a write. The watch starts there.
//
// The watch reads what the disk has taken every 200 microseconds: on btrfs the data and the
// metadata space of the pool as sysfs tells them (/sys/fs/btrfs/FSID/allocation/*/: used,
// reserved, pinned and promised, "may_use", bytes together: what the allocator holds against its
// free space when it decides on ENOSPC; metadata in logical bytes, kept twice on a single disk),
// elsewhere statfs's used blocks (ext4 counts delayed allocation at once); a pool of mixed block
// groups keeps both in one space, told as data. It reports the highest
// of each above what was taken when it started, and what stays at its end (once the disk has
// committed).
class MakingRoom {
public:
    // bytes: the room to leave; -1 to watch alone.
    explicit MakingRoom(qint64 bytes) : m_bytes(bytes) {}
    MakingRoom(const MakingRoom&) = delete;
    MakingRoom& operator=(const MakingRoom&) = delete;
    ~MakingRoom() {
        stop();
        release();
    }

    // Sets the room aside and fills the rest of folder's disk.
    bool hold(const QString& folder) {
        m_folder = folder;
        m_hold = folder + QStringLiteral("/.making-hold");
        m_filler = folder + QStringLiteral("/.making-filler");
        return take(m_hold, m_bytes) == m_bytes && fill(m_filler) >= 0 && syncDisk();
    }

    // Watches folder's disk without setting its room.
    void watch(const QString& folder) {
        m_folder = folder;
        startWatch();
    }

    // Frees what was held and leaves exactly the room free; starts the watch. The room is what a
    // file of its size gave back once all else the disk would give was taken: never read from
    // statfs, which a btrfs disk of mixed block groups tells only roughly.
    bool set() {
        if (m_folder.isEmpty())
            return false;
        QFile::remove(m_hold);
        if (!syncDisk())
            return false;
        const QString room = m_folder + QStringLiteral("/.making-room");
        m_taker = m_folder + QStringLiteral("/.making-taker");
        const bool taken = take(room, m_bytes) == m_bytes && fill(m_taker) >= 0 && syncDisk();
        QFile::remove(room);
        if (!taken || !syncDisk())
            return false;
        m_found = free();
        startWatch();
        return true;
    }

    void stop() {
        if (!m_watching.exchange(false))
            return;
        m_watch.join();
    }

    void release() {
        for (const QString& file : {m_hold, m_filler, m_taker})
            if (!file.isEmpty())
                QFile::remove(file);
    }

    // "making room: asked N bytes, found F free" when the room was set, then "making peak: +D
    // data, +M metadata; stays +S data, +T metadata (K samples, how)".
    void print() const {
        if (m_bytes >= 0)
            std::printf("making room: asked %lld bytes, found %lld free\n",
                        static_cast<long long>(m_bytes), static_cast<long long>(m_found));
        if (m_samples == 0)
            return;
        std::printf("making peak: +%lld data, +%lld metadata; stays +%lld data, +%lld metadata "
                    "(%lld samples, %s)\n",
                    static_cast<long long>(m_peak[0] - m_start[0]),
                    static_cast<long long>(m_peak[1] - m_start[1]),
                    static_cast<long long>(m_end[0] - m_start[0]),
                    static_cast<long long>(m_end[1] - m_start[1]),
                    static_cast<long long>(m_samples.load()),
                    m_sysfs.isEmpty() ? "statfs" : "sysfs");
    }

private:
    static constexpr qint64 kBlock = 4096;

    bool syncDisk() const { return GuardedFolder::Open(m_folder).SyncDisk(); }

    qint64 free() const { return GuardedFolder::Open(m_folder).FreeBytes(); }

    // A file given bytes by fallocate; the bytes given.
    static qint64 take(const QString& path, qint64 bytes) {
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        const qint64 given = bytes > 0 && ::fallocate(fd, 0, 0, bytes) != 0 ? 0 : bytes;
        ::close(fd);
        return given;
    }

    // A file written until the disk refuses, as other programs fill a disk (a btrfs disk written
    // full keeps less aside for its metadata than one given full by fallocate: on mixed block
    // groups the making then needs more), in writes halved on each refusal down to a block, and
    // synced: the filler's own metadata is taken before the making begins.
    static qint64 fill(const QString& path) {
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        // Bytes no compression shrinks (a disk mounted compress=...): a pseudo-random block.
        QByteArray block(1 << 20, Qt::Uninitialized);
        quint64 x = 0x9E3779B97F4A7C15ULL;
        for (char& c : block) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            c = static_cast<char>(x);
        }
        qint64 size = 0;
        for (qint64 step = block.size(); step >= kBlock;) {
            const ssize_t n = ::write(fd, block.constData(), static_cast<size_t>(step));
            if (n > 0)
                size += n;
            else if (::fsync(fd) != 0 || ::write(fd, block.constData(), step) <= 0)
                step /= 2; // refused again once what was written is on the disk
            else
                size += step;
        }
        ::fsync(fd);
        ::close(fd);
        return size;
    }

    // The pool's sysfs folder on btrfs, empty elsewhere.
    static QByteArray sysfsOf(const QString& folder) {
        // "btrfs:" and the pool's id in hex, which sysfs names as a UUID.
        const QByteArray identity = GuardedFolder::Open(folder).DiskIdentity();
        if (!identity.startsWith("btrfs:"))
            return {};
        const QByteArray hex = identity.mid(6);
        return "/sys/fs/btrfs/" + hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
               hex.mid(16, 4) + '-' + hex.mid(20) + "/allocation/";
    }

    static qint64 number(const QByteArray& path) {
        char buffer[32];
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
        ::close(fd);
        if (n <= 0)
            return 0;
        buffer[n] = '\0';
        return std::strtoll(buffer, nullptr, 10);
    }

    // What the disk has taken now: data (or all, through statfs) and metadata.
    void look(qint64 taken[2]) const {
        if (m_sysfs.isEmpty()) {
            struct statvfs vfs {};
            taken[0] = ::statvfs(QFile::encodeName(m_folder).constData(), &vfs) == 0
                           ? static_cast<qint64>(vfs.f_blocks - vfs.f_bfree) *
                                 static_cast<qint64>(vfs.f_frsize)
                           : 0;
            taken[1] = 0;
            return;
        }
        // Mixed block groups keep data and metadata in one space ("mixed"), told as data.
        const char* kinds[2] = {m_mixed ? "mixed/" : "data/", "metadata/"};
        for (int k = 0; k < (m_mixed ? 1 : 2); ++k) {
            taken[k] = 0;
            for (const char* field :
                 {"bytes_used", "bytes_reserved", "bytes_pinned", "bytes_may_use"})
                taken[k] += number(m_sysfs + kinds[k] + field);
        }
        if (m_mixed)
            taken[1] = 0;
    }

    void startWatch() {
        m_sysfs = sysfsOf(m_folder);
        m_mixed = !m_sysfs.isEmpty() && QFile::exists(QString::fromLatin1(m_sysfs + "mixed"));
        look(m_start);
        std::copy(m_start, m_start + 2, m_peak);
        std::copy(m_start, m_start + 2, m_end);
        m_watching = true;
        m_watch = std::thread([this] {
            while (m_watching) {
                qint64 now[2];
                look(now);
                for (int k = 0; k < 2; ++k)
                    m_peak[k] = std::max(m_peak[k], now[k]);
                ++m_samples;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            syncDisk();
            look(m_end);
        });
    }

    qint64 m_bytes;
    QString m_folder;
    QString m_hold;
    QString m_filler;
    QString m_taker;
    qint64 m_found = -1;
    QByteArray m_sysfs;
    bool m_mixed = false;
    qint64 m_start[2] = {0, 0};
    qint64 m_peak[2] = {0, 0};
    qint64 m_end[2] = {0, 0};
    std::atomic<qint64> m_samples{0};
    std::atomic<bool> m_watching{false};
    std::thread m_watch;
};
