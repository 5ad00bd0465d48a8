// makesamples: writes the sample pictures that come with hdrvue, one small PCX picture for each
// PC display mode the report can name and one it cannot (a true-colour picture), into the
// directory given as the one argument. The pictures are drawn here, pixel by pixel, so that the
// same bytes come out on every run and a decoder shows a real image.
//
//   makesamples DIRECTORY
//
// Exit status: 0 when every picture was written, 1 when one could not be, 2 on a wrong call.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "picture/pc_colours.h"

// The pictures, one per display mode the header suggests.
enum SampleKind {
    Cga2,    // CGA high resolution, two colours: a checker
    Cga4,    // CGA low resolution, four colours: four upright bands
    EgaLow,  // EGA 320x200, sixteen colours packed two pixels a byte: sixteen upright bands
    Ega16,   // EGA 640x350, sixteen colours in four bit planes: sixteen level bands
    Herc,    // the 720x348 monochrome card: a frame with a cross inside
    Vga16,   // VGA 640x480, sixteen colours in four bit planes: diagonal steps of colour
    Vga256,  // VGA 320x200, 256 colours: a grid of every colour of a two-way gradient
    Rgb24,   // true colour, three planes of eight bits: colour bars fading downwards
};

// What the header of a picture says about it, and where it goes.
struct Sample {
    const char* file_name;
    SampleKind kind;
    uint8_t version;         // 2: has a header palette; 5: may carry the 256-colour palette
    uint8_t bits_per_pixel;  // bits of one pixel in one plane
    uint8_t planes;
    uint16_t width, height;  // of the picture, in pixels
    uint16_t h_res, v_res;   // the screen the picture was painted on, as paint programs stored it
};

static const Sample Samples[] = {
    {"CGA2.PCX", Cga2, 2, 1, 1, 160, 96, 640, 200},      // h_res below 641: CGA, not monochrome
    {"CGA4.PCX", Cga4, 2, 2, 1, 160, 100, 320, 200},     // two bits a pixel: always CGA
    {"EGALO.PCX", EgaLow, 2, 4, 1, 144, 80, 320, 200},   // v_res below 201: the low EGA mode
    {"EGA16.PCX", Ega16, 2, 1, 4, 256, 128, 640, 350},   // v_res below 479, not below 201
    {"HERC.PCX", Herc, 2, 1, 1, 256, 128, 720, 348},     // h_res above 640: monochrome card
    {"VGA16.PCX", Vga16, 5, 1, 4, 192, 96, 640, 480},    // v_res 480: VGA high resolution
    {"VGA256.PCX", Vga256, 5, 8, 1, 256, 64, 320, 200},  // a line under 321 bytes: VGA 256
    {"RGB24.PCX", Rgb24, 5, 8, 3, 322, 64, 640, 480},    // 322 bytes a line: no mode fits
};

constexpr uint8_t PcxManufacturer = 0x0A;   // the first byte of every PCX file
constexpr uint8_t RunLengthEncoding = 1;    // the one encoding there is
constexpr uint8_t RunMarker = 0xC0;         // a byte with both top bits set counts a run
constexpr size_t LongestRun = 63;           // what the six low bits of the marker can count
constexpr uint8_t VgaPaletteMarker = 0x0C;  // comes before the 768 bytes at the end of the file
constexpr uint16_t ColourPaletteInfo = 1;   // header word at 68: colour, not grey levels

// The second CGA palette in its bright form: black, cyan, magenta, white.
static const uint8_t CgaColours[4][3] = {
    {0, 0, 0}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}};

// Black and white, for the two-colour pictures.
static const uint8_t MonoColours[2][3] = {{0, 0, 0}, {255, 255, 255}};

// The true-colour bars, left to right: white, yellow, cyan, green, magenta, red, blue.
static const uint8_t BarColours[7][3] = {
    {255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
    {255, 0, 255},   {255, 0, 0},   {0, 0, 255}};

static void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);  // little-endian, as a PC stores it
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The bytes one plane of one scan line takes: whole bytes, rounded up to an even count
// because the format keeps lines on 16-bit words.
static uint16_t BytesPerLine(const Sample& sample) {
    unsigned bytes = (sample.width * sample.bits_per_pixel + 7u) / 8u;
    return static_cast<uint16_t>(bytes + (bytes & 1u));
}

