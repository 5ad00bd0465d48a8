// The DOS rules of the file services, the same on every system: the failure of the last step,
// names found whatever the case of their ASCII letters, which existing file a new one may
// replace, and the hidden name of a file that is not yet whole; and what reads a file to its end
// and closes a stream with the C library's calls alone, the same on every system too.
#include "pc/files.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>
#include <unordered_map>
#include "pc/codepage.h"

uint16_t LastIoResult;
std::string IoFailureReason;
uint16_t IoFailureCode;

uint16_t IoResult() {
    uint16_t result = LastIoResult;
    LastIoResult = 0;
    return result;
}

// A later failure overwrites one still pending; IoResult clears only LastIoResult, so the code and
// reason outlast the query.
void FailFileStep(uint16_t code, const std::string& reason) {
    LastIoResult = code;
    IoFailureCode = code;
    IoFailureReason = reason;
}

void FailWithErrno(uint16_t code) { FailFileStep(code, std::strerror(errno)); }

const char NotRegularFile[] = "not a regular file";

std::string FolderOf(const std::string& path) { return path.substr(0, NameStart(path)); }

static std::string FoldedCase(std::string_view name) {
    std::string folded(name);
    for (char& byte : folded) byte = LowerAscii(byte);
    return folded;
}

void KeepFolderName(CaseNames& names, std::string_view name) {
    std::string folded = FoldedCase(name);
    auto [first, last] = names.equal_range(folded);
    // A name can arrive twice, from the folder's listing and from its change watch; a second copy
    // would make MatchIgnoringCase count one file as two.
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second == name) return;
    }
    names.emplace(folded, name);
}

void ForgetFolderName(CaseNames& names, std::string_view name) {
    auto [first, last] = names.equal_range(FoldedCase(name));
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second == name) {
            // Only the exact spelling goes, its case variants stay; the erase invalidates entry,
            // so the loop must end here.
            names.erase(entry);
            return;
        }
    }
}

// No match at all is also true, with name unchanged: TakeCaseVariant tells that from a variant
// found by comparing the paths.
bool MatchIgnoringCase(const CaseNames& names, std::string& name) {
    auto [first, last] = names.equal_range(FoldedCase(name));
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second == name) return true;
    }
    size_t count = size_t(std::distance(first, last));
    if (count > 1) {
        FailFileStep(FileNotFound, "ambiguous: " + std::to_string(count) + " files match ignoring case");
        return false;
    }
    if (count == 1) name = first->second;
    return true;
}

size_t CaseVariantCount(const CaseNames& names, std::string_view name) { return names.count(FoldedCase(name)); }

std::string TurnedCase(std::string_view name) {
    std::string turned(name);
    for (char& byte : turned) byte = LowerAscii(byte) != byte ? LowerAscii(byte) : UpperAscii(byte);
    return turned;
}

const char* RefusalOf(const FileFacts& facts, FileIdentity keep) {
    // The link test comes first, since a link judged as itself is not regular either and would get
    // the vaguer reason.
    if (facts.link) return "symbolic link";
    if (!facts.regular) return NotRegularFile;
    if (facts.read_only) return "read-only file";  // the DOS attribute, even for root
    if (facts.identity.device == keep.device && facts.identity.inode == keep.inode) return "it is the picture itself";
    return nullptr;
}

std::string TemporaryNameFor(const std::string& path, const uint8_t (&random)[TemporaryRandomLength]) {
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string folder = FolderOf(path);
    std::string name = folder + "." + path.substr(folder.size()) + ".";
    // The size less 1 leaves out the closing NUL, so 62 letters remain: byte 200 gives index 14,
    // 'O'.
    for (uint8_t byte : random) name += Letters[byte % (sizeof Letters - 1)];
    return name;
}

std::string FoundName(std::string_view given, const std::string& given_path, const std::string& path) {
    std::string found;
    // A name that PcFileName cannot turn back also falls back to the one given.
    if (path == given_path || !PcFileName(path, found)) return std::string(given);
    return found;
}

// Room for a file larger than the memory fails the read as the system would fail it, instead of
// ending the program (a build without exceptions, the page's, never reads a file whole).
static bool MadeRoom(std::vector<uint8_t>& bytes, uint64_t size) {
    if (size > bytes.max_size()) {
        bytes = {};
        errno = ENOMEM;
        return false;
    }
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

// A regular file is asked for a byte more than it holds from here, so that the read that ends
// short proves the end; one that grew meanwhile, and a pipe, are read on in pieces that double.
bool ReadRestOfFile(int handle, std::vector<uint8_t>& bytes, uint64_t most) {
    constexpr uint64_t FirstPiece = 65536;  // for a pipe, whose size is not known
    long long left = BytesLeftIn(handle);
    uint64_t piece = left >= 0 ? uint64_t(left) + 1 : FirstPiece;
    while (bytes.size() < most) {
        size_t had = bytes.size();
        piece = std::min<uint64_t>(piece, most - had);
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
        if (got < piece) break;
        piece = bytes.size();
    }
    return true;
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

void WriteTextLines(int handle, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) (text += line) += "\r\n";
    WriteFileBytes(handle, text);
}
