#include "cli/command_line.h"
#include <getopt.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include "boxkit/box_lines.h"
#include "boxkit/dialogs.h"
#include "pc/codepage.h"
#include "pc/files.h"
#include "cli/csv_output.h"
#include "cli/file_digest.h"
#include "cli/folder_walk.h"
#include "cli/json_output.h"
#include "report/main_flow.h"
#include "report/pcx_report.h"
#include "cli/picture_check.h"
#include "cli/picture_fields.h"
#include "cli/thumbnail.h"
#include "report/picture_step.h"
#include "cli/system.h"

#ifndef HDRVUE_VERSION
#error "the build sets HDRVUE_VERSION from the project's version"
#endif

// How each picture is taken: a PCX picture only, "-" standard input; --no-write: no report file;
// --output: the reports' folder.
static StepOptions Options {.write_report = true, .pictures_only = true, .dash_is_input = true};
enum class OutputFormat { Lines, Json, Csv };
static OutputFormat Output = OutputFormat::Lines;  // --json: one JSON array of an object per picture; --csv: a row each
static bool CheckLineAdded;        // --check: each picture decoded, and a line after its report says how it is
static CheckOptions PictureOutputs;  // --png: each picture's PNG written; --show: each shown after its report
static bool Recursive;             // --recursive: a folder named is walked for its pictures
static const char* OutputFolder;   // --output's folder as given; nullptr for beside each picture
static bool PaletteGiven;           // --palette
static bool PaletteMisfit;          // a picture's layout does not take the --palette given
static bool ShowHeaders;  // more than one picture: each report under its name, as head does
static bool AnyShown;     // a report (or a JSON object) is printed: the next one is set apart
static const char* ThumbnailSize;  // --thumbnail's SIZE as given; nullptr without it

constexpr int CsvOption = 256;         // --csv, --palette, --png-square, --thumbnail, --checksum,
constexpr int PaletteOption = 257;     // --palette-out and --transparent, which have no short form
constexpr int PngSquareOption = 258;
constexpr int ThumbnailOption = 259;
constexpr int ChecksumOption = 260;
constexpr int PaletteOutOption = 261;
constexpr int TransparentOption = 262;

// The help; the text screen and --show only where the build draws on a terminal.
static const char UsageText[] =
    "Usage: hdrvue [OPTION]... PICTURE...\n"
    "  or:  hdrvue --thumbnail SIZE PICTURE OUT.PNG\n"
    "Report the header of each PCX PICTURE on standard output and in a .RPT file\n"
    "beside it.\n"
    "A PICTURE without a dot gets .PCX, and names one file whatever its letter case;\n"
    "each page of a DCX file is a picture of its own;\n"
    "a PICTURE - is read from standard input and not written.\n";
static const char UsageTextScreen[] = "With no argument, ask for one picture on a text screen.\n";
static const char UsageOptions[] =
    "\n"
    "  -n, --no-write    print the reports, write no report file\n"
    "  -o, --output DIR  write each report into DIR, not beside its picture\n"
    "  -r, --recursive   report every .pcx, .pcc and .dcx file (any letter case) in\n"
    "                    a folder named and in the folders below it\n"
    "  -j, --json        print one JSON array with an object for each picture instead\n"
    "      --csv         print a CSV table with a row for each picture instead\n"
    "  -c, --check       decode each picture too, and add a line: its size and\n"
    "                    colours, and its verdict: valid, well-formed (and the\n"
    "                    rules it breaks), damaged, or not a picture\n"
    "  -p, --png         write each picture as PNG beside its report\n"
    "                    (PIC.PCX gives PIC.PNG)\n"
    "      --png-square  the same, each pixel a block of square ones in its shape\n"
    "                    (a 320x200 picture of 5:6 pixels gives a 1600x1200 PNG)\n";
static const char UsageOptionsShow[] =
    "  -s, --show        show each picture after its report, on the terminal of\n"
    "                    standard output (not with -j or --csv)\n";
