// DOS file services on the operating system's files: open an existing file for reading, read its
// first bytes (or all of them), write a text file of CR LF lines, or a file through a stream,
// that replaces any older one of its name whole, close.
// A failing step leaves its DOS error code in LastIoResult, which stays until IoResult reads it.
// Names come in the console's code page and are turned into the system's UTF-8. As on DOS, a
// name names one file whatever its letter case: the exact name when that file exists, else the
// one file of its folder whose name equals it ignoring the case of the ASCII letters (the last
// part of the path only; folders are taken as given). Several such files and none exact make
// the name ambiguous: the step fails, and nothing is read or written. A folder's names are kept
// only while they are known to be those it holds now. Also the folders a run makes for its
// output, and a folder's entries for a walk through folders. Each system has its half of these
// (files_posix.cpp, files_windows.cpp), which the build chooses; the DOS rules are one file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

extern uint16_t LastIoResult;  // the failure of the last file step, 0 when none is pending
// Why the last failed file step failed, in words for a message to the user: the system's own text
// for its error, or ours for a refusal of our own ("read-only file"). Set with LastIoResult and
// kept until the next failure.
extern std::string IoFailureReason;
extern uint16_t IoFailureCode;  // the DOS error of that failure, kept with its reason

constexpr uint16_t FileNotFound = 2;
constexpr uint16_t PathNotFound = 3;
constexpr uint16_t TooManyOpenFiles = 4;
constexpr uint16_t AccessDenied = 5;
constexpr uint16_t DiskReadError = 100;
constexpr uint16_t DiskWriteError = 101;

// Which file a handle or a name stands for, whatever the path to it: on POSIX its device and inode
// (st_dev, st_ino), on Windows its volume's serial number and its file index. A file's number is
// never 0: a zero identity stands for no file.
struct FileIdentity {
    uint64_t device;
    uint64_t inode;
};

// The system's path separators: '/', and on Windows '\\' too. Every path is cut and joined here.
bool IsPathSeparator(char byte);
// Where the last part of a path begins: past its last separator (and on Windows past a drive's
// "C:"); 0 for a name alone.
size_t NameStart(std::string_view path);
// A folder's path with a separator to append a name to: as it is when it ends in one, else with
// the separator it already uses, or the system's own ('/'; '\\' on Windows) where it has none.
std::string FolderWithSeparator(std::string_view folder);
// Whether a system path names a folder, or a link to one: false, with the failure, when it does
// not: FileNotFound where nothing is there (nor, it may be, the folders above it), else the
// system's words, or "not a folder".
bool IsFolderPath(const std::string& path);

// Writes all of bytes to a descriptor, which may take them in pieces (a pipe, a terminal): a
// write cut short by a signal goes on, one that would block waits for room. False, with errno,
// when a write fails (ENOSPC for one that takes nothing). For the hosts' writes too.
bool WriteAllBytes(int fd, std::string_view bytes);

// The file services' start: nothing pending, and a write past a file-size limit fails as a
// full disk does instead of ending the process.
void StartFileServices();
uint16_t IoResult();  // the pending failure, cleared by this query

// Standard input, output or error closed when the program started is /dev/null (Windows: NUL)
// opened for reading: an ended input, and output that fails as it would have on the closed
// descriptor, but no file the program opens can take one of those numbers. On Windows each is
// put in binary mode too: the bytes as they are, LF lines as on Linux. main does this first, for
// the command line as for the screen.
void OpenStandardHandles();

// Read only, and only a regular file: a folder, pipe, socket or device (or a link to one)
// fails (AccessDenied, "not a regular file") without being read. -1 on failure; `found` is the
// name of the file opened, or of the one refused, in the code page as its folder holds it (on a
// disk that itself ignores case, the disk's name, not the one asked), and `identity` the file's.
int OpenExistingFile(std::string_view name, std::string& found, FileIdentity& identity);
// Whether the folder of a name found holds another file whose name equals it ignoring case: two
// pictures that only the case tells apart, each of which is to keep a report of its own.
bool HasCaseVariant(std::string_view name);
constexpr int StandardInputHandle = 0;  // open from the start, as on DOS
// Reads until count bytes came or the file ended, as a pipe gives its bytes in pieces: the bytes
// read; 0 on failure.
size_t ReadFileBytes(int handle, uint8_t* buffer, size_t count);
void CloseFile(int handle);
// For a file read through a window: its size (false on failure).
bool FileSizeOf(int handle, uint64_t& size);
// Reads as ReadFileBytes does, from the regular file's byte offset on, leaving where the file
// stands as it was: the bytes read; 0 on failure.
size_t ReadFileBytesAt(int handle, uint64_t offset, uint8_t* buffer, size_t count);
// A regular file's size and where it stands; false for anything else (a pipe), which has neither.
bool RegularFilePlace(int handle, uint64_t& size, uint64_t& at);
// A file with no name, for a pipe's bytes that must be read more than once or whose count must be
// known before they are used: made holding `first`, then fed what the pipe gives from where it
// stands until the pipe ends or the file holds `most` bytes (`held` counts them), copied through
// `piece` (of any size). It is made in the folder for temporary files (TMPDIR, else /tmp;
// Windows: the user's, as TMP or TEMP names it), and vanishes with its last handle: nothing of
// it can be left behind. -1 and false on failure (DiskReadError, the copy's with its folder in
// the reason).
int MakeSpool(const uint8_t* first, size_t first_size);
bool SpoolOn(int spool, int from, uint64_t& held, uint64_t most, std::vector<uint8_t>& piece);

