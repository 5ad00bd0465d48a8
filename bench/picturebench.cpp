// picturebench: the PCX decoder and the PNG writer over a 4096x4096 8-bit picture and a
// 4096x4096 24-bit one made by the tests' generator, the same sizes of ImageMagick's plasma
// (a continuous-tone picture, in 24 bits and in 256 colours), and 10,000 small ones of every
// layout: decode throughput on one core, the time to refuse a 65535x65535 header in a 1 KB
// file, peak memory of a whole decode in a process of its own (flat beyond the file's bytes), of
// hdrvue's --check, --png and --show (in a terminal answering as kitty, and as a sixel terminal)
// beyond its start, on a 4096x4096 and a 16384x16384 8-bit picture, and of --show on a 2 MB file
// that claims 65520x8000 pixels, with its time; and the real hdrvue -n --check and
// --png as whole programs beside other programs given the same pictures: each hdrvue run paired
// with a run of each other program in turn, each figure printed beside the other's with the
// median of the pairs' ratios, and the bytes of the PNGs each wrote. hdrvue -n --check of the
// generator's 8-bit picture is also set beside read_limit (bench/read_limit.c), which reads the
// whole file and makes one memchr pass: the least a decode can be. The figures are dated and
// name the machine. It prints figures and asserts nothing.
//
// A child's peak memory counts what its parent held when it forked, so the pictures are made
// by a process of their own, and the programs are run before the benchmark reads any picture.
//
//   picturebench [--runs N] [--memory]   (--memory: the memory figures alone)
//   picturebench --make FOLDER   (makes the pictures)
//   picturebench --decode FILE   (decodes one, and prints its peak memory in KB)
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

using Clock = std::chrono::steady_clock;

int Runs = 5;             // interleaved runs of the programs; the in-process figures are the best of as many
bool MemoryOnly = false;  // --memory: the memory figures alone
std::string SelfPath;     // this program, run again for the memory figures
std::string Folder;       // the scratch folder of pictures, removed at the end

// A set of pictures measured together: one big picture, or many small ones.
struct PictureSet {
    const char* label;
    bool goals;  // the pictures the goals are set on: the generator's big ones
    std::vector<std::string> paths;
    std::vector<std::vector<uint8_t>> files;  // their bytes, read before any timing
};

// A program given a set's pictures, "{}" standing for their paths. One that reads a single
// picture a call is run for the big pictures only. hdrvue's own commands are measured as a user
// runs them: the built program, all of a set's pictures in one call.
struct Command {
    const char* label;
    std::vector<std::string> words;
    bool many;            // takes all of a set's pictures in one call
    std::vector<std::string> writes;  // for PIC.PCX it writes PIC and each of these, its PNG first
};

// hdrvue's command and the programs it is set beside, run in turn in each run.
struct Contest {
    Command ours;
    std::vector<Command> peers;
    const char* goal;  // what hdrvue's time should be beside them
};

// Pillow refuses some layouts: it goes on with the next picture.
const char PillowLoad[] =
    "import sys\nfrom PIL import Image\nfor name in sys.argv[1:]:\n"
    "    try: Image.open(name).load()\n    except Exception: pass\n";
const char PillowSave[] =
    "import sys\nfrom PIL import Image\nfor name in sys.argv[1:]:\n"
    "    try: Image.open(name).save(name[:-4] + '.pillow.png')\n    except Exception: pass\n";

const Contest Decoding = {
    {"hdrvue -n --check", {HDRVUE_PROGRAM, "-n", "--check", "{}"}, true, {}},
    {{"pcxtoppm > /dev/null", {"pcxtoppm", "{}"}, false, {}},
     {"Pillow open().load() (or refuse)", {"/usr/bin/python3", "-c", PillowLoad, "{}"}, true, {}},
     {"convert x.pcx null:", {"/usr/bin/convert", "{}", "null:"}, true, {}}},
    "at most 0.5 of the fastest other's time",
};

