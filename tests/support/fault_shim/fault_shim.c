/* A library preloaded into a test process (LD_PRELOAD) that stands between
   the program and the C library's file calls, so a test can end the process
   or make the disk refuse at any one step of a change, as a crashing host or
   a full disk would, whatever code path the change takes. Nothing of the
   project's own is involved: the calls are the C library's public ones.

   Armed with a folder, it counts every call that changes or commits
   something under it (open, write, flush, sync, truncate, close, rename,
   unlink, mkdir, rmdir, flock, on the folder or a file or folder in it) and
   lets each through but the chosen one: that one ends the process with the
   given status, or fails with the given errno. Armed, it can also refuse
   every flock under the folder (or only those on folders), as a file system
   without the locks a program asks for does. Disarmed, it passes
   everything through untouched. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#define TRACKED_DESCRIPTORS 4096
#define MAX_FOLDER 4096
#define EXPORT __attribute__((visibility("default")))

static atomic_bool armed;
static char folder[MAX_FOLDER];
static size_t folderLength;
static long chosenStep;
static int failWith; /* 0: the chosen step ends the process */
static int endStatus;
static atomic_long steps;
static atomic_bool tracked[TRACKED_DESCRIPTORS];
static atomic_int flockRefusal; /* 0: flock is not refused */
static atomic_bool flockRefusedOnFoldersOnly;

/* The C library's own function of that name, looked up once. */
#define REAL(name) ((__typeof__(real_##name))lookUp((void**)&real_##name, #name))
static void* lookUp(void** slot, const char* name) {
    if (*slot == NULL) *slot = dlsym(RTLD_NEXT, name);
    return *slot;
}

static bool under(const char* path) {
    if (path == NULL || path[0] != '/') return false;
    return strncmp(path, folder, folderLength) == 0 && (path[folderLength] == '\0' || path[folderLength] == '/');
}
static bool isTracked(int fd) {
    return atomic_load(&armed) && fd >= 0 && fd < TRACKED_DESCRIPTORS && atomic_load(&tracked[fd]);
}
static bool underAt(int dirfd, const char* path) {
    if (path != NULL && path[0] == '/') return under(path);
    return isTracked(dirfd);
}
static void track(int fd, bool on) {
    if (fd >= 0 && fd < TRACKED_DESCRIPTORS) atomic_store(&tracked[fd], on);
}

/* True when the call is to fail (errno set); never returns at the step that
   ends the process. */
static bool refused(void) {
    if (atomic_fetch_add(&steps, 1) + 1 != chosenStep) return false;
    if (failWith == 0) _exit(endStatus);
    errno = failWith;
    return true;
}
static bool inFolder(const char* path) { return atomic_load(&armed) && under(path); }
static bool inFolderAt(int dirfd, const char* path) { return atomic_load(&armed) && underAt(dirfd, path); }
static bool refusedPath(const char* path) { return inFolder(path) && refused(); }
static bool refusedFd(int fd) { return isTracked(fd) && refused(); }

static int openedFd(int fd, bool inside) {
    if (fd >= 0 && inside) track(fd, true);
    return fd;
}
static FILE* openedFile(FILE* file, bool inside) {
    if (file != NULL && inside) track(fileno(file), true);
    return file;
}
static mode_t modeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(args, int) : 0;
}

/* The step-th call under path from now on ends the process with status
   (errorNumber 0) or fails with errorNumber. */
EXPORT void ostinar_fault_arm(const char* path, long step, int errorNumber, int status) {
    atomic_store(&armed, false);
    folderLength = strnlen(path, MAX_FOLDER - 1);
    memcpy(folder, path, folderLength);
    while (folderLength > 1 && folder[folderLength - 1] == '/') --folderLength;
    folder[folderLength] = '\0';
    chosenStep = step;
    failWith = errorNumber;
    endStatus = status;
    atomic_store(&steps, 0);
    atomic_store(&armed, true);
}

/* While armed, every flock on a descriptor under the folder (only on a
   folder itself when foldersOnly) fails with errorNumber, and counts as no
   step. */
