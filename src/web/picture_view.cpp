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
static std::vector<uint8_t> ViewRows;     // the picture's rows as the decoder gives them
static std::string ReportedName;          // the reported picture's name as the system has it, for the page

// A canvas as large as a browser allows would take a gigabyte; a picture larger than this is
// told, not shown.
constexpr size_t MostViewPixels = size_t(4096) * 4096;

// The page's viewer takes a copy of the rows (a palette index a pixel, or RGB or RGBA) and of
// the palette, and shows them on its canvas; the shape of a pixel comes with the block of square
// pixels that stands for one, the text that says it and why.
EM_JS(void, ShowPictureView, (const uint8_t* rows, unsigned width, unsigned height, unsigned channels,
                              const uint8_t* palette, unsigned colours,
                              unsigned shape_across, unsigned shape_down, unsigned block_across, unsigned block_down,
                              const char* mode, const char* shape, const char* basis, const char* note), {
    Module.hdrvueView.show({
        rows: HEAPU8.slice(rows, rows + width * height * channels), width, height, channels,
        palette: HEAPU8.slice(palette, palette + colours * 3), shape: [shape_across, shape_down],
        block: [block_across, block_down], mode: UTF8ToString(mode), shapeText: UTF8ToString(shape),
        basis: UTF8ToString(basis) }, UTF8ToString(note));
});

EMSCRIPTEN_KEEPALIVE uint8_t* PictureFileBuffer(size_t size) {
    PictureFile.resize(size);
    return PictureFile.data();
}

// Every row into ViewRows: those a damaged picture does not give are zero, as its PNG has them.
static void DecodeView(PcxPicture& picture) {
    size_t row_bytes = size_t(picture.width) * picture.channels;
    ViewRows.resize(row_bytes * picture.height);
    for (uint8_t* row = ViewRows.data(); NextPcxRow(picture, row); row += row_bytes) {}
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

static void ShowView(const PcxPicture& picture, const PixelShape& shape, const std::string& mode, const std::string& note) {
    PixelBlock block = SquareBlock(shape.aspect);
    ShowPictureView(ViewRows.data(), picture.width, picture.height, picture.channels, &picture.palette[0][0],
                    picture.colours, unsigned(shape.aspect.num), unsigned(shape.aspect.den), block.width,
                    block.height, mode.c_str(), shape.text.c_str(), shape.basis.c_str(), note.c_str());
}

EMSCRIPTEN_KEEPALIVE void ViewPicture(size_t size) {
    PcxHeader header{};
    std::memcpy(&header, PictureFile.data(), std::min(size, sizeof header));
    PixelShape shape = PicturePixelShape(header);
    std::string mode(ModeText(GuessMode(header)));
    PcxPicture picture;
    std::string refused = OpenPcxPicture(PictureFile.data(), size, picture);
    if (refused.empty() && size_t(picture.width) * picture.height > MostViewPixels)
        refused = "too large to show: " + std::to_string(picture.width) + "x" + std::to_string(picture.height);
    if (!refused.empty()) {
        ShowView(PcxPicture{}, shape, mode, "Not shown: " + refused);
        return;
    }
    DecodeView(picture);
    ShowView(picture, shape, mode, FindingsNote(picture));
}

EMSCRIPTEN_KEEPALIVE const char* ReportedPicture() {
    ReportedName = SystemFileName(SourceName);
    return ReportedName.c_str();
}
