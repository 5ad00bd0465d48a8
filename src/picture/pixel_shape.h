// The shape of a picture's pixel on the display it was made for, which a PNG's pHYs chunk, a
// picture shown in a terminal and the page's canvas all keep; and the block of whole square
// pixels that stands for one of that shape, which a square-pixel PNG and the page draw. On
// nothing but the language, so that the PNG writer, the terminal's encoders and the page share
// it without depending on each other.
#pragma once

// A pixel as its display showed it: num wide for den tall (5:6 for 320x200 on a 4:3 screen).
struct PixelAspect {
    int num = 1, den = 1;
};
inline constexpr PixelAspect SquarePixels {1, 1};

// The whole square pixels that stand for one picture pixel.
struct PixelBlock {
    unsigned width = 1, height = 1;
};
// The block of fewest pixels whose shape is within 4% of aspect, either way: 5x6 for 5:6, 3x7
// for 5:12, 3x4 for 35:48, 2x3 for 29:45, 1x1 for square pixels.
PixelBlock SquareBlock(PixelAspect aspect);
