#include "pc/files.h"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "pc/codepage.h"

uint16_t LastIoResult;
std::string IoFailureReason;

uint16_t IoResult() {
    uint16_t result = LastIoResult;
    LastIoResult = 0;
    return result;
}

// The DOS error a failed open or create stands for.
static uint16_t DosErrorOfOpen(int error) {
    switch (error) {
    case ENOENT: return FileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return PathNotFound;
    case EMFILE: case ENFILE: return TooManyOpenFiles;
    default: return AccessDenied;
    }
}

static void Fail(uint16_t code, const char* reason) {
    LastIoResult = code;
    IoFailureReason = reason;
}

// A step the host refused: its DOS error, and the host's words for errno.
static void FailWithErrno(uint16_t code) { Fail(code, std::strerror(errno)); }

static int Failed(uint16_t code, const char* reason) {
    Fail(code, reason);
    return -1;
}

static int FailedOpen() {
    FailWithErrno(DosErrorOfOpen(errno));
    return -1;
}

static const char NotRegular[] = "not a regular file";

void StartFileServices() {
    LastIoResult = 0;
    IoFailureReason.clear();
    signal(SIGXFSZ, SIG_IGN);
}

void OpenStandardHandles() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // The lowest free number is this one, as the lower ones are open by now.
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDONLY);
    }
}

// The name is looked at before it is opened, as opening a pipe or a device already acts on it.
// It is opened non-blocking and looked at again, in case it was given to a pipe in between.
int OpenExistingFile(std::string_view name) {
    std::string path = HostFileName(name);
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return FailedOpen();
    if (!S_ISREG(status.st_mode)) return Failed(AccessDenied, NotRegular);
    int handle = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) return FailedOpen();
    if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(handle);
        return Failed(AccessDenied, NotRegular);
    }
    return handle;
}

size_t ReadFileBytes(int handle, uint8_t* buffer, size_t count) {
    ssize_t got = read(handle, buffer, count);
    if (got < 0) {
        FailWithErrno(DiskReadError);
        return 0;
    }
    return size_t(got);
}

FileIdentity IdentityOf(int handle) {
    struct stat status {};
    fstat(handle, &status);
    return {status.st_dev, status.st_ino};
}

void CloseFile(int handle) {
    if (close(handle) != 0) FailWithErrno(DiskWriteError);
}

static std::string TextFilePath;  // the text file being written, under a temporary name
static std::string TextFileName;  // the name it takes once it is written whole

// Why a file that exists may not be replaced, or nullptr when it may.
static const char* RefusalOf(const struct stat& status, FileIdentity keep) {
    if (S_ISLNK(status.st_mode)) return "symbolic link";
    if (!S_ISREG(status.st_mode)) return NotRegular;
    if ((status.st_mode & 0222) == 0) return "read-only file";  // the DOS attribute, even for root
    if (status.st_dev == keep.device && status.st_ino == keep.inode) return "it is the picture itself";
    return nullptr;
}

static mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// lstat, so that a link is judged as itself and never followed. Sets the mode bits a new file
// of the name gets: those of the file it replaces, or what a file created new would have.
static bool MayReplace(const std::string& path, FileIdentity keep, mode_t& mode) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            FailWithErrno(DosErrorOfOpen(errno));
            return false;
        }
        mode = NewFileMode();
        return true;
    }
    const char* refusal = RefusalOf(status, keep);
    if (refusal != nullptr) {
        Fail(AccessDenied, refusal);
        return false;
    }
    mode = status.st_mode & 0777;
    return true;
}

void CheckReplaceable(std::string_view name, FileIdentity keep) {
    mode_t mode = 0;
    MayReplace(HostFileName(name), keep, mode);
}

// A hidden name beside the file's own; mkstemp makes it new, so it never opens an existing
// file or follows a link.
int CreateTextFile(std::string_view name, FileIdentity keep) {
    std::string path = HostFileName(name);
    mode_t mode = 0;
    if (!MayReplace(path, keep, mode)) return -1;
    size_t base = path.rfind('/') + 1;  // 0 when the name has no folder part
    std::string temporary = path.substr(0, base) + "." + path.substr(base) + ".XXXXXX";
    int handle = mkstemp(temporary.data());
    if (handle < 0) return FailedOpen();
    if (fchmod(handle, mode) != 0) {
        FailWithErrno(AccessDenied);
        close(handle);
        unlink(temporary.c_str());
        return -1;
    }
    TextFilePath = temporary;
    TextFileName = path;
    return handle;
}

static void WriteAll(int handle, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t put = write(handle, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = ENOSPC;  // a write that takes nothing: the disk is full
            FailWithErrno(DiskWriteError);
            return;
        }
        bytes.remove_prefix(size_t(put));
    }
}

void WriteTextLine(int handle, std::string_view line) {
    std::string bytes(line);
    bytes += "\r\n";
    WriteAll(handle, bytes);
}

// rename replaces the name in one step: whoever opens it finds the old file or the new one
// whole, never a part of either.
void CloseTextFile(int handle) {
    if (close(handle) != 0) FailWithErrno(DiskWriteError);
    if (LastIoResult == 0 && rename(TextFilePath.c_str(), TextFileName.c_str()) != 0) FailWithErrno(AccessDenied);
    if (LastIoResult != 0) unlink(TextFilePath.c_str());
}
