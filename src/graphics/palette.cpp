#include "graphics/palette.h"
#include <algorithm>
#include <array>

static uint32_t PixelColour(const uint8_t* rgb) { return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]; }

// The colour's index, added when new; -1 when it is new and the table holds most already.
static int FindOrAddColour(ColourTable& table, uint32_t colour, int most) {
    size_t slot = (colour * 2654435761u >> 22) % table.keys.size();
    while (table.keys[slot] != 0 && table.keys[slot] != colour + 1) slot = (slot + 1) % table.keys.size();
    if (table.keys[slot] != 0) return table.indexes[slot];
    if (table.count == most) return -1;
    table.keys[slot] = colour + 1;
    table.indexes[slot] = uint8_t(table.count);
    return table.count++;
}

// The image's own colours into indexed, or false when it has more than most; its transparent
// pixels are left to be given their index.
static bool IndexOwnColours(const RgbImage& image, int most, IndexedImage& indexed) {
    ColourTable table;
    indexed.indexes.resize(size_t(image.width) * image.height);
    uint32_t last = 0xFFFFFFFF;  // runs of one colour skip the table
    int index = 0;
    for (size_t at = 0; at < indexed.indexes.size(); ++at) {
        if (IsClearPixel(image, at)) continue;
        uint32_t colour = PixelColour(image.bytes.data() + at * 3);
        if (colour != last) {
            index = FindOrAddColour(table, colour, most);
            if (index < 0) return false;
            if (index == int(indexed.palette.size() / 3)) {
                indexed.palette.insert(indexed.palette.end(), image.bytes.begin() + at * 3, image.bytes.begin() + at * 3 + 3);
            }
            last = colour;
        }
        indexed.indexes[at] = uint8_t(index);
    }
    return true;
}

void CountColours(ColourCount& count, const uint8_t* rgb, size_t pixels) {
    for (const uint8_t* end = rgb + pixels * 3; rgb < end && !count.beyond; rgb += 3) {
        uint32_t colour = PixelColour(rgb);
        if (colour == count.last) continue;
        count.beyond = FindOrAddColour(count.table, colour, count.most) < 0;
        count.last = colour;
    }
}

bool HasFewColours(const RgbImage& image, int most) {
    ColourCount count;
    count.most = most;
    CountColours(count, image.bytes.data(), size_t(image.width) * image.height);
    return !count.beyond;
}

// The median cut works on colours cut to five bits a channel: 32768 bins, each with its pixel
// count and its pixels' sums, so that a box's colour is the true mean of its pixels.
constexpr int BinBits = 5;
constexpr int BinCount = 1 << (3 * BinBits);
struct ColourBins {
    std::vector<uint32_t> counts = std::vector<uint32_t>(BinCount);
    std::vector<uint64_t> sums = std::vector<uint64_t>(BinCount * 3);
    std::vector<uint16_t> used;  // the bins that hold a pixel
};

static int BinOf(const uint8_t* rgb) {
    constexpr int Cut = 8 - BinBits;
    return (rgb[0] >> Cut) << (2 * BinBits) | (rgb[1] >> Cut) << BinBits | rgb[2] >> Cut;
}
static int BinChannel(uint16_t bin, int channel) { return bin >> ((2 - channel) * BinBits) & ((1 << BinBits) - 1); }

static ColourBins CountBins(const RgbImage& image) {
    ColourBins bins;
    for (size_t at = 0; at < image.bytes.size(); at += 3) {
        if (IsClearPixel(image, at / 3)) continue;
        int bin = BinOf(image.bytes.data() + at);
        if (bins.counts[size_t(bin)]++ == 0) bins.used.push_back(uint16_t(bin));
        for (int channel = 0; channel < 3; ++channel) bins.sums[size_t(bin) * 3 + channel] += image.bytes[at + channel];
    }
    return bins;
}

// A box of the cut: the bins used[begin, end), and the channel along which they spread widest.
struct ColourBox {
    size_t begin, end;
    int channel = 0, width = 0;
};

