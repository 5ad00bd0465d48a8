#include "picture/pixel_shape.h"
#include <algorithm>

namespace {

constexpr int ShapeTolerancePercent = 4;  // how far a square block's shape may be from the pixel's

// Within the tolerance either way: the longer of the two shapes at most that much longer.
bool ShapeWithin(unsigned block_width, unsigned block_height, PixelAspect aspect) {
    unsigned long long across = 1ull * block_width * unsigned(aspect.den);
    unsigned long long down = 1ull * block_height * unsigned(aspect.num);
    return std::max(across, down) * 100 <= std::min(across, down) * (100 + ShapeTolerancePercent);
}

}  // namespace

PixelBlock SquareBlock(PixelAspect aspect) {
    if (aspect.num <= 0 || aspect.den <= 0) return {};
    // The exact block, num x den, is within; a block of fewer pixels within 4% of its shape is at
    // most 2% higher. Of the blocks of each height, the two widths either side of the exact
    // shape are the nearest to it.
    PixelBlock best {unsigned(aspect.num), unsigned(aspect.den)};
    for (unsigned height = 1; height <= 2 * unsigned(aspect.den); height++) {
        unsigned narrower = height * unsigned(aspect.num) / unsigned(aspect.den);
        for (unsigned width : {narrower, narrower + 1})
            if (width > 0 && width * height < best.width * best.height && ShapeWithin(width, height, aspect))
                best = {width, height};
    }
    return best;
}
