#include "report/command_line.h"
#include <getopt.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include "boxkit/box_lines.h"
#include "boxkit/dialogs.h"
#include "pc/codepage.h"
#include "pc/files.h"
#include "report/main_flow.h"
#include "report/pcx_report.h"

#ifndef HDRVUE_VERSION
#error "the build sets HDRVUE_VERSION from the project's version"
#endif

static bool NoWrite;      // --no-write: print the reports, create no report file
static bool Json;         // --json: one JSON array of an object per picture instead of the lines
static bool ShowHeaders;  // more than one picture: each report under its name, as head does
static bool AnyShown;     // a report (or a JSON object) is printed: the next one is set apart

static const char UsageText[] =
    "Usage: hdrvue [OPTION]... PICTURE...\n"
    "Report the header of each PCX PICTURE on standard output and in a .RPT file beside it.\n"
    "A PICTURE without a dot gets .PCX, and names one file whatever its letter case;\n"
    "a PICTURE - is read from standard input and not written.\n"
    "With no argument, ask for one picture on a text screen.\n"
    "\n"
    "  -n, --no-write  print the reports, write no report file\n"
    "  -j, --json      print one JSON array with an object for each picture instead\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and exit\n"
    "\n"
    "Exit status: 0 all reported; 1 a picture not read or not a PCX picture,\n"
    "or a report not written; 2 a usage error.\n";

