// picture_corpus FOLDER [SET]: the pictures the browser tests show on the page, made by the
// decoder tests' generator, each as NAME.PCX. The sets: "layouts" (the default), one of each
// layout and palette rule the decoder reads and one damaged; "shapes", pictures whose pixels have
// the shape of a screen's or are square, each for its own reason; "cga", pictures with the
// header bytes that the version-5 paint program wrote on the CGA's screens. Prints each
// picture's name, a line each; the tests make each one's PNG with the command line's --png,
// whose pixels the page's canvas and its download must hold.
#include <cstdio>
#include <cstring>
#include <span>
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

const CorpusPicture Layouts[] = {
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

// A photograph (24 bits), a 1-bit picture larger than the CGA's 640x200, a whole 320x200 screen of
// 256 colours, a 1-bit sprite whose header names the CGA's 640x200 screen, a texture whose header
// names a print resolution of 300 dpi.
const CorpusPicture Shapes[] = {
    {"PHOTO", MakeSource(300, 225, 8, 3), {.h_res = 72, .v_res = 72}},
    {"MONO640", MakeSource(640, 480, 1, 1), WithTriples({.h_res = 640, .v_res = 480})},
    {"VGASCRN", MakeSource(320, 200, 8, 1), {.h_res = 320, .v_res = 200, .after_raster = VgaPalette()}},
    {"SPRITE", MakeSource(160, 96, 1, 1), WithTriples({.h_res = 640, .v_res = 200})},
    {"TEXTURE", MakeSource(48, 48, 8, 1), {.h_res = 300, .v_res = 300, .after_raster = VgaPalette()}},
};

// Header bytes 16..27 as the paint program's version 5 wrote them on the CGA (its own DOS path
// after them): the standard palette bright on black; bright palette 0 on blue; dim palette 1 on
// cyan; a 640x200 picture whose 1 bits are white.
const CorpusPicture Cga[] = {
    {"CGAFSD", MakeSource(320, 200, 2, 1), CgaScreen({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 320, 200)},
    {"CGARGBI", MakeSource(320, 200, 2, 1), CgaScreen({0x13, 0x13, 0x13, 0xA4, 0xFF, 0x67, 0, 0, 0, 0, 0, 0}, 320, 200)},
    {"CGATST1", MakeSource(320, 200, 2, 1), CgaScreen({0x3E, 0x3E, 0x3E, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0}, 320, 200)},
    {"CGABW", MakeSource(640, 200, 1, 1), CgaScreen({0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 640, 200)},
};

struct CorpusSet {
    const char* name;
    std::span<const CorpusPicture> pictures;
};
const CorpusSet Sets[] = {{"layouts", Layouts}, {"shapes", Shapes}, {"cga", Cga}};

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}


}  // namespace

int main(int argc, char** argv) {
    const CorpusSet* set = argc == 2 || argc == 3 ? &Sets[0] : nullptr;
    if (argc == 3) {
        set = nullptr;
        for (const CorpusSet& each : Sets)
            if (std::strcmp(argv[2], each.name) == 0) set = &each;
    }
    if (!set) {
        std::fprintf(stderr, "usage: picture_corpus FOLDER [layouts|shapes|cga]\n");
        return 2;
    }
    for (const CorpusPicture& entry : set->pictures) {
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
