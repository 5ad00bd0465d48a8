/* The command-line benchmark's floor: what any program that reports PCX headers must do for each
   picture named, and nothing more. It opens the name as given, reads its first 128 bytes, closes
   it and prints the same eleven lines as hdrvue --no-write (under "==> NAME <==" when several are
   named), through one buffered standard output. No name is completed, checked or looked up
   whatever its case, and no report is written. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

static unsigned Word(const uint8_t* header, int at) { return header[at] | header[at + 1] << 8; }

static const char* ModeText(const uint8_t* header) {
    static const char* const texts[] = {
        "- Unknown -",    "1:CGA Hi 2-color", "2:CGA Lo 4-color",  "3:EGA-Lo 16-color",
        "4:EGA 16-color", "5:Hercules Mono",  "6:VGA Hi 16-color", "7:VGA Lo 256-color",
    };
    unsigned bits = header[3], planes = header[65], h_res = Word(header, 12), v_res = Word(header, 14);
    unsigned bytes_per_line = Word(header, 66);
    int guess = 0;
    if (bits == 1 && planes == 1) guess = h_res < 641 ? 1 : 5;
    if (bits == 1 && planes == 4) guess = v_res < 201 ? 3 : v_res < 479 ? 4 : 6;
    if (bits == 2) guess = 2;
    if (bits == 4) guess = v_res < 201 ? 3 : v_res < 351 ? 4 : bytes_per_line > 321 ? 0 : 6;
    if (bits == 8 && bytes_per_line < 321) guess = 7;
    return texts[guess];
}

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        uint8_t header[128] = {0};
        int handle = open(argv[i], O_RDONLY);
        if (handle < 0 || read(handle, header, sizeof header) < 0) {
            status = 1;
            if (handle >= 0) close(handle);
            continue;
        }
        close(handle);
        if (argc > 2) printf("%s==> %s <==\n", i > 1 ? "\n" : "", argv[i]);
        printf("\"manufacturer\": %u\nVersion: %u\nencode_mode: %u\nBits Per Pixel: %u\n", header[0], header[1],
               header[2], header[3]);
        printf("Upper left corner: %u/%u\nLower right corter: %u/%u\n", Word(header, 4), Word(header, 6),
               Word(header, 8), Word(header, 10));
        printf("Planes: %u\nX/Y Resolution: %u/%u\nBytes per Line: %u\npmode: %u\nLikely graphics mode: %s\n",
               header[65], Word(header, 12), Word(header, 14), Word(header, 66), header[64], ModeText(header));
    }
    return fflush(stdout) == 0 ? status : 1;
}
