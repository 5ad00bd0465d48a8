#include "report/picture_step.h"
#include <map>
#include <utility>
#include "pc/codepage.h"
#include "pc/files.h"

// The reports this run has written, by their file, each with the picture it reports.
struct WrittenReport {
    FileIdentity picture;
    std::string picture_name;  // in the code page, as found
};
static std::map<std::pair<dev_t, ino_t>, WrittenReport> WrittenReports;

// What failed, in the file services' words for their last failure.
static std::string PictureFailure() {
    return (IoFailureCode == DiskReadError ? "cannot read: " : "cannot open: ") + IoFailureReason;
}

static std::string ReportFailure() { return "not written: " + IoFailureReason; }

// What the command line takes for a PCX picture: its first byte the maker's, which the dialogue
// does not ask (it reports whatever the header holds). "" when it is one.
static std::string NotAPicture(const PictureStep& step) {
    if (step.bytes_read == 0) return "not a PCX picture (empty file)";
    if (step.header.manufacturer == PcxManufacturer) return "";
    return "not a PCX picture (first byte " + std::to_string(step.header.manufacturer) + ")";
}

static bool ReadPicture(std::string_view name, const StepOptions& options, PictureStep& step) {
    bool from_input = options.dash_is_input && name == StandardInputName;
    PictureSource source {.name = name, .from_input = from_input, .whole = options.read_whole_file};
    if (!ReadPcxHeader(source, step.header, step.picture_name, step.bytes_read)) step.failure = PictureFailure();
    else if (options.pictures_only) step.failure = NotAPicture(step);
    return step.failure.empty();
}

// Standard input has no folder to hold a report, nor a PNG.
static bool WritesFiles(const PictureStep& step, const StepOptions& options) {
    return options.write_report && !(options.dash_is_input && step.picture_name == StandardInputName);
}

// The report's file is another picture's report of this run: the picture's name, else "".
static std::string EarlierPictureOf(FileIdentity report) {
    auto earlier = WrittenReports.find({report.device, report.inode});
    if (report.inode == 0 || earlier == WrittenReports.end()) return "";
    FileIdentity picture = earlier->second.picture;
    if (picture.device == PictureIdentity.device && picture.inode == PictureIdentity.inode) return "";
    return earlier->second.picture_name;
}

// The report may be written: the folders an output folder needs for it made, its file
// replaceable, and no other picture's report of this run. False, with the failure.
static bool MayWriteReport(PictureStep& step, const StepOptions& options) {
    FileIdentity existing {};
    bool may = (options.output.folder.empty() || MakeFoldersFor(step.report_name, options.output.folder.size())) &&
               CreateReport(step.report_name, HasCaseVariant(step.picture_name), existing);
    if (!may) {
        IoResult();
        step.failure = ReportFailure();
        return false;
    }
    std::string earlier = EarlierPictureOf(existing);
    if (!earlier.empty()) step.failure = "not written: it is the report of " + PrintableText(SystemFileName(earlier));
    return earlier.empty();
}

std::string WrittenFileName(const PictureStep& step, const StepOptions& options, std::string_view extension) {
    return PlaceWrittenFile(options.output, MakeNameWithExtension(step.picture_name, extension));
}

PictureStep ReportPicture(std::string_view name, const StepOptions& options) {
    PictureStep step {};
    step.picture_read = ReadPicture(name, options, step);
    if (!step.picture_read) return step;
    step.report_name = WrittenFileName(step, options, "RPT");
    bool writes = WritesFiles(step, options);
    if (writes && options.write_png) step.check.png_name = WrittenFileName(step, options, "PNG");
    bool may_write = writes && MayWriteReport(step, options);
    BuildReportLines(step.header, step.report_name, step.lines);
    FileIdentity written {};
    step.report_written = may_write && WriteReport(step.lines, written);
    if (step.report_written) WrittenReports[{written.device, written.inode}] = {PictureIdentity, step.picture_name};
    if (writes && !step.report_written) {
        if (step.failure.empty()) step.failure = ReportFailure();
        MarkReportNotWritten(step.report_name, step.lines);
    }
    return step;
}

std::string FailureMessage(std::string_view shown_name, std::string_view failure) {
    return std::string(ProgramName) + ": " + PrintableText(shown_name) + ": " + std::string(failure);
}

std::string StepFailureMessage(const PictureStep& step) {
    return FailureMessage(SystemFileName(step.picture_read ? step.report_name : step.picture_name), step.failure);
}
