#include "graphics/kitty.h"
#include <algorithm>

// The most base64 the protocol takes in one chunk: 3072 bytes of pixels, whole pixels of three
// bytes or of four.
constexpr size_t ChunkBase64 = 4096;
constexpr size_t ChunkBytes = ChunkBase64 / 4 * 3;

// Base64, its last group padded with = where the bytes end within it (four-byte pixels only,
// in the last chunk).
static void AppendBase64(const uint8_t* bytes, size_t count, std::string& out) {
    static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t at = 0; at < count; at += 3) {
        size_t given = std::min<size_t>(3, count - at);
        uint32_t group = uint32_t(bytes[at]) << 16;
        if (given > 1) group |= uint32_t(bytes[at + 1]) << 8;
        if (given > 2) group |= bytes[at + 2];
        for (size_t digit = 0; digit < 4; ++digit) out += digit <= given ? Digits[group >> (18 - 6 * digit) & 63] : '=';
    }
}

// The pixels of an image with transparent ones as sent: each with its alpha, 0 for a
// transparent one and 255 for the others.
static std::vector<uint8_t> RgbaPixels(const RgbImage& image) {
    std::vector<uint8_t> rgba;
    rgba.reserve(image.clear.size() * 4);
    for (size_t at = 0; at < image.clear.size(); ++at) {
        rgba.insert(rgba.end(), image.bytes.begin() + at * 3, image.bytes.begin() + at * 3 + 3);
        rgba.push_back(image.clear[at] != 0 ? 0 : 255);
    }
    return rgba;
}

static const char ChunkStart[] = "\x1b_G", ChunkEnd[] = "\x1b\\";

// ESC _ G keys ; payload ESC \ : the first chunk carries the keys (a=T transmit and show,
// f=24 RGB or f=32 RGBA, s and v the size in pixels, c and r the cells, q=2 no answer), each
// later one only m, which is 1 while more chunks follow.
std::string KittyCodes(const RgbImage& image, GridSize cells) {
    std::string out;
    std::vector<uint8_t> rgba = image.clear.empty() ? std::vector<uint8_t>() : RgbaPixels(image);
    const std::vector<uint8_t>& pixels = image.clear.empty() ? image.bytes : rgba;
    size_t size = pixels.size();
    out.reserve(size / 3 * 4 + size / ChunkBytes * 16 + 64);
    for (size_t at = 0; at < size; at += ChunkBytes) {
        size_t count = std::min(ChunkBytes, size - at);
        out += ChunkStart;
        if (at == 0) {
            out += (image.clear.empty() ? "a=T,f=24,s=" : "a=T,f=32,s=") + std::to_string(image.width) + ",v=" + std::to_string(image.height) +
                   ",c=" + std::to_string(cells.width) + ",r=" + std::to_string(cells.height) + ",q=2,";
        }
        out += at + count < size ? "m=1;" : "m=0;";
        AppendBase64(pixels.data() + at, count, out);
        out += ChunkEnd;
    }
    return out;
}

// The chunk begun last is finished: its keys if they were cut, the base64 group under way filled
// with zero bits, its end; then, unless its keys said it was the last, a last chunk.
std::string KittyClosing(std::string_view codes, size_t written) {
    if (written == 0) return "";
    size_t start = codes.rfind(ChunkStart, written - 1);
    if (start == std::string_view::npos) return "";
    size_t keys_end = codes.find(';', start), end = codes.find(ChunkEnd, start);
    bool last = codes.substr(start, keys_end - start).find("m=0") != std::string_view::npos;
    std::string closing;
    if (written <= keys_end) {
        closing.assign(codes.substr(written, keys_end + 1 - written));
    } else if (written <= end) {
        closing.assign((4 - (written - keys_end - 1) % 4) % 4, 'A');
    }
    if (written < end + 2) closing += codes.substr(std::max(written, end), end + 2 - std::max(written, end));
    if (!last) closing += std::string(ChunkStart) + "m=0,q=2;" + ChunkEnd;
    return closing;
}
