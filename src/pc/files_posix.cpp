// The file services' system calls on a POSIX system (and Linux's change watch): opening and
// reading, listing a folder for a name whatever its case and keeping the listing current,
// checking a name with lstat, making a report's file unnamed (or under a hidden name, which the
// ending signals remove) until rename gives it its name whole, making folders and listing them.
#include <dirent.h>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>  // the change watch: elsewhere (a WebAssembly build) a listing relies on the folder's time
#endif
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include "pc/codepage.h"
#include "pc/ending_signals.h"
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

static int FailedOpen() {
    FailWithErrno(DosErrorOfOpen(errno));
    return -1;
}

bool IsPathSeparator(char byte) { return byte == '/'; }

size_t NameStart(std::string_view path) { return path.rfind('/') + 1; }

std::string FolderWithSeparator(std::string_view folder) {
    return folder.ends_with('/') ? std::string(folder) : std::string(folder) + "/";
}

bool IsFolderPath(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        FailWithErrno(DosErrorOfOpen(errno));
        return false;
    }
    if (!S_ISDIR(status.st_mode)) FailFileStep(PathNotFound, "not a folder");
    return S_ISDIR(status.st_mode);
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

// What the file services know of a folder: its names, kept while they are known to be current,
// and whether it finds a name whatever its case. Two are kept, a picture's folder and its report's,
// which an output folder parts.
struct KeptFolder {
    std::string folder;          // the path's folder part ("" for the working folder)
    bool used = false;           // the slot holds this folder
    bool listed = false;         // names holds the folder's names
    CaseNames names;             // by folded case
    int watch = -1;              // the change watch on the folder, which tells every change to its names; -1 none
    struct stat status {};       // the folder when listed: without a watch, its names hold while this holds
    bool trusted_time = false;   // the folder's time can change, and the listing began a tick after its last change
    int finds_any_case = -1;     // -1 not yet known; 1 the disk itself finds a name whatever its case
    unsigned long last_use = 0;  // the slot used longest ago is the one given to a new folder
};
static KeptFolder KeptFolders[2];
static unsigned long FolderUses;  // counts the uses of KeptFolders, for last_use
#ifdef __linux__
static int ChangeWatcher = -1;    // the inotify descriptor of the watches; -1 before the first, or none
#endif

// The coarsest tick a file system keeps a folder's time in (FAT's two seconds): a change made
// within the tick of a listing may leave the folder's time as it was, so such a listing proves
// nothing once another look finds the same time.
constexpr long long TimeTickNs = 2'000'000'000;

static long long Nanoseconds(const timespec& time) { return time.tv_sec * 1'000'000'000LL + time.tv_nsec; }

// A folder's time before FAT's first day (1 January 1980, in any time zone) is none that a change
// gave it: a FAT disk's top folder keeps no time, and its driver shows it as 1980 or as 1970, a
// time that no change moves. Such a folder's names are never taken as current on its time.
constexpr long long FirstChangeableTimeNs = 315'619'200 * 1'000'000'000LL;  // 2 January 1980, 00:00 UTC

static const char* FolderPlace(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

static void ForgetListing(KeptFolder& kept) {
#ifdef __linux__
    if (kept.watch >= 0) inotify_rm_watch(ChangeWatcher, kept.watch);
#endif
    kept.watch = -1;
    kept.listed = false;
    kept.names.clear();
}

static KeptFolder& KeptFolderFor(const std::string& folder) {
    KeptFolder* slot = nullptr;
    for (KeptFolder& kept : KeptFolders) {
        if (kept.used && kept.folder == folder) slot = &kept;
    }
    if (slot == nullptr) {
        slot = &KeptFolders[0];
        for (KeptFolder& kept : KeptFolders) {
            if (kept.last_use < slot->last_use) slot = &kept;
        }
        ForgetListing(*slot);
        *slot = KeptFolder {};
        slot->folder = folder;
        slot->used = true;
    }
    slot->last_use = ++FolderUses;
    return *slot;
}

// Applies the changes the watches told since the last look to the names they concern; a watch
// that overflowed or ended leaves its folders to be listed again.
static void TakeFolderChanges() {
#ifdef __linux__
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t got = read(ChangeWatcher, buffer, sizeof buffer);
        if (got <= 0) return;
        for (char* at = buffer; at < buffer + got;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            for (KeptFolder& kept : KeptFolders) {
                bool overflow = event->mask & IN_Q_OVERFLOW;
                if (kept.watch < 0 || (!overflow && event->wd != kept.watch)) continue;
                if (overflow || (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))) {
                    ForgetListing(kept);
                } else if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                    KeepFolderName(kept.names, event->name);
                } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                    ForgetFolderName(kept.names, event->name);
                }
            }
        }
    }