static const char UsageOptionsEnd[] =
    "      --palette KIND  decode every picture in these colours, not its own:\n"
    "                    cga0, cga0-bright, cga1, cga1-bright, cga-mode5 (each may\n"
    "                    end :N, its background colour 0..15), ega, mono, header\n"
    "      --checksum ALG  add the digest of each file read: sha256, sha1 or md5;\n"
    "                    several set apart by commas, or the option given again\n"
    "      --palette-out FORMAT  write each picture's palette beside its report:\n"
    "                    gpl (GIMP), pal (JASC-PAL) or act (768 bytes)\n"
    "      --transparent N  make palette index N (0..255) transparent in the PNG\n"
    "                    and the picture shown\n"
    "      --thumbnail SIZE PICTURE OUT.PNG\n"
    "                    write only PICTURE's thumbnail, at most SIZE pixels (1 to\n"
    "                    4096) either way, as OUT.PNG, as file managers ask for it\n"
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "\n";
static const char UsageExitStatus[] =
    "Exit status: 0 all reported; 1 a picture not read or not a PCX picture,\n"
    "a report, PNG or palette file not written, a folder not read, a file not read\n"
    "to its end for --checksum, or (with -c, -p or -s) a picture damaged or not\n"
    "decoded, or no thumbnail written; 2 a usage error, or --palette of a kind that\n"
    "does not fit a picture; 255 Ctrl-C on the text screen.\n";
static const char UsageExitStatusNoScreen[] =
    "Exit status: 0 all reported; 1 a picture not read or not a PCX picture,\n"
    "a report, PNG or palette file not written, a folder not read, a file not read\n"
    "to its end for --checksum, or (with -c or -p) a picture damaged or not decoded,\n"
    "or no thumbnail written; 2 a usage error, or --palette of a kind that does not\n"
    "fit a picture.\n";

static void PrintUsage() {
    std::string text = UsageText;
    if (TerminalDrawn) text += UsageTextScreen;
    text += UsageOptions;
    if (TerminalDrawn) text += UsageOptionsShow;
    text += UsageOptionsEnd;
    text += TerminalDrawn ? UsageExitStatus : UsageExitStatusNoScreen;
    std::fwrite(text.data(), 1, text.size(), stdout);
}

