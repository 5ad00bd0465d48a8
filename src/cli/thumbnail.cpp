#include "cli/thumbnail.h"
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "graphics/scaling.h"
#include "pc/codepage.h"
#include "pc/files.h"
#include "picture/pcx_header.h"
#include "picture/pcx_picture.h"
#include "picture/png_writer.h"
#include "report/main_flow.h"
#include "report/picture_step.h"
#include "cli/system.h"

// The decoder takes its raster from this window over the file, moved on before a row could reach
// past it: the most a row takes is two bytes for each of its bytes, four planes of 65535.
constexpr size_t WindowSize = size_t(1) << 20;
static_assert(WindowSize >= 2 * 4 * 65535);

static std::vector<uint8_t> Window;
static uint8_t Tail[PcxTailSize];    // the picture's last bytes, where a 256-colour palette is
static std::vector<uint8_t> Row;     // a decoded row, as the decoder gives it
static std::vector<uint8_t> Rgb;     // that row in red, green and blue
static std::vector<uint8_t> Scaled;  // a row of the thumbnail
static std::string FailureLine;      // the line that says why the thumbnail failed; "" while none did

// Where the picture is in its file, as offsets of the file's bytes.
struct PictureSpan {
    uint64_t start, size;
};

// The picture a thumbnail shows, of a file of that size: a PCX file is one picture from its first
// byte. A DCX file holds pages, and shows its first, from where its first offset points up to the
// second's: a reader of DCX gives that span here, and everything after takes it as it is.
static PictureSpan FirstPicture(uint64_t file_size) { return {0, file_size}; }

struct PictureFile {
    const char* path;
    int handle;
    PictureSpan span;
};

// How far a thumbnail got: its picture opened, so far; written; not, for a file that is no picture
// whole, which nothing is said of; or not, for a failure that FailureLine tells.
enum class ThumbnailEnd { Opened, Written, NoPicture, Failed };

// A failure, told as the failure of the file named; any file step's failure pending is taken.
static ThumbnailEnd Failed(const char* name, const std::string& failure) {
    FailureLine = FailureMessage(name, failure);
    IoResult();
    return ThumbnailEnd::Failed;
}

int ThumbnailSizeOf(std::string_view text) {
    int size = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, size);
    if (error != std::errc() || stop != end || size < 1 || size > ThumbnailSizeMost) return 0;
    return size;
}

std::string ThumbnailUsageProblem(std::string_view size, int operands, int other_options) {
    if (other_options > 0) return "'--thumbnail' takes no other option";
    if (ThumbnailSizeOf(size) == 0)
        return "'--thumbnail' takes a SIZE of 1 to " + std::to_string(ThumbnailSizeMost) + ", not '" + PrintableText(size) + "'";
    if (operands != 2) return "'--thumbnail SIZE' takes a PICTURE and an OUT.PNG";
    return "";
}

// Up to count bytes of the picture from offset at, as far as it goes: the bytes read, false when
// the read failed (FailureLine says why).
static bool ReadPictureBytes(const PictureFile& file, uint64_t at, uint8_t* buffer, size_t count, size_t& got) {
    count = size_t(std::min<uint64_t>(count, file.span.size - std::min(at, file.span.size)));
    got = ReadFileBytesAt(file.handle, file.span.start + at, buffer, count);
    if (IoResult() == 0) return true;
    Failed(file.path, "cannot read: " + IoFailureReason);
    return false;
}

// The window from the next raster byte on, as far as it holds.
static bool MoveWindow(const PictureFile& file, PcxPicture& picture) {
    uint64_t at = PcxNextOffset(picture);
    size_t got = 0;
    if (!ReadPictureBytes(file, at, Window.data(), Window.size(), got)) return false;
    MovePcxWindow(picture, Window.data(), got, at);
    return true;
}

// The next row, decoded into pixels, or only read (pixels nullptr). False when the picture gives
// no more: its rows are all out, it is damaged, or the file could not be read (FailureLine says so).
static bool NextRow(const PictureFile& file, PcxPicture& picture, uint8_t* pixels) {
    if (PcxWindowShort(picture) && !MoveWindow(file, picture)) return false;
    return pixels != nullptr ? DecodePcxRow(picture, pixels) : SkipPcxRow(picture);
}

