// Fuzzes the PCX decoder: any file is either refused with a reason or decoded row by row into
// pixels that the picture's own description allows (every index below its colours), with no
// row after the raster's damage, never intact with rows missing, and intact exactly when no
// finding is damage; its rows skipped find the same, and so does the file handed over a window at
// a time, as a reader hands it; a user's colours fit or are refused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "picture/pcx_picture.h"
#include "picture/pcx_windows.h"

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
    while (DecodePcxRow(picture, pixels.data())) {
        RowToRgb(picture, pixels.data(), rgb.data());
        if (picture.channels == 1)
            Require(*std::max_element(pixels.begin(), pixels.end()) < picture.colours,
                    "an index beyond the palette");
    }
    bool damage = std::any_of(picture.findings.begin(), picture.findings.end(),
                              [](const PcxFinding& finding) { return finding.damage; });
    Require(damage == !picture.intact, "intact does not match the findings");
    Require(!picture.intact || picture.rows_decoded == picture.height, "rows missing but intact");
    Require(!picture.raster_cut || !picture.intact, "a raster found cut, but the rows whole");
    Require(!DecodePcxRow(picture, pixels.data()), "a row after the end");
    PcxPicture skipped;  // the rows read without their pixels, as a check reads them
    OpenPcxPicture(data, size, skipped);
    while (SkipPcxRow(skipped)) {}
    Require(skipped.rows_decoded == picture.rows_decoded && skipped.findings == picture.findings,
            "rows skipped find otherwise than rows decoded");
    std::vector<uint8_t> whole = DecodeInWindows(data, size, size).pixels;
    for (size_t window : {1, 7, 300}) {  // the window's end anywhere: within a pair, a line, the palette
        WindowedDecode part = DecodeInWindows(data, size, window, window == 7);
        Require(part.refusal.empty() && part.picture.rows_decoded == picture.rows_decoded &&
                    part.picture.findings == picture.findings && part.picture.palette_kind == picture.palette_kind &&
                    std::equal(&part.picture.palette[0][0], &part.picture.palette[0][0] + sizeof picture.palette,
                               &picture.palette[0][0]),
                "a file handed over in windows decodes otherwise than the whole file");
        Require(window == 7 || part.pixels == whole,
                "rows handed over in windows differ from the whole file's");
    }
    for (PaletteChoice choice : {PaletteChoice::Cga1Bright, PaletteChoice::Ega, PaletteChoice::Mono,
                                 PaletteChoice::Header}) {  // the colours a user sets: they fit, or refuse
        PcxPicture overridden;
        if (!OpenPcxPicture(data, size, overridden, {choice, 9}).empty()) continue;
        Require(overridden.palette_kind == PaletteKind::Overridden && overridden.colours == picture.colours,
                "an override opened without its colours");
    }
    return 0;
}
