/*
 * Wraps the SQLite default VFS found when Install first runs and registers the wrapper as the new
 * default. Each file is opened as a File header with the system's file placed right after it, in
 * the one block of szOsFile bytes that SQLite allocates. Every call is passed on to the system's
 * VFS unchanged, except xSync and xDelete, which go through SlowCall::Run so that they can run
 * under the calling thread's runner. Connections opened before Install keep the VFS they were
 * opened with.
 */
#include "SlowSyncVfs.h"

#include "SlowCall.h"

#include <sqlite3.h>

#include <mutex>

namespace {

// Set once by Install. The forwarders dereference it without checking, which holds because they
// are reachable only after registration, and that needs a found system VFS.
sqlite3_vfs* g_system = nullptr; // the system's way, to which everything is passed on
// SQLite keeps this pointer after registration, so it must outlive every connection; static
// storage gives it that.
sqlite3_vfs g_vfs{};
bool g_installed = false;

// A file of the way: the system's own file follows it in the same block.
struct File {
    // Must stay the first member, so that the sqlite3_file pointer SQLite passes can be cast to
    // File.
    sqlite3_file base;
    // Points just past the File header, into the system's szOsFile bytes that Install added to the
    // block.
    sqlite3_file* real;
};

// Valid only for files opened by this file's xOpen.
sqlite3_file* realOf(sqlite3_file* file) {
    return reinterpret_cast<File*>(file)->real;
}

int xClose(sqlite3_file* file) {
    sqlite3_file* real = realOf(file);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    // A null method table marks the file as closed, whatever the system returned.
    file->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = realOf(file);
    return real->pMethods->xRead(real, data, amount, offset);
}
int xWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = realOf(file);
    return real->pMethods->xWrite(real, data, amount, offset);
}
int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_file* real = realOf(file);
    return real->pMethods->xTruncate(real, size);
}
int xSync(sqlite3_file* file, int flags) {
    sqlite3_file* real = realOf(file);
    int rc = SQLITE_OK;
    // Nothing but the flush runs on the other thread; the connection waits for it.
    SlowCall::Run([real, flags, &rc] {
        rc = real->pMethods->xSync(real, flags);
        return rc == SQLITE_OK;
    });
    return rc;
}
int xFileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFileSize(real, size);
}
int xLock(sqlite3_file* file, int lock) {
    sqlite3_file* real = realOf(file);
    return real->pMethods->xLock(real, lock);
}
int xUnlock(sqlite3_file* file, int lock) {
    sqlite3_file* real = realOf(file);
    return real->pMethods->xUnlock(real, lock);
}
int xCheckReservedLock(sqlite3_file* file, int* out) {
    sqlite3_file* real = realOf(file);
    return real->pMethods->xCheckReservedLock(real, out);
}
int xFileControl(sqlite3_file* file, int op, void* arg) {
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFileControl(real, op, arg);
}
int xSectorSize(sqlite3_file* file) {
    sqlite3_file* real = realOf(file);
    return real->pMethods->xSectorSize(real);
}
int xDeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* real = realOf(file);
    return real->pMethods->xDeviceCharacteristics(real);
}
int xShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    sqlite3_file* real = realOf(file);
    // A real file without version 2 methods cannot share memory, so SQLite is told the mapping
    // failed.
    if (real->pMethods->iVersion < 2 || !real->pMethods->xShmMap)
        return SQLITE_IOERR_SHMMAP;
    return real->pMethods->xShmMap(real, page, size, extend, out);
}
int xShmLock(sqlite3_file* file, int offset, int n, int flags) {
    sqlite3_file* real = realOf(file);
    if (real->pMethods->iVersion < 2 || !real->pMethods->xShmLock)
        return SQLITE_IOERR_SHMLOCK;
    return real->pMethods->xShmLock(real, offset, n, flags);
}
void xShmBarrier(sqlite3_file* file) {
    sqlite3_file* real = realOf(file);
    if (real->pMethods->iVersion >= 2 && real->pMethods->xShmBarrier)
        real->pMethods->xShmBarrier(real);
}
int xShmUnmap(sqlite3_file* file, int deleteFlag) {
    sqlite3_file* real = realOf(file);
    if (real->pMethods->iVersion < 2 || !real->pMethods->xShmUnmap)
        return SQLITE_OK;
    return real->pMethods->xShmUnmap(real, deleteFlag);
}
int xFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    sqlite3_file* real = realOf(file);
    // A null page with SQLITE_OK tells SQLite to read through xRead instead.
    if (real->pMethods->iVersion < 3 || !real->pMethods->xFetch) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return real->pMethods->xFetch(real, offset, amount, out);
}
int xUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    sqlite3_file* real = realOf(file);
    if (real->pMethods->iVersion < 3 || !real->pMethods->xUnfetch)
        return SQLITE_OK;
    return real->pMethods->xUnfetch(real, offset, page);
}