static const option LongOptions[] = {
    {"no-write", no_argument, nullptr, 'n'},
    {"json", no_argument, nullptr, 'j'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Whatever stdout holds goes first, so that a message follows the reports it comes after.
static void Complain(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
}

static int UsageError(const std::string& problem) {
    Complain(std::string(ProgramName) + ": " + problem);
    Complain(std::string("Try '") + ProgramName + " --help' for more information.");
    return UsageExitCode;
}

// Appended to a quote, not prepended to the character: GCC 12 takes a string inserted at its
// front for an overlapping copy (-Wrestrict) in an optimised build.
static std::string NotInTheCodePage(std::string_view character) {
    std::string refusal = "'";
    refusal += PrintableText(character);
    refusal += "' is not in the PC's code page";
    return refusal;
}

// The name in the console's code page, or why it cannot be used as given: it is never cut
// or changed into another file's name.
static std::string NameOnThePc(std::string_view given, std::string& name) {
    if (given.empty()) return "an empty name";
    name.clear();
    for (std::string_view rest = given; !rest.empty();) {
        Utf8Char front = FrontUtf8Char(rest);
        if (front.length == 0) return "not a UTF-8 name";
        int code = FileNameCodeOf(front.code_point);
        if (code < 0) return NotInTheCodePage(rest.substr(0, front.length));
        if (code < 0x20 || code == 0x7F) return "it holds a control character";
        name += char(code);
        rest.remove_prefix(front.length);
    }
    if (name.size() + NameExtension(name).size() > NameStringMax) {
        return "longer than " + std::to_string(NameStringMax) + " characters with its extension";
    }
    name = CompleteName(name);
    return "";
}

static void PrintReport(std::string_view host_name, const TextLine* lines) {
    static std::string text;  // kept from picture to picture, so that its memory is taken once
    text.clear();
    if (ShowHeaders) {
        if (AnyShown) text += '\n';
        text += "==> " + std::string(host_name) + " <==\n";
    }
    for (int i = 1; i <= ReportLineCount; ++i) {
        text += LineText(lines[i]);
        text += '\n';
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    AnyShown = true;
}

// A JSON string of UTF-8 text: quotes, backslashes and controls escaped.
static std::string JsonString(std::string_view text) {
    static const char Hex[] = "0123456789abcdef";
    std::string json = "\"";
    for (char byte : text) {
        uint8_t code = uint8_t(byte);
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += byte;
        } else if (code < 0x20 || code == 0x7F) {
            json += "\\u00";
            json += Hex[code >> 4];
            json += Hex[code & 0xF];
        } else {
            json += byte;
        }
    }
    return json + "\"";
}

static void AddJsonField(std::string& object, const char* key, const std::string& value) {
    object += object.size() > 1 ? ", \"" : "\"";
    object += key;
    object += "\": ";
    object += value;
}

// The header's fields under their record names, the palette as sixteen [r, g, b], the guess.
static void AddHeaderFields(std::string& object, const PcxHeader& header) {
    using std::to_string;
    const std::pair<const char*, unsigned> fields[] = {
        {"manufacturer", header.manufacturer}, {"version", header.version},
        {"encode_mode", header.encode_mode},   {"bits_per_pixel", header.bits_per_pixel},
        {"x_min", header.x_min},               {"y_min", header.y_min},
        {"x_max", header.x_max},               {"y_max", header.y_max},
        {"h_res", header.h_res},               {"v_res", header.v_res},
        {"pmode", header.pmode},               {"planes", header.planes},
        {"bytes_per_line", header.bytes_per_line},
    };
    for (auto [key, value] : fields) AddJsonField(object, key, to_string(value));
    std::string palette = "[";
    for (size_t i = 0; i < sizeof header.palette; i += 3) {
        if (i > 0) palette += ", ";
        for (size_t part = 0; part < 3; ++part) {
            palette += part == 0 ? "[" : ", ";
            palette += to_string(header.palette[i + part]);
        }
        palette += "]";
    }
    AddJsonField(object, "palette", palette + "]");
    ModeGuess guess = GuessMode(header);
    AddJsonField(object, "guess", to_string(guess));
    AddJsonField(object, "guess_text", JsonString(ModeText(guess)));
}

// One picture's object: its name as shown, and its report's name (null when none was written)
// with the header's fields, or only what failed when the picture could not be read; a report
// that was not written adds what failed to the fields.
static void PrintJsonObject(std::string_view host_name, const PcxHeader* header, std::string_view report_host_name,
                            std::string_view failure) {
    std::string object = "{";
    AddJsonField(object, "picture", JsonString(host_name));
    if (header != nullptr) {
        AddJsonField(object, "report", report_host_name.empty() ? "null" : JsonString(report_host_name));
        AddHeaderFields(object, *header);
    }
    if (!failure.empty()) AddJsonField(object, "error", JsonString(failure));
    std::string text = (AnyShown ? ",\n  " : "  ") + object + "}";
    std::fwrite(text.data(), 1, text.size(), stdout);
    AnyShown = true;
}

// A name for a JSON string, which holds only UTF-8: as it is when it is UTF-8, else as printable text.
static std::string JsonName(std::string_view host_name) {
    for (std::string_view rest = host_name; !rest.empty();) {
        size_t length = FrontUtf8Char(rest).length;
        if (length == 0) return PrintableText(host_name);
        rest.remove_prefix(length);
    }
    return std::string(host_name);
}

// A picture that failed before it had a report: one line on standard error, and in JSON its
// object with what failed. The name is the host's, or the one given.
static bool PictureFailed(std::string_view host_name, std::string_view failure) {
    if (Json) PrintJsonObject(JsonName(host_name), nullptr, "", failure);
    Complain(FailureMessage(host_name, failure));
    return false;
}

// What the command line takes for a PCX picture: its first byte the maker's, which the dialogue
// does not ask (it reports whatever the header holds). "" when it is one.
static std::string NotAPicture(const PcxHeader& header) {
    if (PictureBytes == 0) return "not a PCX picture (empty file)";
    if (header.manufacturer == PcxManufacturer) return "";
    return "not a PCX picture (first byte " + std::to_string(header.manufacturer) + ")";
}

// The header of the picture named, read from standard input for "-"; false, told, when it failed.
static bool ReadNamedHeader(std::string_view given, PcxHeader& header) {
    if (given == StandardInputName) {
        if (ReadPcxHeaderFromInput(header)) return true;
        return PictureFailed(StandardInputName, PictureFailure());
    }
    std::string name;
    std::string refusal = NameOnThePc(given, name);
    if (!refusal.empty()) return PictureFailed(given, "name refused: " + refusal);
    if (ReadPcxHeader(name, header)) return true;
    return PictureFailed(HostFileName(name), PictureFailure());
}

// The dialogue's steps for one picture, with no screen; false when it failed.
static bool ReportPicture(std::string_view given) {
    PcxHeader header;
    if (!ReadNamedHeader(given, header)) return false;
    std::string shown = HostFileName(PictureName);
    std::string not_a_picture = NotAPicture(header);
    if (!not_a_picture.empty()) return PictureFailed(shown, not_a_picture);
    std::string report_name = MakeReportName(PictureName);
    TextLine lines[ResultLineCount + 1] = {};
    BuildReportLines(header, report_name, lines);  // line 13, which names the report, is not printed
    bool no_report = NoWrite || PictureName == StandardInputName;  // input has no folder to hold one
    bool written = no_report || (CreateReport(report_name) && WriteReport(lines));
    std::string failure = written ? "" : ReportFailure();
    std::string report_shown = no_report || !written ? "" : HostFileName(ReportFileName);
    if (Json) PrintJsonObject(shown, &header, report_shown, failure);
    else PrintReport(shown, lines);
    if (!written) Complain(FailureMessage(HostFileName(ReportFileName), failure));
    return written;
}

// The exit code once standard output is written out: a failure, told, when any write to it failed.
static int FinishOutput(int exit_code) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {  // a flush before this one may have failed
        Complain(std::string(ProgramName) + ": standard output: " + std::strerror(errno));
        return FailureExitCode;
    }
    return exit_code;
}

// -1 when pictures are to be reported; else the exit code of a run that ends with its options.
static int ReadOptions(int argc, char** argv) {
    opterr = 0;  // our own one-line messages, under the program's name rather than its path
    for (;;) {
        switch (getopt_long(argc, argv, "njhV", LongOptions, nullptr)) {
        case -1: return optind < argc ? -1 : UsageError("no picture named");
        case 'n': NoWrite = true; break;
        case 'j': Json = true; break;
        case 'h': std::fputs(UsageText, stdout); return FinishOutput(0);
        case 'V': std::printf("%s %s\n", ProgramName, HDRVUE_VERSION); return FinishOutput(0);
        default: {
            std::string option = argv[optind - 1];
            if (optopt != 0 && option.compare(0, 2, "--") != 0) option = {'-', char(optopt)};  // one of a group
            return UsageError("unknown option '" + PrintableText(option) + "'");
        }
        }
    }
}

int RunCommandLine(int argc, char** argv) {
    int ended = ReadOptions(argc, argv);
    if (ended >= 0) return ended;
    if (std::count(argv + optind, argv + argc, std::string_view(StandardInputName)) > 1) {
        return UsageError("standard input ('-') named more than once");
    }
    StartFileServices();  // the one part of the PC that reporting without a screen uses
    ShowHeaders = argc - optind > 1;
    if (Json) std::fputs("[\n", stdout);
    bool all_done = true;
    for (int i = optind; i < argc; ++i) all_done = ReportPicture(argv[i]) && all_done;
    if (Json) std::fputs("\n]\n", stdout);
    return FinishOutput(all_done ? 0 : FailureExitCode);
}
