// showbench: a 640x480 picture shown in an 80x24 terminal of 8x16-pixel cells by hdrvue's show
// (hdrvue -n --show, answered as kitty, as a sixel terminal of 256 registers, as a terminal of half
// blocks in 24-bit and in 256 colours) beside img2sixel and chafa for the same picture, protocol
// and size: bytes written to the terminal (the queries' left out) and time, wall and CPU. Each
// command runs in a pseudo-terminal of its own whose other side reads as fast as it can. Two
// pictures: one of 256 colours, as a VGA picture has, and one of 24-bit colour. Then the mean
// colour error of half blocks in 256 colours, hdrvue's beside chafa's for the same cells, on a
// grey ramp, the 24-bit picture and the samples. It prints figures and asserts nothing.
//
//   showbench HDRVUE FOLDER [--runs N]
//
// FOLDER holds picture256.pcx and .png, picture24.pcx and .png, greyramp.pcx and .png, and
// samples/ with each sample's PCX and the PNG hdrvue writes of it (tools/showbench makes them).
// The report's lines come before the queries, so the bytes counted are the picture's alone.
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

static std::string ProgramPath, Folder;  // the run's choices, from the command line
static int Runs = 5;

// What the terminal answers to show's queries, by the protocol it stands for.
static const char KittyAnswer[] = "\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
static const char SixelAnswer[] = "\x1b[?1;0;256S\x1b[?63;1;2;4c";  // the second query's answer comes first: harmless
static const char PlainAnswer[] = "\x1b[?64;1;2;6;22c";

// One command's figures: the best of the runs.
struct Figures {
    size_t bytes = 0;         // written after the last query
    double wall_ms = 1e9;     // start to end, the terminal read as it comes
    double cpu_ms = 1e9;      // user and system time of the command
};

// Runs arguments in a fresh 80x24 pseudo-terminal with colour_term as COLORTERM ("" for none),
// answering every device attributes query with answer (none when null).
static Figures RunOnce(const std::vector<std::string>& arguments, const char* answer, const char* colour_term,
                       std::string* written = nullptr) {
    Figures figures;
    int master = -1;
    winsize size {24, 80, 640, 384};
    auto started = std::chrono::steady_clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (*colour_term != '\0') setenv("COLORTERM", colour_term, 1);
        else unsetenv("COLORTERM");
        setenv("TERM", "xterm-256color", 1);
        std::vector<char*> pointers;
        for (const std::string& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
        pointers.push_back(nullptr);
        execvp(pointers[0], pointers.data());
        _exit(127);
    }
    std::string output;
    size_t answered = 0;  // the output up to here has had its queries answered
    for (;;) {
        pollfd ready {master, POLLIN, 0};
        if (poll(&ready, 1, 1000) <= 0) break;
        char bytes[1 << 16];
        ssize_t got = read(master, bytes, sizeof bytes);
        if (got <= 0) break;  // EIO: the command has ended and closed its side
        output.append(bytes, size_t(got));
        size_t query;
        while (answer != nullptr && (query = output.find("\x1b[c", answered)) != std::string::npos) {
            (void)!write(master, answer, std::strlen(answer));
            answered = query + 3;
        }
    }
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    figures.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    figures.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    size_t last_query = output.rfind("\x1b[c");
    figures.bytes = output.size() - (last_query == std::string::npos ? 0 : last_query + 3);
    close(master);
    if (written != nullptr) *written = output.substr(output.size() - figures.bytes);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "showbench: %s failed\n", arguments[0].c_str());
    return figures;
}

static Figures Best(const std::vector<std::string>& arguments, const char* answer, const char* colour_term = "") {
    Figures best;
    for (int run = 0; run < Runs; ++run) {
        Figures figures = RunOnce(arguments, answer, colour_term);
        best.bytes = figures.bytes;
        best.wall_ms = std::min(best.wall_ms, figures.wall_ms);
        best.cpu_ms = std::min(best.cpu_ms, figures.cpu_ms);
    }
    return best;
}

static void PrintRow(const char* protocol, const char* command, Figures figures) {
    std::printf("| %-18s | %-44s | %9zu | %7.1f | %7.1f |\n", protocol, command, figures.bytes, figures.wall_ms, figures.cpu_ms);
}