// Declared as version 3, so SQLite may call the shared memory and fetch methods. Each forwarder
// checks the real file's own table first, because that table can be older.
const sqlite3_io_methods g_methods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

// SQLite closes a file only when its pMethods is set after xOpen, so base stays null unless the
// system's open left methods on the real file.
int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* own = reinterpret_cast<File*>(file);
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    own->base.pMethods = nullptr;
    const int rc = g_system->xOpen(g_system, name, own->real, flags, outFlags);
    // A file the system did not open is not closed by SQLite either.
    if (own->real->pMethods)
        own->base.pMethods = &g_methods;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    int rc = SQLITE_OK;
    // The journal's removal ends a commit; with its folder flushed it waits on the disk too.
    SlowCall::Run([name, syncDir, &rc] {
        rc = g_system->xDelete(g_system, name, syncDir);
        return rc == SQLITE_OK;
    });
    return rc;
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_system->xAccess(g_system, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_system->xFullPathname(g_system, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) {
    return g_system->xDlOpen(g_system, name);
}
void xDlError(sqlite3_vfs*, int size, char* out) {
    g_system->xDlError(g_system, size, out);
}
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_system->xDlSym(g_system, handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle) {
    g_system->xDlClose(g_system, handle);
}
int xRandomness(sqlite3_vfs*, int size, char* out) {
    return g_system->xRandomness(g_system, size, out);
}
int xSleep(sqlite3_vfs*, int microseconds) {
    return g_system->xSleep(g_system, microseconds);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return g_system->xCurrentTime(g_system, out);
}
int xGetLastError(sqlite3_vfs*, int size, char* out) {
    // The system may leave this method null, in which case 0 is returned.
    return g_system->xGetLastError ? g_system->xGetLastError(g_system, size, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_system->xCurrentTimeInt64(g_system, out);
}
int xSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return g_system->xSetSystemCall(g_system, name, call);
}
sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs*, const char* name) {
    return g_system->xGetSystemCall(g_system, name);
}
const char* xNextSystemCall(sqlite3_vfs*, const char* name) {
    return g_system->xNextSystemCall(g_system, name);
}

} // namespace

bool SlowSyncVfs::Install() {
    static std::once_flag once;
    // call_once makes repeated or concurrent calls register at most once; later calls only return
    // the first outcome.
    std::call_once(once, [] {
        g_system = sqlite3_vfs_find(nullptr);
        // The system's way of this SQLite has every call of the third version.
        if (!g_system || g_system->iVersion < 3)
            return;
        g_vfs.iVersion = 3;
        // For example, with the system's szOsFile at 120 and a 16-byte File on a 64-bit build,
        // SQLite allocates 136 bytes per open file.
        g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_system->szOsFile;
        // Same limit as the system's, so the path buffers SQLite sizes fit what xFullPathname
        // forwards.
        g_vfs.mxPathname = g_system->mxPathname;
        g_vfs.zName = "edi060-slow-sync";
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = xDelete;
        g_vfs.xAccess = xAccess;
        g_vfs.xFullPathname = xFullPathname;
        g_vfs.xDlOpen = xDlOpen;
        g_vfs.xDlError = xDlError;
        g_vfs.xDlSym = xDlSym;
        g_vfs.xDlClose = xDlClose;
        g_vfs.xRandomness = xRandomness;
        g_vfs.xSleep = xSleep;
        g_vfs.xCurrentTime = xCurrentTime;
        g_vfs.xGetLastError = xGetLastError;
        g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        g_vfs.xSetSystemCall = xSetSystemCall;
        g_vfs.xGetSystemCall = xGetSystemCall;
        g_vfs.xNextSystemCall = xNextSystemCall;
        // The 1 makes this the default VFS; on failure g_installed stays false and SQLite's
        // default is unchanged.
        g_installed = sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
    });
    return g_installed;
}
