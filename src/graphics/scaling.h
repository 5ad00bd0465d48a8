// Pictures as the terminal encoders take them, and their sizes on a screen: an image of 8-bit
// red, green and blue, some of its pixels perhaps transparent, the shape of its pixels on the
// display it was made for, the largest size of that shape within an area, and the two ways of
// changing an image's size, on a whole image or a row at a time as a picture's rows come, for a
// picture too large to hold. Knows nothing of terminals nor of where a picture comes from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "picture/pixel_shape.h"

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;  // width * height pixels, each red, green, blue; top row first
    std::vector<uint8_t> clear;  // empty where every pixel is opaque; else width * height, 1 where
                                 // the pixel is transparent (its red, green and blue then 0)
};
inline bool IsClearPixel(const RgbImage& image, size_t at) { return !image.clear.empty() && image.clear[at] != 0; }

// A size in whole units of some grid: pixels, character cells or half cells.
struct GridSize {
    int width = 0, height = 0;
};

// The largest size, in units of unit_width x unit_height screen pixels, that shows a picture of
// width x height pixels of the given aspect undistorted within area units: one side fills the
// area, the other is rounded to the nearest unit and is at least one.
GridSize FitPicture(int width, int height, PixelAspect aspect, GridSize area, int unit_width, int unit_height);

// The two ways of scaling. Where the source has transparent pixels, a new pixel is transparent
// where they weigh at least half of what it covers, and else the average of its opaque ones alone,
// so that a transparent colour neither shows nor tints its neighbours.
enum class Scaling : uint8_t {
    ByArea,     // each new pixel the average of the source pixels it covers, weighted by how much
                // of each it covers, rounded to the nearest value; along a side more than
                // AreaSamplesMost times its new size, of that many of them evenly spread, so that
                // the work goes with the new size and not the source's
    ByNearest,  // each new pixel the source pixel under its centre: no colour that the source lacks
                // (and transparent where that pixel is)
};
constexpr int AreaSamplesMost = 8;

RgbImage ScaleByArea(const RgbImage& image, int width, int height);
RgbImage ScaleByNearest(const RgbImage& image, int width, int height);

// An image scaled as its rows come, top row first, so that a source of any size takes a row of
// sums of the new size: the pixels the whole image's scaling gives. The caller gives the source
// rows the scaling takes (a row no new row takes need not be made at all) and takes each new row
// they complete.
struct ScaleTap {  // a source pixel's share in a new one along one side
    int source, target;
    uint32_t weight;
};
struct RowScaling {
    int width = 0, height = 0;          // the new size
    int from_height = 0;
    std::vector<ScaleTap> across, down;  // by target, each target's sources in order
    uint64_t across_total = 1, down_total = 1;  // the weights of each new column, and of each new row
    size_t next_down = 0;               // the first tap of down not yet taken
    int row_given = -1;                 // the source row in row_sums
    std::vector<uint64_t> row_sums;     // the source row last given, scaled across: width * 3
    std::vector<uint64_t> sums;         // the new row being made: width * 3
    bool keeps_clear = false;           // the source has transparent pixels: only opaque ones are summed
    std::vector<uint64_t> row_opaque;   // with keeps_clear, the opaque pixels' weight in row_sums: width
    std::vector<uint64_t> opaque;       // and in sums: width
};
// keeps_clear: the source rows come with which of their pixels are transparent.
void StartRowScaling(RowScaling& scaling, Scaling kind, int from_width, int from_height, int width, int height,
                     bool keeps_clear = false);
// The source row the scaling takes next; from_height once it takes no more. The rows before it
// that were not given are in no new row.
int NextSourceRow(const RowScaling& scaling);
// Gives it that row, from_width pixels of red, green and blue; with keeps_clear, clear holds
// from_width bytes, nonzero where the pixel is transparent.
void AddSourceRow(RowScaling& scaling, const uint8_t* rgb, const uint8_t* clear = nullptr);
// The next new row (width * 3 bytes) that the rows given complete, and with keeps_clear which of
// its pixels are transparent (width bytes, 1 where one is); false when it needs more.
bool NextScaledRow(RowScaling& scaling, uint8_t* rgb, uint8_t* clear = nullptr);
