// The file services' system calls on a POSIX system: opening and reading, listing a folder for
// a name whatever its case, checking a name with lstat, and making a report's file unnamed (or
// under a hidden name, with the ending signals held) until rename gives it its name whole.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include "pc/codepage.h"
#include "pc/files.h"

// The DOS error a failed open or create stands for.
static uint16_t DosErrorOfOpen(int error) {
    switch (error) {
    case ENOENT: return FileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return PathNotFound;
    case EMFILE: case ENFILE: return TooManyOpenFiles;
    default: return AccessDenied;
    }
}

// A step the system refused: its DOS error, and the system's words for errno.
static void FailWithErrno(uint16_t code) { FailFileStep(code, std::strerror(errno)); }

static int FailedOpen() {
    FailWithErrno(DosErrorOfOpen(errno));
    return -1;
}

void StartFileServices() {
    LastIoResult = 0;
    IoFailureCode = 0;
    IoFailureReason.clear();
    signal(SIGXFSZ, SIG_IGN);
}

void OpenStandardHandles() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // The lowest free number is this one, as the lower ones are open by now.
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDONLY);
    }
}

// The folder whose names are kept (see ForgetFolderNames), and its status when they were read:
// they are kept while the folder is unchanged, to the nanosecond of its change.
static std::string NamesFolder;
static struct stat NamesFolderStatus;

