#include "report/picture_step.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>
#include "pc/codepage.h"
#include "pc/files.h"
#include "picture/pcx_picture.h"

// The files this run has written, each under the key of its folder and name, with its identity
// and the picture it was written for; and those pictures, their names one after another in one
// string, so that a run over many pictures holds little more than their names.
struct WrittenFile {
    FileIdentity file;
    uint32_t picture;  // in WrittenPictures
};
struct WrittenPicture {
    FileIdentity file;
    uint32_t name_at;  // in WrittenPictureNames, ended by a zero byte
};
static std::unordered_map<uint64_t, WrittenFile> WrittenFiles;
static std::vector<WrittenPicture> WrittenPictures;
static std::string WrittenPictureNames;  // in the code page, as found

void ForgetWrittenFiles() {
    WrittenFiles.clear();
    WrittenPictures.clear();
    WrittenPictureNames.clear();
}

static bool SameFile(FileIdentity a, FileIdentity b) { return a.device == b.device && a.inode == b.inode; }

// FNV-1a, one byte at a time.
constexpr uint64_t MixStart = 14695981039346656037ull;
static uint64_t Mixed(uint64_t key, uint8_t byte) { return (key ^ byte) * 1099511628211ull; }

// The folder's identity and the name's last part, mixed into one number: a second path to the
// same folder gives the same key. 0 when the folder cannot be told.
static uint64_t NameKey(std::string_view name) {
    FileIdentity folder {};
    if (!FolderIdentityOf(name, folder)) return 0;
    uint64_t key = MixStart;
    for (uint64_t word : {uint64_t(folder.device), uint64_t(folder.inode)})
        for (int shift = 0; shift < 64; shift += 8) key = Mixed(key, uint8_t(word >> shift));
    for (char byte : name.substr(NameStart(name))) key = Mixed(key, uint8_t(byte));
    return key;
}

std::string WrittenForAnother(const PictureStep& step, std::string_view name, FileIdentity existing,
                              std::string_view kind) {
    auto earlier = WrittenFiles.find(NameKey(name));
    if (existing.inode == 0 || earlier == WrittenFiles.end() || !SameFile(earlier->second.file, existing)) return "";
    const WrittenPicture& picture = WrittenPictures[earlier->second.picture];
    if (SameFile(picture.file, step.picture)) return "";
    std::string_view picture_name = WrittenPictureNames.c_str() + picture.name_at;
    return "it is the " + std::string(kind) + " of " + PrintableText(SystemFileName(picture_name));
}

void KeepWrittenFile(const PictureStep& step, std::string_view name, FileIdentity written) {
    uint64_t key = NameKey(name);
    if (key == 0) return;
    if (WrittenPictures.empty() || !SameFile(WrittenPictures.back().file, step.picture)) {
        WrittenPictures.push_back({step.picture, uint32_t(WrittenPictureNames.size())});
        WrittenPictureNames.append(step.picture_name).push_back('\0');
    }
    WrittenFiles[key] = {written, uint32_t(WrittenPictures.size() - 1)};
}

// What failed, in the file services' words for their last failure.
static std::string PictureFailure() {
    return (IoFailureCode == DiskReadError ? "cannot read: " : "cannot open: ") + IoFailureReason;
}

static std::string ReportFailure() { return "not written: " + IoFailureReason; }

// What the command line takes for a PCX picture: a whole header whose first byte is the maker's,
// which the dialogue does not ask (it reports whatever the header holds, zero where the file ends).
static std::string NotAPicture(const PictureStep& step) {
    return NotPcxHeader(reinterpret_cast<const uint8_t*>(&step.header), step.bytes_read);
}