const Contest PngWriting = {
    {"hdrvue --png (and its reports)", {HDRVUE_PROGRAM, "--png", "{}"}, true, {".PNG", ".RPT"}},
    {{"Pillow save() (or refuse)", {"/usr/bin/python3", "-c", PillowSave, "{}"}, true, {".pillow.png"}},
     {"pcxtoppm | pnmtopng", {"sh", "-c", "pcxtoppm \"$1\" | pnmtopng >\"${1%.PCX}.netpbm.png\"", "sh", "{}"}, false,
      {".netpbm.png"}}},
    "at most 0.5 of the fastest other's time; in 8 bits, PNGs no larger than Pillow's",
};

// The least a decode can take: the whole file read and passed over once.
const Contest DecodeLimit = {
    Decoding.ours,
    {{"read_limit (one read, one memchr pass)", {HDRVUE_READ_LIMIT, "{}"}, false, {}}},
    "at most 1.5 of the limit's time",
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
constexpr size_t Big8Set = 0, SmallSet = 4;  // of PictureSets()

// The pictures measured for their memory, in a folder of their own: where a run writes a file, it
// lists the folder (to find names whatever their case), which for the 30,000 files beside the
// small pictures takes memory of its own.
const char AloneFolder[] = "alone";
const char HugeName[] = "HUGE8.PCX";  // 16384x16384, 8 bits, the generator's, 234 MB
const char WideName[] = "WIDE1.PCX";  // 65520x8000, 1 bit, solid: 2 MB of runs

std::string SmallName(unsigned at) {
    char name[16];
    std::snprintf(name, sizeof name, "P%05u.PCX", at);
    return name;
}

// ImageMagick's plasma, one seed, smoothed as a photograph is: in 24 bits as three planes,
// and its 256 commonest colours as one plane with the palette after the raster.
void MakePlasma(const std::string& folder) {
    ChildFigures made, quantized;
    RunChild({"/usr/bin/convert", "-seed", "27", "-size", "4096x4096", "plasma:fractal", "-blur", "0x2", "-depth", "8",
              folder + "/PLASMA24.PCX"}, "", "/dev/null", made);
    RunChild({"/usr/bin/convert", folder + "/PLASMA24.PCX", "-dither", "None", "-colors", "256", folder + "/PLASMA8.PCX"},
             "", "/dev/null", quantized);
    if (made.exit_status != 0 || quantized.exit_status != 0) {
        std::fprintf(stderr, "picturebench: ImageMagick made no plasma\n");
        std::exit(1);
    }
}

// The pictures, with the palettes their layouts take: the big ones, and 64x48 ones of every
// layout in turn.
void MakePictures(const std::string& folder) {
    PcxOptions vga;
    vga.after_raster = VgaPalette();
    WriteFile(folder + "/BIG8.PCX", MakePcx(MakeSource(4096, 4096, 8, 1), vga));
    WriteFile(folder + "/BIG24.PCX", MakePcx(MakeSource(4096, 4096, 8, 3), {}));
    std::filesystem::create_directory(folder + "/" + AloneFolder);
    WriteFile(folder + "/" + AloneFolder + "/BIG8.PCX", MakePcx(MakeSource(4096, 4096, 8, 1), vga));
    WriteFile(folder + "/" + AloneFolder + "/" + HugeName, MakePcx(MakeSource(16384, 16384, 8, 1), vga));
    // 8190 bytes a line of 1-bit pixels, each line 130 runs of 63: 2 MB of runs for 524 million pixels
    PcxOptions wide;
    wide.x_min = -32768;  // the corners of the widest picture a header can name
    WriteFile(folder + "/" + AloneFolder + "/" + WideName, MakePcx(SolidSource(65520, 8000, 1, 1, 1), wide));
    MakePlasma(folder);
    for (unsigned at = 0; at < SmallCount; at++) {
        const unsigned* layout = SmallLayouts[at % std::size(SmallLayouts)];
        PcxOptions options = layout[0] == 8 && layout[1] == 1 ? vga : PcxOptions{};
        options.palette = DistinctTriples();
        WriteFile(folder + "/" + SmallName(at), MakePcx(MakeSource(64, 48, layout[0], layout[1]), options));
    }
}

std::vector<PictureSet> PictureSets() {
    std::vector<PictureSet> sets = {{"4096x4096, 8 bits, RLE (the generator's)", true, {Folder + "/BIG8.PCX"}, {}},
                                    {"4096x4096, 24 bits, RLE (the generator's)", true, {Folder + "/BIG24.PCX"}, {}},
                                    {"4096x4096 plasma, 256 colours, RLE", false, {Folder + "/PLASMA8.PCX"}, {}},
                                    {"4096x4096 plasma, 24 bits, RLE", false, {Folder + "/PLASMA24.PCX"}, {}},
                                    {"10,000 pictures 64x48, every layout", false, {}, {}}};
    for (unsigned at = 0; at < SmallCount; at++) sets[SmallSet].paths.push_back(Folder + "/" + SmallName(at));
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

// A program's runs in a contest: each run's wall time, the largest peak memory and the worst
// exit status.
struct ProgramRuns {
    std::vector<double> seconds;
    long max_rss_kb = 0;
    int exit_status = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool Takes(const Command& command, const PictureSet& set) { return command.many || set.paths.size() == 1; }

std::string Stem(const std::string& path) { return path.substr(0, path.size() - 4); }  // less ".PCX"

// Each run of a command writes its files anew, as its first run did: replacing a file costs
// more than making one (a report is replaced safely, its data on the disk first).
void RemoveWritten(const Command& command, const PictureSet& set) {
    std::error_code ignored;  // none there yet
    for (const std::string& path : set.paths)
        for (const std::string& written : command.writes) std::filesystem::remove(Stem(path) + written, ignored);
}

// The bytes of the PNGs a command wrote of the set's pictures, and how many it wrote.
uintmax_t WrittenBytes(const Command& command, const PictureSet& set, size_t& files) {
    uintmax_t bytes = 0;
    files = 0;
    for (const std::string& path : set.paths) {
        std::error_code error;
        uintmax_t size = std::filesystem::file_size(Stem(path) + command.writes[0], error);
        if (!error) bytes += size, files++;
    }
    return bytes;
}

std::string ProgramRow(const Command& command, const ProgramRuns& runs, const PictureSet& set) {
    char row[200];
    int length = std::snprintf(row, sizeof row, "  %-40s %9.1f ms  peak %6.1f MB, exit %d", command.label,
                               Median(runs.seconds) * 1000, runs.max_rss_kb / 1024.0, runs.exit_status);
    size_t files = 0;
    uintmax_t bytes = command.writes.empty() ? 0 : WrittenBytes(command, set, files);
    if (!command.writes.empty())
        std::snprintf(row + length, sizeof row - size_t(length), "  %zu PNG%s, %ju bytes", files, files == 1 ? "" : "s", bytes);
    return row;
}

// hdrvue's PNGs' bytes as a share of another's, where both wrote as many.
std::string BytesShare(const Command& ours, const Command& other, const PictureSet& set) {
    if (ours.writes.empty() || other.writes.empty()) return "";
    size_t our_files = 0, other_files = 0;
    double share = double(WrittenBytes(ours, set, our_files)) / double(WrittenBytes(other, set, other_files));
    if (our_files != other_files) return "  (not as many PNGs)";
    char text[64];
    std::snprintf(text, sizeof text, ", its PNGs' bytes %.4fx", share);
    return text;
}

// hdrvue's command and each other program that takes the set, in turn in each run, before this
// process reads any picture: a row for each, the other programs' with hdrvue's time as a share
// of theirs (the median of the runs' pairs), then as a share of the fastest other in each run.
std::vector<std::string> MeasureContest(const PictureSet& set, const Contest& contest) {
    std::vector<const Command*> commands = {&contest.ours};
    for (const Command& peer : contest.peers)
        if (Takes(peer, set)) commands.push_back(&peer);
    std::vector<ProgramRuns> runs(commands.size());
    for (int run = 0; run < Runs; run++)
        for (size_t at = 0; at < commands.size(); at++) {
            Run figures;
            RemoveWritten(*commands[at], set);
            RunOnce(Expand(*commands[at], set), figures);
            runs[at].seconds.push_back(figures.seconds);
            runs[at].max_rss_kb = std::max(runs[at].max_rss_kb, figures.max_rss_kb);
            runs[at].exit_status = std::max(runs[at].exit_status, figures.exit_status);
        }
    std::vector<std::string> rows = {ProgramRow(contest.ours, runs[0], set)};
    std::string goal = set.goals ? std::string("  (goal: ") + contest.goal + ")" : "";
    size_t pairs = size_t(Runs);
    std::vector<double> fastest(pairs, 1e9), shares(pairs);
    char row[200];
    for (size_t at = 1; at < commands.size(); at++) {
        for (size_t run = 0; run < pairs; run++) {
            shares[run] = runs[0].seconds[run] / runs[at].seconds[run];
            fastest[run] = std::min(fastest[run], runs[at].seconds[run]);
        }
        rows.push_back(ProgramRow(*commands[at], runs[at], set));
        std::snprintf(row, sizeof row, "  %-40s %9.2fx", "  hdrvue's time / this one's", Median(shares));
        rows.push_back(row + BytesShare(contest.ours, *commands[at], set) + (commands.size() == 2 ? goal : ""));
    }
    if (commands.size() <= 2) return rows;  // no other, or the one other's line has the goal
    for (size_t run = 0; run < pairs; run++) shares[run] = runs[0].seconds[run] / fastest[run];
    std::snprintf(row, sizeof row, "  %-40s %9.2fx", "hdrvue's time / the fastest other's", Median(shares));
    rows.push_back(row + goal);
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
    std::printf("  %-40s %9.1f ms  %.2f GB/s of pixels\n", "decoder, in process", decode * 1000,
                pixel_bytes / decode / 1e9);
    for (const std::string& row : decoders) std::printf("%s\n", row.c_str());
    std::printf("  %-40s %9.1f ms\n", "PNG writer, in process", TimePng(set) * 1000);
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

// The least peak memory of a program's runs, in KB, as the system counts it; with an answer, in a
// terminal of its own that answers as answer tells.
long ProgramMemory(const std::vector<std::string>& words, const char* answer = nullptr) {
    long best = 0;
    for (int run = 0; run < Runs; run++) {
        Run figures;
        if (answer) RunChildInTerminal(words, answer, figures);
        else RunOnce(words, figures);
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

// What a terminal answers to --show's queries: kitty's graphics, or a sixel terminal's 256
// registers and attributes.
const char KittyAnswer[] = "\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
const char SixelAnswer[] = "\x1b[?1;0;256S\x1b[?63;1;2;4c";

// hdrvue's runs on a picture beyond its start: each option's peak memory less that of hdrvue -n
// of the same picture, which reads its header alone.
void PrintBeyondStart(const std::string& path, const char* label) {
    long start = ProgramMemory({HDRVUE_PROGRAM, "-n", path});
    std::printf("  %-24s start %.2f MB; beyond it:", label, start / 1024.0);
    struct {
        const char* option;
        const char* answer;
        const char* label;
    } const runs[] = {{"--check", nullptr, "--check"}, {"--png", nullptr, "--png"},
                      {"--show", KittyAnswer, "--show (kitty)"}, {"--show", SixelAnswer, "--show (sixel)"}};
    for (const auto& run : runs) {
        bool png = std::string(run.option) == "--png";  // which writes the report too
        std::vector<std::string> words = {HDRVUE_PROGRAM, "-n", run.option, path};
        if (png) words.erase(words.begin() + 1);
        long peak = ProgramMemory(words, run.answer);
        std::printf(" %s %+.2f MB%s", run.label, (peak - start) / 1024.0, run.answer == SixelAnswer ? "" : ",");
    }
    std::printf("\n");
}

// The decoder in a process of its own on the big 8-bit picture and a small one; hdrvue's --check,
// --png and --show beyond its start on the big ones; and --show of a small file that claims
// more pixels than any screen has.
void MeasureMemory(const PictureSet& big, const PictureSet& small) {
    const std::string& big_path = big.paths[0];
    const std::string& small_path = small.paths[SmallVga];
    double file_kb = double(std::filesystem::file_size(big_path) - std::filesystem::file_size(small_path)) / 1024;
    PrintMemory("a decode", DecodeMemory(big_path), DecodeMemory(small_path), file_kb);
    std::printf("peak memory of hdrvue beyond its start (hdrvue -n of the picture), in 80x24 cells of 8x16 pixels"
                " for --show (goal: at most 4 MB for any picture's size):\n");
    std::string alone = Folder + "/" + AloneFolder + "/";
    PrintBeyondStart(alone + "BIG8.PCX", "4096x4096 8-bit");
    PrintBeyondStart(alone + HugeName, "16384x16384 8-bit");
    std::string wide = alone + WideName;
    for (const char* answer : {KittyAnswer, SixelAnswer}) {
        Run figures;
        for (int run = 0; run < Runs; run++) RunChildInTerminal({HDRVUE_PROGRAM, "-n", "--show", wide}, answer, figures);
        std::printf("hdrvue -n --show (%s) of a %.1f MB file claiming 65520x8000 pixels: %.2f s, peak %.2f MB beyond the"
                    " start, exit %d (goal: at most 4 MB)\n", answer == KittyAnswer ? "kitty" : "sixel",
                    std::filesystem::file_size(wide) / 1e6, figures.seconds,
                    (figures.max_rss_kb - ProgramMemory({HDRVUE_PROGRAM, "-n", wide})) / 1024.0, figures.exit_status);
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

// When and where the figures were taken: the date, the machine's architecture, its processor
// and how many cores it has online, and how loaded it was at the start.
void PrintMachine() {
    char date[40];
    std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    utsname system {};
    uname(&system);
    std::string model = "an unnamed processor";
    std::ifstream cpus("/proc/cpuinfo");
    for (std::string line; std::getline(cpus, line);)
        if (line.rfind("model name", 0) == 0 && line.find(": ") != std::string::npos) {
            model = line.substr(line.find(": ") + 2);
            break;
        }
    double load = 0;
    getloadavg(&load, 1);
    std::printf("%s on %s, %s, %ld cores online (load average %.2f at the start)\n", date, system.machine,
                model.c_str(), sysconf(_SC_NPROCESSORS_ONLN), load);
    std::printf("programs: the median of %d runs, each run of hdrvue followed by one of each other program, ratios the\n"
                "median of the runs' pairs; in process: the best of %d runs on one core\n\n", Runs, Runs);
}

void ReadArguments(int argc, char** argv) {
    SelfPath = std::filesystem::absolute(argv[0]);
    for (int at = 1; at < argc; at++) {
        std::string option = argv[at];
        if (option == "--memory") MemoryOnly = true;
        if (at + 1 == argc) break;  // the options below take a value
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
        if (option == "--runs") Runs = std::max(1, std::atoi(argv[++at]));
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
    PrintMachine();
    if (MemoryOnly) {
        MeasureMemory(sets[Big8Set], sets[SmallSet]);
        std::filesystem::remove_all(Folder);
        return 0;
    }
    std::vector<std::vector<std::string>> decoders, writers;
    for (size_t at = 0; at < sets.size(); at++) {
        decoders.push_back(MeasureContest(sets[at], Decoding));
        if (at == Big8Set) {
            std::vector<std::string> limit = MeasureContest(sets[at], DecodeLimit);
            decoders.back().insert(decoders.back().end(), limit.begin(), limit.end());
        }
        writers.push_back(MeasureContest(sets[at], PngWriting));
    }
    MeasureMemory(sets[Big8Set], sets[SmallSet]);
    MeasureRefusal();
    for (size_t at = 0; at < sets.size(); at++) PrintSet(sets[at], decoders[at], writers[at]);
    std::filesystem::remove_all(Folder);
}
