// namesbench: hdrvue's command line over a folder of many pictures (copies of the samples),
// beside names_floor (a C program that only opens, reads and prints each, built beside this one),
// file and identify given the same names, each in one call: pictures per second and peak memory.
// hdrvue's memory is also measured over a tenth of the names, to show whether it grows with their
// number. Then hdrvue -r -n over a tree of as many pictures in 100 folders, beside find piping the
// tree's pictures to names_floor, and its memory over a tree ten times the size; last, how many of
// 100 writing runs killed by SIGKILL at a random moment leave a report's temporary behind, beside
// the share of a replacing run that the one unavoidable link takes. It prints figures and asserts
// nothing.
//
//   namesbench HDRVUE SAMPLES [--pictures N] [--runs N]
#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "child_run.h"

extern char** environ;

// The run's choices, from the command line.
static std::string HdrvuePath, SamplesDir;
static std::string FloorPath;  // names_floor, built beside the benchmark
static int PictureCount = 10000;
static int Runs = 3;

// The scratch folder of pictures, removed at the end, and the pictures' names in it, each
// ending in a NUL, all in one block: the benchmark's own memory at a fork counts in the peak
// memory of the program the child then runs, so it is kept small and the same for every run.
static std::string Folder;
static std::string NameBytes;
static std::vector<char*> Names;
static std::vector<std::string> Trees;  // the trees of pictures for -r, removed at the end

// One command's run: the best wall time of the runs, the largest peak memory, the worst exit.
using Figures = ChildFigures;

static void ReadArguments(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: namesbench HDRVUE SAMPLES [--pictures N] [--runs N]\n");
        std::exit(2);
    }
    HdrvuePath = std::filesystem::absolute(argv[1]);
    FloorPath = std::filesystem::absolute(std::filesystem::path(argv[0]).parent_path() / "names_floor");
    SamplesDir = argv[2];
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        int value = std::max(1, std::atoi(argv[i + 1]));
        if (option == "--pictures") PictureCount = value;
        else if (option == "--runs") Runs = value;
    }
}

// The samples in turn under names of the same length, as a folder of scans would have them.
static void MakePictures() {
    std::string pattern = (std::filesystem::temp_directory_path() / "namesbench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("namesbench: scratch folder");
        std::exit(1);
    }
    Folder = pattern;
    std::vector<std::filesystem::path> samples;
    for (const auto& entry : std::filesystem::directory_iterator(SamplesDir)) {
        if (entry.path().extension() == ".PCX") samples.push_back(entry.path());
    }
    std::sort(samples.begin(), samples.end());
    for (int i = 0; i < PictureCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%05d.PCX", i);
        std::filesystem::copy_file(samples[size_t(i) % samples.size()], Folder + "/" + name);
        NameBytes.append(name, std::strlen(name) + 1);
    }
    for (size_t at = 0; at < NameBytes.size(); at = NameBytes.find('\0', at) + 1) Names.push_back(&NameBytes[at]);
}

// The arguments and the environment must fit in one exec, or the figures would be of several.
static void CheckArgumentSpace(const std::vector<std::string>& words) {
    size_t bytes = 0;
    for (const std::string& word : words) bytes += word.size() + 1 + sizeof(char*);
    for (char** entry = environ; *entry != nullptr; ++entry) bytes += std::strlen(*entry) + 1 + sizeof(char*);
    if (bytes >= size_t(sysconf(_SC_ARG_MAX))) {
        std::fprintf(stderr, "namesbench: %zu bytes of arguments exceed ARG_MAX; use fewer --pictures\n", bytes);
        std::exit(2);
    }
}


static void RemoveReports() {
    for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
        if (entry.path().extension() == ".RPT") std::filesystem::remove(entry.path());
    }
}

// A tree of count pictures (hard links to the folder's, in turn) in folders of 100 each: the
// tree's path.
static std::string MakeTree(int count) {
    std::string tree = Folder + ".tree" + std::to_string(count);
    for (int i = 0; i < count; ++i) {
        std::string folder = tree + "/F" + std::to_string(i / 100);
        if (i % 100 == 0) std::filesystem::create_directories(folder);
        std::filesystem::create_hard_link(Folder + "/" + Names[size_t(i) % Names.size()], folder + "/P" + std::to_string(i) + ".PCX");
    }
    Trees.push_back(tree);
    return tree;
}

