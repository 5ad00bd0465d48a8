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

// The taps of one side by area: each new pixel's covered sources with their overlaps (which add up
// to from), or AreaSamplesMost sources at the centres of as many equal parts of it, weighing one
// each. By nearest, the one source under each new pixel's centre.
static std::vector<ScaleTap> SideTaps(Scaling kind, int from, int to, uint64_t& total) {
    std::vector<ScaleTap> taps;
    int samples = kind == Scaling::ByNearest ? 1 : int64_t(from) > int64_t(AreaSamplesMost) * to ? AreaSamplesMost : 0;
    total = samples > 0 ? uint64_t(samples) : uint64_t(from);
    for (int n = 0; n < to; ++n) {
        if (samples > 0) {
            for (int64_t part = int64_t(n) * samples; part < int64_t(n + 1) * samples; ++part)
                taps.push_back({int((2 * part + 1) * from / (2 * int64_t(to) * samples)), n, 1});
            continue;
        }
        int first = int(int64_t(n) * from / to), last = int((int64_t(n + 1) * from - 1) / to);
        for (int i = first; i <= last; ++i) taps.push_back({i, n, uint32_t(Overlap(i, n, from, to))});
    }
    return taps;
}

void StartRowScaling(RowScaling& scaling, Scaling kind, int from_width, int from_height, int width, int height,
                     bool keeps_clear) {
    scaling.width = width;
    scaling.height = height;
    scaling.from_height = from_height;
    scaling.across = SideTaps(kind, from_width, width, scaling.across_total);
    scaling.down = SideTaps(kind, from_height, height, scaling.down_total);
    scaling.next_down = 0;
    scaling.row_given = -1;
    scaling.row_sums.assign(size_t(width) * 3, 0);
    scaling.sums.assign(size_t(width) * 3, 0);
    scaling.keeps_clear = keeps_clear;
    scaling.row_opaque.assign(keeps_clear ? size_t(width) : 0, 0);
    scaling.opaque.assign(keeps_clear ? size_t(width) : 0, 0);
}

int NextSourceRow(const RowScaling& scaling) {
    if (scaling.next_down == scaling.down.size()) return scaling.from_height;
    return scaling.down[scaling.next_down].source;
}

// The row's opaque pixels alone scaled across, with the weight they have in each new column.
static void AddOpaquePixels(RowScaling& scaling, const uint8_t* rgb, const uint8_t* clear) {
    std::fill(scaling.row_opaque.begin(), scaling.row_opaque.end(), 0);
    for (const ScaleTap& tap : scaling.across) {
        if (clear[tap.source] != 0) continue;
        scaling.row_opaque[size_t(tap.target)] += tap.weight;
        for (int channel = 0; channel < 3; ++channel)
            scaling.row_sums[size_t(tap.target) * 3 + channel] += uint64_t(rgb[size_t(tap.source) * 3 + channel]) * tap.weight;
    }
}

void AddSourceRow(RowScaling& scaling, const uint8_t* rgb, const uint8_t* clear) {
    scaling.row_given = NextSourceRow(scaling);
    std::fill(scaling.row_sums.begin(), scaling.row_sums.end(), 0);
    if (scaling.keeps_clear) return AddOpaquePixels(scaling, rgb, clear);
    for (const ScaleTap& tap : scaling.across) {
        for (int channel = 0; channel < 3; ++channel)
            scaling.row_sums[size_t(tap.target) * 3 + channel] += uint64_t(rgb[size_t(tap.source) * 3 + channel]) * tap.weight;
    }
}

// A new row of a source with transparent pixels: each new pixel transparent where its opaque
// sources weigh no more than half of all it covers, else their mean.
static void FinishOpaqueRow(RowScaling& scaling, uint64_t total, uint8_t* rgb, uint8_t* clear) {
    for (size_t x = 0; x < scaling.opaque.size(); ++x) {
        uint64_t weight = scaling.opaque[x];
        clear[x] = 2 * weight <= total;
        for (size_t k = x * 3; k < x * 3 + 3; ++k) rgb[k] = clear[x] ? 0 : uint8_t((2 * scaling.sums[k] + weight) / (2 * weight));
    }
    std::fill(scaling.opaque.begin(), scaling.opaque.end(), 0);
}

// Each of the row's taps in turn adds the row to the new row it is of; the new row's last tap
// completes it. The row given may go on into the next new row (a source row taller than a new one).
bool NextScaledRow(RowScaling& scaling, uint8_t* rgb, uint8_t* clear) {
    while (scaling.next_down < scaling.down.size() && scaling.down[scaling.next_down].source == scaling.row_given) {
        const ScaleTap& tap = scaling.down[scaling.next_down++];
        for (size_t k = 0; k < scaling.sums.size(); ++k) scaling.sums[k] += scaling.row_sums[k] * tap.weight;
        for (size_t x = 0; x < scaling.opaque.size(); ++x) scaling.opaque[x] += scaling.row_opaque[x] * tap.weight;
        bool last = scaling.next_down == scaling.down.size() || scaling.down[scaling.next_down].target != tap.target;
        if (!last) continue;
        uint64_t total = scaling.across_total * scaling.down_total;
        if (scaling.keeps_clear) FinishOpaqueRow(scaling, total, rgb, clear);
        else for (size_t k = 0; k < scaling.sums.size(); ++k) rgb[k] = uint8_t((2 * scaling.sums[k] + total) / (2 * total));
        std::fill(scaling.sums.begin(), scaling.sums.end(), 0);
        return true;
    }
    return false;
}

// The whole image a row at a time, and which of its pixels are transparent where it has any.
static RgbImage ScaleImage(const RgbImage& image, Scaling kind, int width, int height) {
    RowScaling scaling;
    bool keeps_clear = !image.clear.empty();
    StartRowScaling(scaling, kind, image.width, image.height, width, height, keeps_clear);
    RgbImage scaled {width, height, std::vector<uint8_t>(size_t(width) * height * 3), {}};
    if (keeps_clear) scaled.clear.resize(size_t(width) * height);
    for (int y = NextSourceRow(scaling), made = 0; y < image.height; y = NextSourceRow(scaling)) {
        AddSourceRow(scaling, image.bytes.data() + size_t(y) * image.width * 3,
                     keeps_clear ? image.clear.data() + size_t(y) * image.width : nullptr);
        while (NextScaledRow(scaling, scaled.bytes.data() + size_t(made) * width * 3,
                             keeps_clear ? scaled.clear.data() + size_t(made) * width : nullptr))
            ++made;
    }
    return scaled;
}

RgbImage ScaleByArea(const RgbImage& image, int width, int height) { return ScaleImage(image, Scaling::ByArea, width, height); }

RgbImage ScaleByNearest(const RgbImage& image, int width, int height) {
    return ScaleImage(image, Scaling::ByNearest, width, height);
}