static const option LongOptions[] = {
    {"no-write", no_argument, nullptr, 'n'},
    {"output", required_argument, nullptr, 'o'},
    {"recursive", no_argument, nullptr, 'r'},
    {"json", no_argument, nullptr, 'j'},
    {"csv", no_argument, nullptr, CsvOption},
    {"check", no_argument, nullptr, 'c'},
    {"png", no_argument, nullptr, 'p'},
    {"png-square", no_argument, nullptr, PngSquareOption},
    {"show", no_argument, nullptr, 's'},
    {"palette", required_argument, nullptr, PaletteOption},
    {"checksum", required_argument, nullptr, ChecksumOption},
    {"palette-out", required_argument, nullptr, PaletteOutOption},
    {"transparent", required_argument, nullptr, TransparentOption},
    {"thumbnail", required_argument, nullptr, ThumbnailOption},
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

// A name of the system in the console's code page, or why it has no such form.
static std::string CodePageName(std::string_view given, std::string& name) {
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
    return "";
}

// The name in the console's code page, completed, or why it cannot be used as given: it is never
// cut or changed into another file's name.
static std::string NameOnThePc(std::string_view given, std::string& name) {
    std::string refusal = CodePageName(given, name);
    if (!refusal.empty()) return refusal;
    if (name.size() + NameExtension(name).size() > NameStringMax) {
        return "longer than " + std::to_string(NameStringMax) + " characters with its extension";
    }
    name = CompleteName(name);
    return "";
}

// The report's eleven lines, and after them what else was found of the picture (its check's
// line, its digests), each ended; headed by the picture's name among others, and always a DCX
// file's page.
static void PrintReport(std::string_view shown_name, const PictureStep& step, std::string_view more_lines) {
    static std::string text;  // kept from picture to picture, so that its memory is taken once
    text.clear();
    const TextLine* lines = step.lines;
    if (ShowHeaders || step.pages > 0) {
        if (AnyShown) text += '\n';
        text += ReportHeading(shown_name, step.page, step.pages) + "\n";
    }
    for (int i = 1; i <= ReportLineCount; ++i) {
        text += LineText(lines[i]);
        text += '\n';
    }
    text += more_lines;
    std::fwrite(text.data(), 1, text.size(), stdout);
    AnyShown = true;
}

// One picture's fields as the output for other programs has them: an object of the JSON array,
// set apart from the one before, or a row of the CSV table.
static void PrintFields(const PictureFields& fields) {
    std::string text = Output == OutputFormat::Csv ? CsvRow(fields) : (AnyShown ? ",\n  " : "  ") + JsonObject(fields);
    std::fwrite(text.data(), 1, text.size(), stdout);
    AnyShown = true;
}

// A picture that failed before it had a report: one line on standard error under the name
// told, and in JSON or CSV its record (its name with what failed, and for a file read that is no
// picture, its page, its digests and, checked, its verdict).
static bool PictureFailed(const PictureRecord& record, std::string_view told_name) {
    if (Output != OutputFormat::Lines) PrintFields(FieldsOfPicture(record));
    Complain(FailureMessage(told_name, record.failure));
    return false;
}

// A name that cannot be used as given, or a file that cannot be read: the name the system has, or
// the one given.
static bool PictureFailed(std::string_view shown_name, std::string_view failure) {
    return PictureFailed({.shown_name = shown_name, .failure = failure}, shown_name);
}

// What failed of the file itself, its report not written and its digests not made: told after its
// first picture is.
static std::vector<std::string> FileFailures;

static void TellFileFailures() {
    for (const std::string& message : FileFailures) Complain(message);
    FileFailures.clear();
}

// The digests asked of the file the step read, its bytes read in order to its end, in pieces that
// are not kept. "" when they were made, or none were asked; else what failed.
static std::string DigestPicture(const PictureStep& step) {
    FileDigested = false;
    if (!Options.keep_file_open || !step.file_read) return "";
    static uint8_t piece[65536];  // one read's worth: the system's own pipe holds as much
    StartFileDigests();
    for (size_t got; (got = ReadFileOn(piece, sizeof piece)) > 0;) FeedFileDigests(piece, got);
    if (IoResult() != 0) return "cannot read: " + IoFailureReason;
    FinishFileDigests();
    return "";
}

// The digests' lines after a report: "sha256: " and the digest's hex, for each asked.
static std::string DigestLines() {
    std::string lines;
    for (size_t at = 0; at < DigestKindCount && FileDigested; at++)
        if (DigestAsked[at]) lines += std::string(DigestName(DigestKind(at))) + ": " + FileDigestHex(DigestKind(at)) + "\n";
    return lines;
}

// The report's name as the system has it; "" when none was written.
static std::string ReportShown(const PictureStep& step) {
    return step.report_written ? SystemFileName(step.report_name) : "";
}

// A damaged picture, one the decoder refused, and a PNG or a palette's file not written: a line
// each on standard error. True when there was none.
static bool ToldCheck(std::string_view shown_name, const PictureCheck& check) {
    std::string failure = check.checked ? CheckFailure(check) : "";
    if (!failure.empty()) Complain(FailureMessage(shown_name, failure));
    if (!check.png_failure.empty()) Complain(FailureMessage(SystemFileName(check.png_name), check.png_failure));
    if (!check.palette_file_failure.empty())
        Complain(FailureMessage(SystemFileName(check.palette_file_name), check.palette_file_failure));
    return failure.empty() && check.png_failure.empty() && check.palette_file_failure.empty();
}

// One picture of a file the step read: the file's own, or a DCX file's page. Its lines or its
// fields, its check and its show, and what failed, told under its name (a page's as "FAX.DCX
// page 2 of 3"); false when anything failed. The file's name is the system's.
static bool ReportStepPicture(const PictureStep& step, std::string_view shown, std::string_view digest_failure) {
    std::string told = step.page > 0 ? std::string(shown) + " page " + std::to_string(step.page) + " of " +
                                           std::to_string(step.pages)
                                     : std::string(shown);
    // A picture to show is scaled as it is decoded, to the size the terminal is asked for first:
    // its report's lines go before the terminal's questions, the check's line after the decode.
    bool lines_first = Output == OutputFormat::Lines && PictureOutputs.show && step.picture_read;
    if (lines_first) PrintReport(shown, step, "");
    PictureCheck check {};
    if (Options.read_whole_file && step.file_read) check = CheckPicture(step, Options, PictureOutputs);
    PictureRecord record {.shown_name = shown, .failure = step.failure, .check = Options.read_whole_file ? &check : nullptr,
                          .digested = AnyDigestAsked() && step.file_read, .page = step.page, .pages = step.pages};
    if (!step.picture_read) {
        if (!step.file_read) record.check = nullptr;
        PictureFailed(record, told);
        TellFileFailures();
        return false;
    }
    std::string more_lines = CheckLineAdded ? CheckLine(check) + "\n" : "";
    more_lines += DigestLines();
    std::string report_shown = ReportShown(step);
    record.step = &step;
    record.report_shown = report_shown;
    if (step.failure.empty()) record.failure = digest_failure;
    if (lines_first) std::fputs(more_lines.c_str(), stdout);
    else if (Output == OutputFormat::Lines) PrintReport(shown, step, more_lines);  // line 13 is not printed
    else PrintFields(FieldsOfPicture(record));
    if (PictureOutputs.show) ShowCheckedPicture();
    PaletteMisfit = PaletteMisfit || !check.palette_misfit.empty();
    TellFileFailures();
    if (!check.show_failure.empty()) Complain(FailureMessage(told, check.show_failure));
    return ToldCheck(told, check) && check.show_failure.empty();
}

// The picture's step, with no screen, and each of its pictures (a DCX file's pages); false when
// any failed. The output folder stands for the first `walked_from` bytes of the given name (a
// folder walked from), else for the picture's folder.
static bool ReportNamed(std::string_view given, size_t walked_from = std::string_view::npos) {
    std::string name(given);
    if (given != StandardInputName) {
        std::string refusal = NameOnThePc(given, name);
        if (!refusal.empty()) return PictureFailed(given, "name refused: " + refusal);
    }
    Options.output.walked_from = walked_from != std::string_view::npos ? walked_from : FolderOf(name).size();
    PictureStep step = ReportPicture(name, Options);
    std::string shown = SystemFileName(step.picture_name);
    std::string digest_failure = DigestPicture(step);
    bool reported = step.failure.empty() && digest_failure.empty();
    if (step.picture_read && !step.failure.empty()) FileFailures.push_back(StepFailureMessage(step));
    if (!digest_failure.empty()) FileFailures.push_back(FailureMessage(shown, digest_failure));
    if (step.pages == 0) reported = ReportStepPicture(step, shown, digest_failure) && reported;
    for (unsigned page = 1; page <= step.pages; page++)
        reported = ReportStepPicture(PageStep(step, page), shown, digest_failure) && reported;
    ClosePicture();  // where no check of its last picture closed the file
    if (IoResult() == 0) return reported;
    Complain(FailureMessage(shown, "cannot read: " + IoFailureReason));
    return false;
}

// Each picture of a folder and of the folders below it; false when one failed or a folder could
// not be read (told in one line, and the walk goes on).
static bool ReportFolder(const std::string& folder) {
    std::string on_the_pc;
    CodePageName(folder, on_the_pc);  // a name without that form is refused with each picture's
    size_t walked_from = FolderWithSeparator(on_the_pc).size();
    FolderWalk walk = StartWalk(folder);
    bool all_done = true;
    std::string path;
    for (WalkStep next; (next = NextInWalk(walk, path)) != WalkStep::End;) {
        if (next == WalkStep::Picture) {
            all_done = ReportNamed(path, walked_from) && all_done;
        } else {
            Complain(FailureMessage(path, "cannot read folder: " + IoFailureReason));
            IoResult();
            all_done = false;
        }
    }
    return all_done;
}

// A folder named with -r is walked; anything else (a missing name included) is a picture's name.
static bool ReportGiven(const char* given) {
    bool walked = Recursive && IsFolderPath(given);
    IoResult();
    return walked ? ReportFolder(given) : ReportNamed(given);
}

// The exit code once standard output is written out: a failure, told, when any write to it failed.
static int FinishOutput(int exit_code) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {  // a flush before this one may have failed
        Complain(std::string(ProgramName) + ": standard output: " + std::strerror(errno));
        return FailureExitCode;
    }
    return exit_code;
}