// A 256-colour palette right after a raster that goes on beyond the first window: the rows read
// once, without their pixels, tell where the raster ends. A picture that is cut there is none.
static ThumbnailEnd FindPaletteAfterRaster(const PictureFile& file, PcxPicture& picture) {
    PcxPicture scan = picture;
    while (NextRow(file, scan, nullptr)) {}
    if (!FailureLine.empty()) return ThumbnailEnd::Failed;
    if (scan.data_ended) return ThumbnailEnd::NoPicture;
    uint8_t after[PcxTailSize];
    size_t got = 0;
    if (!ReadPictureBytes(file, PcxNextOffset(scan), after, sizeof after, got)) return ThumbnailEnd::Failed;
    TakePaletteAfterRaster(picture, after, got, PcxNextOffset(scan));
    return MoveWindow(file, picture) ? ThumbnailEnd::Opened : ThumbnailEnd::Failed;
}

// The picture opened through the window over its first bytes, its palette found. A file that
// changed size while it was read is no picture whole.
static ThumbnailEnd OpenPicture(const PictureFile& file, PcxPicture& picture, PcxHeader& header) {
    uint64_t size = file.span.size;
    size_t tail_size = size_t(std::min<uint64_t>(size, PcxTailSize));
    size_t head = 0, tail = 0;
    if (!ReadPictureBytes(file, 0, Window.data(), Window.size(), head)) return ThumbnailEnd::Failed;
    if (!ReadPictureBytes(file, size - tail_size, Tail, tail_size, tail)) return ThumbnailEnd::Failed;
    if (head < std::min<uint64_t>(size, Window.size()) || tail < tail_size) return ThumbnailEnd::NoPicture;
    if (!OpenPcxWindow({Window.data(), head, size, Tail}, picture).empty()) return ThumbnailEnd::NoPicture;
    std::memcpy(&header, Window.data(), sizeof header);
    if (picture.palette_after_raster) return FindPaletteAfterRaster(file, picture);
    return ThumbnailEnd::Opened;
}

// The shape of the picture's pixel on its display: the one choice of it for the thumbnail.
static PixelAspect ThumbnailShape(const PcxHeader& header) { return PicturePixelShape(header).aspect; }

// The picture at its display's shape with none of its pixels lost (the side along which they are
// longer stretched), made smaller to fit size x size where it is larger.
static GridSize ThumbnailSizeFor(const PcxPicture& picture, PixelAspect shape, int size) {
    int64_t width = picture.width, height = picture.height;
    if (shape.num <= shape.den) height = (2 * height * shape.den + shape.num) / (2 * shape.num);
    else width = (2 * width * shape.num + shape.den) / (2 * shape.den);
    if (std::max(width, height) <= size) return {int(width), int(height)};
    return FitPicture(int(picture.width), int(picture.height), shape, {size, size}, 1, 1);
}

// The thumbnail's PNG, made in memory: OUT is touched only once the picture proved whole.
struct ThumbnailPng {
    PngWriter writer;
    FILE* stream = nullptr;  // over bytes, from OpenMemoryStream
    char* bytes = nullptr;
    size_t size = 0;
    bool whole = false;  // every write so far went through
};

static bool StartThumbnailPng(GridSize size, ThumbnailPng& png) {
    png.stream = OpenMemoryStream(&png.bytes, &png.size);
    png.whole = png.stream != nullptr && StartRgbPng(png.writer, png.stream, unsigned(size.width), unsigned(size.height));
    return png.stream != nullptr;
}

// The PNG's bytes complete; false when any write of them failed (no memory).
static bool FinishThumbnailPng(ThumbnailPng& png) {
    png.whole = FinishPng(png.writer, png.stream) && png.whole;
    return CloseMemoryStream(png.stream) && png.whole;
}

