#include "pc/files.h"
#include <cerrno>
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

// Non-blocking, so that a name that leads to a pipe or a device with nobody at the other end
// fails or reads nothing instead of hanging the program.
int OpenExistingFile(std::string_view name) {
    int handle = open(HostFileName(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) return FailedOpen();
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

// The file is opened without truncation first, so that it is emptied only once it is known
// not to be a file that must be kept.
int CreateTextFile(std::string_view name, FileIdentity keep) {
    int handle = open(HostFileName(name).c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (handle < 0) return FailedOpen();
    struct stat status {};
    fstat(handle, &status);
    bool read_only = (status.st_mode & 0222) == 0;  // the DOS read-only attribute, even for root
    bool kept = status.st_dev == keep.device && status.st_ino == keep.inode;
    if (read_only || kept) {
        close(handle);
        return Failed(AccessDenied, read_only ? "read-only file" : "it is the picture itself");
    }
    if (S_ISREG(status.st_mode) && ftruncate(handle, 0) != 0) {
        FailWithErrno(AccessDenied);
        close(handle);
        return -1;
    }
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

void CloseFile(int handle) {
    if (close(handle) != 0) FailWithErrno(DiskWriteError);
}

void EraseFile(std::string_view name) {
    if (unlink(HostFileName(name).c_str()) != 0) FailWithErrno(DosErrorOfOpen(errno));
}