#endif
}

static bool SameFolder(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the kept names are those a listing taken now would give: a watch tells every change
// (and the folder is still the one the path reaches); without one, the folder's time is one a
// change moves, the same to the nanosecond, and the listing was taken a tick after it.
static bool ListingCurrent(KeptFolder& kept, const struct stat& status) {
    if (kept.watch >= 0) TakeFolderChanges();
    if (!kept.listed || !SameFolder(status, kept.status)) return false;
    if (kept.watch >= 0) return true;
    return kept.trusted_time && Nanoseconds(status.st_mtim) == Nanoseconds(kept.status.st_mtim);
}

static void WatchFolder(KeptFolder& kept) {
#ifdef __linux__
    if (ChangeWatcher < 0) ChangeWatcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (ChangeWatcher < 0) return;
    uint32_t changes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    kept.watch = inotify_add_watch(ChangeWatcher, FolderPlace(kept.folder), changes | IN_ONLYDIR);
#else
    (void)kept;
#endif
}

// The watch is set before the folder is read, so that no change falls between the two: the
// changes told during the read are applied after it, in their order.
static bool ListFolder(KeptFolder& kept, const struct stat& status) {
    ForgetListing(kept);
    timespec began {};
    clock_gettime(CLOCK_REALTIME, &began);
    WatchFolder(kept);
    DIR* listing = opendir(FolderPlace(kept.folder));
    if (listing == nullptr) {
        ForgetListing(kept);
        return false;
    }
    while (const dirent* entry = readdir(listing)) KeepFolderName(kept.names, entry->d_name);
    closedir(listing);
    kept.listed = true;
    kept.status = status;
    kept.trusted_time = Nanoseconds(status.st_mtim) >= FirstChangeableTimeNs &&
                        Nanoseconds(began) >= Nanoseconds(status.st_mtim) + TimeTickNs;
    if (kept.watch >= 0) TakeFolderChanges();
    return kept.listed;
}

// The names of the folder as a listing taken now would give them; nullptr when it cannot be read.
static const CaseNames* FolderNamesNow(const std::string& folder) {
    struct stat status {};
    if (stat(FolderPlace(folder), &status) != 0) return nullptr;
    KeptFolder& kept = KeptFolderFor(folder);
    if (ListingCurrent(kept, status) || ListFolder(kept, status)) return &kept.names;
    return nullptr;
}

// After a step on the path found no file of its exact last part: true when the path became
// that of the one file of its folder whose name equals it ignoring case, for the step to be
// taken again; else false, with errno ENOENT, or with the failure given and `ambiguous` set.
static bool TakeCaseVariant(std::string& path, bool& ambiguous) {
    std::string folder = FolderOf(path);
    std::string name = path.substr(folder.size());
    const CaseNames* names = FolderNamesNow(folder);
    ambiguous = names != nullptr && !MatchIgnoringCase(*names, name);
    errno = ENOENT;
    if (ambiguous || folder + name == path) return false;
    path = folder + name;
    return true;
}

// Whether the disk finds names whatever their case, as FAT does: told by the file just found under
// the path, whose name in the other case then names a file too. Asked once for each folder.
static bool FindsAnyCase(const std::string& path) {
    std::string folder = FolderOf(path);
    KeptFolder& kept = KeptFolderFor(folder);
    if (kept.finds_any_case >= 0) return kept.finds_any_case == 1;
    std::string turned = folder + TurnedCase(path.substr(folder.size()));
    struct stat status {};
    if (turned != path) kept.finds_any_case = lstat(turned.c_str(), &status) == 0;
    return kept.finds_any_case == 1;
}

// The path of a file found as the folder holds its name: on a disk that finds any case, the name
// the disk keeps (a name in that case folder, or where the folder also holds the name as given, it).
static void TakeDiskName(std::string& path) {
    if (!FindsAnyCase(path)) return;
    std::string folder = FolderOf(path);
    std::string name = path.substr(folder.size());
    const CaseNames* names = FolderNamesNow(folder);
    if (names == nullptr || CaseVariantCount(*names, name) != 1) return;
    if (MatchIgnoringCase(*names, name)) path = folder + name;
}

bool HasCaseVariant(std::string_view name) {
    std::string path = SystemFileName(name);
    std::string folder = FolderOf(path);
    const CaseNames* names = FolderNamesNow(folder);
    return names != nullptr && CaseVariantCount(*names, path.substr(folder.size())) > 1;
}

// The folder the last picture was opened in, held open, so that a run through a folder's pictures
// (a walk, or names of one folder) looks up each name in the folder alone, not its whole path.
static std::string HeldFolder;      // as its path's folder part gives it
static int HeldFolderHandle = -1;  // O_PATH; -1 for none

static int HeldFolderFor(const std::string& folder) {
    if (folder == HeldFolder && HeldFolderHandle >= 0) return HeldFolderHandle;
    if (HeldFolderHandle >= 0) close(HeldFolderHandle);
    HeldFolderHandle = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    HeldFolder = HeldFolderHandle >= 0 ? folder : "";
    return HeldFolderHandle;
}

// Non-blocking, so that a pipe with no writer or a device waiting for a line cannot hang the
// open; fstat then tells what was opened, and anything but a regular file is closed unread.
static int OpenForReading(const std::string& path) {
    constexpr int Reading = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    size_t name_at = path.rfind('/') + 1;
    int folder = name_at > 0 ? HeldFolderFor(path.substr(0, name_at)) : -1;
    if (folder < 0) return open(path.c_str(), Reading);
    return openat(folder, path.c_str() + name_at, Reading);
}

// The handle of a regular file just opened, with its identity; anything else is closed unread.
static int RegularFileOnly(int handle, FileIdentity& identity) {
    struct stat status {};
    if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(handle);
        FailFileStep(AccessDenied, NotRegularFile);
        return -1;
    }
    identity = {status.st_dev, status.st_ino};
    return handle;
}

