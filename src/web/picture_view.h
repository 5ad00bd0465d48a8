// The picture beside the page's screen: a PCX file's bytes decoded a row at a time by the
// program's own decoder into the rows and colours the page's canvas and its PNG show, with the
// shape of a pixel of the screen the picture was made on (and why it has that shape) and what
// the decoder found on the way; and the name of the picture a run reported, so that the page
// shows that one after the report.
// The page calls these (src/web/page.html): a program loaded and never run decodes what the
// page hands it, and a run's program names its picture. The PC knows nothing of them.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {
// Room for a file of size bytes, which the page fills and ViewPicture then reads.
uint8_t* PictureFileBuffer(size_t size);
// How many bytes of a file the viewer can use at most, from its header in the buffer (size bytes
// of it, at most 128): as a double, since it may pass 4 GB.
double PictureBytesWanted(size_t size);
// Decodes the file in the buffer and hands the page its rows as decoded (a palette index a pixel,
// or RGB, or RGBA), its size, its palette, its pixel shape with the square block of it, the text
// of the shape and its basis, the guessed mode's text and what is wrong with it.
void ViewPicture(size_t size);
// The picture the run's report is of, as the system names it; "" before a name is confirmed.
const char* ReportedPicture();
}