// The sizes: show fits 640x480 into 80 x 22 cells (the terminal less two rows) as 59 x 22
// cells, 469 x 352 pixels for sixel, 472 x 352 for kitty. img2sixel is asked for the sixel's
// size, chafa for the same cells (stretched to them exactly: on its own it rounds to 58).
static void ComparePicture(const char* name) {
    std::string pcx = Folder + "/" + name + ".pcx", png = Folder + "/" + name + ".png";
    std::printf("\n%s (640x480), in 80x24 cells of 8x16 pixels, best of %d runs:\n\n", name, Runs);
    std::printf("| %-18s | %-44s | %9s | %7s | %7s |\n", "protocol", "command", "bytes", "wall ms", "cpu ms");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(20, '-').c_str(), std::string(46, '-').c_str(), std::string(11, '-').c_str(),
                std::string(9, '-').c_str(), std::string(9, '-').c_str());
    PrintRow("kitty", "hdrvue -n --show", Best({ProgramPath, "-n", "--show", pcx}, KittyAnswer));
    PrintRow("kitty", "chafa -f kitty", Best({"chafa", "-f", "kitty", "--stretch", "-s", "59x22", png}, nullptr));
    PrintRow("sixel", "hdrvue -n --show", Best({ProgramPath, "-n", "--show", pcx}, SixelAnswer));
    PrintRow("sixel", "img2sixel -w 469 -h 352", Best({"img2sixel", "-w", "469", "-h", "352", png}, nullptr));
    PrintRow("sixel", "chafa -f sixels", Best({"chafa", "-f", "sixels", "--stretch", "-s", "59x22", png}, nullptr));
    PrintRow("half blocks 24-bit", "hdrvue -n --show", Best({ProgramPath, "-n", "--show", pcx}, PlainAnswer, "truecolor"));
    PrintRow("half blocks 24-bit", "chafa -f symbols --symbols vhalf -c full",
             Best({"chafa", "-f", "symbols", "--symbols", "vhalf", "-c", "full", "--stretch", "-s", "59x22", png}, nullptr, "truecolor"));
    PrintRow("half blocks 256", "hdrvue -n --show", Best({ProgramPath, "-n", "--show", pcx}, PlainAnswer));
    PrintRow("half blocks 256", "chafa -f symbols --symbols vhalf -c 240",
             Best({"chafa", "-f", "symbols", "--symbols", "vhalf", "-c", "240", "--stretch", "-s", "59x22", png}, nullptr));
}

// The colour error of half blocks, against the picture scaled to their cells by ImageMagick's
// box filter (the mean of the pixels each half cell covers), the mean over every half cell: the
// distance in CIELAB (CIE76 delta E), and CIEDE2000, which weighs hue and chroma as the eye does.

// A half cell's colour as the terminal shows it: an indexed colour in xterm's default palette.
static std::array<double, 3> TerminalRgb(const VTermColor& colour) {
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return {double(colour.rgb.red), double(colour.rgb.green), double(colour.rgb.blue)};
    static const int Ansi[16][3] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},   {0, 0, 238},   {205, 0, 205},
                                    {0, 205, 205},   {229, 229, 229}, {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                    {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    static const int Levels[] = {0, 95, 135, 175, 215, 255};
    int index = colour.indexed.idx;
    if (index < 16) return {double(Ansi[index][0]), double(Ansi[index][1]), double(Ansi[index][2])};
    if (index >= 232) return {8.0 + 10 * (index - 232), 8.0 + 10 * (index - 232), 8.0 + 10 * (index - 232)};
    index -= 16;
    return {double(Levels[index / 36]), double(Levels[index / 6 % 6]), double(Levels[index % 6])};
}

static std::array<double, 3> Lab(const std::array<double, 3>& rgb) {
    double linear[3];
    for (int channel = 0; channel < 3; ++channel) {
        double value = rgb[size_t(channel)] / 255;
        linear[channel] = value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    }
    double x = (0.4124 * linear[0] + 0.3576 * linear[1] + 0.1805 * linear[2]) / 0.95047;
    double y = 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
    double z = (0.0193 * linear[0] + 0.1192 * linear[1] + 0.9505 * linear[2]) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The half cells of codes drawn in columns x rows cells by libvterm: each cell's upper and
// lower colour, row by row; empty when a cell is no half block, space or full block.
static std::vector<std::array<double, 3>> HalfCells(const std::string& codes, int columns, int rows) {
    VTerm* terminal = vterm_new(rows + 1, columns + 1);
    vterm_set_utf8(terminal, 1);
    VTermScreen* screen = vterm_obtain_screen(terminal);
    vterm_screen_reset(screen, 1);
    std::string text;
    for (char byte : codes) text += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    vterm_input_write(terminal, text.data(), text.size());
    std::vector<std::array<double, 3>> halves(size_t(columns) * rows * 2);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            VTermScreenCell cell {};
            vterm_screen_get_cell(screen, VTermPos {row, column}, &cell);
            std::array<double, 3> text_colour = TerminalRgb(cell.fg), back = TerminalRgb(cell.bg), upper, lower;
            switch (cell.chars[0]) {
            case 0x2580: upper = text_colour, lower = back; break;
            case 0x2584: upper = back, lower = text_colour; break;
            case 0x2588: upper = lower = text_colour; break;
            case ' ': upper = lower = back; break;
            default: vterm_free(terminal); return {};
            }
            halves[(size_t(2 * row) * columns) + column] = upper;
            halves[(size_t(2 * row + 1) * columns) + column] = lower;
        }
    }
    vterm_free(terminal);
    return halves;
}

