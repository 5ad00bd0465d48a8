#include "report/pcx_report.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "boxkit/dialogs.h"
#include "pc/files.h"

static FileIdentity PictureIdentity;  // the picture last read, which no report may replace
std::string PictureName;
std::string ReportFileName;

bool ReadPcxHeader(std::string_view picture_name, PcxHeader& header) {
    std::memset(&header, 0, sizeof header);
    int handle = OpenExistingFile(picture_name, PictureName, PictureIdentity);
    if (IoResult() != 0) return false;
    ReadFileBytes(handle, reinterpret_cast<uint8_t*>(&header), sizeof header);
    CloseFile(handle);
    return IoResult() == 0;
}

ModeGuess GuessMode(const PcxHeader& header) {
    ModeGuess guess = 0;
    switch (header.bits_per_pixel) {
    case 1:
        if (header.planes == 1) guess = header.h_res < 641 ? 1 : 5;
        if (header.planes == 4) {
            guess = 6;
            if (header.v_res < 479) guess = 4;
            if (header.v_res < 201) guess = 3;
        }
        break;
    case 2:
        guess = 2;
        break;
    case 4:
        guess = 6;
        if (header.bytes_per_line > 321) guess = 0;
        if (header.v_res < 351) guess = 4;
        if (header.v_res < 201) guess = 3;
        break;
    case 8:
        if (header.bytes_per_line < 321) guess = 7;
        break;
    }
    return guess;
}

std::string ModeText(ModeGuess guess) {
    static const char* const Texts[] = {
        "- Unknown -",      "1:CGA Hi 2-color",  "2:CGA Lo 4-color",  "3:EGA-Lo 16-color",
        "4:EGA 16-color",   "5:Hercules Mono",   "6:VGA Hi 16-color", "7:VGA Lo 256-color",
    };
    return Texts[guess <= 7 ? guess : 0];
}

static bool SmallLettersOnly(std::string_view text) {
    bool small = false;
    for (char byte : text) {
        if (byte >= 'A' && byte <= 'Z') return false;
        small = small || (byte >= 'a' && byte <= 'z');
    }
    return small;
}

// The cut stops at the last '/', so that a report always lands in its picture's own folder.
std::string MakeReportName(std::string_view picture_name) {
    size_t slash = picture_name.rfind('/');
    size_t base_length = picture_name.size() - (slash == std::string_view::npos ? 0 : slash + 1);
    size_t kept = picture_name.size() - std::min<size_t>(4, base_length);
    std::string name(picture_name.substr(0, kept));
    name += SmallLettersOnly(picture_name.substr(kept)) ? ".rpt" : ".RPT";
    return name.substr(0, NameStringMax);
}

bool CreateReport(std::string_view report_name) {
    ReportFileName = report_name;
    CheckReplaceable(ReportFileName, PictureIdentity);
    return IoResult() != 0;
}

static std::string Pair(unsigned first, unsigned second) {
    return std::to_string(first) + "/" + std::to_string(second);
}

void BuildReportLines(const PcxHeader& header, std::string_view report_name, TextLine* lines) {
    using std::to_string;
    StoreLine(lines[1], "\"manufacturer\": " + to_string(header.manufacturer));
    StoreLine(lines[2], "Version: " + to_string(header.version));
    StoreLine(lines[3], "encode_mode: " + to_string(header.encode_mode));
    StoreLine(lines[4], "Bits Per Pixel: " + to_string(header.bits_per_pixel));
    StoreLine(lines[5], "Upper left corner: " + Pair(header.x_min, header.y_min));
    StoreLine(lines[6], "Lower right corter: " + Pair(header.x_max, header.y_max));
    StoreLine(lines[7], "Planes: " + to_string(header.planes));
    StoreLine(lines[8], "X/Y Resolution: " + Pair(header.h_res, header.v_res));
    StoreLine(lines[9], "Bytes per Line: " + to_string(header.bytes_per_line));
    StoreLine(lines[10], "pmode: " + to_string(header.pmode));
    StoreLine(lines[11], "Likely graphics mode: " + ModeText(GuessMode(header)));
    StoreLine(lines[12], "");
    StoreLine(lines[13], "Report written to disk file: " + std::string(report_name));
}

// The report's file exists only within this call, so no way out of the program between the
// two calls can leave it behind.
bool WriteReport(const TextLine* lines) {
    int handle = CreateTextFile(ReportFileName, PictureIdentity);
    if (IoResult() != 0) return false;
    for (int i = 1; i <= ReportLineCount; ++i) WriteTextLine(handle, LineText(lines[i]));
    CloseTextFile(handle);
    return IoResult() == 0;
}

void MarkReportNotWritten(std::string_view report_name, TextLine* lines) {
    StoreLine(lines[13], "Report could not be written: " + std::string(report_name));
}
