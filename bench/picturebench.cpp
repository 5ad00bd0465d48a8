// picturebench: the PCX decoder and the PNG writer over a 4096x4096 8-bit picture, a 4096x4096
// 24-bit one and 10,000 small ones of every layout, made by the tests' generator: decode
// throughput on one core, the time to refuse a 65535x65535 header in a 1 KB file, peak memory
// of a whole decode in a process of its own and of hdrvue's --check and --png (flat in the
// picture's size, beyond the file's bytes), and hdrvue -n --check and --png beside other
// programs given the same pictures. It prints figures and asserts nothing.
//
// A child's peak memory counts what its parent held when it forked, so the pictures are made
// by a process of their own, and the programs are run before the benchmark reads any picture.
//
//   picturebench [--runs N]
//   picturebench --make FOLDER   (makes the pictures)
//   picturebench --decode FILE   (decodes one, and prints its peak memory in KB)
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "child_run.h"

#include "picture/pcx_generator.h"
#include "picture/pcx_picture.h"
#include "picture/png_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

int Runs = 3;             // each figure is the best of this many runs
std::string SelfPath;     // this program, run again for the memory figures
std::string Folder;       // the scratch folder of pictures, removed at the end

// A set of pictures measured together: one big picture, or many small ones.
struct PictureSet {
    const char* label;
    std::vector<std::string> paths;
    std::vector<std::vector<uint8_t>> files;  // their bytes, read before any timing
};

// A program given a set's pictures, "{}" standing for their paths. One that reads a single
// picture a call is run for the big pictures only. hdrvue's own commands are measured beside the
// others, as a user runs them: the built program, all of a set's pictures in one call.
struct Command {
    const char* label;
    std::vector<std::string> words;
    bool many;  // takes all of a set's pictures in one call
    bool ours;  // hdrvue, whose time is set beside the fastest other's
};

// Pillow refuses some layouts: it goes on with the next picture.
const char PillowLoad[] =
    "import sys\nfrom PIL import Image\nfor name in sys.argv[1:]:\n"
    "    try: Image.open(name).load()\n    except Exception: pass\n";

const Command DecodeCommands[] = {
    {"hdrvue -n --check", {HDRVUE_PROGRAM, "-n", "--check", "{}"}, true, true},
    {"pcxtoppm > /dev/null", {"pcxtoppm", "{}"}, false, false},
    {"Pillow open().load() (or refuse)", {"/usr/bin/python3", "-c", PillowLoad, "{}"}, true, false},
    {"convert x.pcx null:", {"/usr/bin/convert", "{}", "null:"}, true, false},
};

const Command PngCommands[] = {
    {"hdrvue --png (and its reports)", {HDRVUE_PROGRAM, "--png", "{}"}, true, true},
    {"pcxtoppm | pnmtopng", {"sh", "-c", "pcxtoppm \"$1\" | pnmtopng >\"$1.png\"", "sh", "{}"}, false, false},
};

// A file's bytes in a block of its exact size, as a program that decodes it would hold them.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    std::vector<uint8_t> bytes(error ? 0 : size);
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "picturebench: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

constexpr unsigned SmallCount = 10000;
const unsigned SmallLayouts[][2] = {{1, 1}, {1, 4}, {2, 1}, {4, 1}, {8, 1}, {8, 3}, {8, 4}};
constexpr size_t SmallVga = 4;  // the first small picture of 8 bits x 1 plane

std::string SmallName(unsigned at) {
    char name[16];
    std::snprintf(name, sizeof name, "P%05u.PCX", at);
    return name;
}

// The pictures, with the palettes their layouts take: the big ones, and 64x48 ones of every
// layout in turn.
void MakePictures(const std::string& folder) {
    PcxOptions vga;
    vga.after_raster = VgaPalette();
    WriteFile(folder + "/BIG8.PCX", MakePcx(MakeSource(4096, 4096, 8, 1), vga));
    WriteFile(folder + "/BIG24.PCX", MakePcx(MakeSource(4096, 4096, 8, 3), {}));
    for (unsigned at = 0; at < SmallCount; at++) {
        const unsigned* layout = SmallLayouts[at % std::size(SmallLayouts)];
        PcxOptions options = layout[0] == 8 && layout[1] == 1 ? vga : PcxOptions{};
        options.palette = DistinctTriples();
        WriteFile(folder + "/" + SmallName(at), MakePcx(MakeSource(64, 48, layout[0], layout[1]), options));
    }
}

std::vector<PictureSet> PictureSets() {
    std::vector<PictureSet> sets = {{"4096x4096, 8 bits, RLE", {Folder + "/BIG8.PCX"}, {}},
                                    {"4096x4096, 24 bits, RLE", {Folder + "/BIG24.PCX"}, {}},
                                    {"10,000 pictures 64x48, every layout", {}, {}}};
    for (unsigned at = 0; at < SmallCount; at++) sets[2].paths.push_back(Folder + "/" + SmallName(at));
    return sets;
}

void ReadPictures(PictureSet& set) {
    for (const std::string& path : set.paths) set.files.push_back(ReadFile(path));
}

