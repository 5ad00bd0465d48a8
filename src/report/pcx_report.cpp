#include "report/pcx_report.h"
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include "boxkit/dialogs.h"
#include "pc/codepage.h"
#include "pc/files.h"

static std::string ReportFileName;  // the report's name from CreateReport on, as found on the disk
static bool ReportNameExact;        // CreateReport's exact_case, which WriteReport keeps

static bool SmallLettersOnly(std::string_view text) {
    bool small = false;
    for (char byte : text) {
        if (LowerAscii(byte) != byte) return false;  // a capital
        small = small || UpperAscii(byte) != byte;
    }
    return small;
}

// The name's last part alone: a folder may have an extension too, as on DOS.
std::string NameExtension(std::string_view typed) {
    std::string_view last = typed.substr(NameStart(typed));
    size_t dot = last.find('.');
    if (dot == std::string_view::npos) return ".PCX";
    if (dot == last.size() - 1) return "PCX";
    return "";
}

std::string CompleteName(const std::string& typed) {
    return (typed + NameExtension(typed)).substr(0, NameStringMax);
}

// The cut stops at the last separator, so that a report always lands in its picture's own folder.
std::string MakeNameWithExtension(std::string_view picture_name, std::string_view extension) {
    size_t base_length = picture_name.size() - NameStart(picture_name);
    size_t kept = picture_name.size() - std::min<size_t>(4, base_length);
    bool small = SmallLettersOnly(picture_name.substr(kept));
    std::string name(picture_name.substr(0, kept));
    name += '.';
    for (char byte : extension) name += small ? LowerAscii(byte) : byte;
    return name.substr(0, NameStringMax);
}

std::string MakeReportName(std::string_view picture_name) { return MakeNameWithExtension(picture_name, "RPT"); }

bool CreateReport(std::string& report_name, bool exact_case, FileIdentity& existing) {
    CheckReplaceable(report_name, PictureIdentity, exact_case, existing);
    ReportFileName = report_name;
    ReportNameExact = exact_case;
    return IoResult() == 0;
}

// Lines of a label and a value, composed in place: the command line builds them for each of
// many pictures, so none takes memory of its own. The value is cut where the line ends.
static void StoreText(TextLine& line, std::string_view label, std::string_view value) {
    char text[TextLineMax];
    size_t length = std::min(label.size(), sizeof text);
    std::copy_n(label.begin(), length, text);
    size_t more = std::min(value.size(), sizeof text - length);
    std::copy_n(value.begin(), more, text + length);
    StoreLine(line, std::string_view(text, length + more));
}

// The value one number, or two as "first/second".
static void StoreNumbers(TextLine& line, std::string_view label, unsigned first, int second = -1) {
    char text[24];
    char* end = std::to_chars(text, text + sizeof text, first).ptr;
    if (second >= 0 && end < text + sizeof text) {
        *end++ = '/';
        end = std::to_chars(end, text + sizeof text, unsigned(second)).ptr;
    }
    StoreText(line, label, std::string_view(text, size_t(end - text)));
}

void BuildReportLines(const PcxHeader& header, std::string_view report_name, TextLine* lines) {
    StoreNumbers(lines[1], "\"manufacturer\": ", header.manufacturer);
    StoreNumbers(lines[2], "Version: ", header.version);
    StoreNumbers(lines[3], "encode_mode: ", header.encode_mode);
    StoreNumbers(lines[4], "Bits Per Pixel: ", header.bits_per_pixel);
    StoreNumbers(lines[5], "Upper left corner: ", header.x_min, header.y_min);
    StoreNumbers(lines[6], "Lower right corter: ", header.x_max, header.y_max);
    StoreNumbers(lines[7], "Planes: ", header.planes);
    StoreNumbers(lines[8], "X/Y Resolution: ", header.h_res, header.v_res);
    StoreNumbers(lines[9], "Bytes per Line: ", header.bytes_per_line);
    StoreNumbers(lines[10], "pmode: ", header.pmode);
    StoreText(lines[11], "Likely graphics mode: ", ModeText(GuessMode(header)));
    StoreLine(lines[12], "");
    StoreText(lines[13], "Report written to disk file: ", report_name);
}

// The report's file exists only within this call, so no way out of the program between the
// two calls can leave it behind.
bool WriteReport(const TextLine* lines, FileIdentity& written) {
    std::vector<std::string> text;
    for (int i = 1; i <= ReportLineCount; ++i) text.emplace_back(LineText(lines[i]));
    return WriteReportText(text, written);
}

bool WriteReportText(const std::vector<std::string>& lines, FileIdentity& written) {
    int handle = CreateOutputFile(ReportFileName, PictureIdentity, ReportNameExact);
    if (IoResult() != 0) return false;
    WriteTextLines(handle, lines);
    CloseOutputFile(handle, written);
    return IoResult() == 0;
}

void MarkReportNotWritten(std::string_view report_name, TextLine* lines) {
    StoreLine(lines[13], "Report could not be written: " + std::string(report_name));
}
