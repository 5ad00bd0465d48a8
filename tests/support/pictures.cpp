/*
 * Makes test pictures, reckons what an encoder should make of them, and reads encoded output back.
 * The pictures follow from their sizes alone, so each run gets the same bytes. Block means and
 * nearest colours give expected values, while the PPM, kitty and base64 readers turn output into
 * pixels, keys and bytes. KittyStreamFault walks a stream in order and hands ReadKittyChunks one
 * ended chunk at a time.
 */
#include "support/pictures.h"
#include "graphics/half_blocks.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

RgbImage GradientPicture(int width, int height) {
    RgbImage image {width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The last column reaches 255: a width of 5 gives 0, 63, 127, 191, 255. The max keeps
            // a width of 1 from dividing by zero.
            image.bytes.push_back(uint8_t(x * 255 / std::max(1, width - 1)));
            image.bytes.push_back(uint8_t(y * 255 / std::max(1, height - 1)));
            image.bytes.push_back(uint8_t((x * 7 + y * 13) % 256));
        }
    }
    return image;
}

RgbImage FewColoursPicture(int width, int height, int colours) {
    RgbImage image {width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows take turns with runs of 1, 2 and 3 pixels, and each row starts 5 colours
            // further on.
            int colour = (x / (1 + y % 3) + y * 5) % colours;
            // The number's three base-16 digits become the channels, times 17 to span 0 to 255, so
            // numbers below 4096 never share a colour. Number 291 (digits 1, 2, 3) gives red 51,
            // green 34, blue 238.
            image.bytes.push_back(uint8_t(colour % 16 * 17));
            image.bytes.push_back(uint8_t(colour / 16 % 16 * 17));
            image.bytes.push_back(uint8_t(255 - colour / 256 * 17));
        }
    }
    return image;
}

RgbImage BlockMeans(const RgbImage& image, int block_width, int block_height) {
    // The division drops a partial block at the right or bottom edge.
    RgbImage means {image.width / block_width, image.height / block_height, {}};
    int count = block_width * block_height;
    for (int y = 0; y < means.height; ++y) {
        for (int x = 0; x < means.width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int dy = 0; dy < block_height; ++dy) {
                    for (int dx = 0; dx < block_width; ++dx) {
                        size_t at = (size_t(y * block_height + dy) * image.width + x * block_width + dx) * 3;
                        sum += image.bytes[at + channel];
                    }
                }
                // Adding half the count before dividing rounds a half up, in whole numbers: a sum
                // of 10 over 4 pixels gives 24 / 8 = 3.
                means.bytes.push_back(uint8_t((2 * sum + count) / (2 * count)));
            }
        }
    }
    return means;
}

// sRGB to linear light, to CIE XYZ over daylight's (D65) white, and to CIELAB.
static std::array<double, 3> Lab(const uint8_t* rgb) {
    double linear[3];
    for (int channel = 0; channel < 3; ++channel) {
        double value = rgb[channel] / 255.0;
        linear[channel] = value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    }
    static const double ToXyz[3][3] = {{0.4124564, 0.3575761, 0.1804375},
                                       {0.2126729, 0.7151522, 0.0721750},
                                       {0.0193339, 0.1191920, 0.9503041}};
    static const double White[3] = {0.95047, 1.0, 1.08883};
    double f[3];
    for (int row = 0; row < 3; ++row) {
        double t = (ToXyz[row][0] * linear[0] + ToXyz[row][1] * linear[1] + ToXyz[row][2] * linear[2]) / White[row];
        // Near black a straight line replaces the cube root. At t = 0 it gives 4/29, which makes
        // the lightness 116 * 4/29 - 16 = 0.
        f[row] = t > std::pow(6.0 / 29, 3) ? std::cbrt(t) : t / (3 * std::pow(6.0 / 29, 2)) + 4.0 / 29;
    }
    return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

int NearestXtermColour(const uint8_t* rgb, int first, int end) {
    std::array<double, 3> wanted = Lab(rgb);
    int nearest = first;
    double least = 1e9;
    for (int index = first; index < end; ++index) {
        std::array<double, 3> colour = Lab(XtermColours[size_t(index)].data());
        double distance = 0;
        // The squared distance is enough, as only the order of distances matters.
        for (int axis = 0; axis < 3; ++axis) distance += (colour[axis] - wanted[axis]) * (colour[axis] - wanted[axis]);
        // Strictly less, so the lowest index wins a tie.
        if (distance < least) least = distance, nearest = index;
    }
    return nearest;
}

RgbImage ReadPpm(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int most = 0;
    RgbImage image;
    file >> magic >> image.width >> image.height >> most;
    // Takes the single whitespace byte after the header. Skipping more could eat pixel bytes that
    // happen to look like spaces.
    file.get();
    if (!file || magic != "P6" || most != 255) return {};
    image.bytes.resize(size_t(image.width) * image.height * 3);
    // A file with fewer pixel bytes than its header promises counts as unreadable.
    if (!file.read(reinterpret_cast<char*>(image.bytes.data()), std::streamsize(image.bytes.size()))) return {};
    return image;
}

std::vector<KittyChunk> ReadKittyChunks(const std::string& codes) {
    std::vector<KittyChunk> chunks;
    size_t at = 0;
    while ((at = codes.find("\x1b_G", at)) != std::string::npos) {
        size_t end = codes.find("\x1b\\", at);
        std::string body = codes.substr(at + 3, end - at - 3);
        size_t semicolon = body.find(';');
        KittyChunk chunk {{}, body.substr(semicolon + 1)};
        std::stringstream keys(body.substr(0, semicolon));
        for (std::string pair; std::getline(keys, pair, ',');) {
            chunk.keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
        }
        chunks.push_back(chunk);
        at = end + 2;
    }
    return chunks;
}

std::string KittyStreamFault(const std::string& stream) {
    bool uploading = false;
    int number = 0;
    for (size_t at = 0; (at = stream.find("\x1b_G", at)) != std::string::npos; ++number) {
        std::string chunk = "chunk " + std::to_string(number) + ": ";
        size_t end = stream.find("\x1b\\", at);
        size_t next = stream.find("\x1b_G", at + 3);
        // With no later chunk next is npos, the largest value, so the second test holds only when
        // another chunk starts before this one ends.
        if (end == std::string::npos || end > next) return chunk + "not ended";
        KittyChunk read = ReadKittyChunks(stream.substr(at, end + 2 - at)).at(0);
        if (read.payload.size() % 4 != 0) return chunk + std::to_string(read.payload.size()) + " base64 characters";
        // A chunk with only m or q continues an upload; any other key, such as a or f, marks the
        // start of a new one.
        bool continues = std::all_of(read.keys.begin(), read.keys.end(), [](const auto& key) {
            return key.first == "m" || key.first == "q";
        });
        if (uploading && !continues) return chunk + "a new picture before the last chunk of the one before";
        if (!uploading && continues) return chunk + "continues no upload";
        // A chunk without m reads as "" here, so a picture sent in one chunk leaves no upload
        // open.
        uploading = read.keys["m"] == "1";
        at = end + 2;
    }
    return uploading ? "the last upload is not ended" : "";
}

std::vector<uint8_t> DecodeBase64(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char character : text) {
        if (character == '=') break;
        bits = bits << 6 | uint32_t(digits.find(character));
        count += 6;
        // Count is the number of bits not yet given out; older ones stay above them and the cast
        // drops them. For "TW" (19, 22) bits is 1238 and count 12, so 1238 >> 4 gives 77 and 4
        // bits wait.
        if (count >= 8) bytes.push_back(uint8_t(bits >> (count -= 8)));
    }
    return bytes;
}