static bool SameChange(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

static const char* FolderPlace(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

// False when the folder cannot be read, which leaves no variant to find.
static bool ReadFolderNames(const std::string& folder) {
    struct stat status {};
    if (stat(FolderPlace(folder), &status) != 0) return false;
    if (folder == NamesFolder && SameChange(status, NamesFolderStatus)) return true;
    DIR* listing = opendir(FolderPlace(folder));
    if (listing == nullptr) return false;
    NamesFolder = folder;
    NamesFolderStatus = status;
    ForgetFolderNames();
    while (const dirent* entry = readdir(listing)) KeepFolderName(entry->d_name);
    closedir(listing);
    return true;
}

// The program made a file in the folder: its name joins those kept, and the folder's change is its.
static void RememberNewName(const std::string& path) {
    std::string folder = FolderOf(path);
    struct stat status {};
    if (folder != NamesFolder || stat(FolderPlace(folder), &status) != 0) return;
    KeepFolderName(path.substr(folder.size()));
    NamesFolderStatus = status;
}

// After a step on the path found no file of its exact last part: true when the path became
// that of the one file of its folder whose name equals it ignoring case, for the step to be
// taken again; else false, with errno ENOENT, or with the failure given and `ambiguous` set.
static bool TakeCaseVariant(std::string& path, bool& ambiguous) {
    std::string folder = FolderOf(path);
    std::string name = path.substr(folder.size());
    ambiguous = ReadFolderNames(folder) && !MatchIgnoringCase(name);
    errno = ENOENT;
    if (ambiguous || folder + name == path) return false;
    path = folder + name;
    return true;
}

// Non-blocking, so that a pipe with no writer or a device waiting for a line cannot hang the
// open; fstat then tells what was opened, and anything but a regular file is closed unread.
static int OpenForReading(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

int OpenExistingFile(std::string_view name, std::string& found, FileIdentity& identity) {
    std::string given_path = SystemFileName(name);
    std::string path = given_path;
    bool ambiguous = false;
    int handle = OpenForReading(path);
    if (handle < 0 && errno == ENOENT && TakeCaseVariant(path, ambiguous)) handle = OpenForReading(path);
    if (ambiguous) return -1;
    if (handle < 0) return FailedOpen();
    struct stat status {};
    if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(handle);
        FailFileStep(AccessDenied, NotRegularFile);
        return -1;
    }
    identity = {status.st_dev, status.st_ino};
    found = FoundName(name, given_path, path);
    return handle;
}

size_t ReadFileBytes(int handle, uint8_t* buffer, size_t count) {
    size_t total = 0;
    while (total < count) {
        ssize_t got = read(handle, buffer + total, count - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            FailWithErrno(DiskReadError);
            return 0;
        }
        if (got == 0) break;
        total += size_t(got);
    }
    return total;
}

void CloseFile(int handle) {
    if (close(handle) != 0) FailWithErrno(DiskReadError);  // a file opened for reading only
}

// Room for a file larger than the memory fails the read as the system would fail it, instead of
// ending the program (a build without exceptions, the page's, never reads a file whole).
static bool MadeRoom(std::vector<uint8_t>& bytes, size_t size) {
#if __cpp_exceptions
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        bytes = {};
        errno = ENOMEM;
        return false;
    }
#else
    bytes.resize(size);
#endif
    return true;
}

// A byte more than the file's size is asked for, so that the read that ends short proves the
// end: a file that grew meanwhile is read on, in pieces that double.
bool ReadWholeFile(int handle, std::vector<uint8_t>& bytes) {
    constexpr size_t FirstPiece = 65536;  // for a pipe, whose size is not known
    struct stat status {};
    bool sized = fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
    size_t piece = sized ? size_t(status.st_size) + 1 : FirstPiece;
    bytes.clear();
    for (;;) {
        size_t had = bytes.size();
        if (!MadeRoom(bytes, had + piece)) {
            FailWithErrno(DiskReadError);
            return false;
        }
        size_t got = ReadFileBytes(handle, bytes.data() + had, piece);
        bytes.resize(had + got);
        if (LastIoResult != 0) {
            bytes.clear();
            return false;
        }
        if (got < piece) return true;
        piece = bytes.size();
    }
}

static std::string TextFilePath;   // the name the text file takes once it is written whole
// The text file's name until it takes its own: "" while it has none. The ending signals are
// held back while it has one, so that no way out but SIGKILL can leave it behind.
static std::string TemporaryPath;
static sigset_t SignalsBefore;  // the signal mask to go back to once the temporary name is gone

static mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

static FileFacts FactsOf(const struct stat& status) {
    return {S_ISLNK(status.st_mode), S_ISREG(status.st_mode), (status.st_mode & 0222) == 0,
            {status.st_dev, status.st_ino}};
}

// lstat, so that a link is judged as itself and never followed. The path becomes that of the
// file found for it (see TakeCaseVariant). Sets the mode bits a new file of the name gets: those
// of the file it replaces, or what a file created new would have.
static bool MayReplace(std::string& path, FileIdentity keep, mode_t& mode) {
    struct stat status {};
    bool ambiguous = false;
    int found = lstat(path.c_str(), &status);
    if (found != 0 && errno == ENOENT && TakeCaseVariant(path, ambiguous)) found = lstat(path.c_str(), &status);
    if (ambiguous) return false;
    if (found != 0) {
        if (errno != ENOENT) {
            FailWithErrno(DosErrorOfOpen(errno));
            return false;
        }
        mode = NewFileMode();
        return true;
    }
    const char* refusal = RefusalOf(FactsOf(status), keep);
    if (refusal != nullptr) {
        FailFileStep(AccessDenied, refusal);
        return false;
    }
    mode = status.st_mode & 0777;
    return true;
}

void CheckReplaceable(std::string& name, FileIdentity keep) {
    std::string given_path = SystemFileName(name);
    std::string path = given_path;
    mode_t mode = 0;
    MayReplace(path, keep, mode);
    name = FoundName(name, given_path, path);
}

static void HoldSignals() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &SignalsBefore);
}

static void ReleaseSignals() { sigprocmask(SIG_SETMASK, &SignalsBefore, nullptr); }

static std::string RandomTemporaryNameFor(const std::string& path) {
    uint8_t random[TemporaryRandomLength] = {};
    if (getentropy(random, sizeof random) != 0) {
        for (uint8_t& byte : random) byte = uint8_t(std::rand());
    }
    return TemporaryNameFor(path, random);
}