// The output kind asked for; two kinds at once are a usage error.
static int TakeOutput(OutputFormat asked) {
    if (Output != OutputFormat::Lines && Output != asked) return UsageError("--json and --csv cannot be given together");
    Output = asked;
    return -1;
}

// What an option missing its argument needed.
static const char* OptionArgument(int option) {
    if (option == PaletteOption) return "a kind";
    if (option == ChecksumOption) return "an algorithm";
    if (option == PaletteOutOption) return "a format";
    if (option == TransparentOption) return "an index";
    return option == ThumbnailOption ? "a SIZE" : "a folder";
}

// The option that getopt stopped at, as given (one of a group by itself).
static std::string OptionGiven(char** argv) {
    std::string option = argv[optind - 1];
    if (optopt != 0 && option.compare(0, 2, "--") != 0) option = {'-', char(optopt)};
    return PrintableText(option);
}

// The digests --checksum names; -1 when they are known, else a usage error's exit code.
static int TakeChecksum(const char* names) {
    std::string refusal = TakeDigestNames(names);
    if (!refusal.empty()) return UsageError("--checksum: " + refusal);
    Options.keep_file_open = true;
    return -1;
}

// The palette file --palette-out names; -1 when it is known, else a usage error's exit code.
static int TakePaletteOut(const char* name) {
    if (!ParsePaletteFormat(name, PictureOutputs.palette_out))
        return UsageError("--palette-out: unknown format '" + PrintableText(name) + "' (gpl, pal, act)");
    Options.read_whole_file = true;
    return -1;
}