static bool ReadPicture(std::string_view name, const StepOptions& options, PictureStep& step) {
    bool from_input = options.dash_is_input && name == StandardInputName;
    PictureSource source {.name = name, .from_input = from_input, .whole = options.read_whole_file,
                          .kept_open = options.keep_file_open, .pages = options.pictures_only};
    bool read = ReadPcxHeader(source, step.header, step.picture_name, step.bytes_read);
    step.picture = PictureIdentity;
    step.file_read = read;
    step.pages = unsigned(PicturePages.size());
    step.picture_size = PictureSize;
    bool no_pages = read && PictureIsDcx && PicturePages.empty();
    if (no_pages) step.page_findings = {MakeFinding(FindingCode::NoPages, "a DCX file with no pages")};
    step.page_unread = no_pages;
    if (!read) step.failure = PictureFailure();
    else if (no_pages) step.failure = step.page_findings.front().text;
    else if (options.pictures_only && !PictureIsDcx) step.failure = NotAPicture(step);
    return step.failure.empty();
}

std::string ReportHeading(std::string_view name, unsigned page, unsigned pages) {
    std::string heading = "==> " + std::string(name);
    if (pages > 0) heading += " page " + std::to_string(page) + " of " + std::to_string(pages);
    return heading + " <==";
}

PictureStep PageStep(const PictureStep& file, unsigned page) {
    PictureStep step = file;
    const DcxPage& dcx = PicturePages[page - 1];
    step.page = page;
    step.page_findings = dcx.findings;
    step.page_unread = !dcx.readable;
    step.picture_at = dcx.offset;
    step.picture_size = dcx.size;
    std::memset(&step.header, 0, sizeof step.header);
    step.bytes_read = ReadPictureBytesAt(dcx.offset, reinterpret_cast<uint8_t*>(&step.header),
                                         size_t(std::min(dcx.size, uint64_t(sizeof step.header))));
    IoResult();  // a page's header not read is a page shorter than its header
    step.failure = step.page_unread ? dcx.findings.front().text : NotAPicture(step);
    step.picture_read = step.failure.empty();
    if (step.picture_read) step.failure = file.failure;  // the report's, which is the file's
    BuildReportLines(step.header, step.report_name, step.lines);
    return step;
}

// The report's lines: a picture's eleven, or for a DCX file each page's eleven under its heading,
// the pages set apart by an empty line, as standard output has them; none where no page is read.
static std::vector<std::string> ReportText(const PictureStep& step) {
    std::vector<std::string> text;
    for (unsigned page = step.pages > 0 ? 1 : 0; page <= step.pages; page++) {
        PictureStep shown = page > 0 ? PageStep(step, page) : step;
        if (!shown.picture_read) continue;
        if (!text.empty()) text.emplace_back();
        if (page > 0) text.push_back(ReportHeading(step.picture_name, page, step.pages));
        TextLine lines[ResultLineCount + 1];
        BuildReportLines(shown.header, "", lines);
        for (int line = 1; line <= ReportLineCount; line++) text.emplace_back(LineText(lines[line]));
    }
    return text;
}

bool StepWritesFiles(const PictureStep& step, const StepOptions& options) {
    return options.write_report && !(options.dash_is_input && step.picture_name == StandardInputName);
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
    std::string refusal = WrittenForAnother(step, step.report_name, existing, "report");
    if (!refusal.empty()) step.failure = "not written: " + refusal;
    return refusal.empty();
}

std::string WrittenFileName(const PictureStep& step, const StepOptions& options, std::string_view extension) {
    std::string name = PlaceWrittenFile(options.output, MakeNameWithExtension(step.picture_name, extension));
    if (step.page > 0) name.insert(name.rfind('.'), std::string(1, '-').append(std::to_string(step.page)));
    return name;
}

PictureStep ReportPicture(std::string_view name, const StepOptions& options) {
    PictureStep step {};
    step.picture_read = ReadPicture(name, options, step);
    if (!step.picture_read) return step;
    step.report_name = WrittenFileName(step, options, "RPT");
    bool writes = StepWritesFiles(step, options);
    std::vector<std::string> text = writes ? ReportText(step) : std::vector<std::string> {};  // what a file would hold
    writes = writes && !text.empty();
    bool may_write = writes && MayWriteReport(step, options);
    BuildReportLines(step.header, step.report_name, step.lines);
    FileIdentity written {};
    step.report_written = may_write && WriteReportText(text, written);
    if (step.report_written) KeepWrittenFile(step, step.report_name, written);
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