int OpenExistingFile(std::string_view name, std::string& found, FileIdentity& identity) {
    std::string given_path = SystemFileName(name);
    std::string path = given_path;
    bool ambiguous = false;
    int handle = OpenForReading(path);
    if (handle < 0 && errno == ENOENT && TakeCaseVariant(path, ambiguous)) handle = OpenForReading(path);
    if (ambiguous) return -1;
    if (handle < 0) return FailedOpen();
    if (path == given_path) TakeDiskName(path);
    found = FoundName(name, given_path, path);
    return RegularFileOnly(handle, identity);
}

int OpenSystemPath(const std::string& path, FileIdentity& identity) {
    int handle = OpenForReading(path);
    return handle < 0 ? FailedOpen() : RegularFileOnly(handle, identity);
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

bool FileSizeOf(int handle, uint64_t& size) {
    struct stat status {};
    if (fstat(handle, &status) != 0) {
        FailWithErrno(DiskReadError);
        return false;
    }
    size = uint64_t(status.st_size);
    return true;
}

size_t ReadFileBytesAt(int handle, uint64_t offset, uint8_t* buffer, size_t count) {
    size_t total = 0;
    while (total < count) {
        ssize_t got = pread(handle, buffer + total, count - total, off_t(offset + total));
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

bool RegularFilePlace(int handle, uint64_t& size, uint64_t& at) {
    struct stat status {};
    if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    off_t place = lseek(handle, 0, SEEK_CUR);
    if (place < 0) return false;
    size = uint64_t(status.st_size);
    at = uint64_t(place);
    return true;
}

static std::string OutputFilePath;   // the name the output file takes once it is written whole
static std::string TemporaryPath;  // the output file's name until it takes its own: "" while it has none
static bool OutputFileReplaces;      // a file had the name when the output file was made
static bool NamedInPlace;          // the output file took its own name at once: no file had it

// The temporary's name for the signal handler, which may read nothing that is being changed:
// a buffer of its own, and a flag set only while it names our file.
static char TemporaryToRemove[PATH_MAX];
static volatile sig_atomic_t TemporaryNamed;
static bool RemovalCaught;  // the handler below is set for the ending signals

// A report's file with a name may be left behind by no ending signal: unlink is safe in a handler,
// and the signal is then raised again with its default action, which ends the process by it.
static void RemoveTemporaryAndEnd(int signal_number) {
    if (TemporaryNamed) unlink(TemporaryToRemove);
    raise(signal_number);  // the handler was reset on entry (SA_RESETHAND)
}

// Every signal that ends the process (pc/ending_signals.h), but only while left to its default:
// one the program ignores stays ignored, and one a host catches ends the program by the host's
// own way, after the file's step.
static void CatchEndingSignals() {
    if (RemovalCaught) return;
    RemovalCaught = true;
    struct sigaction removal {};
    removal.sa_handler = RemoveTemporaryAndEnd;
    removal.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigfillset(&removal.sa_mask);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        struct sigaction before {};
        if (!EndsTheProcess(signal_number)) continue;
        if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_DFL) {
            sigaction(signal_number, &removal, nullptr);
        }
    }
}

// Set before the file may take the name, and so before the call that gives it: an unlink of a
// name not yet taken fails harmlessly, and the name is ours alone (made new, or random and hidden).
static bool NameForHandler(const std::string& path) {
    if (path.size() >= sizeof TemporaryToRemove) return false;
    std::memcpy(TemporaryToRemove, path.c_str(), path.size() + 1);
    TemporaryNamed = true;
    return true;
}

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
// file found for it (see TakeCaseVariant; with exact_case only the disk's own name for it). Sets
// the mode bits a new file of the name gets: those of the file it replaces, or what a file created
// new would have, and the identity of the file found.
static bool MayReplace(std::string& path, FileIdentity keep, bool exact_case, mode_t& mode, FileIdentity& identity) {
    struct stat status {};
    bool ambiguous = false;
    identity = {};
    std::string given_path = path;
    int found = lstat(path.c_str(), &status);
    if (found != 0 && errno == ENOENT && !exact_case && TakeCaseVariant(path, ambiguous)) {
        found = lstat(path.c_str(), &status);
    }
    if (ambiguous) return false;
    if (found != 0) {
        if (errno != ENOENT) {
            FailWithErrno(DosErrorOfOpen(errno));
            return false;
        }
        mode = NewFileMode();
        return true;
    }
    if (path == given_path) TakeDiskName(path);
    identity = {status.st_dev, status.st_ino};
    const char* refusal = RefusalOf(FactsOf(status), keep);
    if (refusal != nullptr) {
        FailFileStep(AccessDenied, refusal);
        return false;
    }
    mode = status.st_mode & 0777;
    return true;
}

void CheckReplaceable(std::string& name, FileIdentity keep, bool exact_case, FileIdentity& identity) {
    std::string given_path = SystemFileName(name);
    std::string path = given_path;
    mode_t mode = 0;
    MayReplace(path, keep, exact_case, mode, identity);
    name = FoundName(name, given_path, path);
}

static std::string RandomTemporaryNameFor(const std::string& path) {
    uint8_t random[TemporaryRandomLength] = {};
    if (getentropy(random, sizeof random) != 0) {
        for (uint8_t& byte : random) byte = uint8_t(std::rand());
    }
    return TemporaryNameFor(path, random);
}

// Where the folder's file system makes no unnamed files (or the system does not know them), the
// file is made under a temporary name at once.
static bool UnnamedRefused(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// A DOS disk keeps no Unix mode bits: the kernel refuses a mode it cannot show (EPERM), a
// driver in user space may not know the request at all. The report then has what the disk gives.
static bool KeepsNoModeBits(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

// linkat cannot replace a name, so the unnamed file takes a temporary name first, and rename
// then puts it over the old file in one step. Through /proc, as a link from the handle itself
// needs a privilege; the handle's own link is the way where /proc is not mounted.
static int LinkUnnamedFile(int handle, const std::string& name) {
    std::string own = "/proc/self/fd/" + std::to_string(handle);
    int linked = linkat(AT_FDCWD, own.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT) linked = linkat(handle, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    return linked == 0 ? handle : -1;
}

// The output file under a new random hidden name beside its own: the unnamed file (handle) linked
// there, or, for handle -1, a new file made there, never an existing one and never through a link.
// The name is the handler's before the call that takes it, so that a signal that ends the call
// still removes it; only the link (or the make) and the rename lie between the file's two names.
// The file's handle, or -1 with errno.
static int TakeTemporaryName(int handle) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = RandomTemporaryNameFor(OutputFilePath);
        if (!NameForHandler(name)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int named = handle >= 0 ? LinkUnnamedFile(handle, name)
                                : open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (named >= 0) {
            TemporaryPath = name;
            return named;
        }
        TemporaryNamed = false;  // the name, if it exists, is another's
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// The file is made with no name in the report's folder, so that it cannot be left behind
// while it is written: it takes a name only in CloseOutputFile, once it is whole.
static int CreateFileAt(std::string path, FileIdentity keep, bool exact_case) {
    mode_t mode = 0;
    FileIdentity replaced {};
    if (!MayReplace(path, keep, exact_case, mode, replaced)) return -1;
    CatchEndingSignals();
    TemporaryPath.clear();
    OutputFileReplaces = replaced.inode != 0;
    OutputFilePath = path;
    int handle = open(FolderPlace(FolderOf(path)), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (handle < 0 && UnnamedRefused(errno)) handle = TakeTemporaryName(-1);
    if (handle < 0) return FailedOpen();
    if (fchmod(handle, mode) != 0 && !KeepsNoModeBits(errno)) {
        FailWithErrno(AccessDenied);
        FileIdentity none {};
        CloseOutputFile(handle, none);
        return -1;
    }
    return handle;
}

int CreateOutputFile(std::string_view name, FileIdentity keep, bool exact_case) {
    return CreateFileAt(SystemFileName(name), keep, exact_case);
}

int CreateSystemPath(const std::string& path, FileIdentity keep) { return CreateFileAt(path, keep, true); }

// The path is looked at as itself and opened without following a link, and the file opened is
// judged again: only an empty regular file of no other name (a hard link would write another
// file) that may be replaced.
int OpenEmptyFile(const std::string& path, FileIdentity keep) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != 0) return -1;
    int handle = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) return -1;
    bool empty = fstat(handle, &status) == 0 && status.st_size == 0 && status.st_nlink == 1 &&
                 RefusalOf(FactsOf(status), keep) == nullptr;
    if (empty) return handle;
    close(handle);
    return -1;
}

void CloseFilledFile(int handle) {
    if (LastIoResult != 0 && ftruncate(handle, 0) != 0) FailWithErrno(DiskWriteError);
    if (close(handle) != 0) FailWithErrno(DiskWriteError);
}

bool WriteAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN) {
            pollfd room {fd, POLLOUT, 0};
            poll(&room, 1, -1);
            continue;
        }
        if (put <= 0) {
            if (put == 0) errno = ENOSPC;  // a write that takes nothing: a full disk
            return false;
        }
        bytes.remove_prefix(size_t(put));
    }
    return true;
}

