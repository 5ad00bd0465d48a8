#include "report/picture_read.h"
#include <algorithm>
#include <cstring>
#include <vector>

FileIdentity PictureIdentity;

static int KeptHandle = -1;   // the file kept for the decode: the picture, or standard input's copy; -1 for none
static bool KeptOwned;        // the read opened it, and closes it: not standard input, nor a caller's file
static uint64_t KeptStart;    // where the picture's first byte stands in it
static uint64_t KeptSize;     // the picture's bytes from there, as far as its header can use them and one more
static PcxHeader KeptHeader;  // the header as read, and how many of its bytes the file held
static size_t KeptHeaderBytes;
static std::string ReadFailure;     // why a read of the kept file failed, or ""
static std::vector<uint8_t> Window;  // the decoder's window on the file, kept from picture to picture

// Large enough that a read costs little beside the decode of its bytes, small enough that they
// are still in the cache when decoded.
constexpr size_t WindowBytes = 256 * 1024;

static void CloseKeptFile() {
    if (KeptHandle >= 0 && KeptOwned) CloseFile(KeptHandle);
    KeptHandle = -1;
}

// The picture's bytes from start on, size of them in the file, as far as its header can use them
// and one more, which tells that the file goes on.
static void KeepSpan(int handle, bool owned, uint64_t start, uint64_t size) {
    uint64_t usable = PcxBytesUsable(reinterpret_cast<const uint8_t*>(&KeptHeader)) + 1;
    KeptHandle = handle;
    KeptOwned = owned;
    KeptStart = start;
    KeptSize = std::max<uint64_t>(KeptHeaderBytes, std::min(size, usable));
}

// Keeps the file whose header was read for its decode: a regular file from where its header
// began, anything else through a copy. False, with the failure, where no copy was made.
static bool KeepFile(int handle, bool owned) {
    uint64_t size = 0, at = 0;
    if (RegularFilePlace(handle, size, at)) {
        uint64_t start = at - std::min<uint64_t>(at, KeptHeaderBytes);
        KeepSpan(handle, owned, start, size - std::min(size, start));
        return true;
    }
    uint64_t usable = PcxBytesUsable(reinterpret_cast<const uint8_t*>(&KeptHeader)) + 1;
    Window.resize(WindowBytes);
    int spool = SpoolToFile(handle, reinterpret_cast<const uint8_t*>(&KeptHeader), KeptHeaderBytes, usable, Window);
    if (spool < 0 || !RegularFilePlace(spool, size, at)) return false;
    KeepSpan(spool, true, 0, size);
    return true;
}

static int OpenPicture(const PictureSource& source, std::string& found_name) {
    found_name = source.name;
    PictureIdentity = {};
    if (source.from_input) return StandardInputHandle;
    int handle = OpenExistingFile(source.name, found_name, PictureIdentity);
    return IoResult() == 0 ? handle : -1;
}

bool ReadPcxHeader(const PictureSource& source, PcxHeader& header, std::string& found_name, size_t& bytes_read) {
    CloseKeptFile();
    IoResult();  // a decode left unfinished is no failure of this read
    std::memset(&header, 0, sizeof header);
    bytes_read = KeptHeaderBytes = 0;
    int handle = OpenPicture(source, found_name);
    if (handle < 0) return false;
    bytes_read = KeptHeaderBytes = ReadFileBytes(handle, reinterpret_cast<uint8_t*>(&header), sizeof header);
    KeptHeader = header;
    bool picture = bytes_read == sizeof header && header.manufacturer == PcxManufacturer;
    bool kept = source.whole && picture && LastIoResult == 0 && KeepFile(handle, !source.from_input);
    if (!source.from_input && !kept) CloseFile(handle);
    return IoResult() == 0;
}

bool ReadPictureSpan(int handle, uint64_t start, uint64_t size, PcxHeader& header) {
    CloseKeptFile();
    IoResult();
    std::memset(&header, 0, sizeof header);
    size_t count = size_t(std::min<uint64_t>(size, sizeof header));
    KeptHeaderBytes = ReadFileBytesAt(handle, start, reinterpret_cast<uint8_t*>(&header), count);
    KeptHeader = header;
    if (IoResult() != 0) return false;
    bool picture = KeptHeaderBytes == sizeof header && header.manufacturer == PcxManufacturer;
    if (picture) KeepSpan(handle, false, start, size);
    return true;
}

// The bytes the decoder wants, as many as the window holds: none where a read failed, which the
// decoder takes for the file's end.
static void HandWindow(PcxPicture& picture) {
    size_t count = size_t(std::min<uint64_t>(Window.size(), KeptSize - picture.wanted_at));
    size_t got = ReadFileBytesAt(KeptHandle, KeptStart + picture.wanted_at, Window.data(), count);
    if (IoResult() != 0 && ReadFailure.empty()) ReadFailure = IoFailureReason;
    SetPcxWindow(picture, Window.data(), got);
}

std::string OpenReadPicture(PcxPicture& picture, const PaletteOverride& override) {
    ReadFailure.clear();
    Window.resize(WindowBytes);
    uint64_t size = KeptHandle >= 0 ? KeptSize : KeptHeaderBytes;
    uint8_t last[PcxTailSize];
    bool has_last = KeptHandle >= 0 && size >= sizeof(PcxHeader) + PcxTailSize;
    if (has_last) {
        size_t got = ReadFileBytesAt(KeptHandle, KeptStart + size - PcxTailSize, last, PcxTailSize);
        if (IoResult() != 0 && ReadFailure.empty()) ReadFailure = IoFailureReason;
        has_last = got == PcxTailSize;
        size -= PcxTailSize - got;  // a file cut since it was opened ends sooner
    }
    PcxFileView ends {reinterpret_cast<const uint8_t*>(&KeptHeader), has_last ? last : nullptr, size};
    std::string refused = OpenPcxPicture(ends, picture, override);
    while (refused.empty() && picture.wants_bytes) {
        HandWindow(picture);
        ReachPcxRows(picture);
    }
    return refused;
}

bool NextPictureRow(PcxPicture& picture, uint8_t* pixels) {
    while (!NextPcxRow(picture, pixels)) {
        if (!picture.wants_bytes) return false;
        HandWindow(picture);
    }
    return true;
}

std::string CloseReadPicture() {
    CloseKeptFile();
    if (IoResult() != 0 && ReadFailure.empty()) ReadFailure = IoFailureReason;
    return ReadFailure;
}
