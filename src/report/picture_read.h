// The one read of a picture's file, for its report, its decode and its digests: its header, from
// a name or from standard input; for a DCX file its list of pages; and, as each use asks, its
// bytes as far as the pictures in it can use them, a window at a time as the decoder asks for them,
// or the whole file in order, through the file services. A regular file is read at offsets where
// it stands; standard input from a pipe is first copied, as far as the pictures in it can use it,
// into a file with no name (MakeSpool), as the decoder needs a file's size and its last bytes
// before its first row, then read on from the pipe for a digest. A file its caller opened (a
// thumbnail's) is read the same way. Whatever the picture's size, the read holds one window of
// it. One file at a time: a read closes the file that the read before kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "pc/files.h"
#include "picture/dcx_file.h"
#include "picture/pcx_header.h"
#include "picture/pcx_picture.h"

// Where a picture is read from, and how much of it.
struct PictureSource {
    std::string_view name;    // in the code page, or StandardInputName
    bool from_input = false;  // standard input, a pipe or a file, read from where it stands: it has
                              // no folder, and is read as no picture on the disk
    bool whole = false;       // its picture to be decoded: the file stays open for it (OpenReadPicture)
    bool kept_open = false;   // the file stays open once read, to be read on to its end (ReadFileOn)
    bool pages = false;       // a DCX file is read as its pages (PicturePages), each a picture
};
constexpr std::string_view StandardInputName = "-";

// The picture's first 128 bytes, for its header; a shorter file leaves the rest zero. False when
// the file cannot be opened or read: a folder, pipe, socket or device is never read. The picture
// is opened for reading only, found as the file services find a name whatever its letter case:
// `found_name` is its name as found on the disk, `bytes_read` how many of the header's bytes it
// held. A whole read of a picture's header keeps its file for the decode, and reads no more of a
// header that is no picture's. A DCX file read as its pages is kept, whole or not, as far as its
// last page can use it, and its pages read from its list (PicturePages).
bool ReadPcxHeader(const PictureSource& source, PcxHeader& header, std::string& found_name, size_t& bytes_read);
extern FileIdentity PictureIdentity;  // the picture last read (zero for standard input), which no file written for it may replace
extern bool PictureIsDcx;                  // the last read was of a DCX file's pages
extern std::vector<DcxPage> PicturePages;  // and those are its pages (none when its list has none)
// The bytes the read holds of the file from the picture's first byte on: as far as its header
// (or a DCX file's last page) can use them and one more, which tells that the file goes on.
extern uint64_t PictureSize;
// Up to count of the bytes the read holds, from offset at: the bytes given (a DCX page's header).
size_t ReadPictureBytesAt(uint64_t at, uint8_t* buffer, size_t count);

// The same whole read of a picture in a regular file that its caller opened and closes itself (a
// path as another program hands it over): size bytes of it from start on, its header read from
// there. False, with the failure, when that read failed.
bool ReadPictureSpan(int handle, uint64_t start, uint64_t size, PcxHeader& header);

// The picture of the last whole read, or a part of its file (a DCX page: size bytes from offset
// at, which the read holds), opened for its decode (OpenPcxPicture), its colours found and the
// decoder at its first row: "" or why the decoder takes the bytes for no picture.
std::string OpenReadPicture(PcxPicture& picture, const PaletteOverride& override);
std::string OpenReadPicturePart(uint64_t at, uint64_t size, PcxPicture& picture, const PaletteOverride& override);
// The one loop over its rows, for whatever checks, shows or writes it: NextPcxRow, the decoder's
// window read from the file as it asks for it; without pixels (nullptr), the row is read and
// checked but not made. False once every row is out.
bool NextPictureRow(PcxPicture& picture, uint8_t* pixels);
// Why a read of the file failed since the picture was opened ("Input/output error"), or "". The
// decoder took a failed read for the end of the file.
extern std::string PictureReadFailure;

// The file kept (kept_open) read in order from the picture's first byte to the file's end, a
// piece at a time, for its digests: the bytes given, 0 at the end or on a failure, which is
// pending. A pipe's are those its copy holds, then the rest of the pipe.
size_t ReadFileOn(uint8_t* buffer, size_t count);
// Closes the file the read kept (standard input and a caller's file stay open); a failure to
// close is pending, as the read's would be.
void ClosePicture();
