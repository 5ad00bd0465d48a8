// picture_corpus FOLDER: the pictures the browser tests show on the page, one of each layout and
// palette rule the decoder reads and one damaged, made by the decoder tests' generator, each as
// NAME.PCX. Prints each picture's name, a line each; the tests make each one's PNG with the
// command line's --png, whose pixels the page's canvas and its download must hold.
#include <cstdio>
#include <string>
#include <vector>
#include "picture/pcx_generator.h"

namespace {

struct CorpusPicture {
    const char* name;
    SourcePicture source;
    PcxOptions options;
    size_t cut = 0;  // when not 0, the file ends after this many bytes
};

const CorpusPicture Corpus[] = {
    {"MONO", MakeSource(37, 5, 1, 1), WithTriples()},          // 1 bit x 1 plane, the header's colours
    {"BLACKWHT", MakeSource(20, 4, 1, 1), {}},                 // both header colours alike: black and white
    {"PLANES2", MakeSource(19, 4, 1, 2), WithTriples()},
    {"PLANES3", MakeSource(21, 4, 1, 3), WithTriples()},
    {"EGA", MakeSource(13, 6, 1, 4), WithTriples()},           // 1 bit x 4 planes, an odd width
    {"DEFAULTS", MakeSource(15, 4, 1, 4), {}},                 // an all-zero palette: the PC's colours
    {"CGA", MakeSource(14, 3, 2, 1), CgaChoice(1, 0x20)},      // the CGA rule: blue, bright palette 0
    {"TWOBIT", MakeSource(23, 5, 2, 1), WithTriples()},        // 2 bits x 1 plane, the header's colours
    {"NIBBLE", MakeSource(25, 5, 4, 1), WithTriples()},        // 4 bits x 1 plane
    {"VGA", MakeSource(31, 7, 8, 1), {.after_raster = VgaPalette()}},  // 256 colours after the raster
    {"GREYS", MakeSource(20, 6, 8, 1), {.version = 3, .after_raster = Junk(10)}},  // no 256 colours: greys
    {"RGB", MakeSource(30, 6, 8, 3), {}},
    {"RGBA", MakeSource(18, 5, 8, 4), {}},
    {"RGBARAW", MakeSource(17, 5, 8, 4), {.encoding = 0}},
    // Damaged: the raster ends within its rows, and the rows after it are black in the PNG.
    {"CUT", MakeSource(30, 6, 8, 3), {}, PcxHeaderSize + 200},
};

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}


}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_corpus FOLDER\n");
        return 2;
    }
    for (const CorpusPicture& entry : Corpus) {
        std::vector<uint8_t> pcx = MakePcx(entry.source, entry.options);
        if (entry.cut) pcx.resize(entry.cut);
        std::string stem = std::string(argv[1]) + "/" + entry.name;
        if (!WriteFile(stem + ".PCX", pcx)) {
            std::fprintf(stderr, "picture_corpus: %s: not written\n", entry.name);
            return 1;
        }
        std::printf("%s\n", entry.name);
    }
    return 0;
}
