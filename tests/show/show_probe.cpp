// Shows a picture as the command line's --show does: the binary PPM (P6, maxval 255) named
// first, at the pixel aspect NUM:DEN given after it (square when none); with a fourth argument
// "wait", it then writes "shown" and waits for a signal. Exit 1 for a file it cannot read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include "show/show_picture.h"
#include "support/pictures.h"

int main(int argc, char** argv) {
    RgbImage image = argc < 2 ? RgbImage {} : ReadPpm(argv[1]);
    if (image.width == 0) {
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