// The command with the first count names after it, run once into figures; reports are removed
// before each run, so that a writing run creates every one of them, unless they are to be replaced.
static void MeasureOnce(std::vector<const char*> command, int count, Figures& figures, bool replacing = false) {
    std::vector<std::string> words(command.begin(), command.end());
    words.insert(words.end(), Names.begin(), Names.begin() + count);
    CheckArgumentSpace(words);
    if (!replacing) RemoveReports();
    RunChild(words, Folder, Folder + ".out", figures);
}

// A report that replaces another must have a name of its own before rename can put it over the
// old one, which keeps its name until then; that name is given by one link, and a kill that lands
// in the link leaves it, whichever program writes. The link's time, as hdrvue's is, of an unnamed
// file the size of the first picture's report into the folder of pictures and reports, in
// microseconds.
static double LinkMicroseconds(int count) {
    double seconds = 0;
    std::string bytes(std::filesystem::file_size(Folder + "/P00000.RPT"), 'x');
    for (int i = 0; i < count; ++i) {
        int handle = open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (handle < 0 || write(handle, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
            std::perror("namesbench: unnamed file");
            std::exit(1);
        }
        std::string own = "/proc/self/fd/" + std::to_string(handle), name = Folder + "/.link" + std::to_string(i);
        auto start = std::chrono::steady_clock::now();
        int linked = linkat(AT_FDCWD, own.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        close(handle);
        if (linked == 0) unlink(name.c_str());
    }
    return seconds / count * 1e6;
}

// Writing runs over the folder, each killed by SIGKILL at a random moment within the time a whole
// run takes: how many leave a report's temporary (".NAME.RPT.XXXXXX") behind. The reports are new
// in each run, or replace those of a whole run before.
static int KilledRunsLeavingATemporary(double run_seconds, int runs, bool replacing) {
    std::vector<char*> argv = {const_cast<char*>(HdrvuePath.c_str())};
    argv.insert(argv.end(), Names.begin(), Names.end());
    argv.push_back(nullptr);
    Figures whole;
    if (replacing) MeasureOnce({HdrvuePath.c_str()}, PictureCount, whole);
    else RemoveReports();
    int left = 0;
    for (int run = 0; run < runs; ++run) {
        pid_t child = fork();
        if (child == 0) {
            int null = open("/dev/null", O_RDWR);
            if (chdir(Folder.c_str()) != 0 || null < 0) _exit(126);
            dup2(null, 0), dup2(null, 1), dup2(null, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        usleep(useconds_t(run_seconds * 1e6 * (std::rand() / (RAND_MAX + 1.0))));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        bool temporary = false;
        for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
            std::string name = entry.path().filename().string();
            if (name[0] == '.') temporary = true;
            if (name[0] == '.' || (!replacing && entry.path().extension() == ".RPT")) std::filesystem::remove(entry.path());
        }
        left += temporary;
    }
    return left;
}

static Figures Measure(std::vector<const char*> command, int count) {
    Figures figures;
    for (int run = 0; run < Runs; ++run) MeasureOnce(command, count, figures);
    return figures;
}

static void PrintRow(const char* command, const Figures& figures, int count) {
    std::printf("  %-26s %12.0f %10.2f %8.1f %6d\n", command, count / figures.seconds, figures.seconds * 1000 / count * 1000,
                figures.max_rss_kb / 1024.0, figures.exit_status);
}

int main(int argc, char** argv) {
    ReadArguments(argc, argv);
    MakePictures();
    int tenth = std::max(1, PictureCount / 10);
    const char* hdrvue = HdrvuePath.c_str();
    Figures floor = Measure({"true"}, PictureCount);
    // hdrvue --no-write and its floor in turn, so that a change in the machine's load between
    // them does not show as a difference of theirs
    Figures no_write, names_floor;
    for (int run = 0; run < Runs; ++run) {
        MeasureOnce({hdrvue, "--no-write"}, PictureCount, no_write);
        MeasureOnce({FloorPath.c_str()}, PictureCount, names_floor);
    }
    Figures no_write_tenth = Measure({hdrvue, "--no-write"}, tenth);
    Figures writing = Measure({hdrvue}, PictureCount);
    Figures replacing;
    for (int run = 0; run < Runs; ++run) MeasureOnce({hdrvue}, PictureCount, replacing, true);
    double link_us = LinkMicroseconds(PictureCount);
    Figures file = Measure({"file"}, PictureCount);
    Figures identify = Measure({"identify"}, PictureCount);
    // the walk and its floor in turn, as above; then the walk's memory over ten times the pictures
    std::string tree = MakeTree(PictureCount);
    std::string floor_walk = "find '" + tree + "' -iname '*.pcx' -print0 | xargs -0 '" + FloorPath + "'";
    Figures walk, walk_floor, walk_large;
    for (int run = 0; run < Runs; ++run) {
        MeasureOnce({hdrvue, "-r", "-n", tree.c_str()}, 0, walk);
        MeasureOnce({"sh", "-c", floor_walk.c_str()}, 0, walk_floor);
    }
    std::string large_tree = MakeTree(PictureCount * 10);
    MeasureOnce({hdrvue, "-r", "-n", large_tree.c_str()}, 0, walk_large);
    int left_new = KilledRunsLeavingATemporary(writing.seconds, 100, false);
    int left_replacing = KilledRunsLeavingATemporary(replacing.seconds, 100, true);
    std::printf("%d pictures (copies of the pictures in %s), all names in one call, best of %d runs\n\n",
                PictureCount, SamplesDir.c_str(), Runs);
    std::printf("  %-26s %12s %10s %8s %6s\n", "command", "pictures/s", "us/picture", "peak MB", "exit");
    PrintRow("hdrvue --no-write", no_write, PictureCount);
    PrintRow("hdrvue (writes reports)", writing, PictureCount);
    PrintRow("hdrvue (replaces reports)", replacing, PictureCount);
    PrintRow("names_floor (open, read)", names_floor, PictureCount);
    PrintRow("file", file, PictureCount);
    PrintRow("identify", identify, PictureCount);
    PrintRow("true (the start alone)", floor, PictureCount);
    PrintRow("hdrvue -r -n (100 folders)", walk, PictureCount);
    PrintRow("find | xargs names_floor", walk_floor, PictureCount);
    std::printf("\n  hdrvue --no-write / file: %.1f times as fast (target: more than 1)\n", file.seconds / no_write.seconds);
    std::printf("  hdrvue --no-write / names_floor: %.2f times its time (target: at most 1.25)\n",
                no_write.seconds / names_floor.seconds);
    std::printf("  hdrvue --no-write peak memory: %.1f MB for %d pictures, %.1f MB for %d (target: flat)\n",
                no_write_tenth.max_rss_kb / 1024.0, tenth, no_write.max_rss_kb / 1024.0, PictureCount);
    std::printf("  hdrvue -r -n / find | xargs names_floor: %.2f times its time (target: at most 1.1), %.2f times its\n"
                "    processor time (the pipeline's programs run at once, on processors of their own)\n",
                walk.seconds / walk_floor.seconds, walk.processor_seconds / walk_floor.processor_seconds);
    std::printf("  hdrvue -r -n peak memory: %.1f MB for %d pictures, %.1f MB for %d (target: within 10%%)\n",
                walk.max_rss_kb / 1024.0, PictureCount, walk_large.max_rss_kb / 1024.0, PictureCount * 10);
    std::printf("  writing runs killed by SIGKILL at a random moment: %d of 100 left a temporary (target: at most 2),\n"
                "    %d of 100 where each report replaces an older one\n", left_new, left_replacing);
    double replaced_us = replacing.seconds * 1e6 / PictureCount;
    std::printf("  a replaced report takes %.0f us, the link that names its new file %.0f us: a kill lands in\n"
                "    the link in %.0f of 100 at the least, for any writer that replaces a file by rename\n",
                replaced_us, link_us, 100 * link_us / replaced_us);
    for (const std::string& made : Trees) std::filesystem::remove_all(made);
    std::filesystem::remove_all(Folder);
    std::filesystem::remove(Folder + ".out");
}
