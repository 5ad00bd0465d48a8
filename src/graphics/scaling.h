// Pictures as the terminal encoders take them, and their sizes on a screen: an image of 8-bit
// red, green and blue, the shape of its pixels on the display it was made for, the largest size
// of that shape within an area, and the two ways of changing an image's size, done on a whole
// image or a row at a time as a picture's rows are decoded. Knows nothing of terminals nor of
// where a picture comes from.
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

// The two ways of scaling.
enum class Scaling : uint8_t {
    ByArea,     // each new pixel the average of the source pixels it covers, weighted by how much
                // of each it covers, rounded to the nearest value
    ByNearest,  // each new pixel the source pixel under its centre: no colour that the source lacks
};

RgbImage ScaleByArea(const RgbImage& image, int width, int height);
RgbImage ScaleByNearest(const RgbImage& image, int width, int height);

// An image scaled as its rows come, top to bottom: each new row made once the source rows it
// takes have come, with one row of sums held, so that a source of any size is scaled in the
// memory of the new image. The pixels are those the whole image's scaling gives.
struct RowScaler {
    Scaling scaling = Scaling::ByArea;
    int from_width = 0, from_height = 0;  // the source's size
    RgbImage scaled;                      // the new image, its first rows_made rows made
    int rows_taken = 0;                   // source rows taken
    int rows_made = 0;
    std::vector<uint64_t> sums;           // by area: the new row under way, weighted, each channel
    std::vector<uint64_t> across;         // by area: the source row summed into the new columns
    std::vector<int> columns;             // by nearest: the source column under each new column
};
void StartScaler(RowScaler& scaler, Scaling scaling, int from_width, int from_height, int width, int height);
// Takes the next source row (from_width pixels of red, green, blue).
void ScaleRow(RowScaler& scaler, const uint8_t* rgb);
