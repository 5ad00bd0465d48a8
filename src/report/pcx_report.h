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
#include "picture/dcx_file.h"
#include "picture/pcx_header.h"

constexpr int ReportLineCount = 11;  // lines 1..11 go to the report file
constexpr int ResultLineCount = 13;  // lines 12 and 13 are for the screen only

// Where a picture is read from, and how much of it.
struct PictureSource {
    std::string_view name;    // in the code page, or StandardInputName
    bool from_input = false;  // standard input, a pipe or a file, read from where it stands: it has
                              // no folder, and is read as no picture on the disk
    bool whole = false;       // the bytes after the header too, for its picture to be decoded
    bool kept_open = false;   // the file stays open once read (PictureHandle), for the rest of it
                              // to be read on; ClosePicture closes it
    bool pages = false;       // a DCX file is read as its pages (PicturePages), each a picture
};
constexpr std::string_view StandardInputName = "-";

// The picture's first 128 bytes, for its header; a shorter file leaves the rest zero. False when
// the file cannot be opened or read: a folder, pipe, socket or device is never read. The picture
// is opened for reading only, found as the file services find a name whatever its letter case:
// `found_name` is its name as found on the disk, `bytes_read` how many of the header's bytes it
// held. A whole read also keeps the file's bytes in PictureBytes, from its first byte to as far as
// its header can use them and one more, and reads nothing after a header that is no picture's.
// A DCX file read as its pages is read, whole or not, as far as its last page can use it, into
// PictureBytes and PicturePages.
bool ReadPcxHeader(const PictureSource& source, PcxHeader& header, std::string& found_name, size_t& bytes_read);
extern std::vector<uint8_t> PictureBytes;  // what the last read kept of the file: empty unless whole or a DCX file
extern bool PictureIsDcx;                  // the last read was of a DCX file's pages
extern std::vector<DcxPage> PicturePages;  // and those are its pages (none when its list has none)
extern FileIdentity PictureIdentity;  // the picture last read (zero for standard input), which no file written for it may replace
extern int PictureHandle;  // the picture a read kept open, where the read stopped; -1 for none
// Closes the picture kept open (standard input stays open); a failure to close is pending, as
// the read's would be.
void ClosePicture();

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

// Makes sure that the report may be created or replaced, as ReadPcxHeader and WriteReport
// beside it, true when it may. It may not when its name is a symbolic link, a folder or
// anything else but a regular file, a read-only file, or the picture last read by
// ReadPcxHeader, or when it is ambiguous. A file whose name equals the report's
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
