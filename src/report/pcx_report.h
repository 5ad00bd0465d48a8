// The PCX header report: the 128-byte picture header, the guess of the display mode it was
// made for, the picture's name completed as typed and the report's name, and the eleven report
// lines written to it. Two further lines are
// composed for the screen only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "boxkit/box_lines.h"
#include "pc/files.h"
#include "picture/pcx_header.h"
#include "report/picture_read.h"

constexpr int ReportLineCount = 11;  // lines 1..11 go to the report file
constexpr int ResultLineCount = 13;  // lines 12 and 13 are for the screen only

// What completing a typed name appends: ".PCX" when its last part (after the last separator) has
// no dot, "PCX" when that part's first dot is its last character, else nothing. The dialogue and
// the command line complete names alike.
std::string NameExtension(std::string_view typed);
// The typed name and its extension, cut to NameStringMax characters.
std::string CompleteName(const std::string& typed);

// The picture's name with at most its last four characters, and none of its folder's, replaced
// by ".RPT", or ".rpt" when the characters it replaces hold letters, all of them small (a
// picture copied from a DOS disk in small letters gets a report in small letters); cut at
// NameStringMax characters.
std::string MakeReportName(std::string_view picture_name);
// The same rule for another file made from the picture: extension "PNG" gives ".PNG" or ".png".
std::string MakeNameWithExtension(std::string_view picture_name, std::string_view extension);

// Makes sure that the report may be created or replaced, as WriteReport beside it does, true
// when it may. It may not when its name is a symbolic link, a folder or anything else but a
// regular file, a read-only file, or the picture last read by ReadPcxHeader, or when it is
// ambiguous. A file whose name equals the report's
// ignoring case is the report (unless exact_case: a picture that only the case tells apart from
// another keeps a report of its very name): the name becomes its name as found on the disk,
// which WriteReport then writes. Nothing is touched either way. `existing` is the identity of
// the file under the name, zero when there is none.
bool CreateReport(std::string& report_name, bool exact_case, FileIdentity& existing);

// Sets lines[1..13]; lines[0] is not touched, so BoxLines can be passed as it is numbered.
void BuildReportLines(const PcxHeader& header, std::string_view report_name, TextLine* lines);

// Writes lines[1..11] with CR LF each to a new file that then replaces the report whole. False
// when any step failed (IoFailureReason says why): any older report is then exactly as it was,
// nothing else is left behind, and no I/O failure is left pending. `written` is the new file's identity.
bool WriteReport(const TextLine* lines, FileIdentity& written);
// The same for any lines (a DCX file's, of each page's eleven under its heading).
bool WriteReportText(const std::vector<std::string>& lines, FileIdentity& written);

// Line 13 when the report was not written in full.
void MarkReportNotWritten(std::string_view report_name, TextLine* lines);