EXPORT void ostinar_fault_refuse_flock(int errorNumber, int foldersOnly) {
    atomic_store(&flockRefusedOnFoldersOnly, foldersOnly != 0);
    atomic_store(&flockRefusal, errorNumber);
}

/* Passes everything through again; the number of steps counted while armed. */
EXPORT long ostinar_fault_disarm(void) {
    atomic_store(&armed, false);
    atomic_store(&flockRefusal, 0);
    for (int fd = 0; fd < TRACKED_DESCRIPTORS; ++fd) atomic_store(&tracked[fd], false);
    return atomic_load(&steps);
}

#define OPEN_WRAPPER(name)                                            \
    static int (*real_##name)(const char*, int, ...);                 \
    EXPORT int name(const char* path, int flags, ...) {               \
        va_list args;                                                 \
        va_start(args, flags);                                        \
        const mode_t mode = modeOf(flags, args);                      \
        va_end(args);                                                 \
        const bool inside = inFolder(path);                           \
        if (inside && refused()) return -1;                           \
        return openedFd(REAL(name)(path, flags, mode), inside);       \
    }
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

#define OPENAT_WRAPPER(name)                                          \
    static int (*real_##name)(int, const char*, int, ...);            \
    EXPORT int name(int dirfd, const char* path, int flags, ...) {    \
        va_list args;                                                 \
        va_start(args, flags);                                        \
        const mode_t mode = modeOf(flags, args);                      \
        va_end(args);                                                 \
        const bool inside = inFolderAt(dirfd, path);                  \
        if (inside && refused()) return -1;                           \
        return openedFd(REAL(name)(dirfd, path, flags, mode), inside); \
    }
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)

#define OPEN2_WRAPPER(name)                                           \
    static int (*real_##name)(const char*, int);                      \
    EXPORT int name(const char* path, int flags) {                    \
        const bool inside = inFolder(path);                           \
        if (inside && refused()) return -1;                           \
        return openedFd(REAL(name)(path, flags), inside);             \
    }
OPEN2_WRAPPER(__open_2)
OPEN2_WRAPPER(__open64_2)

#define OPENAT2_WRAPPER(name)                                         \
    static int (*real_##name)(int, const char*, int);                 \
    EXPORT int name(int dirfd, const char* path, int flags) {         \
        const bool inside = inFolderAt(dirfd, path);                  \
        if (inside && refused()) return -1;                           \
        return openedFd(REAL(name)(dirfd, path, flags), inside);      \
    }
OPENAT2_WRAPPER(__openat_2)
OPENAT2_WRAPPER(__openat64_2)

#define FOPEN_WRAPPER(name)                                           \
    static FILE* (*real_##name)(const char*, const char*);            \
    EXPORT FILE* name(const char* path, const char* mode) {           \
        const bool inside = inFolder(path);                           \
        if (inside && refused()) return NULL;                         \
        return openedFile(REAL(name)(path, mode), inside);            \
    }
FOPEN_WRAPPER(fopen)
FOPEN_WRAPPER(fopen64)

static ssize_t (*real_write)(int, const void*, size_t);
EXPORT ssize_t write(int fd, const void* data, size_t size) {
    if (refusedFd(fd)) return -1;
    return REAL(write)(fd, data, size);
}

static ssize_t (*real_pwrite)(int, const void*, size_t, off_t);
EXPORT ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
    if (refusedFd(fd)) return -1;
    return REAL(pwrite)(fd, data, size, at);
}

static ssize_t (*real_pwrite64)(int, const void*, size_t, off64_t);
EXPORT ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at) {
    if (refusedFd(fd)) return -1;
    return REAL(pwrite64)(fd, data, size, at);
}

static size_t (*real_fwrite)(const void*, size_t, size_t, FILE*);
EXPORT size_t fwrite(const void* data, size_t size, size_t count, FILE* file) {
    if (refusedFd(fileno(file))) return 0;
    return REAL(fwrite)(data, size, count, file);
}

static int (*real_fflush)(FILE*);
EXPORT int fflush(FILE* file) {
    if (file != NULL && refusedFd(fileno(file))) return EOF;
    return REAL(fflush)(file);
}

/* A refused close still closes: the descriptor is gone either way. */
static int (*real_fclose)(FILE*);
EXPORT int fclose(FILE* file) {
    const int fd = fileno(file);
    const bool refuse = refusedFd(fd);
    track(fd, false);
    const int closed = REAL(fclose)(file);
    if (!refuse) return closed;
    errno = failWith;
    return EOF;
}

static int (*real_close)(int);
EXPORT int close(int fd) {
    const bool refuse = refusedFd(fd);
    track(fd, false);
    const int closed = REAL(close)(fd);
    if (!refuse) return closed;
    errno = failWith;
    return -1;
}

#define FD_WRAPPER(name)                        \
    static int (*real_##name)(int);             \
    EXPORT int name(int fd) {                   \
        if (refusedFd(fd)) return -1;           \
        return REAL(name)(fd);                  \
    }
FD_WRAPPER(fsync)
FD_WRAPPER(fdatasync)

static int (*real_ftruncate)(int, off_t);
EXPORT int ftruncate(int fd, off_t size) {
    if (refusedFd(fd)) return -1;
    return REAL(ftruncate)(fd, size);
}

static int (*real_ftruncate64)(int, off64_t);
EXPORT int ftruncate64(int fd, off64_t size) {
    if (refusedFd(fd)) return -1;
    return REAL(ftruncate64)(fd, size);
}

static bool flockRefusedOn(int fd) {
    if (!isTracked(fd) || atomic_load(&flockRefusal) == 0) return false;
    struct stat status;
    if (atomic_load(&flockRefusedOnFoldersOnly) && (fstat(fd, &status) != 0 || !S_ISDIR(status.st_mode)))
        return false;
    errno = atomic_load(&flockRefusal);
    return true;
}

static int (*real_flock)(int, int);
EXPORT int flock(int fd, int operation) {
    if (flockRefusedOn(fd) || refusedFd(fd)) return -1;
    return REAL(flock)(fd, operation);
}

static int (*real_rename)(const char*, const char*);
EXPORT int rename(const char* from, const char* to) {
    if ((inFolder(from) || inFolder(to)) && refused()) return -1;
    return REAL(rename)(from, to);
}

static int (*real_renameat)(int, const char*, int, const char*);
EXPORT int renameat(int fromDir, const char* from, int toDir, const char* to) {
    if ((inFolderAt(fromDir, from) || inFolderAt(toDir, to)) && refused()) return -1;
    return REAL(renameat)(fromDir, from, toDir, to);
}

static int (*real_renameat2)(int, const char*, int, const char*, unsigned);
EXPORT int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    if ((inFolderAt(fromDir, from) || inFolderAt(toDir, to)) && refused()) return -1;
    return REAL(renameat2)(fromDir, from, toDir, to, flags);
}

#define PATH_WRAPPER(name)                      \
    static int (*real_##name)(const char*);     \
    EXPORT int name(const char* path) {         \
        if (refusedPath(path)) return -1;       \
        return REAL(name)(path);                \
    }
PATH_WRAPPER(unlink)
PATH_WRAPPER(remove)
PATH_WRAPPER(rmdir)

static int (*real_unlinkat)(int, const char*, int);
EXPORT int unlinkat(int dirfd, const char* path, int flags) {
    if (inFolderAt(dirfd, path) && refused()) return -1;
    return REAL(unlinkat)(dirfd, path, flags);
}

static int (*real_mkdir)(const char*, mode_t);
EXPORT int mkdir(const char* path, mode_t mode) {
    if (refusedPath(path)) return -1;
    return REAL(mkdir)(path, mode);
}

static int (*real_mkdirat)(int, const char*, mode_t);
EXPORT int mkdirat(int dirfd, const char* path, mode_t mode) {
    if (inFolderAt(dirfd, path) && refused()) return -1;
    return REAL(mkdirat)(dirfd, path, mode);
}
