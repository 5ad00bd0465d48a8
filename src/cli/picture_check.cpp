#include "cli/picture_check.h"
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>
#include "graphics/palette.h"
#include "pc/files.h"
#include "picture/png_writer.h"
#include "show/show_picture.h"

static std::vector<uint8_t> Row;  // one decoded row; its memory kept from picture to picture
static std::vector<uint8_t> Rgb;  // that row as red, green, blue, for the show
static std::vector<uint8_t> Clear;  // and its pixels of the index shown transparent, 1 for each

// A picture scaled as its rows come, into the image it fills.
struct ScaledRows {
    RowScaling scaling;
    RgbImage image;
    int made = 0;  // its rows made so far
};

static void StartScaledRows(ScaledRows& rows, Scaling kind, const PcxPicture& picture, GridSize size, bool keeps_clear) {
    StartRowScaling(rows.scaling, kind, int(picture.width), int(picture.height), size.width, size.height, keeps_clear);
    size_t pixels = size_t(size.width) * size.height;
    rows.image = {size.width, size.height, std::vector<uint8_t>(pixels * 3), std::vector<uint8_t>(keeps_clear ? pixels : 0)};
    rows.made = 0;
}

static bool TakesRow(const ScaledRows& rows, unsigned y) { return NextSourceRow(rows.scaling) == int(y); }

static void AddRow(ScaledRows& rows, const uint8_t* rgb, const uint8_t* clear) {
    AddSourceRow(rows.scaling, rgb, clear);
    for (;;) {
        size_t first = size_t(rows.made) * rows.image.width;
        uint8_t* made_clear = rows.image.clear.empty() ? nullptr : rows.image.clear.data() + first;
        if (!NextScaledRow(rows.scaling, rows.image.bytes.data() + first * 3, made_clear)) return;
        rows.made++;
    }
}

// The picture to show, known to the terminal's plan before its rows come: scaled by area, and for
// a sixel terminal by nearest pixel too, until its colours are more than the terminal's registers
// (a palette of no more keeps its colours for certain), so that a picture of any size takes the
// memory of the picture as shown, twice at most. The index made transparent is shown as no
// colour, and takes a register of its own.
static bool Showing;           // a picture is to be shown: it was decoded
static int ShownTransparent;   // the palette index shown transparent; -1 none
static ShowPlan Plan;
static ScaledRows ByArea, ByNearest;
static bool AreaWanted, OwnColours;  // the scalings still made
static ColourCount ShownColours;     // the picture's own colours, while OwnColours may hold

static void StartShownPicture(const PcxPicture& picture, PixelAspect aspect, int transparent) {
    std::fflush(stdout);  // what was printed goes first: the terminal is asked through the descriptor
    Plan = PlanShownPicture(int(picture.width), int(picture.height), aspect);
    ShownTransparent = transparent;
    bool palette_fits = picture.colours > 0 && int(picture.colours) <= Plan.own_colours_most;
    OwnColours = Plan.own_colours_most > 0;
    AreaWanted = !palette_fits;
    ShownColours = {};
    ShownColours.most = std::max(Plan.own_colours_most - (transparent >= 0), 1);
    ShownColours.beyond = palette_fits;  // nothing to count
    if (AreaWanted) StartScaledRows(ByArea, Scaling::ByArea, picture, Plan.size, transparent >= 0);
    if (OwnColours) StartScaledRows(ByNearest, Scaling::ByNearest, picture, Plan.size, transparent >= 0);
    Showing = true;
}

// Room for the picture as it is shown; false, with the failure, where there is none (a terminal
// that claims a window larger than any memory).
static bool MakeShownPicture(const PcxPicture& picture, PixelAspect aspect, int transparent, PictureCheck& check) {
    Showing = false;
    try {
        StartShownPicture(picture, aspect, transparent);
    } catch (const std::bad_alloc&) {
        ByArea = ByNearest = {};
        check.show_failure = std::string("not shown: ") + std::strerror(ENOMEM);
        return false;
    }
    return true;
}

static bool ShowTakesRow(unsigned y) {
    bool counting = OwnColours && !ShownColours.beyond;
    return (AreaWanted && TakesRow(ByArea, y)) || (OwnColours && (counting || TakesRow(ByNearest, y)));
}

static void ShowRow(unsigned y, const uint8_t* rgb, const uint8_t* clear, unsigned width) {
    if (OwnColours && !ShownColours.beyond) CountColours(ShownColours, rgb, width);
    if (OwnColours && ShownColours.beyond && AreaWanted) {
        OwnColours = false;  // by area after all
        ByNearest = {};
    }
    if (OwnColours && TakesRow(ByNearest, y)) AddRow(ByNearest, rgb, clear);
    if (AreaWanted && TakesRow(ByArea, y)) AddRow(ByArea, rgb, clear);
}

// A file written for the picture (its PNG, its palette's file), and its stream.
struct WrittenFile {
    int handle = -1;
    FILE* stream = nullptr;
};

