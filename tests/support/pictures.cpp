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
            int colour = (x / (1 + y % 3) + y * 5) % colours;
            image.bytes.push_back(uint8_t(colour % 16 * 17));
            image.bytes.push_back(uint8_t(colour / 16 % 16 * 17));
            image.bytes.push_back(uint8_t(255 - colour / 256 * 17));
        }
    }
    return image;
}

RgbImage BlockMeans(const RgbImage& image, int block_width, int block_height) {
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
                means.bytes.push_back(uint8_t((2 * sum + count) / (2 * count)));
            }
        }
    }
    return means;
}

int NearestCubeColour(const uint8_t* rgb) {
    static const int Levels[] = {0, 95, 135, 175, 215, 255};
    int colour = 16;
    for (int channel = 0, weight = 36; channel < 3; ++channel, weight /= 6) {
        int nearest = 0;
        for (int level = 1; level < 6; ++level) {
            if (std::abs(rgb[channel] - Levels[level]) <= std::abs(rgb[channel] - Levels[nearest])) nearest = level;
        }
        colour += weight * nearest;
    }
    return colour;
}

// sRGB to linear light, then to the cone responses, their cube roots, and OKLab's axes.
static std::array<double, 3> Oklab(const uint8_t* rgb) {
    double linear[3];
    for (int channel = 0; channel < 3; ++channel) {
        double value = rgb[channel] / 255.0;
        linear[channel] = value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    }
    static const double ToCones[3][3] = {{0.4122214708, 0.5363325363, 0.0514459929},
                                         {0.2119034982, 0.6806995451, 0.1073969566},
                                         {0.0883024619, 0.2817188376, 0.6299787005}};
    static const double ToLab[3][3] = {{0.2104542553, 0.7936177850, -0.0040720468},
                                       {1.9779984951, -2.4285922050, 0.4505937099},
                                       {0.0259040371, 0.7827717662, -0.8086757660}};
    double cones[3], lab[3];
    for (int row = 0; row < 3; ++row) {
        cones[row] = std::cbrt(ToCones[row][0] * linear[0] + ToCones[row][1] * linear[1] + ToCones[row][2] * linear[2]);
    }
    for (int row = 0; row < 3; ++row) lab[row] = ToLab[row][0] * cones[0] + ToLab[row][1] * cones[1] + ToLab[row][2] * cones[2];
    return {lab[0], lab[1], lab[2]};
}

int NearestXtermColour(const uint8_t* rgb, int first, int end) {
    std::array<double, 3> wanted = Oklab(rgb);
    int nearest = first;
    double least = 1e9;
    for (int index = first; index < end; ++index) {
        std::array<double, 3> colour = Oklab(XtermColours[size_t(index)].data());
        double distance = 0;
        for (int axis = 0; axis < 3; ++axis) distance += (colour[axis] - wanted[axis]) * (colour[axis] - wanted[axis]);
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
    file.get();
    if (!file || magic != "P6" || most != 255) return {};
    image.bytes.resize(size_t(image.width) * image.height * 3);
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
        if (end == std::string::npos || end > next) return chunk + "not ended";
        KittyChunk read = ReadKittyChunks(stream.substr(at, end + 2 - at)).at(0);
        if (read.payload.size() % 4 != 0) return chunk + std::to_string(read.payload.size()) + " base64 characters";
        bool continues = std::all_of(read.keys.begin(), read.keys.end(), [](const auto& key) {
            return key.first == "m" || key.first == "q";
        });
        if (uploading && !continues) return chunk + "a new picture before the last chunk of the one before";
        if (!uploading && continues) return chunk + "continues no upload";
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
        if (count >= 8) bytes.push_back(uint8_t(bits >> (count -= 8)));
    }
    return bytes;
}
