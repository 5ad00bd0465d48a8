// thumbbench: hdrvue --thumbnail beside gdk-pixbuf-thumbnailer, the desktops' own thumbnailer
// for PNG, given the same pictures, PCX to the one and PNG of the same size and pixels to the
// other (written by the program's PNG writer), at the sizes the desktops ask: wall time and peak
// memory of each run, the best of the runs. Then hdrvue alone on what a browser may download and
// no PNG can stand for: a 65535x65535 header in 1 KB, one in a sparse gigabyte, and a 65535x65535
// picture whose 136 MB hold every row. The date, the machine and its load come first. It prints
// figures and asserts nothing.
//
// A child's peak memory counts what its parent held when it forked, so the pictures are made by a
// process of its own, and the benchmark itself never reads them.
//
//   thumbbench [--runs N]
//   thumbbench --make FOLDER   (makes the pictures)
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "child_run.h"

#include "picture/pcx_generator.h"
#include "picture/pcx_picture.h"
#include "picture/png_writer.h"

namespace {

int Runs = 3;          // each figure is the best of this many runs
std::string SelfPath;  // this program, run again to make the pictures
std::string Folder;    // the scratch folder of pictures, removed at the end

const int Sizes[] = {128, 256, 512, 1024};

// A picture given to both: its PCX and its PNG, by name in the folder.
struct Picture {
    const char* name;   // NAME.PCX, NAME.PNG
    const char* label;
};
const Picture Pictures[] = {
    {"VGA320", "320x200, 256 colours"},
    {"EGA640", "640x350, 16 colours in 4 planes"},
    {"BIG8", "4096x4096, 256 colours"},
    {"BIG24", "4096x4096, 24-bit"},
};
// What only hdrvue is given.
const Picture Hostile[] = {
    {"CLAIM", "65535x65535 claimed in a 1 KB file"},
    {"SPARSE", "65535x65535 claimed in a sparse 1 GB file"},
    {"RUNS", "65535x65535 in 136 MB of runs, whole"},
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "thumbbench: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The file's picture as PNG, with the pixels the decoder gives, square (as gdk-pixbuf shows it).
void WritePng(const std::vector<uint8_t>& file, const std::string& path) {
    PcxPicture picture;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || !OpenPcxPicture(file.data(), file.size(), picture).empty()) std::exit(1);
    PngWriter writer;
    bool written = StartPng(writer, out, picture, {});
    std::vector<uint8_t> row(size_t(picture.width) * picture.channels);
    while (DecodePcxRow(picture, row.data())) written = WritePngRow(writer, row.data()) && written;
    if (!(FinishPng(writer, out) && written) || std::fclose(out) != 0) std::exit(1);
}

// The header of a 65535x65535 picture of 256 colours, 65535 bytes a line.
std::vector<uint8_t> HugeHeader() {
    std::vector<uint8_t> header = MakePcx(MakeSource(1, 1, 8, 1), {});
    header.resize(PcxHeaderSize);
    for (size_t at : {4, 6}) PutWord(header, at, 0x8000);
    for (size_t at : {8, 10}) PutWord(header, at, 0x7FFE);
    PutWord(header, 66, 0xFFFF);
    return header;
}

// Every row 1040 runs of 63 and one of 15: 65535 bytes in 2082, and the palette after them.
void MakeRuns(const std::string& path) {
    std::vector<uint8_t> row;
    for (int run = 0; run < 1040; run++) row.insert(row.end(), {0xFF, 0x21});
    row.insert(row.end(), {0xCF, 0x42});
    std::ofstream file(path, std::ios::binary);
    std::vector<uint8_t> header = HugeHeader();
    file.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    for (int y = 0; y < 65535; y++) file.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    std::vector<uint8_t> palette = VgaPalette();
    file.write(reinterpret_cast<const char*>(palette.data()), std::streamsize(palette.size()));
    if (!file) std::exit(1);
}

void MakePictures(const std::string& folder) {
    PcxOptions vga;
    vga.after_raster = VgaPalette();
    PcxOptions triples;
    triples.palette = DistinctTriples();
    const std::vector<uint8_t> files[] = {
        MakePcx(MakeSource(320, 200, 8, 1), vga),
        MakePcx(MakeSource(640, 350, 1, 4), triples),
        MakePcx(MakeSource(4096, 4096, 8, 1), vga),
        MakePcx(MakeSource(4096, 4096, 8, 3), {}),
    };
    for (size_t at = 0; at < std::size(Pictures); at++) {
        std::string base = folder + "/" + Pictures[at].name;
        WriteFile(base + ".PCX", files[at]);
        WritePng(files[at], base + ".PNG");
    }
    std::vector<uint8_t> claim = HugeHeader();
    claim.resize(1024, 0x41);
    WriteFile(folder + "/CLAIM.PCX", claim);
    WriteFile(folder + "/SPARSE.PCX", HugeHeader());
    std::filesystem::resize_file(folder + "/SPARSE.PCX", uintmax_t(1) << 30);
    MakeRuns(folder + "/RUNS.PCX");
}

ChildFigures Measure(const std::vector<std::string>& words) {
    ChildFigures figures;
    for (int run = 0; run < Runs; run++) RunChild(words, "", "/dev/null", figures);
    return figures;
}

ChildFigures Hdrvue(const std::string& name, int size) {
    std::string base = Folder + "/" + name;
    return Measure({HDRVUE_PROGRAM, "--thumbnail", std::to_string(size), base + ".PCX", base + "-" + std::to_string(size) + ".png"});
}

ChildFigures GdkPixbuf(const std::string& name, int size) {
    std::string base = Folder + "/" + name;
    return Measure({"gdk-pixbuf-thumbnailer", "-s", std::to_string(size), base + ".PNG", base + "-gdk.png"});
}

std::string Figures(const ChildFigures& run) {
    char text[64];
    std::snprintf(text, sizeof text, "%8.1f ms %7.1f MB", run.seconds * 1000, run.max_rss_kb / 1024.0);
    std::string figures = text;
    if (run.exit_status != 0) figures += " exit " + std::to_string(run.exit_status);
    return figures;
}

// The first line of a file that begins with prefix, what follows it; "" for none.
std::string LineAfter(const char* path, const std::string& prefix) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return "";
}