// Every row of the picture read in turn, those the scaling takes decoded, and each thumbnail row
// they complete written. False when the picture is not whole or the file could not be read.
static bool ScaleRows(const PictureFile& file, PcxPicture& picture, RowScaling& scaling, ThumbnailPng& png) {
    Row.resize(size_t(picture.width) * picture.channels);
    Rgb.resize(size_t(picture.width) * 3);
    Scaled.resize(size_t(scaling.width) * 3);
    for (unsigned y = 0; y < picture.height; ++y) {
        bool taken = int(y) == NextSourceRow(scaling);
        if (!NextRow(file, picture, taken ? Row.data() : nullptr)) return false;
        if (!taken) continue;
        RowToRgb(picture, Row.data(), Rgb.data());
        AddSourceRow(scaling, Rgb.data());
        while (NextScaledRow(scaling, Scaled.data())) png.whole = WritePngRow(png.writer, Scaled.data()) && png.whole;
    }
    return picture.intact;
}

// OUT holds the PNG whole, or is as it was. An empty file there is the temporary of the file
// manager that asked (XFCE's tumbler reads it through the handle it made it with): it is filled
// in place, and emptied again if that fails. Anything else is replaced by a new file, never
// through a link nor over the picture. False when it could not be written.
static bool WriteThumbnailFile(const char* out_path, FileIdentity picture, const ThumbnailPng& png) {
    int handle = OpenEmptyFile(out_path, picture);
    bool in_place = handle >= 0;
    if (!in_place) handle = CreateSystemPath(out_path, picture);
    if (handle < 0) return false;
    FILE* stream = OpenFileStream(handle);
    if (stream != nullptr) CloseFileStream(stream, std::fwrite(png.bytes, 1, png.size, stream) == png.size);
    FileIdentity named {};
    if (in_place) CloseFilledFile(handle);
    else CloseTextFile(handle, named);
    return IoResult() == 0;
}

static ThumbnailEnd MakeThumbnail(const PictureFile& file, FileIdentity identity, int size, const char* out_path) {
    PcxPicture picture;
    PcxHeader header {};
    ThumbnailEnd opened = OpenPicture(file, picture, header);
    if (opened != ThumbnailEnd::Opened) return opened;
    GridSize thumbnail = ThumbnailSizeFor(picture, ThumbnailShape(header), size);
    RowScaling scaling;
    StartRowScaling(scaling, int(picture.width), int(picture.height), thumbnail.width, thumbnail.height);
    ThumbnailPng png;
    if (!StartThumbnailPng(thumbnail, png)) return Failed(out_path, std::string("not written: ") + std::strerror(errno));
    bool scaled = ScaleRows(file, picture, scaling, png);
    bool made = FinishThumbnailPng(png);
    ThumbnailEnd end = !FailureLine.empty() ? ThumbnailEnd::Failed : scaled ? ThumbnailEnd::Written : ThumbnailEnd::NoPicture;
    if (end == ThumbnailEnd::Written && !made) end = Failed(out_path, std::string("not written: ") + std::strerror(ENOMEM));
    if (end == ThumbnailEnd::Written && !WriteThumbnailFile(out_path, identity, png)) end = Failed(out_path, "not written: " + IoFailureReason);
    std::free(png.bytes);
    return end;
}

// The picture file opened, and its thumbnail made.
static ThumbnailEnd MakeThumbnailOf(const char* picture_path, int size, const char* out_path) {
    FileIdentity identity {};
    int handle = OpenSystemPath(picture_path, identity);
    if (handle < 0) return Failed(picture_path, "cannot open: " + IoFailureReason);
    uint64_t file_size = 0;
    ThumbnailEnd end = FileSizeOf(handle, file_size)
                           ? MakeThumbnail({picture_path, handle, FirstPicture(file_size)}, identity, size, out_path)
                           : Failed(picture_path, "cannot read: " + IoFailureReason);
    CloseFile(handle);
    IoResult();  // a file opened for reading only: its close fails nothing that was written
    return end;
}

int WriteThumbnail(int size, const char* picture_path, const char* out_path) {
    StartFileServices();
    Window.resize(WindowSize);
    FailureLine.clear();
    ThumbnailEnd end = MakeThumbnailOf(picture_path, size, out_path);
    if (end == ThumbnailEnd::Failed) std::fprintf(stderr, "%s\n", FailureLine.c_str());
    return end == ThumbnailEnd::Written ? 0 : FailureExitCode;
}
