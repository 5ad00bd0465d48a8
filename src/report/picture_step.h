// One picture's step, the same for the dialogue and the command line: read the header of the
// file a name names (or the whole file, for its picture to be decoded), make the names of the
// files written for it (the report, the PNG), check and write the report, and say what failed.
// Its outcome is one record, which is all a run needs to show it; the words of the messages
// that tell a failure are here too.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include "boxkit/box_lines.h"
#include "picture/pcx_picture.h"
#include "report/output_place.h"
#include "report/pcx_report.h"

constexpr char ProgramName[] = "hdrvue";  // how the program names itself in its messages

// How a run takes its pictures; the dialogue takes the defaults.
struct StepOptions {
    bool write_report = true;    // false: the report is composed but not written (--no-write)
    bool pictures_only = false;  // a file whose first byte is not the maker's fails the step
    bool dash_is_input = false;  // the name "-" is standard input, which has no folder for a report
    bool read_whole_file = false;  // the file's bytes are read too (PictureBytes), for its picture to be decoded
    bool write_png = false;        // a PNG of the picture is to be written where the report goes
    OutputPlace output = {};       // where the report and the PNG go: beside the picture unless an output folder is set
};

// What a decode of the step's picture found, and the PNG written of it (--check, --png).
struct PictureCheck {
    bool checked;            // the picture was decoded, or refused by the decoder
    std::string refusal;     // why the decoder takes the file for no picture ("2 bits x 2 planes"), or ""
    std::string layout;      // "8 bits x 1 plane", as the header says even when refused
    unsigned width, height;
    unsigned colours;        // of its palette; 0 for direct colour (RGB, RGBA)
    unsigned channels;       // bytes a decoded pixel: 1 an index, 3 RGB, 4 RGBA
    PaletteKind palette_kind;
    std::vector<PcxFinding> findings;
    bool intact;             // decoded, and no finding is damage
    std::string png_name;    // where the PNG goes, as found on the disk once checked; "" when none is to be written
    bool png_written;        // the PNG is on the disk whole
    std::string png_failure; // why it was not written ("not written: ..."), or ""
};

// One picture's step and its outcome.
struct PictureStep {
    std::string picture_name;  // as found on the disk, in the code page; as given when not found
    std::string report_name;   // as made from the picture's, then as found on the disk when checked
    PcxHeader header;          // zero beyond the bytes read
    size_t bytes_read;         // how many of the header's 128 bytes the file held
    bool picture_read;         // the header was read (and is a picture's, where only those are taken)
    bool report_written;       // the report is on the disk whole
    std::string failure;       // what failed, as the messages say it ("cannot open: ..."); "" when nothing did
    TextLine lines[ResultLineCount + 1];  // lines 1..13 once the header is read; line 13 marks a report not written
    PictureCheck check;        // filled by the command line's CheckPicture
};

// The whole step for a name in the code page (or "-", see StepOptions). Once the picture is
// read the report is written or refused; a failure leaves nothing pending with the file services.
// Two pictures never share a report: a report this run wrote for one picture is refused to
// another, and of pictures whose names only the case tells apart each keeps its own name's report.
PictureStep ReportPicture(std::string_view name, const StepOptions& options);

// Where a file the step writes for its picture goes, with the extension given ("RPT", "PNG"):
// beside the picture, in the letter case of the picture's own extension, or where the options'
// output folder puts it.
std::string WrittenFileName(const PictureStep& step, const StepOptions& options, std::string_view extension);

// The one line for standard error for a failed step: the program, the file that failed (the
// picture, or the report once the picture was read), shown as printable text, and what failed.
std::string StepFailureMessage(const PictureStep& step);
// The same line for any name as the system has it, and any failure.
std::string FailureMessage(std::string_view shown_name, std::string_view failure);