// The picture scaled to width x height by ImageMagick's box filter, as red, green, blue.
static std::vector<std::array<double, 3>> Reference(const std::string& png, int width, int height) {
    std::string ppm = png + ".reference.ppm";
    std::string command = "convert '" + png + "' -filter box -resize " + std::to_string(width) + "x" + std::to_string(height) +
                          "! -depth 8 ppm:'" + ppm + "'";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream file(ppm, std::ios::binary);
    std::string magic;
    int file_width = 0, file_height = 0, most = 0;
    file >> magic >> file_width >> file_height >> most;
    file.get();
    std::vector<std::array<double, 3>> pixels(size_t(width) * height);
    for (auto& pixel : pixels) {
        for (double& channel : pixel) channel = double(uint8_t(file.get()));
    }
    std::remove(ppm.c_str());
    return file && file_width == width && file_height == height ? pixels : std::vector<std::array<double, 3>> {};
}

// CIEDE2000 between two CIELAB colours, with the usual weights of one (kL = kC = kH = 1).
static double DeltaE2000(const std::array<double, 3>& one, const std::array<double, 3>& two) {
    const double Pi = 3.14159265358979323846;
    auto degrees = [&](double radians) { return radians * 180 / Pi; };
    auto radians = [&](double degrees_) { return degrees_ * Pi / 180; };
    double c1 = std::hypot(one[1], one[2]), c2 = std::hypot(two[1], two[2]), c_mean = (c1 + c2) / 2;
    double g = 0.5 * (1 - std::sqrt(std::pow(c_mean, 7) / (std::pow(c_mean, 7) + std::pow(25.0, 7))));
    double a1 = (1 + g) * one[1], a2 = (1 + g) * two[1];
    double c1p = std::hypot(a1, one[2]), c2p = std::hypot(a2, two[2]);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    double h1 = hue(one[2], a1), h2 = hue(two[2], a2);
    double dl = two[0] - one[0], dc = c2p - c1p, dh = 0;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    double d_hue = 2 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2));
    double l_mean = (one[0] + two[0]) / 2, cp_mean = (c1p + c2p) / 2, h_mean = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::abs(h1 - h2) <= 180) h_mean = (h1 + h2) / 2;
        else h_mean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos(radians(h_mean - 30)) + 0.24 * std::cos(radians(2 * h_mean)) +
               0.32 * std::cos(radians(3 * h_mean + 6)) - 0.20 * std::cos(radians(4 * h_mean - 63));
    double d_theta = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
    double r_c = 2 * std::sqrt(std::pow(cp_mean, 7) / (std::pow(cp_mean, 7) + std::pow(25.0, 7)));
    double s_l = 1 + 0.015 * std::pow(l_mean - 50, 2) / std::sqrt(20 + std::pow(l_mean - 50, 2));
    double s_c = 1 + 0.045 * cp_mean, s_h = 1 + 0.015 * cp_mean * t;
    double r_t = -std::sin(radians(2 * d_theta)) * r_c;
    return std::sqrt(std::pow(dl / s_l, 2) + std::pow(dc / s_c, 2) + std::pow(d_hue / s_h, 2) + r_t * (dc / s_c) * (d_hue / s_h));
}