// The folder the environment names for temporary files, else /tmp.
static std::string SpoolFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// Unnamed where the folder's file system makes such files, else named only for the instant between
// its making and its removal.
int MakeSpoolFile(std::string& folder) {
    folder = SpoolFolder();
    int spool = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (spool < 0 && UnnamedRefused(errno)) {
        std::string name = folder + "/.hdrvue.XXXXXX";
        spool = mkostemp(name.data(), O_CLOEXEC);
        if (spool >= 0) unlink(name.c_str());
    }
    if (spool < 0) FailFileStep(DiskReadError, "its copy in " + folder + ": " + std::strerror(errno));
    return spool;
}

void WriteSpool(int handle, const uint8_t* bytes, size_t count) {
    if (!WriteAllBytes(handle, {reinterpret_cast<const char*>(bytes), count})) FailWithErrno(DiskWriteError);
}

void WriteFileBytes(int handle, std::string_view bytes) {
    if (!WriteAllBytes(handle, bytes)) FailWithErrno(DiskWriteError);
}

// A rename over an old file may first write the new file's data out to the disk (ext4 does, so
// that a crash cannot leave the name on an empty file), and a SIGKILL during that write ends the
// rename undone, with the temporary name left. Started before the file has that name, the write
// is out of the rename's way: the rename finds it begun and does not wait for it.
static void StartWriteOut(int handle) {
#ifdef __linux__
    sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)handle;
