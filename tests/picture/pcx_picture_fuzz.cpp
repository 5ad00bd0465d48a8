// Fuzzes the PCX decoder: any file is either refused with a reason or decoded row by row into
// pixels that the picture's own description allows (every index below its colours), with no
// row after the raster's damage, never intact with rows missing, and intact exactly when no
// finding is damage; its rows skipped find the same, and so do its rows decoded through a window,
// up to a row too long for the window; and a user's colours fit or are refused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "picture/pcx_picture.h"
#include "picture/pcx_window.h"

static void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "pcx decoder: %s\n", what);
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PcxPicture picture;
    if (!OpenPcxPicture(data, size, picture).empty()) return 0;
    Require(picture.width >= 1 && picture.height >= 1, "an empty picture was opened");
    std::vector<uint8_t> pixels(size_t(picture.width) * picture.channels), rgb(picture.width * 3);
    std::vector<uint8_t> all;  // every row, as one held whole gives them
    while (DecodePcxRow(picture, pixels.data())) {
        all.insert(all.end(), pixels.begin(), pixels.end());
        RowToRgb(picture, pixels.data(), rgb.data());
        if (picture.channels == 1)
            Require(*std::max_element(pixels.begin(), pixels.end()) < picture.colours,
                    "an index beyond the palette");
    }
    bool damage = std::any_of(picture.findings.begin(), picture.findings.end(),
                              [](const PcxFinding& finding) { return finding.damage; });
    Require(damage == !picture.intact, "intact does not match the findings");
    Require(!picture.intact || picture.rows_decoded == picture.height, "rows missing but intact");
    Require(!DecodePcxRow(picture, pixels.data()), "a row after the end");
    PcxPicture skipped;  // the rows read without their pixels, as a check reads them
    OpenPcxPicture(data, size, skipped);
    while (SkipPcxRow(skipped)) {}
    Require(skipped.rows_decoded == picture.rows_decoded && skipped.findings == picture.findings,
            "rows skipped find otherwise than rows decoded");
    for (PaletteChoice choice : {PaletteChoice::Cga1Bright, PaletteChoice::Ega, PaletteChoice::Mono,
                                 PaletteChoice::Header}) {  // the colours a user sets: they fit, or refuse
        PcxPicture overridden;
        if (!OpenPcxPicture(data, size, overridden, {choice, 9}).empty()) continue;
        Require(overridden.palette_kind == PaletteKind::Overridden && overridden.colours == picture.colours,
                "an override opened without its colours");
    }
    std::vector<uint8_t> file(data, data + size), windowed;
    PcxPicture through_window;
    Require(DecodeThroughWindow(file, SmallestWindow(file), through_window, windowed).empty(), "refused through a window");
    const std::vector<PcxFinding>& found = through_window.findings;
    bool too_long = !found.empty() && found.back().text.find("through a window") != std::string::npos;
    Require(std::equal(windowed.begin(), windowed.end(), all.begin(), all.begin() + std::min(all.size(), windowed.size())) &&
                windowed.size() <= all.size(), "rows through a window differ");
    if (too_long) return 0;
    Require(found == picture.findings && windowed.size() == all.size() && through_window.palette_kind == picture.palette_kind &&
                std::memcmp(through_window.palette, picture.palette, sizeof picture.palette) == 0,
            "a file through a window decodes otherwise than held whole");
    return 0;
}