// The mean of both colour differences over the half cells: CIE76 delta E and CIEDE2000.
struct ColourError {
    double e76 = NAN, e2000 = NAN;
};
static ColourError MeanError(const std::vector<std::array<double, 3>>& shown, const std::vector<std::array<double, 3>>& wanted) {
    if (shown.empty() || shown.size() != wanted.size()) return {};
    ColourError sums {0, 0};
    for (size_t at = 0; at < shown.size(); ++at) {
        std::array<double, 3> a = Lab(shown[at]), b = Lab(wanted[at]);
        sums.e76 += std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
        sums.e2000 += DeltaE2000(a, b);
    }
    return {sums.e76 / double(shown.size()), sums.e2000 / double(shown.size())};
}

// hdrvue's half blocks in 256 colours for the PCX, then chafa's in its 240 for the PNG, stretched
// to the same cells.
static void PrintColourError(const std::string& name, const std::string& pcx, const std::string& png) {
    std::string codes;
    RunOnce({ProgramPath, "-n", "--show", pcx}, PlainAnswer, "", &codes);
    int rows = int(std::count(codes.begin(), codes.end(), '\n'));
    std::string first_row = codes.substr(0, codes.find('\n'));
    int columns = 0;
    for (size_t at = 0; (at = first_row.find("\xe2\x96", at)) != std::string::npos; at += 3) ++columns;
    for (char byte : first_row) columns += byte == ' ';
    std::vector<std::array<double, 3>> wanted = Reference(png, columns, rows * 2);
    ColourError ours = MeanError(HalfCells(codes, columns, rows), wanted);
    std::string size = std::to_string(columns) + "x" + std::to_string(rows), chafa_codes;
    RunOnce({"chafa", "-f", "symbols", "--symbols", "vhalf", "-c", "240", "--stretch", "-s", size, png}, nullptr, "", &chafa_codes);
    ColourError chafas = MeanError(HalfCells(chafa_codes, columns, rows), wanted);
    std::printf("| %-12s | %-7s | %8.2f | %8.2f | %8.2f | %8.2f |\n", name.c_str(), size.c_str(), ours.e76, chafas.e76,
                ours.e2000, chafas.e2000);
}

static void CompareColourError() {
    std::printf("\nHalf blocks in 256 colours: mean colour error of the half cells against the picture\n"
                "box-filtered to the cells, as CIE76 delta E (the goal: hdrvue's at most chafa's) and CIEDE2000,\n"
                "hdrvue -n --show beside chafa -f symbols --symbols vhalf -c 240:\n\n");
    std::printf("| %-12s | %-7s | %8s | %8s | %8s | %8s |\n", "picture", "cells", "hdrvue", "chafa", "hdrvue", "chafa");
    std::printf("| %-12s | %-7s | %8s | %8s | %8s | %8s |\n", "", "", "dE76", "dE76", "dE2000", "dE2000");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(14, '-').c_str(), std::string(9, '-').c_str(), std::string(10, '-').c_str(),
                std::string(10, '-').c_str(), std::string(10, '-').c_str(), std::string(10, '-').c_str());
    PrintColourError("grey ramp", Folder + "/greyramp.pcx", Folder + "/greyramp.png");
    PrintColourError("picture24", Folder + "/picture24.pcx", Folder + "/picture24.png");
    for (const char* sample : {"CGA2", "CGA4", "EGA16", "EGALO", "HERC", "RGB24", "VGA16", "VGA256"}) {
        std::string base = Folder + "/samples/" + sample;
        PrintColourError(sample, base + ".PCX", base + ".PNG");
    }
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: showbench HDRVUE FOLDER [--runs N]\n");
        return 2;
    }
    ProgramPath = argv[1];
    Folder = argv[2];
    for (int at = 3; at + 1 < argc; at += 2) {
        if (std::strcmp(argv[at], "--runs") == 0) Runs = std::max(1, std::atoi(argv[at + 1]));
    }
    ComparePicture("picture256");
    ComparePicture("picture24");
    CompareColourError();
    return 0;
}