// The index --transparent names, 0..255; -1 when it is one, else a usage error's exit code.
static int TakeTransparent(const char* index) {
    std::string_view digits = index;
    bool number = !digits.empty() && digits.size() <= 3 && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!number || std::stoi(index) > 255)
        return UsageError("--transparent: a palette index is 0..255, not '" + PrintableText(index) + "'");
    PictureOutputs.transparent = std::stoi(index);
    return -1;
}

// The colours --palette names; -1 when they are known, else a usage error's exit code.
static int TakePalette(const char* kind) {
    std::string refusal = ParsePaletteOverride(kind, PictureOutputs.palette);
    if (!refusal.empty()) return UsageError("--palette: " + PrintableText(refusal));
    PaletteGiven = true;
    return -1;
}

// -1 when the options go together; else a usage error's exit code.
static int OptionsTogether() {
    if (PictureOutputs.write_png && !Options.write_report) {
        return UsageError(std::string(PictureOutputs.png_square ? "'--png-square'" : "'--png'") + " writes files, which '--no-write' forbids");
    }
    if (PictureOutputs.palette_out != PaletteFormat::None && !Options.write_report)
        return UsageError("'--palette-out' writes files, which '--no-write' forbids");
    if (PaletteGiven && !Options.read_whole_file) return UsageError("'--palette' colours what '--check', '--png' or '--show' decode");
    if (PictureOutputs.transparent >= 0 && !PictureOutputs.write_png && !PictureOutputs.show)
        return UsageError("'--transparent' makes an index transparent in what '--png' writes or '--show' draws");
    if (PictureOutputs.show && Output == OutputFormat::Json) return UsageError("'--show' draws pictures among the output, which '--json' keeps to JSON");
    if (PictureOutputs.show && Output == OutputFormat::Csv) return UsageError("'--show' draws pictures among the output, which '--csv' keeps to CSV");
    std::string problem = PictureOutputs.show ? ShowProblem() : "";
    return problem.empty() ? -1 : UsageError(problem);
}

// --thumbnail, given alone with its PICTURE and OUT.PNG: the thumbnail's exit code.
static int RunThumbnail(int argc, char** argv, int options) {
    std::string problem = ThumbnailUsageProblem(ThumbnailSize, argc - optind, options - 1);
    if (!problem.empty()) return UsageError(problem);
    return WriteThumbnail(ThumbnailSizeOf(ThumbnailSize), argv[optind], argv[optind + 1]);
}

