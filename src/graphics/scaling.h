// Pictures as the terminal encoders take them, and their sizes on a screen: an image of 8-bit
// red, green and blue, the shape of its pixels on the display it was made for, the largest size
// of that shape within an area, and the two ways of changing an image's size. Knows nothing of
// terminals nor of where a picture comes from.
#pragma once
#include <cstdint>
#include <vector>
#include "picture/pixel_shape.h"

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;  // width * height pixels, each red, green, blue; top row first
};

// A size in whole units of some grid: pixels, character cells or half cells.
struct GridSize {
    int width = 0, height = 0;
};

// The largest size, in units of unit_width x unit_height screen pixels, that shows a picture of
// width x height pixels of the given aspect undistorted within area units: one side fills the
// area, the other is rounded to the nearest unit and is at least one.
GridSize FitPicture(int width, int height, PixelAspect aspect, GridSize area, int unit_width, int unit_height);

// Each new pixel is the average of the source pixels it covers, weighted by how much of each it
// covers, rounded to the nearest value.
RgbImage ScaleByArea(const RgbImage& image, int width, int height);
// Each new pixel is the source pixel under its centre: no colour that the source lacks.
RgbImage ScaleByNearest(const RgbImage& image, int width, int height);
