// The file services' system calls on Windows. Paths go to the system in UTF-16, a long one as a
// \\?\ path; a handle is a C run-time descriptor over the system's handle, in binary mode, read
// and written with the system's calls. The disk finds a name whatever its case itself (NTFS and
// FAT alike), so a name found is the disk's own spelling of it and no folder is listed for it. A
// file is known by its volume's serial number and its file index. A new file is written whole
// under a hidden temporary name beside its own, which a replacing move then puts over the old
// one in one step; Ctrl-C, Ctrl-Break and the console's close remove the temporary.
#define _CRT_RAND_S  // rand_s, the system's random numbers
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include "pc/codepage.h"
#include "pc/files.h"

static std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

static std::string Utf8(const wchar_t* wide) {
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(size_t(std::max(length, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

// A path as the system takes it. One near the old limit (MAX_PATH, 260; a folder's 248) is made
// whole, every '/' a '\', and given as a \\?\ path, which has no such limit.
constexpr size_t LongPathFrom = 240;
static std::wstring SystemPath(std::string_view path) {
    std::wstring wide = Wide(path);
    if (wide.size() < LongPathFrom || wide.starts_with(L"\\\\?\\")) return wide;
    DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (length == 0 || length >= full.size()) return wide;
    full.resize(length);
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

static std::string FolderPlace(const std::string& folder) { return folder.empty() ? "." : folder; }

// The DOS error a failed open or create stands for: Windows keeps DOS's numbers for these.
static uint16_t DosErrorOfOpen(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND: return FileNotFound;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE: case ERROR_INVALID_DRIVE: return PathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return TooManyOpenFiles;
    default: return AccessDenied;
    }
}

// The system's error in the words the POSIX build uses for the same failure, so that a message
// reads alike on both; any other in the system's own words, without their full stop.
static std::string ReasonOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE: case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return std::strerror(EACCES);
    case ERROR_TOO_MANY_OPEN_FILES: return std::strerror(EMFILE);
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return std::strerror(ENOSPC);
    case ERROR_FILENAME_EXCED_RANGE: return std::strerror(ENAMETOOLONG);
    case ERROR_DIRECTORY: return std::strerror(ENOTDIR);
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return std::strerror(ENOMEM);
    default: break;
    }
    wchar_t* words = nullptr;
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
    std::string reason = length > 0 ? Utf8(words) : "Windows error " + std::to_string(error);
    LocalFree(words);
    while (!reason.empty() && (reason.back() == '.' || std::strchr(" \r\n", reason.back()))) reason.pop_back();
    return reason;
}

// A step the system refused: its DOS error, and the words for the system's error.
static void FailWithError(uint16_t code, DWORD error) { FailFileStep(code, ReasonOf(error)); }

static HANDLE SystemHandle(int handle) { return reinterpret_cast<HANDLE>(_get_osfhandle(handle)); }

static FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& facts) {
    return {facts.dwVolumeSerialNumber, uint64_t(facts.nFileIndexHigh) << 32 | facts.nFileIndexLow};
}

// What a path names, and which file it is: a link followed, or with `as_itself` judged as itself.
// False, with the system's error in GetLastError, when it cannot be opened to ask.
static bool FactsOfPath(const std::string& path, bool as_itself, BY_HANDLE_FILE_INFORMATION& facts) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (as_itself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE system = CreateFileW(SystemPath(path).c_str(), 0, sharing, nullptr, OPEN_EXISTING, flags, nullptr);
    if (system == INVALID_HANDLE_VALUE) return false;
    bool told = GetFileInformationByHandle(system, &facts);
    DWORD error = GetLastError();
    CloseHandle(system);
    SetLastError(error);
    return told;
}

bool IsPathSeparator(char byte) { return byte == '/' || byte == '\\'; }

// A drive's "C:" ends a folder part too: "C:PIC.PCX" is PIC.PCX in drive C's working folder.
size_t NameStart(std::string_view path) {
    size_t start = path.find_last_of("/\\") + 1;
    bool drive = start == 0 && path.size() >= 2 && path[1] == ':' && UpperAscii(path[0]) != LowerAscii(path[0]);
    return drive ? 2 : start;
}

std::string FolderWithSeparator(std::string_view folder) {
    std::string with(folder);
    if (folder.empty() || NameStart(folder) == folder.size()) return with;
    size_t last = folder.find_last_of("/\\");
    return with + (last == std::string_view::npos ? '\\' : folder[last]);
}

bool IsFolderPath(const std::string& path) {
    DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        FailWithError(error == ERROR_PATH_NOT_FOUND ? FileNotFound : DosErrorOfOpen(error), error);
        return false;
    }
    bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    if (!folder) FailFileStep(PathNotFound, "not a folder");
    return folder;
}

