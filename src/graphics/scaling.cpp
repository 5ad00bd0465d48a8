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

// Adds source row into sums, weighted by row_weight: each new pixel's channels, each the sum
// of the source pixels it covers times their overlap.
static void AddRow(const uint8_t* row, int from, int to, int64_t row_weight, std::vector<uint64_t>& sums) {
    for (int n = 0; n < to; ++n) {
        int first = int(int64_t(n) * from / to), last = int((int64_t(n + 1) * from - 1) / to);
        for (int i = first; i <= last; ++i) {
            uint64_t weight = uint64_t(Overlap(i, n, from, to) * row_weight);
            for (int channel = 0; channel < 3; ++channel) sums[size_t(n) * 3 + channel] += row[size_t(i) * 3 + channel] * weight;
        }
    }
}

// A row at a time, so that the sums stay one row of the new size whatever the source's size.
RgbImage ScaleByArea(const RgbImage& image, int width, int height) {
    RgbImage scaled {width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
    uint64_t total = uint64_t(image.width) * uint64_t(image.height);  // every new pixel's weight
    std::vector<uint64_t> sums(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        int first = int(int64_t(y) * image.height / height), last = int((int64_t(y + 1) * image.height - 1) / height);
        for (int j = first; j <= last; ++j) {
            const uint8_t* row = image.bytes.data() + size_t(j) * image.width * 3;
            AddRow(row, image.width, width, Overlap(j, y, image.height, height), sums);
        }
        uint8_t* out = scaled.bytes.data() + size_t(y) * width * 3;
        for (size_t k = 0; k < sums.size(); ++k) out[k] = uint8_t((2 * sums[k] + total) / (2 * total));
    }
    return scaled;
}

RgbImage ScaleByNearest(const RgbImage& image, int width, int height) {
    RgbImage scaled {width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
    std::vector<int> columns(static_cast<size_t>(width));  // the source column under each new column's centre
    for (int x = 0; x < width; ++x) columns[size_t(x)] = int((2 * int64_t(x) + 1) * image.width / (2 * int64_t(width)));
    uint8_t* out = scaled.bytes.data();
    for (int y = 0; y < height; ++y) {
        int j = int((2 * int64_t(y) + 1) * image.height / (2 * int64_t(height)));
        const uint8_t* row = image.bytes.data() + size_t(j) * image.width * 3;
        for (int column : columns) out = std::copy_n(row + size_t(column) * 3, 3, out);
    }
    return scaled;
}

// The taps of one side: each new pixel's covered sources with their overlaps (which add up to
// from), or AreaSamplesMost sources at the centres of as many equal parts of it, weighing one each.
static std::vector<AreaTap> AreaTaps(int from, int to, uint64_t& total) {
    std::vector<AreaTap> taps;
    bool sampled = int64_t(from) > int64_t(AreaSamplesMost) * to;
    total = sampled ? AreaSamplesMost : uint64_t(from);
    for (int n = 0; n < to; ++n) {
        if (sampled) {
            for (int64_t part = int64_t(n) * AreaSamplesMost; part < int64_t(n + 1) * AreaSamplesMost; ++part)
                taps.push_back({int((2 * part + 1) * from / (2 * int64_t(to) * AreaSamplesMost)), n, 1});
            continue;
        }
        int first = int(int64_t(n) * from / to), last = int((int64_t(n + 1) * from - 1) / to);
        for (int i = first; i <= last; ++i) taps.push_back({i, n, uint32_t(Overlap(i, n, from, to))});
    }
    return taps;
}

void StartRowScaling(RowScaling& scaling, int from_width, int from_height, int width, int height) {
    scaling.width = width;
    scaling.height = height;
    scaling.from_height = from_height;
    scaling.across = AreaTaps(from_width, width, scaling.across_total);
    scaling.down = AreaTaps(from_height, height, scaling.down_total);
    scaling.next_down = 0;
    scaling.row_given = -1;
    scaling.row_sums.assign(size_t(width) * 3, 0);
    scaling.sums.assign(size_t(width) * 3, 0);
}

int NextSourceRow(const RowScaling& scaling) {
    if (scaling.next_down == scaling.down.size()) return scaling.from_height;
    return scaling.down[scaling.next_down].source;
}

void AddSourceRow(RowScaling& scaling, const uint8_t* rgb) {
    scaling.row_given = NextSourceRow(scaling);
    std::fill(scaling.row_sums.begin(), scaling.row_sums.end(), 0);
    for (const AreaTap& tap : scaling.across) {
        for (int channel = 0; channel < 3; ++channel)
            scaling.row_sums[size_t(tap.target) * 3 + channel] += uint64_t(rgb[size_t(tap.source) * 3 + channel]) * tap.weight;
    }
}

// Each of the row's taps in turn adds the row to the new row it is of; the new row's last tap
// completes it. The row given may go on into the next new row (a source row taller than a new one).
bool NextScaledRow(RowScaling& scaling, uint8_t* rgb) {
    while (scaling.next_down < scaling.down.size() && scaling.down[scaling.next_down].source == scaling.row_given) {
        const AreaTap& tap = scaling.down[scaling.next_down++];
        for (size_t k = 0; k < scaling.sums.size(); ++k) scaling.sums[k] += scaling.row_sums[k] * tap.weight;
        bool last = scaling.next_down == scaling.down.size() || scaling.down[scaling.next_down].target != tap.target;
        if (!last) continue;
        uint64_t total = scaling.across_total * scaling.down_total;
        for (size_t k = 0; k < scaling.sums.size(); ++k) rgb[k] = uint8_t((2 * scaling.sums[k] + total) / (2 * total));
        std::fill(scaling.sums.begin(), scaling.sums.end(), 0);
        return true;
    }
    return false;
}
