#include "report/picture_read.h"
#include <algorithm>
#include <cstring>

FileIdentity PictureIdentity;
bool PictureIsDcx;
std::vector<DcxPage> PicturePages;
uint64_t PictureSize;
std::string PictureReadFailure;

static int SourceHandle = -1;  // the file kept: the picture's, standard input, or a caller's; -1 for none
static bool SourceOwned;       // the read opened it, and closes it
static bool SourceRegular;     // a regular file, read at offsets from SourceStart
static uint64_t SourceStart;   // where the picture's first byte stands in it
static uint64_t SourceSize;    // its bytes from there, when the read began
static int Spool = -1;         // a pipe's PictureSize bytes, copied into a file with no name; -1 for none
static PcxHeader KeptHeader;   // the header as read, and how many of its bytes the file held
static size_t KeptHeaderBytes;
static uint64_t PartAt, PartSize;  // the bytes the decoder reads: the picture's, or a DCX page's
static uint64_t ReadOnAt;          // ReadFileOn's next byte, from the picture's first
static std::vector<uint8_t> Window;  // the decoder's window on the file, and the copy's piece

// Large enough that a read costs little beside the decode of its bytes, small enough that they
// are still in the cache when decoded.
constexpr size_t WindowBytes = 256 * 1024;

static const uint8_t* HeaderBytes() { return reinterpret_cast<const uint8_t*>(&KeptHeader); }

void ClosePicture() {
    if (Spool >= 0) CloseFile(Spool);
    if (SourceHandle >= 0 && SourceOwned) CloseFile(SourceHandle);
    Spool = SourceHandle = -1;
    SourceRegular = false;
    PictureSize = std::min<uint64_t>(PictureSize, KeptHeaderBytes);  // the header, which is in memory
}

size_t ReadPictureBytesAt(uint64_t at, uint8_t* buffer, size_t count) {
    if (at >= PictureSize) return 0;
    count = size_t(std::min<uint64_t>(count, PictureSize - at));
    if (SourceRegular) return ReadFileBytesAt(SourceHandle, SourceStart + at, buffer, count);
    if (Spool >= 0) return ReadFileBytesAt(Spool, at, buffer, count);
    std::memcpy(buffer, HeaderBytes() + at, count);
    return count;
}

// The read holds the file as far as limit: a regular file where it is, a pipe copied on. False,
// with the failure, where a copy could not be made.
static bool HoldAsFarAs(uint64_t limit) {
    if (SourceRegular) {
        PictureSize = std::max<uint64_t>(KeptHeaderBytes, std::min(SourceSize, limit));
        return true;
    }
    Window.resize(WindowBytes);
    if (Spool < 0) Spool = MakeSpool(HeaderBytes(), KeptHeaderBytes);
    return Spool >= 0 && SpoolOn(Spool, SourceHandle, PictureSize, limit, Window);
}

// Whether the header read is a picture's, which a whole read goes on with.
static bool HeaderIsPicture() { return KeptHeaderBytes == sizeof KeptHeader && KeptHeader.manufacturer == PcxManufacturer; }

// A DCX file: its list of pages whole, then as far as the page that begins last can use the file,
// with one byte more; its pages from its list.
static bool HoldDcxFile() {
    PictureIsDcx = true;
    if (!HoldAsFarAs(DcxListSize)) return false;
    std::vector<uint8_t> list(size_t(std::min<uint64_t>(PictureSize, DcxListSize)));
    list.resize(ReadPictureBytesAt(0, list.data(), list.size()));
    uint64_t last = LastDcxOffset(list.data(), list.size());
    if (LastIoResult != 0 || !HoldAsFarAs(last + sizeof(PcxHeader))) return false;
    uint8_t header[sizeof(PcxHeader)];
    bool whole = PictureSize == last + sizeof header && ReadPictureBytesAt(last, header, sizeof header) == sizeof header;
    if (whole && !HoldAsFarAs(last + PcxBytesUsable(header) + 1)) return false;
    PicturePages = ReadDcxPages(list.data(), size_t(PictureSize));
    return LastIoResult == 0;
}

// Keeps the file whose header was read for what the source asks of it next: a regular file where
// it is, a pipe copied as far as the decode can use it (not at all for its digests alone). Nothing
// is kept of a file neither asks anything more of.
static void KeepFile(int handle, const PictureSource& source) {
    bool dcx = source.pages && IsDcx(HeaderBytes(), KeptHeaderBytes);
    bool decoded = source.whole && HeaderIsPicture();
    SourceHandle = handle;
    SourceOwned = !source.from_input;
    if (!dcx && !decoded && !source.kept_open) return ClosePicture();
    uint64_t size = 0, at = 0;
    SourceRegular = RegularFilePlace(handle, size, at);
    SourceStart = SourceRegular ? at - std::min<uint64_t>(at, KeptHeaderBytes) : 0;
    SourceSize = size - std::min(size, SourceStart);
    if (dcx) HoldDcxFile();
    else if (decoded) HoldAsFarAs(PcxBytesUsable(HeaderBytes()) + 1);
}

