#include "cli/picture_check.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>
#include "pc/files.h"
#include "picture/png_writer.h"
#include "show/show_picture.h"

static std::vector<uint8_t> Row;  // one decoded row; its memory kept from picture to picture
static RgbImage ShownImage;       // the picture to show, once decoded whole; empty when none is

// Room for the picture's pixels as red, green, blue; false, with the failure, where there is none.
static bool MakeShownImage(const PcxPicture& picture, PictureCheck& check) {
    ShownImage = {int(picture.width), int(picture.height), {}};
    try {
        ShownImage.bytes.resize(size_t(picture.width) * picture.height * 3);
    } catch (const std::bad_alloc&) {
        ShownImage = {};
        check.show_failure = std::string("not shown: ") + std::strerror(ENOMEM);
        return false;
    }
    return true;
}

// A PNG being written of the picture, and where to.
struct PngFile {
    PngWriter writer;
    int handle = -1;
    FILE* stream = nullptr;
    bool whole = false;  // every write so far went through
};

// The PNG replaces any older one of its name whole, as the report does, and never the picture
// nor a file this run wrote for another picture; false, with the failure, when it cannot be
// started. The name becomes the one found on the disk. Of pictures that only the case tells
// apart, each keeps a PNG of its own name, as its report.
static bool StartPngFile(const PictureStep& step, const PcxPicture& picture, const CheckOptions& options,
                         PictureCheck& check, PngFile& png) {
    FileIdentity existing {};
    bool exact_case = HasCaseVariant(step.picture_name);
    CheckReplaceable(check.png_name, step.picture, exact_case, existing);
    if (IoResult() != 0) return false;
    std::string refusal = WrittenForAnother(step, check.png_name, existing, "PNG");
    if (!refusal.empty()) {
        check.png_failure = "not written: " + refusal;
        return false;
    }
    png.handle = CreateTextFile(check.png_name, step.picture, exact_case);
    if (IoResult() != 0) return false;
    png.stream = OpenFileStream(png.handle);
    PngChoices choices {.square_blocks = options.png_square};
    png.whole = png.stream != nullptr && StartPng(png.writer, png.stream, picture, check.shape.aspect, choices);
    return true;
}

static void FinishPngFile(const PictureStep& step, PictureCheck& check, PngFile& png) {
    FileIdentity written {};
    png.whole = png.whole && check.read_failure.empty();
    if (png.stream != nullptr) CloseFileStream(png.stream, FinishPng(png.writer, png.stream) && png.whole);
    CloseTextFile(png.handle, written);
    check.png_written = IoResult() == 0;
    if (check.png_written) KeepWrittenFile(step, check.png_name, written);
}

static void KeepFacts(const PcxPicture& picture, PictureCheck& check) {
    check.width = picture.width;
    check.height = picture.height;
    check.colours = picture.colours;
    check.channels = picture.channels;
    check.palette_kind = picture.palette_kind;
    check.findings = picture.findings;
    check.intact = picture.intact;
}

// Every row once, into the PNG and the picture to show as they want it; the rows a damage left
// out are the picture's zeros in both.
static void DecodeRows(PcxPicture& picture, PngFile* png, bool show) {
    if (png == nullptr && !show) {
        while (NextPictureRow(picture, nullptr)) {}  // the check alone: the data, not the pixels
        return;
    }
    Row.resize(size_t(picture.width) * picture.channels);
    uint8_t* rgb = show ? ShownImage.bytes.data() : nullptr;
    while (NextPictureRow(picture, Row.data())) {
        if (png != nullptr) png->whole = png->whole && WritePngRow(png->writer, Row.data());
        if (rgb != nullptr) RowToRgb(picture, Row.data(), rgb);
        if (rgb != nullptr) rgb += size_t(picture.width) * 3;
    }
}

PictureCheck CheckPicture(const PictureStep& step, const StepOptions& step_options, const CheckOptions& options) {
    PictureCheck check {};
    PcxPicture picture;
    ShownImage = {};
    check.checked = true;
    check.refusal = OpenReadPicture(picture, options.palette);
    check.palette_misfit = PaletteOverrideMisfit(options.palette, step.header.bits_per_pixel, step.header.planes);
    check.shape = PicturePixelShape(step.header);
    check.layout = picture.layout;
    if (!check.refusal.empty()) {
        check.read_failure = CloseReadPicture();
        return check;
    }
    PngFile png;
    bool writes_png = options.write_png && StepWritesFiles(step, step_options);
    if (writes_png) check.png_name = WrittenFileName(step, step_options, "PNG");
    bool png_started = writes_png && StartPngFile(step, picture, options, check, png);
    if (writes_png && !png_started && check.png_failure.empty()) check.png_failure = "not written: " + IoFailureReason;
    bool show = options.show && MakeShownImage(picture, check);
    DecodeRows(picture, png_started ? &png : nullptr, show);
    check.read_failure = CloseReadPicture();
    if (png_started) FinishPngFile(step, check, png);
    // a picture not read whole has no PNG, which its own failure tells
    if (png_started && !check.png_written && check.read_failure.empty()) check.png_failure = "not written: " + IoFailureReason;
    KeepFacts(picture, check);
    return check;
}

void ShowCheckedPicture(const PictureStep& step) {
    if (ShownImage.bytes.empty()) return;
    std::fflush(stdout);  // the report's lines go first: the picture is written to the descriptor
    ShowPicture(ShownImage, PicturePixelShape(step.header).aspect);
}

std::string CheckFailure(const PictureCheck& check) {
    if (!check.read_failure.empty()) return "cannot read: " + check.read_failure;
    if (!check.refusal.empty()) return "not decoded: " + check.refusal;
    for (const PcxFinding& finding : check.findings)
        if (finding.damage) return "damaged: " + finding.text;
    return "";
}

static std::string ColoursText(const PictureCheck& check) {
    if (check.colours > 0) return std::to_string(check.colours) + " colours";
    return check.channels == 4 ? "RGBA" : "RGB";
}

std::string CheckLine(const PictureCheck& check) {
    std::string failure = CheckFailure(check);
    if (!failure.empty()) return "Picture: " + failure;
    return "Picture: " + std::to_string(check.width) + "x" + std::to_string(check.height) + ", " +
           ColoursText(check) + ", pixels " + check.shape.text + ", intact";
}
