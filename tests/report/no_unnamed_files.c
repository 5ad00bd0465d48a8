/* For the tests: hdrvue on a file system that makes no unnamed files. Preloaded into the
   program, it refuses every open() that asks for one (O_TMPFILE) with EOPNOTSUPP, as such a file
   system does, and passes every other open() on. Each refusal adds a byte to the file that
   NO_UNNAMED_FILES_TOLD names, so that a test knows the program met it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

typedef int OpenFunction(const char*, int, ...);

static int Open(const char* symbol, const char* path, int flags, mode_t mode) {
    OpenFunction* next;
    *(void**)&next = dlsym(RTLD_NEXT, symbol);  /* the form POSIX gives for a function's address */
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        const char* told = getenv("NO_UNNAMED_FILES_TOLD");
        int tell = told == NULL ? -1 : next(told, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (tell >= 0) {
            (void)!write(tell, "x", 1);
            close(tell);
        }
        errno = EOPNOTSUPP;
        return -1;
    }
    return next(path, flags, mode);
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