static int OpenPicture(const PictureSource& source, std::string& found_name) {
    found_name = source.name;
    PictureIdentity = {};
    if (source.from_input) return StandardInputHandle;
    int handle = OpenExistingFile(source.name, found_name, PictureIdentity);
    return IoResult() == 0 ? handle : -1;
}

// No file kept, nothing of one held.
static void StartRead(PcxHeader& header) {
    ClosePicture();
    IoResult();  // a decode left unfinished is no failure of this read
    std::memset(&header, 0, sizeof header);
    std::memset(&KeptHeader, 0, sizeof KeptHeader);
    KeptHeaderBytes = 0;
    PictureSize = ReadOnAt = 0;
    PictureIsDcx = false;
    PicturePages.clear();
}

bool ReadPcxHeader(const PictureSource& source, PcxHeader& header, std::string& found_name, size_t& bytes_read) {
    StartRead(header);
    bytes_read = 0;
    int handle = OpenPicture(source, found_name);
    if (handle < 0) return false;
    bytes_read = KeptHeaderBytes = ReadFileBytes(handle, reinterpret_cast<uint8_t*>(&KeptHeader), sizeof KeptHeader);
    header = KeptHeader;
    PictureSize = KeptHeaderBytes;
    if (LastIoResult == 0) KeepFile(handle, source);
    else if (!source.from_input) CloseFile(handle);
    return IoResult() == 0;
}

bool ReadPictureSpan(int handle, uint64_t start, uint64_t size, PcxHeader& header) {
    StartRead(header);
    size_t count = size_t(std::min<uint64_t>(size, sizeof KeptHeader));
    KeptHeaderBytes = ReadFileBytesAt(handle, start, reinterpret_cast<uint8_t*>(&KeptHeader), count);
    header = KeptHeader;
    PictureSize = KeptHeaderBytes;
    if (IoResult() != 0) return false;
    SourceHandle = handle;
    SourceOwned = false;
    SourceRegular = true;
    SourceStart = start;
    SourceSize = size;
    if (HeaderIsPicture()) HoldAsFarAs(PcxBytesUsable(HeaderBytes()) + 1);
    return true;
}

// Up to count of the decoded part's bytes from offset at; a failed read gives none, and is told.
static size_t ReadPart(uint64_t at, uint8_t* buffer, size_t count) {
    count = size_t(std::min<uint64_t>(count, PartSize - std::min(at, PartSize)));
    size_t got = ReadPictureBytesAt(PartAt + at, buffer, count);
    if (IoResult() != 0 && PictureReadFailure.empty()) PictureReadFailure = IoFailureReason;
    return got;
}

// The bytes the decoder wants, as many as the window holds: none where a read failed, which the
// decoder takes for the file's end.
static void HandWindow(PcxPicture& picture) {
    size_t got = ReadPart(picture.wanted_at, Window.data(), Window.size());
    SetPcxWindow(picture, Window.data(), got);
}

std::string OpenReadPicturePart(uint64_t at, uint64_t size, PcxPicture& picture, const PaletteOverride& override) {
    PictureReadFailure.clear();
    Window.resize(WindowBytes);
    PartAt = at;
    PartSize = std::min(size, PictureSize - std::min(at, PictureSize));
    uint8_t head[sizeof(PcxHeader)], tail[PcxTailSize];
    size_t head_bytes = ReadPart(0, head, sizeof head);
    uint64_t bytes = head_bytes < sizeof head ? head_bytes : PartSize;  // a file cut since it was opened ends sooner
    bool has_tail = bytes >= sizeof head + PcxTailSize;
    if (has_tail) {
        size_t got = ReadPart(bytes - PcxTailSize, tail, PcxTailSize);
        has_tail = got == PcxTailSize;
        bytes -= PcxTailSize - got;
    }
    std::string refused = OpenPcxPicture(PcxFileView {head, has_tail ? tail : nullptr, bytes}, picture, override);
    while (refused.empty() && picture.wants_bytes) {
        HandWindow(picture);
        ReachPcxRows(picture);
    }
    return refused;
}

std::string OpenReadPicture(PcxPicture& picture, const PaletteOverride& override) {
    return OpenReadPicturePart(0, PictureSize, picture, override);
}

bool NextPictureRow(PcxPicture& picture, uint8_t* pixels) {
    while (!NextPcxRow(picture, pixels)) {
        if (!picture.wants_bytes) return false;
        HandWindow(picture);
    }
    return true;
}

size_t ReadFileOn(uint8_t* buffer, size_t count) {
    size_t got = 0;
    if (SourceRegular) got = ReadFileBytesAt(SourceHandle, SourceStart + ReadOnAt, buffer, count);
    else if (ReadOnAt < PictureSize) got = ReadPictureBytesAt(ReadOnAt, buffer, count);
    else if (SourceHandle >= 0) got = ReadFileBytes(SourceHandle, buffer, count);
    ReadOnAt += got;
    return got;
}
