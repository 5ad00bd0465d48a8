#include "cli/picture_check.h"
#include <cstdio>
#include <vector>
#include "pc/files.h"
#include "picture/png_writer.h"

static std::vector<uint8_t> Row;  // one decoded row; its memory kept from picture to picture

// Every row through the PNG writer onto the stream, decoded to the end even when a write
// fails, so that the check sees the whole picture; false when the PNG is not whole.
static bool WritePngRows(PcxPicture& picture, FILE* stream, PixelAspect aspect) {
    PngWriter writer;
    bool written = StartPng(writer, stream, picture, aspect);
    while (DecodePcxRow(picture, Row.data())) written = WritePngRow(writer, Row.data()) && written;
    return FinishPng(writer, stream) && written;
}

// The PNG replaces any older one of its name whole, as the report does, and never the picture;
// false, with the failure, when it could not. The name becomes the one found on the disk.
// Of pictures that only the case tells apart, each keeps a PNG of its own name, as its report.
static bool WritePngFile(PcxPicture& picture, PixelAspect aspect, std::string& name, bool exact_case) {
    FileIdentity existing {}, written {};
    CheckReplaceable(name, PictureIdentity, exact_case, existing);
    if (IoResult() != 0) return false;
    int handle = CreateTextFile(name, PictureIdentity, exact_case);
    if (IoResult() != 0) return false;
    FILE* stream = OpenFileStream(handle);
    if (stream != nullptr) CloseFileStream(stream, WritePngRows(picture, stream, aspect));
    CloseTextFile(handle, written);
    return IoResult() == 0;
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

void CheckPicture(PictureStep& step) {
    PictureCheck& check = step.check;
    PcxPicture picture;
    check.checked = true;
    check.refusal = OpenPcxPicture(PictureBytes.data(), PictureBytes.size(), picture);
    check.layout = picture.layout;
    if (!check.refusal.empty()) return;
    if (!check.png_name.empty()) {
        Row.resize(size_t(picture.width) * picture.channels);
        bool exact_case = HasCaseVariant(step.picture_name);
        check.png_written = WritePngFile(picture, ModeAspect(GuessMode(step.header)), check.png_name, exact_case);
        if (!check.png_written) check.png_failure = "not written: " + IoFailureReason;
    }
    while (SkipPcxRow(picture)) {}  // the rows a PNG did not take
    KeepFacts(picture, check);
}

std::string CheckFailure(const PictureCheck& check) {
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
           ColoursText(check) + ", intact";
}
