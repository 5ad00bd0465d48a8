// A picture's thumbnail for a file manager (--thumbnail SIZE PICTURE OUT.PNG): the picture at the
// shape it had on its display, no longer than SIZE either way, as a PNG of red, green and blue. A
// file manager runs it unasked on whatever a browser downloaded, and waits for it however long it
// takes, so it bounds itself: the file is read through a window and each row scaled as it is
// decoded, so that a picture of any size takes a few rows of the thumbnail, and the time goes
// with the file's bytes and the thumbnail's size. Nothing but OUT is written, whole or not at all.
#pragma once
#include <string>
#include <string_view>

constexpr int ThumbnailSizeMost = 4096;

// The SIZE given, 1 to ThumbnailSizeMost; 0 when the text is no such size.
int ThumbnailSizeOf(std::string_view text);
// What is wrong with --thumbnail's SIZE as given and the words after it (operands of them, beside
// other_options options), for a usage error; "" when it takes them: a SIZE, a PICTURE and an OUT.
std::string ThumbnailUsageProblem(std::string_view size, int operands, int other_options);

// Writes the thumbnail of the picture at picture_path (a path as the system names it) to out_path;
// the exit code: 0 written; 1 not, silently for a file that is no picture whole (not a PCX
// picture, one the decoder refuses, damaged or cut), with one line on standard error for a file
// that cannot be read or a thumbnail that cannot be written.
int WriteThumbnail(int size, const char* picture_path, const char* out_path);
