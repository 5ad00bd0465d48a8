// The shape of a picture's pixel on the display it was made for, which a PNG's pHYs chunk and a
// picture shown in a terminal both keep. A plain pair, on nothing but the language, so that
// the PNG writer and the terminal's encoders share it without depending on each other.
#pragma once

// A pixel as its display showed it: num wide for den tall (5:6 for 320x200 on a 4:3 screen).
struct PixelAspect {
    int num = 1, den = 1;
};
inline constexpr PixelAspect SquarePixels {1, 1};