#endif
}

// The unnamed file, whole, takes its name: at once where no file has it (a link never replaces
// one, so a file made meanwhile is not lost: the file then goes the way of a replacement), else
// under a temporary name that rename then puts over the old file.
static void NameUnnamedFile(int handle) {
    NamedInPlace = !OutputFileReplaces && LinkUnnamedFile(handle, OutputFilePath) >= 0;
    if (NamedInPlace) return;
    StartWriteOut(handle);
    if (TakeTemporaryName(handle) < 0) FailWithErrno(AccessDenied);
}

// A stream of its own over a duplicate of the handle, so that closing it leaves the handle
// itself to CloseOutputFile, which names the file.
FILE* OpenFileStream(int handle) {
    int copy = fcntl(handle, F_DUPFD_CLOEXEC, 0);
    FILE* stream = copy < 0 ? nullptr : fdopen(copy, "wb");
    if (stream != nullptr) return stream;
    FailWithErrno(DiskWriteError);
    if (copy >= 0) close(copy);
    return nullptr;
}

// rename replaces the name in one step: whoever opens it finds the old file or the new one
// whole, never a part of either. A file that a close fails for is removed again, whichever name
// it has, and the old file stays.
void CloseOutputFile(int handle, FileIdentity& identity) {
    struct stat status {};
    identity = {};
    if (fstat(handle, &status) == 0) identity = {status.st_dev, status.st_ino};
    NamedInPlace = false;
    if (TemporaryPath.empty() && LastIoResult == 0) NameUnnamedFile(handle);
    if (close(handle) != 0) FailWithErrno(DiskWriteError);
    if (NamedInPlace && LastIoResult != 0) unlink(OutputFilePath.c_str());
    if (!TemporaryPath.empty()) {
        if (LastIoResult == 0 && rename(TemporaryPath.c_str(), OutputFilePath.c_str()) != 0) FailWithErrno(AccessDenied);
        if (LastIoResult != 0) unlink(TemporaryPath.c_str());
        TemporaryNamed = false;
        TemporaryPath.clear();
    }
    if (LastIoResult != 0) identity = {};
}

