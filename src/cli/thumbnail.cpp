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
#include "picture/dcx_file.h"
#include "picture/pcx_header.h"
#include "picture/pcx_picture.h"
#include "picture/png_writer.h"
#include "report/main_flow.h"
#include "report/picture_read.h"
#include "report/picture_step.h"
#include "cli/system.h"

static std::vector<uint8_t> Row;     // a decoded row, as the decoder gives it
static std::vector<uint8_t> Rgb;     // that row in red, green and blue
static std::vector<uint8_t> Scaled;  // a row of the thumbnail
static std::string FailureLine;      // the line that says why the thumbnail failed; "" while none did

// Where the picture is in its file, as offsets of the file's bytes.
struct PictureSpan {
    uint64_t start, size;
};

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

// The picture a thumbnail shows, in a file of that size: a PCX file is one picture from its first
// byte; a DCX file shows its first page, from where its list says it begins to where the next
// readable page does. NoPicture for a DCX file whose first page cannot be read.
static ThumbnailEnd FirstPicture(const char* path, int handle, uint64_t file_size, PictureSpan& span) {
    span = {0, file_size};
    uint8_t list[DcxListSize];
    size_t wanted = size_t(std::min<uint64_t>(file_size, sizeof list));
    if (ReadFileBytesAt(handle, 0, list, wanted) != wanted) return Failed(path, "cannot read: " + IoFailureReason);
    if (!IsDcx(list, wanted)) return ThumbnailEnd::Opened;
    std::vector<DcxPage> pages = ReadDcxPages(list, file_size);  // the list is within its first bytes
    if (pages.empty() || !pages.front().readable) return ThumbnailEnd::NoPicture;
    span = {pages.front().offset, pages.front().size};
    return ThumbnailEnd::Opened;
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

// The picture opened through the one read of its file, its palette found.
static ThumbnailEnd OpenPicture(const PictureFile& file, PcxPicture& picture, PcxHeader& header) {
    if (!ReadPictureSpan(file.handle, file.span.start, file.span.size, header))
        return Failed(file.path, "cannot read: " + IoFailureReason);
    bool opened = OpenReadPicture(picture, {}).empty() && !picture.raster_cut;  // a cut raster: no need to read it again
    return opened ? ThumbnailEnd::Opened : ThumbnailEnd::NoPicture;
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
// they complete written. False when the picture is not whole (a read that failed ends it too).
static bool ScaleRows(PcxPicture& picture, RowScaling& scaling, ThumbnailPng& png) {
    Row.resize(size_t(picture.width) * picture.channels);
    Rgb.resize(size_t(picture.width) * 3);
    Scaled.resize(size_t(scaling.width) * 3);
    for (unsigned y = 0; y < picture.height; ++y) {
        bool taken = int(y) == NextSourceRow(scaling);
        if (!NextPictureRow(picture, taken ? Row.data() : nullptr) || !picture.intact) return false;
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
    else CloseOutputFile(handle, named);
    return IoResult() == 0;
}

// The opened picture's thumbnail, scaled as its rows are read and written once it proved whole.
static ThumbnailEnd ScaleThumbnail(PcxPicture& picture, const PcxHeader& header, FileIdentity identity, int size,
                                   const char* out_path) {
    GridSize thumbnail = ThumbnailSizeFor(picture, ThumbnailShape(header), size);
    RowScaling scaling;
    StartRowScaling(scaling, Scaling::ByArea, int(picture.width), int(picture.height), thumbnail.width, thumbnail.height);
    ThumbnailPng png;
    if (!StartThumbnailPng(thumbnail, png)) return Failed(out_path, std::string("not written: ") + std::strerror(errno));
    bool scaled = ScaleRows(picture, scaling, png);
    bool made = FinishThumbnailPng(png);
    ThumbnailEnd end = scaled ? ThumbnailEnd::Written : ThumbnailEnd::NoPicture;
    if (end == ThumbnailEnd::Written && !made) end = Failed(out_path, std::string("not written: ") + std::strerror(ENOMEM));
    if (end == ThumbnailEnd::Written && !WriteThumbnailFile(out_path, identity, png)) end = Failed(out_path, "not written: " + IoFailureReason);
    std::free(png.bytes);
    return end;
}

// A read of the file that failed on the way is told, whatever it left of the picture.
static ThumbnailEnd MakeThumbnail(const PictureFile& file, FileIdentity identity, int size, const char* out_path) {
    PcxPicture picture;
    PcxHeader header {};
    ThumbnailEnd end = OpenPicture(file, picture, header);
    if (end == ThumbnailEnd::Opened) end = ScaleThumbnail(picture, header, identity, size, out_path);
    std::string unread = PictureReadFailure;
    ClosePicture();  // the caller's file stays open: it closes it
    if (!unread.empty() && end != ThumbnailEnd::Failed) end = Failed(file.path, "cannot read: " + unread);
    return end;
}

// The picture file opened, and its thumbnail made.
static ThumbnailEnd MakeThumbnailOf(const char* picture_path, int size, const char* out_path) {
    FileIdentity identity {};
    int handle = OpenSystemPath(picture_path, identity);
    if (handle < 0) return Failed(picture_path, "cannot open: " + IoFailureReason);
    uint64_t file_size = 0;
    PictureSpan span {};
    ThumbnailEnd end = FileSizeOf(handle, file_size) ? FirstPicture(picture_path, handle, file_size, span)
                                                     : Failed(picture_path, "cannot read: " + IoFailureReason);
    if (end == ThumbnailEnd::Opened) end = MakeThumbnail({picture_path, handle, span}, identity, size, out_path);
    CloseFile(handle);
    IoResult();  // a file opened for reading only: its close fails nothing that was written
    return end;
}

int WriteThumbnail(int size, const char* picture_path, const char* out_path) {
    StartFileServices();
    FailureLine.clear();
    ThumbnailEnd end = MakeThumbnailOf(picture_path, size, out_path);
    if (end == ThumbnailEnd::Failed) std::fprintf(stderr, "%s\n", FailureLine.c_str());
    return end == ThumbnailEnd::Written ? 0 : FailureExitCode;
}