// A file written for the picture replaces any older one of its name whole, as the report does,
// and never the picture nor a file this run wrote for another picture; false, with the failure
// ("not written: ..."), when it cannot be started. The name becomes the one found on the disk. Of
// pictures that only the case tells apart, each keeps files of its own name, as its report.
static bool StartWrittenFile(const PictureStep& step, std::string& name, std::string_view kind, WrittenFile& file,
                             std::string& failure) {
    FileIdentity existing {};
    bool exact_case = HasCaseVariant(step.picture_name);
    CheckReplaceable(name, step.picture, exact_case, existing);
    std::string refusal = IoResult() == 0 ? WrittenForAnother(step, name, existing, kind) : IoFailureReason;
    if (refusal.empty()) file.handle = CreateOutputFile(name, step.picture, exact_case);
    if (refusal.empty() && IoResult() != 0) refusal = IoFailureReason;
    if (refusal.empty()) file.stream = OpenFileStream(file.handle);
    if (!refusal.empty()) failure = "not written: " + refusal;
    return refusal.empty();
}

// The file closed, named only when every write went through (`whole`); false, with the failure,
// when it was not.
static bool FinishWrittenFile(const PictureStep& step, const std::string& name, WrittenFile& file, bool whole,
                              std::string& failure) {
    FileIdentity written {};
    if (file.stream != nullptr) CloseFileStream(file.stream, whole);
    CloseOutputFile(file.handle, written);
    bool named = IoResult() == 0;
    if (named) KeepWrittenFile(step, name, written);
    else failure = "not written: " + IoFailureReason;
    return named;
}

// A PNG being written of the picture, and where to.
struct PngFile {
    PngWriter writer;
    WrittenFile file;
    bool whole = false;  // every write so far went through
};

// The index asked made transparent where the picture has it; -1 where none is.
static int TransparentIndex(const PcxPicture& picture, const CheckOptions& options) {
    bool fits = options.transparent >= 0 && FitTransparent(picture, options.transparent) == TransparentFit::Fits;
    return fits ? options.transparent : -1;
}

// The PNG started, with the index asked made transparent where the picture has it.
static bool StartPngFile(const PictureStep& step, const PcxPicture& picture, const CheckOptions& options,
                         PictureCheck& check, PngFile& png) {
    if (!StartWrittenFile(step, check.png_name, "PNG", png.file, check.png_failure)) return false;
    PngChoices choices {.square_blocks = options.png_square, .transparent = TransparentIndex(picture, options)};
    check.transparent = choices.transparent;
    png.whole = png.file.stream != nullptr && StartPng(png.writer, png.file.stream, picture, check.shape.aspect, choices);
    return true;
}

// A picture not read whole has no PNG, which its own failure tells.
static void FinishPngFile(const PictureStep& step, PictureCheck& check, PngFile& png) {
    bool whole = png.file.stream != nullptr && FinishPng(png.writer, png.file.stream) && png.whole;
    whole = whole && check.read_failure.empty();
    check.png_written = FinishWrittenFile(step, check.png_name, png.file, whole, check.png_failure);
    if (!check.read_failure.empty()) check.png_failure.clear();
}

// The picture's palette as the file asked, beside its report.
static void WritePaletteFile(const PictureStep& step, const StepOptions& step_options, const PcxPicture& picture,
                             PaletteFormat format, PictureCheck& check) {
    check.palette_file_name = WrittenFileName(step, step_options, PaletteFileExtension(format));
    WrittenFile file;
    if (!StartWrittenFile(step, check.palette_file_name, "palette", file, check.palette_file_failure)) return;
    std::string bytes = PaletteFileBytes(format, picture);
    bool whole = file.stream != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file.stream) == bytes.size();
    check.palette_file_written = FinishWrittenFile(step, check.palette_file_name, file, whole, check.palette_file_failure);
}

// What the run asked of the picture that it could not do: a palette's file of a picture of direct
// colour, an index made transparent that the picture's colours do not have.
static void NoteWhatCannotBe(const PcxPicture& picture, const CheckOptions& options, PictureCheck& check) {
    std::string direct = picture.channels == 4 ? "an RGBA picture" : "an RGB picture";
    if (options.palette_out != PaletteFormat::None && picture.colours == 0)
        check.findings.push_back(MakeFinding(FindingCode::NoPaletteToWrite, direct + " has no palette to write"));
    if (options.transparent < 0 || !(options.write_png || options.show)) return;
    TransparentFit fit = FitTransparent(picture, options.transparent);
    std::string index = "index " + std::to_string(options.transparent);
    if (fit == TransparentFit::NoPalette)
        check.findings.push_back(MakeFinding(FindingCode::TransparentUnfit, direct + " has no " + index + " to make transparent"));
    if (fit == TransparentFit::BeyondPalette)
        check.findings.push_back(MakeFinding(FindingCode::TransparentUnfit, index + " is beyond the picture's " +
                                                                                std::to_string(picture.colours) +
                                                                                " colours: none made transparent"));
}

static void KeepFacts(const PcxPicture& picture, PictureCheck& check) {
    check.width = picture.width;
    check.height = picture.height;
    check.colours = picture.colours;
    check.channels = picture.channels;
    check.palette_kind = picture.palette_kind;
}

