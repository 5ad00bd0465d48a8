#include "graphics/sixel.h"
#include <algorithm>
#include <array>

constexpr int BandRows = 6;  // pixel rows in one sixel character, its bit 0 the top one

// A channel as the sixel's percent, 0..100, rounded to the nearest.
static int Percent(uint8_t value) { return (value * 200 + 255) / 510; }

// count times the sixel character of bits: ! count character where that is shorter.
static void AppendRun(int count, uint8_t bits, std::string& out) {
    char character = char('?' + bits);
    if (count > 3) (out += '!').append(std::to_string(count)) += character;
    else out.append(size_t(count), character);
}

// One colour's row of a band: its sixels from the left, run-length coded, with nothing after
// its last set one.
static void AppendColourRow(const uint8_t* bits, int width, std::string& out) {
    int end = width;
    while (end > 0 && bits[end - 1] == 0) --end;
    for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[x + run] == bits[x]) ++run;
        AppendRun(run, bits[x], out);
        x += run;
    }
}

// A band of up to six rows from top: for each colour it holds, # register, then its row; $
// goes back to the band's left edge for the next colour. A transparent pixel is in no colour's
// row: what was under it stays.
static void AppendBand(const IndexedImage& image, int top, std::string& out) {
    std::array<int, MostPaletteColours> slot_of;  // each register's row in bits, -1 when unused here
    slot_of.fill(-1);
    std::vector<uint8_t> registers;  // the band's registers in order first met
    std::vector<uint8_t> bits;        // a row of sixels for each of them
    int rows = std::min(BandRows, image.height - top);
    for (int row = 0; row < rows; ++row) {
        const uint8_t* indexes = image.indexes.data() + size_t(top + row) * image.width;
        for (int x = 0; x < image.width; ++x) {
            if (indexes[x] == image.clear_index) continue;
            int& slot = slot_of[indexes[x]];
            if (slot < 0) {
                slot = int(registers.size());
                registers.push_back(indexes[x]);
                bits.resize(bits.size() + size_t(image.width));
            }
            bits[size_t(slot) * image.width + x] |= uint8_t(1 << row);
        }
    }
    for (size_t slot = 0; slot < registers.size(); ++slot) {
        if (slot > 0) out += '$';
        (out += '#') += std::to_string(registers[slot]);
        AppendColourRow(bits.data() + slot * image.width, image.width, out);
    }
}

// DCS P1;P2;P3 q: P2 = 1 leaves what no sixel sets as it was. "1;1;width;height: square pixels
// and the image's size. # register ;2; red ; green ; blue in percent sets a register. - starts
// the next band. ST ends the image.
std::string SixelCodes(const IndexedImage& image) {
    std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(image.width) + ";" + std::to_string(image.height);
    for (size_t index = 0; index < image.palette.size() / 3; ++index) {
        const uint8_t* rgb = image.palette.data() + index * 3;
        (out += '#') += std::to_string(index);
        for (int channel = 0; channel < 3; ++channel) (out += channel == 0 ? ";2;" : ";") += std::to_string(Percent(rgb[channel]));
    }
    for (int top = 0; top < image.height; top += BandRows) {
        if (top > 0) out += '-';
        AppendBand(image, top, out);
    }
    return out + "\x1b\\";
}