void StartFileServices() {
    LastIoResult = 0;
    IoFailureCode = 0;
    IoFailureReason.clear();
}

void OpenStandardHandles() {
    for (int fd = 0; fd <= 2; ++fd) {
        // The lowest free number is this one, as the lower ones are open by now.
        if (_get_osfhandle(fd) < 0) _wopen(L"NUL", _O_RDONLY | _O_BINARY);
        _setmode(fd, _O_BINARY);
    }
}

// A name Windows keeps for a device in every folder, whatever extension follows it: CON, PRN,
// AUX, NUL, COM1..COM9, LPT1..LPT9 and the console's two, in any case, blanks before the dot
// ignored. The device's name, or "" when the path's last part is none.
static std::string DeviceNamed(const std::string& path) {
    std::string stem = path.substr(NameStart(path));
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& byte : stem) byte = UpperAscii(byte);
    bool numbered = stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
                    stem[3] <= '9';
    bool named = stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
                 stem == "CONOUT$";
    return numbered || named ? stem : "";
}

// A device's name is refused before the system opens the device in its place.
static bool RefusedDevice(const std::string& path) {
    std::string device = DeviceNamed(path);
    if (!device.empty()) FailFileStep(AccessDenied, device + " is a device, not a file");
    return !device.empty();
}