// What was found of the picture: what a DCX file's list says of its page, then the decode's.
static void TakeFindings(const PictureStep& step, const std::vector<PcxFinding>& decoded, PictureCheck& check) {
    check.findings = step.page_findings;
    check.findings.insert(check.findings.end(), decoded.begin(), decoded.end());
    check.verdict = VerdictOf(check.findings);
    check.intact = check.verdict != PcxVerdict::Damaged && check.verdict != PcxVerdict::NotAPicture &&
                   check.verdict != PcxVerdict::Unjudged;
}

// Which of the row's pixels are of the index shown transparent; nullptr where none is.
static const uint8_t* ClearPixels(const uint8_t* row, unsigned width) {
    if (ShownTransparent < 0) return nullptr;
    for (unsigned x = 0; x < width; ++x) Clear[x] = row[x] == ShownTransparent;
    return Clear.data();
}

// Every row once, into the PNG and the picture to show as they want it (the rows neither takes
// read without their pixels); the rows a damage left out are the picture's zeros in both.
static void DecodeRows(PcxPicture& picture, PngFile* png) {
    Row.resize(size_t(picture.width) * picture.channels);
    Rgb.resize(size_t(picture.width) * 3);
    Clear.resize(picture.width);
    for (unsigned y = 0;; y++) {
        bool shown = Showing && ShowTakesRow(y);
        if (!NextPictureRow(picture, png != nullptr || shown ? Row.data() : nullptr)) return;
        if (png != nullptr) png->whole = png->whole && WritePngRow(png->writer, Row.data());
        if (!shown) continue;
        RowToRgb(picture, Row.data(), Rgb.data());
        ShowRow(y, Rgb.data(), ClearPixels(Row.data(), picture.width), picture.width);
    }
}

// The file's last picture read: it is closed, and a failure to close is a failed read.
static void EndFileRead(const PictureStep& step, PictureCheck& check) {
    if (step.page < step.pages) return;
    ClosePicture();
    if (IoResult() != 0 && check.read_failure.empty()) check.read_failure = IoFailureReason;
}

// The picture decoded, the files written of it once every byte it takes was read.
static void DecodePicture(const PictureStep& step, const StepOptions& step_options, const CheckOptions& options,
                          PictureCheck& check) {
    PcxPicture picture;
    check.refusal = OpenReadPicturePart(step.picture_at, step.picture_size, picture, options.palette);
    check.palette_misfit = PaletteOverrideMisfit(options.palette, step.header.bits_per_pixel, step.header.planes);
    check.shape = PicturePixelShape(step.header);
    check.layout = picture.layout;
    TakeFindings(step, picture.findings, check);
    if (!check.refusal.empty()) return;
    PngFile png;
    bool writes_png = options.write_png && StepWritesFiles(step, step_options);
    if (writes_png) check.png_name = WrittenFileName(step, step_options, "PNG");
    bool png_started = writes_png && StartPngFile(step, picture, options, check, png);
    if (options.show && MakeShownPicture(picture, check.shape.aspect, TransparentIndex(picture, options), check))
        check.transparent = ShownTransparent;
    DecodeRows(picture, png_started ? &png : nullptr);
    check.read_failure = PictureReadFailure;
    EndFileRead(step, check);
    if (png_started) FinishPngFile(step, check, png);
    bool writes_palette = options.palette_out != PaletteFormat::None && StepWritesFiles(step, step_options);
    if (writes_palette && picture.colours > 0) WritePaletteFile(step, step_options, picture, options.palette_out, check);
    KeepFacts(picture, check);
    TakeFindings(step, picture.findings, check);
    NoteWhatCannotBe(picture, options, check);
}

PictureCheck CheckPicture(const PictureStep& step, const StepOptions& step_options, const CheckOptions& options) {
    PictureCheck check {};
    check.transparent = -1;
    Showing = false;
    check.checked = true;
    if (step.page_unread) TakeFindings(step, {}, check);  // no bytes to decode
    else DecodePicture(step, step_options, options, check);
    EndFileRead(step, check);  // where the decode did not: a picture refused, or none to decode
    return check;
}

void ShowCheckedPicture() {
    if (!Showing) return;
    std::fflush(stdout);  // the report's lines go first: the picture is written to the descriptor
    ShowScaledPicture(Plan, OwnColours ? ByNearest.image : ByArea.image);
    Showing = false;
    ByArea = ByNearest = {};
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
    if (check.verdict == PcxVerdict::NotAPicture) return "Picture: not a picture: " + check.refusal;
    std::string failure = CheckFailure(check);
    if (!failure.empty()) return "Picture: " + failure;
    std::string line = "Picture: " + std::to_string(check.width) + "x" + std::to_string(check.height) + ", " +
                       ColoursText(check) + ", pixels " + check.shape.text + ", " + std::string(VerdictText(check.verdict));
    if (check.verdict == PcxVerdict::WellFormed) line += ": " + CodesOfLevel(check.findings, FindingLevel::Break);
    return line;
}
