#include "web/picture_view.h"
#include <algorithm>
#include <cstring>
#include <emscripten.h>
#include <string>
#include <vector>
#include "boxkit/dialogs.h"
#include "pc/codepage.h"
#include "picture/pcx_picture.h"
#include "picture/pcx_header.h"

static std::vector<uint8_t> PictureFile;  // the file being shown, as the page handed it over
static std::vector<uint8_t> ViewPixels;   // the picture as RGBA, row after row
static std::string ReportedName;          // the reported picture's name as the system has it, for the page

// A canvas as large as a browser allows would take a gigabyte; a picture larger than this is
// told, not shown.
constexpr size_t MostViewPixels = size_t(4096) * 4096;

// The page's viewer takes a copy of the pixels and shows them on its canvas.
EM_JS(void, ShowPictureView, (const uint8_t* pixels, unsigned width, unsigned height, bool alpha,
                              unsigned shape_width, unsigned shape_height, const char* mode, const char* note), {
    Module.hdrvueView.show(HEAPU8.slice(pixels, pixels + width * height * 4), width, height, alpha,
                           shape_width, shape_height, UTF8ToString(mode), UTF8ToString(note));
});

EMSCRIPTEN_KEEPALIVE uint8_t* PictureFileBuffer(size_t size) {
    PictureFile.resize(size);
    return PictureFile.data();
}

// One decoded row (or a row of zeros where the picture gave none, as a PNG of it keeps it) as
// RGBA: palette indices looked up, opaque unless the picture has its own alpha.
static void PutRgbaRow(const PcxPicture& picture, const uint8_t* row, std::vector<uint8_t>& rgb, uint8_t* rgba) {
    if (picture.channels == 4) {
        std::memcpy(rgba, row, size_t(picture.width) * 4);
        return;
    }
    RowToRgb(picture, row, rgb.data());
    for (unsigned x = 0; x < picture.width; x++) {
        std::memcpy(rgba + x * 4, &rgb[x * 3], 3);
        rgba[x * 4 + 3] = 255;
    }
}

// Every row into ViewPixels: those a damaged picture does not give are zero, as its PNG has them.
static void DecodeView(PcxPicture& picture) {
    size_t row_bytes = size_t(picture.width) * 4;
    std::vector<uint8_t> row(size_t(picture.width) * picture.channels), rgb(size_t(picture.width) * 3);
    ViewPixels.resize(row_bytes * picture.height);
    for (uint8_t* rgba = ViewPixels.data(); NextPcxRow(picture, row.data()); rgba += row_bytes)
        PutRgbaRow(picture, row.data(), rgb, rgba);
}

// What the decoder found, in its own words: damage first, which says what is missing.
static std::string FindingsNote(const PcxPicture& picture) {
    std::string damage, oddities;
    for (const PcxFinding& finding : picture.findings) {
        std::string& list = finding.damage ? damage : oddities;
        list += (list.empty() ? "" : "; ") + finding.text;
    }
    if (!damage.empty()) damage = "Damaged: " + damage + (oddities.empty() ? "" : ". ");
    return damage + (oddities.empty() ? "" : "Found: " + oddities);
}

// The most of a file the viewer can use, from its header alone (the decoder's own bound): a
// double, as the page's numbers are, which holds any such count exactly.
EMSCRIPTEN_KEEPALIVE double PictureBytesWanted(size_t size) {
    uint8_t header[sizeof(PcxHeader)] = {};
    std::memcpy(header, PictureFile.data(), std::min(size, sizeof header));
    return double(PcxBytesUsable(header));
}

EMSCRIPTEN_KEEPALIVE void ViewPicture(size_t size) {
    PcxHeader header{};
    std::memcpy(&header, PictureFile.data(), std::min(size, sizeof header));
    PixelAspect shape = PicturePixelShape(header).aspect;
    std::string mode(ModeText(GuessMode(header)));
    PcxPicture picture;
    std::string refused = OpenPcxPicture(PictureFile.data(), size, picture);
    if (refused.empty() && size_t(picture.width) * picture.height > MostViewPixels)
        refused = "too large to show: " + std::to_string(picture.width) + "x" + std::to_string(picture.height);
    if (!refused.empty()) {
        ShowPictureView(nullptr, 0, 0, false, unsigned(shape.num), unsigned(shape.den), mode.c_str(), ("Not shown: " + refused).c_str());
        return;
    }
    DecodeView(picture);
    ShowPictureView(ViewPixels.data(), picture.width, picture.height, picture.channels == 4, unsigned(shape.num),
                    unsigned(shape.den), mode.c_str(), FindingsNote(picture).c_str());
}

EMSCRIPTEN_KEEPALIVE const char* ReportedPicture() {
    ReportedName = SystemFileName(SourceName);
    return ReportedName.c_str();
}