// Where the folder's file system makes no unnamed files (or the system does not know them), the
// file is made under a temporary name at once; mkstemp makes it new, so it never opens an
// existing file or follows a link.
static bool UnnamedRefused(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// A DOS disk keeps no Unix mode bits: the kernel refuses a mode it cannot show (EPERM), a
// driver in user space may not know the request at all. The report then has what the disk gives.
static bool KeepsNoModeBits(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

static int CreateNamedTemporary(const std::string& path) {
    HoldSignals();
    TemporaryPath = RandomTemporaryNameFor(path);
    TemporaryPath.replace(TemporaryPath.size() - TemporaryRandomLength, TemporaryRandomLength, "XXXXXX");
    int handle = mkstemp(TemporaryPath.data());
    if (handle < 0) {
        TemporaryPath.clear();
        int error = errno;
        ReleaseSignals();
        errno = error;
    }
    return handle;
}

// The file is made with no name in the report's folder, so that it cannot be left behind
// while it is written: it takes a name only in CloseTextFile, once it is whole.
int CreateTextFile(std::string_view name, FileIdentity keep) {
    std::string path = SystemFileName(name);
    mode_t mode = 0;
    if (!MayReplace(path, keep, mode)) return -1;
    TemporaryPath.clear();
    int handle = open(FolderPlace(FolderOf(path)), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (handle < 0 && UnnamedRefused(errno)) handle = CreateNamedTemporary(path);
    if (handle < 0) return FailedOpen();
    TextFilePath = path;
    if (fchmod(handle, mode) != 0 && !KeepsNoModeBits(errno)) {
        FailWithErrno(AccessDenied);
        CloseTextFile(handle);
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

// linkat cannot replace a name, so the unnamed file takes a temporary name first, and rename
// then puts it over the old file in one step. Through /proc, as a link from the handle itself
// needs a privilege; the handle's own link is the way where /proc is not mounted.
static bool NameUnnamedFile(int handle) {
    std::string own = "/proc/self/fd/" + std::to_string(handle);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = RandomTemporaryNameFor(TextFilePath);
        int linked = linkat(AT_FDCWD, own.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) linked = linkat(handle, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (linked == 0) {
            TemporaryPath = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// A stream of its own over a duplicate of the handle, so that closing it leaves the handle
// itself to CloseTextFile, which names the file.
FILE* OpenFileStream(int handle) {
    int copy = fcntl(handle, F_DUPFD_CLOEXEC, 0);
    FILE* stream = copy < 0 ? nullptr : fdopen(copy, "wb");
    if (stream != nullptr) return stream;
    FailWithErrno(DiskWriteError);
    if (copy >= 0) close(copy);
    return nullptr;
}

// A failed write leaves the stream's error flag, and errno as that write left it. A writer's
// failure of its own has no errno to tell: it is an I/O error.
void CloseFileStream(FILE* stream, bool whole) {
    bool failed = std::fflush(stream) != 0 || std::ferror(stream);
    int error = failed ? errno : EIO;
    if (std::fclose(stream) != 0 && !failed) {
        failed = true;
        error = errno;
    }
    if (!failed && whole) return;
    errno = error;
    FailWithErrno(DiskWriteError);
}

// rename replaces the name in one step: whoever opens it finds the old file or the new one
// whole, never a part of either. The name is given only once the file is closed.
void CloseTextFile(int handle) {
    if (TemporaryPath.empty() && LastIoResult == 0) {
        HoldSignals();
        if (!NameUnnamedFile(handle)) {
            FailWithErrno(AccessDenied);
            ReleaseSignals();
        }
    }
    if (close(handle) != 0) FailWithErrno(DiskWriteError);
    if (TemporaryPath.empty()) return;
    if (LastIoResult == 0 && rename(TemporaryPath.c_str(), TextFilePath.c_str()) != 0) FailWithErrno(AccessDenied);
    if (LastIoResult != 0) unlink(TemporaryPath.c_str());
    TemporaryPath.clear();
    ReleaseSignals();
    if (LastIoResult == 0) RememberNewName(TextFilePath);
}