// Decodes every row of a file; the bytes of pixels it gave.
size_t DecodeFile(const std::vector<uint8_t>& file, std::vector<uint8_t>& row) {
    PcxPicture picture;
    if (!OpenPcxPicture(file.data(), file.size(), picture).empty()) return 0;
    row.resize(size_t(picture.width) * picture.channels);
    size_t bytes = 0;
    while (DecodePcxRow(picture, row.data())) bytes += row.size();
    return bytes;
}

// Writes a file's picture as PNG to path; false when it could not.
bool WritePngFile(const std::vector<uint8_t>& file, const std::string& path) {
    PcxPicture picture;
    if (!OpenPcxPicture(file.data(), file.size(), picture).empty()) return false;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    PngWriter writer;
    bool written = StartPng(writer, out, picture, {});
    std::vector<uint8_t> row(size_t(picture.width) * picture.channels);
    while (DecodePcxRow(picture, row.data())) written = WritePngRow(writer, row.data()) && written;
    written = FinishPng(writer, out) && written;
    return std::fclose(out) == 0 && written;
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best time of the runs of decoding the whole set in this process; pixel bytes too.
double TimeDecode(const PictureSet& set, size_t& pixel_bytes) {
    double best = 1e9;
    std::vector<uint8_t> row;
    for (int run = 0; run < Runs; run++) {
        auto start = Clock::now();
        pixel_bytes = 0;
        for (const std::vector<uint8_t>& file : set.files) pixel_bytes += DecodeFile(file, row);
        best = std::min(best, Seconds(start));
    }
    return best;
}

double TimePng(const PictureSet& set) {
    double best = 1e9;
    for (int run = 0; run < Runs; run++) {
        auto start = Clock::now();
        for (size_t at = 0; at < set.files.size(); at++) {
            if (!WritePngFile(set.files[at], set.paths[at] + ".png"))
                std::fprintf(stderr, "picturebench: PNG not written: %s\n", set.paths[at].c_str());
        }
        best = std::min(best, Seconds(start));
    }
    return best;
}

using Run = ChildFigures;  // another program's runs: wall time, peak memory, exit status

void RunOnce(const std::vector<std::string>& words, Run& figures, const std::string& output = "/dev/null") {
    RunChild(words, "", output, figures);
}

// The command's words with "{}" replaced by the set's paths.
std::vector<std::string> Expand(const Command& command, const PictureSet& set) {
    std::vector<std::string> words;
    for (const std::string& word : command.words) {
        if (word == "{}") words.insert(words.end(), set.paths.begin(), set.paths.end());
        else words.push_back(word);
    }
    return words;
}

Run TimeCommand(const Command& command, const PictureSet& set) {
    Run figures;
    for (int run = 0; run < Runs; run++) RunOnce(Expand(command, set), figures);
    return figures;
}

// The programs' rows of a set, before this process reads any picture, and hdrvue's time as a
// share of the fastest other's.
std::vector<std::string> MeasureCommands(const PictureSet& set, const Command* commands, size_t count) {
    std::vector<std::string> rows;
    double ours = 0, fastest_other = 1e9;
    char row[160];
    for (const Command* command = commands; command < commands + count; command++) {
        if (!command->many && set.paths.size() > 1) continue;
        Run run = TimeCommand(*command, set);
        std::snprintf(row, sizeof row, "  %-34s %10.1f ms  peak %.1f MB, exit %d", command->label,
                      run.seconds * 1000, run.max_rss_kb / 1024.0, run.exit_status);
        rows.push_back(row);
        if (command->ours) ours = run.seconds;
        else fastest_other = std::min(fastest_other, run.seconds);
    }
    if (fastest_other == 1e9) return rows;  // the others take one picture a call: big pictures only
    std::snprintf(row, sizeof row, "  %-34s %10.2f", "hdrvue / the fastest other", ours / fastest_other);
    rows.push_back(row);
    return rows;
}

// A set's figures: this decoder and PNG writer in process, each above the programs beside it.
void PrintSet(PictureSet& set, const std::vector<std::string>& decoders, const std::vector<std::string>& writers) {
    ReadPictures(set);
    size_t bytes = 0;
    for (const std::vector<uint8_t>& file : set.files) bytes += file.size();
    std::printf("%s (%.1f MB of files)\n", set.label, bytes / 1e6);
    size_t pixel_bytes = 0;
    double decode = TimeDecode(set, pixel_bytes);
    std::printf("  %-34s %10.1f ms  %.2f GB/s of pixels\n", "decoder, in process", decode * 1000,
                pixel_bytes / decode / 1e9);
    for (const std::string& row : decoders) std::printf("%s\n", row.c_str());
    std::printf("  %-34s %10.1f ms\n", "PNG writer, in process", TimePng(set) * 1000);
    for (const std::string& row : writers) std::printf("%s\n", row.c_str());
    std::printf("\n");
    set.files.clear();
    set.files.shrink_to_fit();
}

// A 65535x65535 header in a file of 1 KB, refused over and over: the time of one refusal.
void MeasureRefusal() {
    std::vector<uint8_t> file = MakePcx(MakeSource(8, 8, 8, 1), {});
    file.resize(1024, 0x41);
    for (size_t at : {4, 6}) PutWord(file, at, 0x8000);   // corners -32768 ..
    for (size_t at : {8, 10}) PutWord(file, at, 0x7FFE);  // .. 32766
    PutWord(file, 66, 0xFFFF);
    constexpr int Times = 100000;
    PcxPicture picture;
    auto start = Clock::now();
    size_t refused = 0;
    for (int time = 0; time < Times; time++) refused += !OpenPcxPicture(file.data(), file.size(), picture).empty();
    double each = Seconds(start) / Times;
    std::printf("65535x65535 header in a 1 KB file: refused %s in %.2f us (target: well under 1 ms)\n\n",
                refused == Times ? "every time" : "NOT every time", each * 1e6);
}

// The peak memory a decode of path takes in a process of its own, as that process tells it:
// the best of the runs, in KB.
long DecodeMemory(const std::string& path) {
    long best = 0;
    std::string told = Folder + "/memory";
    for (int run = 0; run < Runs; run++) {
        Run figures;
        RunOnce({SelfPath, "--decode", path}, figures, told);
        std::vector<uint8_t> text = ReadFile(told);
        text.push_back(0);
        long kb = std::atol(reinterpret_cast<const char*>(text.data()));
        best = best ? std::min(best, kb) : kb;
    }
    return best;
}

// The least peak memory of a program's runs, in KB, as the system counts it.
long ProgramMemory(const std::vector<std::string>& words) {
    long best = 0;
    for (int run = 0; run < Runs; run++) {
        Run figures;
        RunOnce(words, figures);
        best = best ? std::min(best, figures.max_rss_kb) : figures.max_rss_kb;
    }
    return best;
}

void PrintMemory(const char* label, long big_kb, long small_kb, double file_kb) {
    std::printf("peak memory of %s: 4096x4096 8-bit %.2f MB, 64x48 8-bit %.2f MB: %.2f MB more, "
                "%.2f MB of it the file's own bytes, %.2f MB beyond (target: within 1 MB)\n",
                label, big_kb / 1024.0, small_kb / 1024.0, (big_kb - small_kb) / 1024.0, file_kb / 1024,
                (big_kb - small_kb - file_kb) / 1024);
}

// The decoder in a process of its own, and hdrvue's --check and --png, on the big 8-bit picture
// and a small one.
void MeasureMemory(const PictureSet& big, const PictureSet& small) {
    const std::string& big_path = big.paths[0];
    const std::string& small_path = small.paths[SmallVga];
    double file_kb = double(std::filesystem::file_size(big_path) - std::filesystem::file_size(small_path)) / 1024;
    PrintMemory("a decode", DecodeMemory(big_path), DecodeMemory(small_path), file_kb);
    for (const char* option : {"--check", "--png"}) {
        std::string label = std::string("hdrvue ") + option;
        PrintMemory(label.c_str(), ProgramMemory({HDRVUE_PROGRAM, option, big_path}),
                    ProgramMemory({HDRVUE_PROGRAM, option, small_path}), file_kb);
    }
    std::printf("\n");
}

// The peak resident memory of this process so far, in KB.
long PeakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void ReadArguments(int argc, char** argv) {
    SelfPath = std::filesystem::absolute(argv[0]);
    for (int at = 1; at + 1 < argc; at += 2) {
        std::string option = argv[at];
        if (option == "--make") {
            Folder = argv[at + 1];
            MakePictures(Folder);
            std::exit(0);
        }
        if (option == "--decode") {
            std::vector<uint8_t> row;
            bool decoded = DecodeFile(ReadFile(argv[at + 1]), row) > 0;
            std::printf("%ld\n", PeakMemory());
            std::exit(decoded ? 0 : 1);
        }
        if (option == "--runs") Runs = std::max(1, std::atoi(argv[at + 1]));
    }
}

}  // namespace

int main(int argc, char** argv) {
    ReadArguments(argc, argv);
    std::string pattern = (std::filesystem::temp_directory_path() / "picturebench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("picturebench: scratch folder");
        return 1;
    }
    Folder = pattern;
    Run made;
    RunOnce({SelfPath, "--make", Folder}, made);
    if (made.exit_status != 0) return 1;
    std::vector<PictureSet> sets = PictureSets();
    std::printf("best of %d runs, one core\n\n", Runs);
    std::vector<std::vector<std::string>> decoders, writers;
    for (const PictureSet& set : sets) {
        decoders.push_back(MeasureCommands(set, DecodeCommands, std::size(DecodeCommands)));
        writers.push_back(MeasureCommands(set, PngCommands, std::size(PngCommands)));
    }
    MeasureMemory(sets[0], sets[2]);
    MeasureRefusal();
    for (size_t at = 0; at < sets.size(); at++) PrintSet(sets[at], decoders[at], writers[at]);
    std::filesystem::remove_all(Folder);
}
