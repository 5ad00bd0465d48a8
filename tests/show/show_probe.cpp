// Shows a picture as the command line's --show does: the binary PPM (P6, maxval 255) named
// first, at the pixel aspect NUM:DEN given after it (square when none); with a fourth argument
// "wait", it then writes "shown" and waits for a signal. Exit 1 for a file it cannot read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <string>
#include "show/show_picture.h"

static bool ReadPpm(const char* path, RgbImage& image) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int most = 0;
    file >> magic >> image.width >> image.height >> most;
    file.get();
    if (!file || magic != "P6" || most != 255 || image.width < 1 || image.height < 1) return false;
    image.bytes.resize(size_t(image.width) * image.height * 3);
    return bool(file.read(reinterpret_cast<char*>(image.bytes.data()), std::streamsize(image.bytes.size())));
}

int main(int argc, char** argv) {
    RgbImage image;
    if (argc < 2 || !ReadPpm(argv[1], image)) {
        std::fprintf(stderr, "show_probe: cannot read a PPM picture\n");
        return 1;
    }
    PixelAspect aspect = argc >= 4 ? PixelAspect {std::atoi(argv[2]), std::atoi(argv[3])} : SquarePixels;
    ShowPicture(image, aspect);
    if (argc >= 5 && std::strcmp(argv[4], "wait") == 0) {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        pause();
    }
    return 0;
}
