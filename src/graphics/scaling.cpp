#include "graphics/scaling.h"
#include <algorithm>

// A quotient rounded to the nearest whole number, for positive numbers.
static int64_t RoundedQuotient(int64_t dividend, int64_t divisor) { return (2 * dividend + divisor) / (2 * divisor); }

GridSize FitPicture(int width, int height, PixelAspect aspect, GridSize area, int unit_width, int unit_height) {
    // The picture's shape in units: shown_width : shown_height.
    int64_t shown_width = int64_t(width) * aspect.num * unit_height;
    int64_t shown_height = int64_t(height) * aspect.den * unit_width;
    if (int64_t(area.width) * shown_height <= int64_t(area.height) * shown_width) {
        int64_t fitted = RoundedQuotient(int64_t(area.width) * shown_height, shown_width);
        return {area.width, int(std::clamp<int64_t>(fitted, 1, area.height))};
    }
    int64_t fitted = RoundedQuotient(int64_t(area.height) * shown_width, shown_height);
    return {int(std::clamp<int64_t>(fitted, 1, area.width)), area.height};
}

// Source pixel i spans [i * to, (i + 1) * to) and new pixel n spans [n * from, (n + 1) * from),
// in units of 1/to of a source pixel: how much of the one lies in the other.
static int64_t Overlap(int64_t i, int64_t n, int64_t from, int64_t to) {
    return std::min((i + 1) * to, (n + 1) * from) - std::max(i * to, n * from);
}

// The source row summed across into each new column: each new pixel's channels, each the sum of
// the source pixels it covers times their overlap.
static void SumAcross(const uint8_t* row, int from, int to, std::vector<uint64_t>& across) {
    std::fill(across.begin(), across.end(), 0);
    for (int n = 0; n < to; ++n) {
        int first = int(int64_t(n) * from / to), last = int((int64_t(n + 1) * from - 1) / to);
        for (int i = first; i <= last; ++i) {
            uint64_t weight = uint64_t(Overlap(i, n, from, to));
            for (int channel = 0; channel < 3; ++channel) across[size_t(n) * 3 + channel] += row[size_t(i) * 3 + channel] * weight;
        }
    }
}

// The source row goes into each new row it overlaps, weighted by how much it covers of it: every
// such row but the last is then whole, and the last is whole too once the source row reaches its
// end. A new row's total weight is the source's pixel count.
static void ScaleRowByArea(RowScaler& scaler, const uint8_t* rgb) {
    RgbImage& scaled = scaler.scaled;
    SumAcross(rgb, scaler.from_width, scaled.width, scaler.across);
    int64_t row = scaler.rows_taken, from = scaler.from_height, to = scaled.height;
    uint64_t total = uint64_t(scaler.from_width) * uint64_t(scaler.from_height);
    while (scaler.rows_made < scaled.height) {
        int64_t y = scaler.rows_made;
        uint64_t weight = uint64_t(std::max<int64_t>(0, Overlap(row, y, from, to)));
        for (size_t k = 0; k < scaler.sums.size(); ++k) scaler.sums[k] += scaler.across[k] * weight;
        if ((y + 1) * from > (row + 1) * to) return;  // the new row goes on into the next source row
        uint8_t* out = scaled.bytes.data() + size_t(y) * scaled.width * 3;
        for (size_t k = 0; k < scaler.sums.size(); ++k) out[k] = uint8_t((2 * scaler.sums[k] + total) / (2 * total));
        std::fill(scaler.sums.begin(), scaler.sums.end(), 0);
        scaler.rows_made++;
    }
}

// The source row under the centre of the new row.
static int64_t NearestRow(const RowScaler& scaler, int64_t y) {
    return (2 * y + 1) * scaler.from_height / (2 * int64_t(scaler.scaled.height));
}

// Each new row whose centre lies over the source row is made of it.
static void ScaleRowByNearest(RowScaler& scaler, const uint8_t* rgb) {
    RgbImage& scaled = scaler.scaled;
    while (scaler.rows_made < scaled.height && NearestRow(scaler, scaler.rows_made) == scaler.rows_taken) {
        uint8_t* out = scaled.bytes.data() + size_t(scaler.rows_made) * scaled.width * 3;
        for (int column : scaler.columns) out = std::copy_n(rgb + size_t(column) * 3, 3, out);
        scaler.rows_made++;
    }
}

void StartScaler(RowScaler& scaler, Scaling scaling, int from_width, int from_height, int width, int height) {
    scaler = RowScaler {scaling, from_width, from_height, {width, height, std::vector<uint8_t>(size_t(width) * height * 3)}};
    if (scaling == Scaling::ByArea) {
        scaler.sums.resize(size_t(width) * 3);
        scaler.across.resize(size_t(width) * 3);
        return;
    }
    scaler.columns.resize(size_t(width));
    for (int x = 0; x < width; ++x) scaler.columns[size_t(x)] = int((2 * int64_t(x) + 1) * from_width / (2 * int64_t(width)));
}

void ScaleRow(RowScaler& scaler, const uint8_t* rgb) {
    if (scaler.rows_taken == scaler.from_height) return;
    if (scaler.scaling == Scaling::ByArea) ScaleRowByArea(scaler, rgb);
    else ScaleRowByNearest(scaler, rgb);
    scaler.rows_taken++;
}

// The whole image a row at a time.
static RgbImage ScaleImage(const RgbImage& image, Scaling scaling, int width, int height) {
    RowScaler scaler;
    StartScaler(scaler, scaling, image.width, image.height, width, height);
    for (int y = 0; y < image.height; ++y) ScaleRow(scaler, image.bytes.data() + size_t(y) * image.width * 3);
    return std::move(scaler.scaled);
}

RgbImage ScaleByArea(const RgbImage& image, int width, int height) { return ScaleImage(image, Scaling::ByArea, width, height); }

RgbImage ScaleByNearest(const RgbImage& image, int width, int height) {
    return ScaleImage(image, Scaling::ByNearest, width, height);
}
