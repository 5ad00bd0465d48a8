#include "cli/picture_show.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>
#include "show/show_picture.h"

// Every row the decoder gives, as RGB; the rows after a damage stay black.
static void DecodeRows(PcxPicture& picture, RgbImage& image) {
    std::vector<uint8_t> row(size_t(picture.width) * picture.channels);
    size_t rgb_row = size_t(picture.width) * 3;
    for (uint8_t* rgb = image.bytes.data(); DecodePcxRow(picture, row.data()); rgb += rgb_row)
        RowToRgb(picture, row.data(), rgb);
}

std::string ShowStepPicture(const PictureStep& step) {
    PcxPicture picture;
    if (!OpenPcxPicture(PictureBytes.data(), PictureBytes.size(), picture).empty()) return "";  // the check told why
    RgbImage image {int(picture.width), int(picture.height), {}};
    try {
        image.bytes.resize(size_t(picture.width) * picture.height * 3);
    } catch (const std::bad_alloc&) {
        return std::string("not shown: ") + std::strerror(ENOMEM);
    }
    DecodeRows(picture, image);
    std::fflush(stdout);  // the report's lines go first: the picture is written to the descriptor
    ShowPicture(image, ModeAspect(GuessMode(step.header)));
    return "";
}