// The box of used[begin, end), with the channel along which it spreads widest.
static ColourBox MakeBox(const ColourBins& bins, size_t begin, size_t end) {
    ColourBox box {begin, end};
    int low[3] = {255, 255, 255}, high[3] = {};
    for (size_t at = box.begin; at < box.end; ++at) {
        for (int channel = 0; channel < 3; ++channel) {
            low[channel] = std::min(low[channel], BinChannel(bins.used[at], channel));
            high[channel] = std::max(high[channel], BinChannel(bins.used[at], channel));
        }
    }
    for (int channel = 0; channel < 3; ++channel) {
        if (high[channel] - low[channel] > box.width) box.channel = channel, box.width = high[channel] - low[channel];
    }
    return box;
}

// Puts the box's bins in order of one channel: each sorted as that channel's value before it.
static void SortBox(ColourBins& bins, ColourBox box, int channel) {
    std::vector<uint32_t> keyed;
    for (size_t at = box.begin; at < box.end; ++at) keyed.push_back(uint32_t(BinChannel(bins.used[at], channel)) << 16 | bins.used[at]);
    std::sort(keyed.begin(), keyed.end());
    for (size_t at = box.begin; at < box.end; ++at) bins.used[at] = uint16_t(keyed[at - box.begin]);
}

// Cuts the widest box at its pixels' median along its widest channel; false when no box has
// two bins left to part.
static bool CutWidestBox(ColourBins& bins, std::vector<ColourBox>& boxes) {
    size_t chosen = boxes.size();
    for (size_t at = 0; at < boxes.size(); ++at) {
        if (boxes[at].end - boxes[at].begin < 2) continue;
        if (chosen == boxes.size() || boxes[at].width > boxes[chosen].width) chosen = at;
    }
    if (chosen == boxes.size()) return false;
    ColourBox box = boxes[chosen];
    SortBox(bins, box, box.channel);
    uint64_t pixels = 0;
    for (size_t at = box.begin; at < box.end; ++at) pixels += bins.counts[bins.used[at]];
    // Both parts keep a bin at least.
    size_t cut = box.begin + 1;
    uint64_t before = bins.counts[bins.used[box.begin]];
    while (cut < box.end - 1 && before * 2 < pixels) before += bins.counts[bins.used[cut++]];
    boxes[chosen] = MakeBox(bins, box.begin, cut);
    boxes.push_back(MakeBox(bins, cut, box.end));
    return true;
}

static void IndexByMedianCut(const RgbImage& image, int most, IndexedImage& indexed) {
    ColourBins bins = CountBins(image);
    std::vector<ColourBox> boxes {MakeBox(bins, 0, bins.used.size())};
    while (int(boxes.size()) < most && CutWidestBox(bins, boxes)) {
    }
    std::vector<uint8_t> box_of_bin(BinCount);
    indexed.palette.clear();
    for (size_t index = 0; index < boxes.size(); ++index) {
        uint64_t pixels = 0, sums[3] = {};
        for (size_t at = boxes[index].begin; at < boxes[index].end; ++at) {
            uint16_t bin = bins.used[at];
            box_of_bin[bin] = uint8_t(index);
            pixels += bins.counts[bin];
            for (int channel = 0; channel < 3; ++channel) sums[channel] += bins.sums[size_t(bin) * 3 + channel];
        }
        for (uint64_t sum : sums) indexed.palette.push_back(uint8_t((2 * sum + pixels) / (2 * pixels)));
    }
    for (size_t at = 0; at < indexed.indexes.size(); ++at) indexed.indexes[at] = box_of_bin[size_t(BinOf(image.bytes.data() + at * 3))];
}

IndexedImage IndexColours(const RgbImage& image, int most) {
    IndexedImage indexed {image.width, image.height, {}, {}, -1};
    bool has_clear = !image.clear.empty();
    int colours_most = has_clear ? most - 1 : most;
    if (!IndexOwnColours(image, colours_most, indexed)) IndexByMedianCut(image, colours_most, indexed);
    if (!has_clear) return indexed;
    indexed.clear_index = int(indexed.palette.size() / 3);
    for (size_t at = 0; at < indexed.indexes.size(); ++at)
        if (image.clear[at] != 0) indexed.indexes[at] = uint8_t(indexed.clear_index);
    return indexed;
}