// The folder's entry for a path, which tells the disk's spelling of its name and what it is. A
// wildcard would make the look-up a search: such a name is no file's.
static bool FolderEntryOf(const std::string& path, WIN32_FIND_DATAW& entry) {
    if (path.find_first_of("*?", NameStart(path)) != std::string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    HANDLE search = FindFirstFileW(SystemPath(path).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

// The path of a file found, as the folder holds its name.
static void TakeDiskName(std::string& path) {
    WIN32_FIND_DATAW entry {};
    if (FolderEntryOf(path, entry)) path = path.substr(0, NameStart(path)) + Utf8(entry.cFileName);
}

// The disk holds one file for each name whatever its case.
bool HasCaseVariant(std::string_view) { return false; }

// A regular file opened for reading, a link followed (a folder opens too, to be refused with
// anything else that is no regular file); the system's handle, or INVALID_HANDLE_VALUE with the
// failure.
static HANDLE OpenForReading(const std::string& path) {
    if (RefusedDevice(path)) return INVALID_HANDLE_VALUE;
    DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE system = CreateFileW(SystemPath(path).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (system == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        FailWithError(DosErrorOfOpen(error), error);
    }
    return system;
}

// The descriptor of a file just opened, with its identity, when it is a regular file; anything
// else is closed unread.
static int RegularFileOnly(HANDLE system, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION facts {};
    if (GetFileType(system) != FILE_TYPE_DISK || !GetFileInformationByHandle(system, &facts) ||
        (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(system);
        FailFileStep(AccessDenied, NotRegularFile);
        return -1;
    }
    identity = IdentityOf(facts);
    int handle = _open_osfhandle(reinterpret_cast<intptr_t>(system), _O_RDONLY | _O_BINARY);
    if (handle < 0) {
        CloseHandle(system);
        FailWithErrno(TooManyOpenFiles);
    }
    return handle;
}

int OpenExistingFile(std::string_view name, std::string& found, FileIdentity& identity) {
    std::string given_path = SystemFileName(name);
    found = std::string(name);
    HANDLE system = OpenForReading(given_path);
    if (system == INVALID_HANDLE_VALUE) return -1;
    std::string path = given_path;
    TakeDiskName(path);
    found = FoundName(name, given_path, path);
    return RegularFileOnly(system, identity);
}

int OpenSystemPath(const std::string& path, FileIdentity& identity) {
    HANDLE system = OpenForReading(path);
    return system == INVALID_HANDLE_VALUE ? -1 : RegularFileOnly(system, identity);
}

size_t ReadFileBytes(int handle, uint8_t* buffer, size_t count) {
    HANDLE system = SystemHandle(handle);
    size_t total = 0;
    while (total < count) {
        DWORD got = 0;
        DWORD asked = DWORD(std::min<size_t>(count - total, 1u << 30));
        if (!ReadFile(system, buffer + total, asked, &got, nullptr)) {
            DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;  // a pipe whose writer is gone: its end
            FailWithError(DiskReadError, error);
            return 0;
        }
        if (got == 0) break;
        total += got;
    }
    return total;
}

bool FileSizeOf(int handle, uint64_t& size) {
    LARGE_INTEGER bytes {};
    if (!GetFileSizeEx(SystemHandle(handle), &bytes)) {
        FailWithError(DiskReadError, GetLastError());
        return false;
    }
    size = uint64_t(bytes.QuadPart);
    return true;
}

// A read at an offset of its own, as pread reads: the offset goes with each read.
size_t ReadFileBytesAt(int handle, uint64_t offset, uint8_t* buffer, size_t count) {
    HANDLE system = SystemHandle(handle);
    size_t total = 0;
    while (total < count) {
        OVERLAPPED at {};
        at.Offset = DWORD(offset + total);
        at.OffsetHigh = DWORD((offset + total) >> 32);
        DWORD got = 0;
        DWORD asked = DWORD(std::min<size_t>(count - total, 1u << 30));
        if (!ReadFile(system, buffer + total, asked, &got, &at)) {
            DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF) break;
            FailWithError(DiskReadError, error);
            return 0;
        }
        if (got == 0) break;
        total += got;
    }
    return total;
}

void CloseFile(int handle) {
    if (_close(handle) != 0) FailWithErrno(DiskReadError);  // a file opened for reading only
}

bool RegularFilePlace(int handle, uint64_t& size, uint64_t& at) {
    HANDLE system = SystemHandle(handle);
    LARGE_INTEGER bytes {}, place {}, none {};
    if (GetFileType(system) != FILE_TYPE_DISK || !GetFileSizeEx(system, &bytes) ||
        !SetFilePointerEx(system, none, &place, FILE_CURRENT)) {
        return false;
    }
    size = uint64_t(bytes.QuadPart);
    at = uint64_t(place.QuadPart);
    return true;
}

// In the user's folder for temporary files, deleted by the system once its last handle is closed.
int MakeSpoolFile(std::string& folder) {
    wchar_t place[MAX_PATH + 1] = {}, name[MAX_PATH + 1] = {};
    bool placed = GetTempPathW(MAX_PATH + 1, place) != 0;
    folder = placed ? Utf8(place) : "the temporary folder";
    HANDLE system = INVALID_HANDLE_VALUE;
    bool named = placed && GetTempFileNameW(place, L"hdr", 0, name) != 0;
    if (named) {
        system = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    }
    if (system == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (named) DeleteFileW(name);
        FailFileStep(DiskReadError, "its copy in " + folder + ": " + ReasonOf(error));
        return -1;
    }
    int handle = _open_osfhandle(reinterpret_cast<intptr_t>(system), _O_RDWR | _O_BINARY);
    if (handle >= 0) return handle;
    FailWithErrno(TooManyOpenFiles);
    CloseHandle(system);
    return -1;
}

static std::string OutputFilePath;   // the name the output file takes once it is written whole
static std::string TemporaryPath;  // the output file's hidden name until then

// The temporary's name for the console's handler, which runs in a thread of its own: a buffer of
// its own, and a flag set only while it names our file.
static wchar_t TemporaryToRemove[32768];
static volatile LONG TemporaryNamed;
static bool RemovalCaught;  // the handler below is set

// Ctrl-C, Ctrl-Break and the console's close (or the session's end) end the program once the
// handlers are done: this one removes the temporary first. The file is open with leave to be
// removed, so it goes once the program's handle on it closes as the program ends.
static BOOL WINAPI RemoveTemporaryOnEnd(DWORD) {
    if (TemporaryNamed) DeleteFileW(TemporaryToRemove);
    return FALSE;  // the next handler's turn, and at last the system's, which ends the program
}

static void CatchConsoleEnd() {
    if (RemovalCaught) return;
    RemovalCaught = SetConsoleCtrlHandler(RemoveTemporaryOnEnd, TRUE);
}

static std::string RandomTemporaryNameFor(const std::string& path) {
    uint8_t random[TemporaryRandomLength] = {};
    for (uint8_t& byte : random) {
        unsigned int number = 0;
        if (rand_s(&number) != 0) number = unsigned(std::rand());
        byte = uint8_t(number);
    }
    return TemporaryNameFor(path, random);
}

// What the folder holds under the path, judged as itself (a link is never followed), may be
// replaced by a new file: nothing there, or a regular file that is not read-only nor `keep`. The
// path becomes the disk's spelling of the name found; `identity` is that file's, or zero.
static bool MayReplace(std::string& path, FileIdentity keep, FileIdentity& identity) {
    identity = {};
    if (RefusedDevice(path)) return false;
    WIN32_FIND_DATAW entry {};
    if (!FolderEntryOf(path, entry)) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;  // a missing folder fails the make
        FailWithError(DosErrorOfOpen(error), error);
        return false;
    }
    path = path.substr(0, NameStart(path)) + Utf8(entry.cFileName);
    BY_HANDLE_FILE_INFORMATION facts {};
    if (!FactsOfPath(path, true, facts)) {
        DWORD error = GetLastError();
        FailWithError(DosErrorOfOpen(error), error);
        return false;
    }
    identity = IdentityOf(facts);
    DWORD attributes = entry.dwFileAttributes;
    FileFacts judged {bool(attributes & FILE_ATTRIBUTE_REPARSE_POINT), !(attributes & FILE_ATTRIBUTE_DIRECTORY),
                      bool(attributes & FILE_ATTRIBUTE_READONLY), identity};
    const char* refusal = RefusalOf(judged, keep);
    if (refusal != nullptr) FailFileStep(AccessDenied, refusal);
    return refusal == nullptr;
}

void CheckReplaceable(std::string& name, FileIdentity keep, bool, FileIdentity& identity) {
    std::string given_path = SystemFileName(name);
    std::string path = given_path;
    MayReplace(path, keep, identity);
    name = FoundName(name, given_path, path);
}

// The new file under a random hidden name beside its own, never over an existing file nor
// through a link (CREATE_NEW). The name is the handler's before the call that makes it, so that
// Ctrl-C during the call still removes it. The system's handle, or INVALID_HANDLE_VALUE with
// GetLastError.
static HANDLE MakeTemporaryFile() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = RandomTemporaryNameFor(OutputFilePath);
        std::wstring wide = SystemPath(name);
        if (wide.size() >= std::size(TemporaryToRemove)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return INVALID_HANDLE_VALUE;
        }
        std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, TemporaryToRemove);
        TemporaryNamed = true;
        HANDLE system = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (system != INVALID_HANDLE_VALUE) {
            TemporaryPath = name;
            return system;
        }
        DWORD error = GetLastError();
        TemporaryNamed = false;  // the name, if it exists, is another's
        SetLastError(error);
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

// The file is written under its hidden name, and takes its own only in CloseOutputFile, once it is
// whole. Windows keeps no Unix mode bits: the file has what the folder gives every new file.
static int CreateFileAt(std::string path, FileIdentity keep) {
    FileIdentity replaced {};
    if (!MayReplace(path, keep, replaced)) return -1;
    CatchConsoleEnd();
    TemporaryPath.clear();
    OutputFilePath = path;
    HANDLE system = MakeTemporaryFile();
    if (system == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        FailWithError(DosErrorOfOpen(error), error);
        return -1;
    }
    int handle = _open_osfhandle(reinterpret_cast<intptr_t>(system), _O_WRONLY | _O_BINARY);
    if (handle < 0) {
        FailWithErrno(TooManyOpenFiles);
        CloseHandle(system);
        DeleteFileW(SystemPath(TemporaryPath).c_str());
        TemporaryNamed = false;
        TemporaryPath.clear();
    }
    return handle;
}

int CreateOutputFile(std::string_view name, FileIdentity keep, bool) { return CreateFileAt(SystemFileName(name), keep); }

int CreateSystemPath(const std::string& path, FileIdentity keep) { return CreateFileAt(path, keep); }

// The path is looked at as itself and opened without following a link, and the file opened is
// judged again: only an empty regular file of no other name (a hard link would write another
// file) that may be replaced.
int OpenEmptyFile(const std::string& path, FileIdentity keep) {
    WIN32_FIND_DATAW entry {};
    if (!DeviceNamed(path).empty() || !FolderEntryOf(path, entry) || entry.nFileSizeLow != 0 || entry.nFileSizeHigh != 0) return -1;
    DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE system = CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (system == INVALID_HANDLE_VALUE) return -1;
    BY_HANDLE_FILE_INFORMATION facts {};
    bool told = GetFileType(system) == FILE_TYPE_DISK && GetFileInformationByHandle(system, &facts);
    DWORD attributes = facts.dwFileAttributes;
    FileFacts judged {bool(attributes & FILE_ATTRIBUTE_REPARSE_POINT), !(attributes & FILE_ATTRIBUTE_DIRECTORY),
                      bool(attributes & FILE_ATTRIBUTE_READONLY), IdentityOf(facts)};
    bool empty = told && facts.nFileSizeLow == 0 && facts.nFileSizeHigh == 0 && facts.nNumberOfLinks == 1 &&
                 RefusalOf(judged, keep) == nullptr;
    int handle = empty ? _open_osfhandle(reinterpret_cast<intptr_t>(system), _O_WRONLY | _O_BINARY) : -1;
    if (handle < 0) CloseHandle(system);
    return handle;
}

void CloseFilledFile(int handle) {
    LARGE_INTEGER start {};
    HANDLE system = SystemHandle(handle);
    if (LastIoResult != 0 && !(SetFilePointerEx(system, start, nullptr, FILE_BEGIN) && SetEndOfFile(system))) {
        FailWithError(DiskWriteError, GetLastError());
    }
    if (_close(handle) != 0) FailWithErrno(DiskWriteError);
}

void WriteFileBytes(int handle, std::string_view bytes) {
    HANDLE system = SystemHandle(handle);
    while (!bytes.empty()) {
        DWORD put = 0;
        DWORD asked = DWORD(std::min<size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(system, bytes.data(), asked, &put, nullptr) || put == 0) {
            FailWithError(DiskWriteError, put == 0 && GetLastError() == 0 ? ERROR_DISK_FULL : GetLastError());
            return;
        }
        bytes.remove_prefix(put);
    }
}

void WriteSpool(int handle, const uint8_t* bytes, size_t count) {
    WriteFileBytes(handle, {reinterpret_cast<const char*>(bytes), count});
}

// A stream of its own over a duplicate of the descriptor, so that closing it leaves the
// descriptor itself to CloseOutputFile, which names the file.
FILE* OpenFileStream(int handle) {
    int copy = _dup(handle);
    FILE* stream = copy < 0 ? nullptr : _fdopen(copy, "wb");
    if (stream != nullptr) return stream;
    FailWithErrno(DiskWriteError);
    if (copy >= 0) _close(copy);
    return nullptr;
}

// The file, whole, is shown (its hidden mark taken off) and closed, and the move puts it over
// the old file in one step: whoever opens the name finds the old file or the new one whole. A file
// that a step failed for is removed, and the old file stays.
void CloseOutputFile(int handle, FileIdentity& identity) {
    HANDLE system = SystemHandle(handle);
    BY_HANDLE_FILE_INFORMATION facts {};
    identity = GetFileInformationByHandle(system, &facts) ? IdentityOf(facts) : FileIdentity {};
    FILE_BASIC_INFO shown {};
    shown.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (LastIoResult == 0 && !SetFileInformationByHandle(system, FileBasicInfo, &shown, sizeof shown)) {
        FailWithError(DiskWriteError, GetLastError());
    }
    if (_close(handle) != 0 && LastIoResult == 0) FailWithErrno(DiskWriteError);
    std::wstring temporary = SystemPath(TemporaryPath);
    if (LastIoResult == 0 && !MoveFileExW(temporary.c_str(), SystemPath(OutputFilePath).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        FailWithError(AccessDenied, GetLastError());
    }
    if (LastIoResult != 0) DeleteFileW(temporary.c_str());
    TemporaryNamed = false;
    TemporaryPath.clear();
    if (LastIoResult != 0) identity = {};
}

bool FolderIdentityOf(std::string_view name, FileIdentity& folder) {
    BY_HANDLE_FILE_INFORMATION facts {};
    if (!FactsOfPath(FolderPlace(FolderOf(SystemFileName(name))), false, facts)) return false;
    folder = IdentityOf(facts);
    return true;
}

bool MakeFoldersFor(std::string_view name, size_t below) {
    std::string path = SystemFileName(name);
    size_t start = SystemFileName(name.substr(0, below)).size();
    for (size_t at = path.find_first_of("/\\", start); at != std::string::npos; at = path.find_first_of("/\\", at + 1)) {
        std::string part = path.substr(0, at);
        std::wstring wide = SystemPath(part);
        if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            DWORD error = GetLastError();
            FailWithError(DosErrorOfOpen(error), error);
            return false;
        }
        DWORD attributes = GetFileAttributesW(wide.c_str());
        bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        if (attributes == INVALID_FILE_ATTRIBUTES || link || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            FailFileStep(PathNotFound, PrintableText(part) + (link ? ": symbolic link" : ": not a folder"));
            return false;
        }
    }
    return true;
}

// A link (a reparse point) is followed only to tell a regular file, so that a link to a folder is
// never a folder of the walk.
static FolderEntry EntryOf(const std::string& folder, const WIN32_FIND_DATAW& found) {
    FolderEntry entry {Utf8(found.cFileName), false, false};
    bool link = found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    bool folder_itself = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    BY_HANDLE_FILE_INFORMATION facts {};
    entry.folder = folder_itself && !link;
    entry.regular = link ? FactsOfPath(folder + entry.name, false, facts) && !(facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                         : !folder_itself;
    return entry;
}

bool ReadFolderEntries(const std::string& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::string place = FolderWithSeparator(FolderPlace(folder));
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileExW(SystemPath(place + "*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                     nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return true;  // a drive's root with nothing on it
        FailWithError(DiskReadError, error);
        return false;
    }
    do {
        std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") entries.push_back(EntryOf(place, found));
    } while (FindNextFileW(search, &found));
    DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        FailWithError(DiskReadError, error);
        return false;
    }
    return true;
}