// Fails (AccessDenied) when a new file may not take the name: it is a symbolic link, not a
// regular file, marked read-only, or the file `keep`. A name that does not exist may be taken.
// The name becomes that of the file found for it, when one is; with `exact_case`, only a file of
// that very name is the one (a case variant is left alone), unless the disk itself ignores case.
// `identity` is the file found's, or zero when there is none.
void CheckReplaceable(std::string& name, FileIdentity keep, bool exact_case, FileIdentity& identity);
// A new file the run writes for a picture (its report, its PNG, its palette), for the name as
// CheckReplaceable found it, with the mode bits of the file it replaces; fails as
// CheckReplaceable does, or when the folder takes no new file. One at a time.
// It has no name in the folder until CloseOutputFile gives it one, and none that an ending signal
// can leave behind: the handler removes it (SIGKILL excepted, for the instant of a link and a
// rename).
int CreateOutputFile(std::string_view name, FileIdentity keep, bool exact_case);
// OpenExistingFile and CreateOutputFile for a path in the system's own bytes, as another program
// hands it over (a file manager's picture and thumbnail, of any characters): that very name, in no
// code page and in no other case.
int OpenSystemPath(const std::string& path, FileIdentity& identity);
int CreateSystemPath(const std::string& path, FileIdentity keep);
// A file that another program made empty for us to fill, and then reads through its own handle
// (a file manager's temporary for a thumbnail), cannot be replaced by a new file: it is written in
// place. The empty regular file at the path (never through a link, never the file keep nor a
// read-only one), opened to be written; -1, with no failure, when there is no such file there.
// CloseFilledFile empties it again when a failure is pending, so that it holds every byte
// written or none.
int OpenEmptyFile(const std::string& path, FileIdentity keep);
void CloseFilledFile(int handle);
// The lines, each its bytes then CR LF, in one write.
void WriteTextLines(int handle, const std::vector<std::string>& lines);
// A stream over the new file, for a writer that writes through one (the PNG writer); nullptr,
// with the failure, when none could be made. CloseFileStream, before CloseOutputFile, leaves a
// failure pending when any write through it failed, or when the writer did not write its
// file whole (`whole` false) for a reason of its own.
FILE* OpenFileStream(int handle);
void CloseFileStream(FILE* stream, bool whole);
// Closes the output file. It takes its name only when no failure is pending; otherwise it is
// removed, and whatever the name held stays exactly as it was. `identity` is the file's once named.
void CloseOutputFile(int handle, FileIdentity& identity);

// The identity of the folder that holds a name (the working folder for a name without one);
// false when it cannot be told.
bool FolderIdentityOf(std::string_view name, FileIdentity& folder);

// Each folder on the way to a name's folder, below its first `below` characters (a folder given,
// which may be a link), made where it is missing, never through a link: a part that is a link or
// not a folder fails the step (PathNotFound), with nothing made below it.
bool MakeFoldersFor(std::string_view name, size_t below);

// One entry of a folder as the system lists it, for a walk through folders.
struct FolderEntry {
    std::string name;  // the system's bytes
    bool folder;       // a folder itself, not a link to one
    bool regular;      // a regular file, itself or through a link
};
// The entries of a folder (a system path), "." and ".." left out, in the order the system gives;
// false, with the failure, when it cannot be read.
bool ReadFolderEntries(const std::string& folder, std::vector<FolderEntry>& entries);

// Inside the file services: the DOS rules, the same on every system (files.cpp), on which each
// system's half builds (files_posix.cpp, files_windows.cpp: the system calls). Paths here are the
// system's.

void FailFileStep(uint16_t code, const std::string& reason);  // LastIoResult, IoFailureCode and IoFailureReason
void WriteFileBytes(int handle, std::string_view bytes);  // every byte, or the failure
void FailWithErrno(uint16_t code);  // the C library's failure: the DOS error given, errno's words
// The spool's file with no name, in the system's folder for temporary files (named in folder,
// for a failure's words): -1 with the failure. Its bytes written, failing as an output file's do.
int MakeSpoolFile(std::string& folder);
void WriteSpool(int handle, const uint8_t* bytes, size_t count);
extern const char NotRegularFile[];  // the reason for anything but a regular file

// The folder's part of a path, its separator included: "" for a name in the working folder.
std::string FolderOf(const std::string& path);
// The names of one folder by the case they take ignoring the ASCII letters' case: the system's
// half lists a folder into them and keeps them as the folder changes.
using CaseNames = std::unordered_multimap<std::string, std::string>;
void KeepFolderName(CaseNames& names, std::string_view name);
void ForgetFolderName(CaseNames& names, std::string_view name);
// A name of the folder that names no file exactly becomes the one name that equals it ignoring
// case, when there is one. The exact name, when the folder holds it (a dangling link), is the one
// it names, as ever. False, with the failure, when several match and none exactly.
bool MatchIgnoringCase(const CaseNames& names, std::string& name);
size_t CaseVariantCount(const CaseNames& names, std::string_view name);  // the name itself included
std::string TurnedCase(std::string_view name);  // every ASCII letter in the other case

// What a file that exists under a name is, as far as its replacement goes.
struct FileFacts {
    bool link;       // a symbolic link, judged as itself
    bool regular;    // a regular file
    bool read_only;  // no write permission for anyone: DOS's read-only attribute
    FileIdentity identity;
};
// Why a file that exists may not be replaced by a new one, or nullptr when it may.
const char* RefusalOf(const FileFacts& facts, FileIdentity keep);

constexpr size_t TemporaryRandomLength = 6;  // the random letters that end a temporary's name
// A hidden name beside the file's own, ".NAME." and a letter for each random byte.
std::string TemporaryNameFor(const std::string& path, const uint8_t (&random)[TemporaryRandomLength]);
// The name in the code page of the file that `path` reached for the name given (as
// `given_path`): the given name itself unless a case variant was taken.
std::string FoundName(std::string_view given, const std::string& given_path, const std::string& path);