// -1 when pictures are to be reported; else the exit code of a run that ends with its options.
static int ReadOptions(int argc, char** argv) {
    opterr = 0;  // our own one-line messages, under the program's name rather than its path
    for (int ended = -1, options = 0; ended < 0; ++options) {
        switch (getopt_long(argc, argv, ":no:rjcpshV", LongOptions, nullptr)) {
        case -1: if (ThumbnailSize != nullptr) return RunThumbnail(argc, argv, options);
                 return optind < argc ? OptionsTogether() : UsageError("no picture named");
        case 'n': Options.write_report = false; break;
        case 'o': OutputFolder = optarg; break;
        case 'r': Recursive = true; break;
        case 'j': ended = TakeOutput(OutputFormat::Json); break;
        case CsvOption: ended = TakeOutput(OutputFormat::Csv); break;
        case 'c': CheckLineAdded = Options.read_whole_file = true; break;
        case 'p': PictureOutputs.write_png = Options.read_whole_file = true; break;
        case PngSquareOption: PictureOutputs.png_square = PictureOutputs.write_png = Options.read_whole_file = true; break;
        case 's': PictureOutputs.show = Options.read_whole_file = true; break;
        case PaletteOption: ended = TakePalette(optarg); break;
        case ThumbnailOption: ThumbnailSize = optarg; break;
        case ChecksumOption: ended = TakeChecksum(optarg); break;
        case PaletteOutOption: ended = TakePaletteOut(optarg); break;
        case TransparentOption: ended = TakeTransparent(optarg); break;
        case 'h': PrintUsage(); return FinishOutput(0);
        case 'V': std::printf("%s %s\n", ProgramName, HDRVUE_VERSION); return FinishOutput(0);
        case ':': return UsageError("option '" + OptionGiven(argv) + "' needs " + OptionArgument(optopt));
        default: return UsageError("unknown option '" + OptionGiven(argv) + "'");
        }
    }
    return UsageExitCode;
}

// The length of the longest part of a folder's path (it ends in a separator), to a separator,
// that is a folder already.
static size_t ExistingPart(const std::string& folder) {
    std::string_view path = folder;
    size_t end = NameStart(path.substr(0, path.size() - 1));
    for (; end > 1; end = NameStart(path.substr(0, end - 1))) {
        bool is_folder = IsFolderPath(SystemFileName(path.substr(0, end - 1)));
        IoResult();
        if (is_folder) return end;
    }
    return end;  // 1 for the root's separator, or 0
}

// The output folder taken into the options, in the code page with its separator, made with the
// folders above it where they are missing (the parts that exist taken as given, those made never
// through a link); "" when it can be (or none was given), else the usage problem with it.
static std::string TakeOutputFolder() {
    if (OutputFolder == nullptr) return "";
    if (!Options.write_report) return "--output with --no-write: there is nothing to write";
    std::string problem = "output folder '" + PrintableText(OutputFolder) + "': ";
    std::string folder;
    std::string refusal = CodePageName(OutputFolder, folder);
    if (!refusal.empty()) return problem + "name refused: " + refusal;
    folder = FolderWithSeparator(folder);
    if (!IsFolderPath(OutputFolder)) {
        if (IoResult() != FileNotFound) return problem + IoFailureReason;
        if (!MakeFoldersFor(folder, ExistingPart(folder))) {
            IoResult();
            return problem + IoFailureReason;
        }
    }
    Options.output.folder = folder;
    return "";
}

int RunCommandLine(int argc, char** argv) {
    int ended = ReadOptions(argc, argv);
    if (ended >= 0) return ended;
    if (std::count(argv + optind, argv + argc, std::string_view(StandardInputName)) > 1) {
        return UsageError("standard input ('-') named more than once");
    }
    std::string problem = TakeOutputFolder();
    if (!problem.empty()) return UsageError(problem);
    StartFileServices();  // the one part of the PC that reporting without a screen uses
    ShowHeaders = argc - optind > 1 || Recursive;
    if (Output == OutputFormat::Json) std::fputs("[\n", stdout);
    if (Output == OutputFormat::Csv) std::fputs(CsvHeaderRow(Options.read_whole_file).c_str(), stdout);
    bool all_done = true;
    for (int i = optind; i < argc; ++i) all_done = ReportGiven(argv[i]) && all_done;
    if (Output == OutputFormat::Json) std::fputs("\n]\n", stdout);
    return FinishOutput(PaletteMisfit ? UsageExitCode : all_done ? 0 : FailureExitCode);
}
