// The one read of a picture, for its report and for its decode: its header, from a name or from
// standard input, and for a decode the rest of its bytes, as far as its header can use them, a
// window at a time as the decoder asks for them, through the file services. A regular file is
// read where it stands (twice over its raster where the 256-colour palette is looked for right
// after it); standard input from a pipe is first copied, as far as its header can use it, into a
// file with no name (SpoolToFile), as the decoder needs a file's size and its last bytes before
// its first row. A file its caller opened (a thumbnail's) is read the same way. Whatever the
// picture's size, the read holds one window of it. One picture at a time: a read closes the file
// that the read before kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "pc/files.h"
#include "picture/pcx_header.h"
#include "picture/pcx_picture.h"

// Where a picture is read from, and how much of it.
struct PictureSource {
    std::string_view name;    // in the code page, or StandardInputName
    bool from_input = false;  // standard input, a pipe or a file, read from where it stands: it has
                              // no folder, and is read as no picture on the disk
    bool whole = false;       // the bytes after the header too, for its picture to be decoded
};
constexpr std::string_view StandardInputName = "-";

// The picture's first 128 bytes, for its header; a shorter file leaves the rest zero. False when
// the file cannot be opened or read: a folder, pipe, socket or device is never read. The picture
// is opened for reading only, found as the file services find a name whatever its letter case:
// `found_name` is its name as found on the disk, `bytes_read` how many of the header's bytes it
// held. A whole read of a picture's header keeps its file open for the decode (OpenReadPicture);
// after a header that is no picture's it reads nothing more.
bool ReadPcxHeader(const PictureSource& source, PcxHeader& header, std::string& found_name, size_t& bytes_read);
extern FileIdentity PictureIdentity;  // the picture last read (zero for standard input), which no file written for it may replace

// The same whole read of a picture in a regular file that its caller opened and closes itself (a
// path as another program hands it over): size bytes of it from start on, its header read from
// there. False, with the failure, when that read failed.
bool ReadPictureSpan(int handle, uint64_t start, uint64_t size, PcxHeader& header);

// The picture of the last whole read, opened for its decode (OpenPcxPicture), its colours found
// and the decoder at its first row: "" or why the decoder takes the file for no picture.
std::string OpenReadPicture(PcxPicture& picture, const PaletteOverride& override);
// The one loop over its rows, for whatever checks, shows or writes it: NextPcxRow, the decoder's
// window read from the file as it asks for it; without pixels (nullptr), the row is read and
// checked but not made. False once every row is out.
bool NextPictureRow(PcxPicture& picture, uint8_t* pixels);
// Ends the decode, closing the file the read opened: "" when every read of it went through, else
// why one failed ("Input/output error"). The decoder took a failed read for the end of the file.
std::string CloseReadPicture();
