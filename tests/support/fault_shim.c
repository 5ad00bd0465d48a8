/* Faults that a test cannot make with real files and signals alone, preloaded into the program
 * (LD_PRELOAD) by support/faults.h. Each is asked for by a variable of the environment:
 *
 *   HDRVUE_FAIL_CLOSE_IN=FOLDER  close() of a regular file opened for writing that lies in
 *                                FOLDER closes it but fails with EIO, as a file system that
 *                                writes back only then (NFS, a quota) reports a lost write.
 *                                The file is known by what it is, not by its name, so that a
 *                                temporary name, or none, is caught as well.
 *   HDRVUE_FAIL_READ_CLOSE_IN=FOLDER  the same for a regular file opened for reading only: a
 *                                read that the file system tells of only at the close.
 *   HDRVUE_SIGNAL_BEFORE_WAIT=N  the first poll() that would wait without end raises signal N
 *                                just before it waits: the signal comes after the program last
 *                                looked at its flags, the moment no look can cover.
 *   HDRVUE_SIGNAL_BEFORE_TIMED_WAIT=N  the same for the first poll() that waits a while and no
 *                                longer (a wait for a terminal's answers): the signal comes
 *                                within that wait, however loaded the machine.
 *   HDRVUE_NO_UNNAMED_FILES=FILE every open() that asks for an unnamed file (O_TMPFILE) fails
 *                                with EOPNOTSUPP, as on a file system that makes none; each
 *                                refusal adds a byte to FILE, so that a test knows the program
 *                                met it.
 *   HDRVUE_FCHMOD_ERRNO=N        every fchmod() fails with errno N, as on a disk that keeps no
 *                                Unix modes (a kernel FAT mount: EPERM; one in user space: ENOSYS)
 *                                or on one that fails.
 *   HDRVUE_FAIL_OPENDIR=FOLDER   opendir() of FOLDER fails with EACCES, as a folder its owner
 *                                closed to others (which root, who runs the tests here, still reads).
 *   HDRVUE_HANG_RENAME=1         every rename() waits without end, as on a network or user-space
 *                                disk that no longer answers; only a signal ends the process.
 *   HDRVUE_RENAME_TOLD=FILE      with HDRVUE_HANG_RENAME, each rename() adds a byte to FILE before
 *                                it waits, so that a test knows the program is in it.
 *   HDRVUE_NO_CHANGE_WATCH=1     inotify_init1() fails with EMFILE, as when the user's instances
 *                                of the change watch are used up: no folder is watched.
 *   HDRVUE_NO_LIBRARY=NAME       dlopen() of the library NAME fails, as where it is not installed. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdarg.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Whether the descriptor's file lies directly in folder: the folder part of the name the kernel
 * keeps for it, which for a file without a name ends in " (deleted)" after a name of its own. */
static int LiesIn(int fd, const char* folder) {
    char link[64], target[PATH_MAX], real_folder[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0 || realpath(folder, real_folder) == NULL) return 0;
    target[length] = '\0';
    char* slash = strrchr(target, '/');
    if (slash == NULL) return 0;
    *slash = '\0';
    return strcmp(target, real_folder) == 0;
}

/* Whether the descriptor is a regular file in folder, opened for writing or for reading only. */
static int RegularFileIn(int fd, const char* folder, int written) {
    struct stat status;
    int flags = fcntl(fd, F_GETFL);
    if (folder == NULL || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0) return 0;
    return ((flags & O_ACCMODE) != O_RDONLY) == written && LiesIn(fd, folder);
}

int close(int fd) {
    int (*real_close)(int);
    *(void**)&real_close = dlsym(RTLD_NEXT, "close"); /* the form POSIX gives for a function */
    int fail = RegularFileIn(fd, getenv("HDRVUE_FAIL_CLOSE_IN"), 1) ||
               RegularFileIn(fd, getenv("HDRVUE_FAIL_READ_CLOSE_IN"), 0);
    int result = real_close(fd);
    if (!fail) return result;
    errno = EIO;
    return -1;
}

int poll(struct pollfd* fds, nfds_t count, int timeout) {
    static int raised;
    int (*real_poll)(struct pollfd*, nfds_t, int);
    *(void**)&real_poll = dlsym(RTLD_NEXT, "poll");
    static int raised_timed;
    const char* signal_number = getenv("HDRVUE_SIGNAL_BEFORE_WAIT");
    if (timeout < 0 && signal_number != NULL && !raised) {
        raised = 1;
        raise(atoi(signal_number));
    }
    const char* timed_signal_number = getenv("HDRVUE_SIGNAL_BEFORE_TIMED_WAIT");
    if (timeout > 0 && timed_signal_number != NULL && !raised_timed) {
        raised_timed = 1;
        raise(atoi(timed_signal_number));
    }
    return real_poll(fds, count, timeout);
}

typedef int OpenFunction(const char*, int, ...);

static int Open(const char* symbol, const char* path, int flags, mode_t mode) {
    OpenFunction* next;
    *(void**)&next = dlsym(RTLD_NEXT, symbol);
    const char* told = getenv("HDRVUE_NO_UNNAMED_FILES");
    if (told == NULL || (flags & O_TMPFILE) != O_TMPFILE) return next(path, flags, mode);
    int tell = next(told, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (tell >= 0) {
        (void)!write(tell, "x", 1);
        close(tell);
    }
    errno = EOPNOTSUPP;
    return -1;
}

static mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open("open64", path, flags, mode);
}

int fchmod(int fd, mode_t mode) {
    int (*real_fchmod)(int, mode_t);
    *(void**)&real_fchmod = dlsym(RTLD_NEXT, "fchmod");
    const char* error = getenv("HDRVUE_FCHMOD_ERRNO");
    if (error == NULL) return real_fchmod(fd, mode);
    errno = atoi(error);
    return -1;
}

DIR* opendir(const char* path) {
    DIR* (*real_opendir)(const char*);
    *(void**)&real_opendir = dlsym(RTLD_NEXT, "opendir");
    const char* refused = getenv("HDRVUE_FAIL_OPENDIR");
    char real_path[PATH_MAX], real_refused[PATH_MAX];
    if (refused != NULL && realpath(path, real_path) != NULL && realpath(refused, real_refused) != NULL &&
        strcmp(real_path, real_refused) == 0) {
        errno = EACCES;
        return NULL;
    }
    return real_opendir(path);
}

int inotify_init1(int flags) {
    int (*real_init)(int);
    *(void**)&real_init = dlsym(RTLD_NEXT, "inotify_init1");
    if (getenv("HDRVUE_NO_CHANGE_WATCH") == NULL) return real_init(flags);
    errno = EMFILE;
    return -1;
}

int rename(const char* from, const char* to) {
    int (*real_rename)(const char*, const char*);
    *(void**)&real_rename = dlsym(RTLD_NEXT, "rename");
    if (getenv("HDRVUE_HANG_RENAME") == NULL) return real_rename(from, to);
    const char* told = getenv("HDRVUE_RENAME_TOLD");
    int tell = told == NULL ? -1 : open(told, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (tell >= 0) {
        (void)!write(tell, "x", 1);
        close(tell);
    }
    for (;;) pause();
}

void* dlopen(const char* name, int flags) {
    void* (*real_dlopen)(const char*, int);
    *(void**)&real_dlopen = dlsym(RTLD_NEXT, "dlopen");
    const char* missing = getenv("HDRVUE_NO_LIBRARY");
    if (missing != NULL && name != NULL && strcmp(name, missing) == 0) return NULL;
    return real_dlopen(name, flags);
}
