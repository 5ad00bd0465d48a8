// One picture's step, the same for the dialogue and the command line: read the header of the
// file a name names (or the whole file, for its picture to be decoded), make the names of the
// files written for it (the report, the PNG), check and write the report, and say what failed.
// Its outcome is one record, which is all a run needs to show it; the words of the messages
// that tell a failure are here too. On the command line a DCX file is one step, whose report
// holds each page's, and each of its pages a picture of its own (PageStep).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include "boxkit/box_lines.h"
#include "report/output_place.h"
#include "report/pcx_report.h"

constexpr char ProgramName[] = "hdrvue";  // how the program names itself in its messages

// How a run takes its pictures; the dialogue takes the defaults.
struct StepOptions {
    bool write_report = true;    // false: the report is composed but not written (--no-write)
    bool pictures_only = false;  // a file whose first byte is not the maker's fails the step; a
                                 // DCX file is taken as its pages
    bool dash_is_input = false;  // the name "-" is standard input, which has no folder for a report
    bool read_whole_file = false;  // the file's bytes are read too (PictureBytes), for its picture to be decoded
    bool keep_file_open = false;   // the file stays open once read (PictureHandle), for the rest to be read on
    OutputPlace output = {};       // where the files written for a picture go: beside it unless an output folder is set
};

// One picture's step and its outcome.
struct PictureStep {
    std::string picture_name;  // as found on the disk, in the code page; as given when not found
    FileIdentity picture;      // the picture's file once read; zero for standard input
    std::string report_name;   // as made from the picture's, then as found on the disk when checked
    PcxHeader header;          // zero beyond the bytes read
    size_t bytes_read;         // how many of the header's 128 bytes the file held
    bool file_read;            // the file was opened and read, whatever it holds
    bool picture_read;         // the header was read (and is a picture's, where only those are taken)
    bool report_written;       // the report is on the disk whole
    std::string failure;       // what failed, as the messages say it ("cannot open: ..."); "" when nothing did
    TextLine lines[ResultLineCount + 1];  // lines 1..13 once the header is read; line 13 marks a report not written
    unsigned page, pages;      // a DCX file: pages 1 or more, its page 0 for the file, 1.. for a page's step
    size_t picture_at, picture_size;  // where the picture's bytes are in PictureBytes (once read whole)
    std::vector<PcxFinding> page_findings;  // what a DCX file's list says of the page (of the file: that it lists none)
    bool page_unread;          // no picture is where the list puts it, or there is no page: page_findings say why
};

// The whole step for a name in the code page (or "-", see StepOptions). Once the picture is
// read the report is written or refused; a failure leaves nothing pending with the file services.
// Two pictures never share a report: a report this run wrote for one picture is refused to
// another, and of pictures whose names only the case tells apart each keeps its own name's report.
PictureStep ReportPicture(std::string_view name, const StepOptions& options);

// The step of page 1.. of a DCX file's step: its header and lines, and its bytes in PictureBytes;
// not read (its failure the page's first finding) where the page cannot be, and failed as a
// file that is no PCX picture where its bytes are none. The report is the file's.
PictureStep PageStep(const PictureStep& file, unsigned page);
// The line that heads a picture's report among others, on standard output and in a DCX file's
// report: "==> NAME <==", or a DCX file's page "==> NAME page 2 of 5 <==".
std::string ReportHeading(std::string_view name, unsigned page, unsigned pages);

// Whether the step writes files for its picture: its report and any other. Standard input has no
// folder to hold them.
bool StepWritesFiles(const PictureStep& step, const StepOptions& options);
// Where a file the step writes for its picture goes, with the extension given ("RPT", "PNG"):
// beside the picture, in the letter case of the picture's own extension, or where the options'
// output folder puts it. A DCX file's page has its number before the extension (FAX-2.PNG).
std::string WrittenFileName(const PictureStep& step, const StepOptions& options, std::string_view extension);

// The one rule for every file a run writes for a picture (its report, its PNG): no file this run
// wrote for one picture is replaced for another. A writer asks before it writes a file, named as
// the disk has it (CheckReplaceable) with the identity of the file found there (zero for none):
// "" when it may be written for the step's picture, else why not ("it is the PNG of CGA.PCX",
// with the kind of file given). Once written, the writer tells the identity of its new file.
// A file is known by its folder and name, and the file there by its identity, so that neither a
// second path to the same folder nor a number the system gives again to another file can fool it.
std::string WrittenForAnother(const PictureStep& step, std::string_view name, FileIdentity existing,
                              std::string_view kind);
void KeepWrittenFile(const PictureStep& step, std::string_view name, FileIdentity written);
void ForgetWrittenFiles();  // a run's start: no file written yet

// The one line for standard error for a failed step: the program, the file that failed (the
// picture, or the report once the picture was read), shown as printable text, and what failed.
std::string StepFailureMessage(const PictureStep& step);
// The same line for any name as the system has it, and any failure.
std::string FailureMessage(std::string_view shown_name, std::string_view failure);