bool FolderIdentityOf(std::string_view name, FileIdentity& folder) {
    struct stat status {};
    if (stat(FolderPlace(FolderOf(SystemFileName(name))), &status) != 0) return false;
    folder = {status.st_dev, status.st_ino};
    return true;
}

bool MakeFoldersFor(std::string_view name, size_t below) {
    std::string path = SystemFileName(name);
    size_t start = SystemFileName(name.substr(0, below)).size();
    for (size_t slash = path.find('/', start); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            FailWithErrno(DosErrorOfOpen(errno));
            return false;
        }
        struct stat status {};
        if (lstat(part.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            const char* refusal = S_ISLNK(status.st_mode) ? ": symbolic link" : ": not a folder";
            FailFileStep(PathNotFound, PrintableText(part) + refusal);
            return false;
        }
    }
    return true;
}

// The entry's type as the listing gives it, asked of the file where the file system does not say;
// a link is followed only to tell a regular file, so that a link to a folder is never a folder.
static unsigned char EntryType(const std::string& path, unsigned char type) {
    struct stat status {};
    if (type == DT_UNKNOWN && lstat(path.c_str(), &status) == 0) {
        type = S_ISDIR(status.st_mode)   ? DT_DIR
               : S_ISREG(status.st_mode) ? DT_REG
               : S_ISLNK(status.st_mode) ? DT_LNK
                                         : DT_UNKNOWN;
    }
    if (type == DT_LNK) type = stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
    return type;
}

bool ReadFolderEntries(const std::string& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        FailWithErrno(DiskReadError);
        return false;
    }
    for (;;) {
        errno = 0;  // readdir's end and its failure differ only by errno
        const dirent* entry = readdir(listing);
        if (entry == nullptr) break;
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = EntryType(folder + "/" + entry->d_name, entry->d_type);
        entries.push_back({std::string(name), type == DT_DIR, type == DT_REG});
    }
    int error = errno;
    closedir(listing);
    if (error != 0) {
        errno = error;
        FailWithErrno(DiskReadError);
        return false;
    }
    return true;
}