// The pixel at (x, y). Colour-mapped pictures give the palette index; the true-colour one gives
// red in the low byte, then green, then blue, so that plane p is always the bits_per_pixel bits
// at p * bits_per_pixel.
static uint32_t PixelAt(SampleKind kind, unsigned x, unsigned y) {
    switch (kind) {
    // Band edges that fall inside a byte show whether a reader takes the pixels of a byte in
    // the right order: four pixels a byte at 42, two at the odd edges of 9-pixel bands, and
    // half a byte for the frame of the monochrome picture.
    case Cga2: return ((x / 16u) + (y / 16u)) % 2u;  // 16-pixel squares, black at the top left
    case Cga4: return x / 42u;                       // bands 42 wide, the last one narrower
    case EgaLow: return x / 9u;                      // bands 9 wide
    case Ega16: return y / 8u;                       // bands 8 lines high
    case Herc: {
        bool frame = x < 4u || x >= 252u || y < 4u || y >= 124u;
        bool cross = (x >= 122u && x < 134u) || (y >= 58u && y < 70u);
        return (frame || cross) ? 1u : 0u;
    }
    case Vga16: return ((x / 24u) + (y / 24u)) % 16u;  // a step of colour every 24 pixels
    case Vga256: return (y / 4u) * 16u + x / 16u;      // blocks of 16 by 4 pixels
    case Rgb24: {
        const uint8_t* bar = BarColours[x / 46u];  // seven bars 46 pixels wide
        unsigned shade = 255u - (y / 4u) * 8u;     // steps down every four lines
        uint32_t red = bar[0] * shade / 255u, green = bar[1] * shade / 255u;
        uint32_t blue = bar[2] * shade / 255u;
        return red | green << 8 | blue << 16;
    }
    }
    return 0;
}

// The colours of a picture of up to sixteen colours go in the header; the 256-colour and the
// true-colour pictures leave it black, their colours are elsewhere.
static void PutHeaderPalette(const Sample& sample, std::vector<uint8_t>& header) {
    unsigned bits = sample.bits_per_pixel * sample.planes;
    const uint8_t(*colours)[3] = bits == 1 ? MonoColours : bits == 2 ? CgaColours : PcColours;
    unsigned count = bits <= 4 ? 1u << bits : 0u;
    for (unsigned colour = 0; colour < count; colour++)
        for (unsigned c = 0; c < 3; c++) header[16 + colour * 3 + c] = colours[colour][c];
}

// The 128-byte header: picture placement, the screen it was made for, the sixteen-colour
// palette where the picture has one, and the layout of its scan lines.
static std::vector<uint8_t> MakeHeader(const Sample& sample) {
    std::vector<uint8_t> header(128, 0);
    header[0] = PcxManufacturer;
    header[1] = sample.version;
    header[2] = RunLengthEncoding;
    header[3] = sample.bits_per_pixel;
    PutWord(header, 8, static_cast<uint16_t>(sample.width - 1));   // x_min and y_min stay 0
    PutWord(header, 10, static_cast<uint16_t>(sample.height - 1));
    PutWord(header, 12, sample.h_res);
    PutWord(header, 14, sample.v_res);
    PutHeaderPalette(sample, header);
    header[65] = sample.planes;
    PutWord(header, 66, BytesPerLine(sample));
    PutWord(header, 68, ColourPaletteInfo);
    return header;
}

// The unencoded bytes of one plane of scan line y: pixels packed from the high bits down, the
// unused bits and bytes at the end of the line zero.
static std::vector<uint8_t> PlaneLine(const Sample& sample, unsigned plane, unsigned y) {
    std::vector<uint8_t> line(BytesPerLine(sample), 0);
    unsigned bits = sample.bits_per_pixel;
    uint32_t mask = (1u << bits) - 1u;
    for (unsigned x = 0; x < sample.width; x++) {
        uint32_t value = (PixelAt(sample.kind, x, y) >> (plane * bits)) & mask;
        unsigned bit = x * bits;
        line[bit / 8u] |= static_cast<uint8_t>(value << (8u - bits - bit % 8u));
    }
    return line;
}

// Run-length encodes one plane's line on its own, so no run crosses into the next. A run of
// two or more, or any byte with both top bits set (which would read as a marker), goes out as
// a count byte and the value; any other byte goes out as it is.
static void EncodeLine(const std::vector<uint8_t>& line, std::vector<uint8_t>& out) {
    size_t at = 0;
    while (at < line.size()) {
        size_t run = 1;
        while (at + run < line.size() && run < LongestRun && line[at + run] == line[at]) run++;
        if (run > 1 || line[at] >= RunMarker) out.push_back(static_cast<uint8_t>(RunMarker | run));
        out.push_back(line[at]);
        at += run;
    }
}

// The 256-colour palette at the end of the file: a gradient whose index holds red in its low
// four bits and green in its high four, and blue falling as red rises.
static void AppendVgaPalette(std::vector<uint8_t>& out) {
    out.push_back(VgaPaletteMarker);
    for (unsigned index = 0; index < 256; index++) {
        unsigned red = (index % 16u) * 17u, green = (index / 16u) * 17u;
        out.push_back(static_cast<uint8_t>(red));
        out.push_back(static_cast<uint8_t>(green));
        out.push_back(static_cast<uint8_t>(255u - red));
    }
}

static std::vector<uint8_t> MakePicture(const Sample& sample) {
    std::vector<uint8_t> bytes = MakeHeader(sample);
    for (unsigned y = 0; y < sample.height; y++)
        for (unsigned plane = 0; plane < sample.planes; plane++)
            EncodeLine(PlaneLine(sample, plane, y), bytes);
    if (sample.bits_per_pixel == 8 && sample.planes == 1) AppendVgaPalette(bytes);
    return bytes;
}

// True when the whole file was written and closed.
static bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesamples DIRECTORY\n");
        return 2;
    }
    for (const Sample& sample : Samples) {
        std::string path = std::string(argv[1]) + "/" + sample.file_name;
        if (!WriteFile(path, MakePicture(sample))) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