void PrintMachine() {
    std::time_t now = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", std::localtime(&now));
    utsname system {};
    uname(&system);
    std::string model = LineAfter("/proc/cpuinfo", "model name");
    model = model.substr(std::min(model.size(), model.find(':') + 2));
    double memory_gib = std::atof(LineAfter("/proc/meminfo", "MemTotal:").c_str()) / (1024 * 1024);
    double loads[3] = {};
    getloadavg(loads, 3);
    std::printf("%s on %s (%s %s %s): %ld cores of %s, %.1f GiB of memory, load average %.1f %.1f %.1f\n", date,
                system.nodename, system.sysname, system.release, system.machine, sysconf(_SC_NPROCESSORS_ONLN),
                model.c_str(), memory_gib, loads[0], loads[1], loads[2]);
    std::printf("best of %d runs: wall time and peak memory (exit status where it is not 0)\n\n", Runs);
}

void PrintBeside() {
    std::printf("%-34s %5s  %-24s %-24s %s\n", "picture (PCX; PNG for gdk-pixbuf)", "size", "hdrvue --thumbnail",
                "gdk-pixbuf-thumbnailer", "time hdrvue/gdk");
    for (const Picture& picture : Pictures) {
        for (int size : Sizes) {
            ChildFigures ours = Hdrvue(picture.name, size), theirs = GdkPixbuf(picture.name, size);
            std::printf("%-34s %5d  %-24s %-24s %.2f\n", picture.label, size, Figures(ours).c_str(), Figures(theirs).c_str(),
                        ours.seconds / theirs.seconds);
        }
    }
    std::printf("\n");
}

void PrintHostile() {
    std::printf("%-42s %5s  %s\n", "what a browser may download (hdrvue only)", "size", "hdrvue --thumbnail");
    for (const Picture& picture : Hostile) {
        for (int size : {128, 1024}) std::printf("%-42s %5d  %s\n", picture.label, size, Figures(Hdrvue(picture.name, size)).c_str());
    }
}

void ReadArguments(int argc, char** argv) {
    SelfPath = std::filesystem::absolute(argv[0]);
    for (int at = 1; at + 1 < argc; at += 2) {
        std::string option = argv[at];
        if (option == "--make") {
            MakePictures(argv[at + 1]);
            std::exit(0);
        }
        if (option == "--runs") Runs = std::max(1, std::atoi(argv[at + 1]));
    }
}

}  // namespace

int main(int argc, char** argv) {
    ReadArguments(argc, argv);
    std::string pattern = (std::filesystem::temp_directory_path() / "thumbbench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("thumbbench: scratch folder");
        return 1;
    }
    Folder = pattern;
    ChildFigures made;
    RunChild({SelfPath, "--make", Folder}, "", "/dev/null", made);
    if (made.exit_status != 0) return 1;
    PrintMachine();
    PrintBeside();
    PrintHostile();
    std::filesystem::remove_all(Folder);
}
