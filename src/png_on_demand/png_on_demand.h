// libpng on demand: the libpng functions the PNG writer calls (picture/png_writer), defined here
// to open the library the first time one of them is called and call its own. The program then
// maps no libpng, zlib and maths library at its start, which cost the text screen two thirds of
// a megabyte of its memory and a tenth of its start, though only --png writes a PNG. Where the
// library cannot be opened, one line says so on standard error and png_create_write_struct
// fails, as libpng's own does without memory; the PNG is then not written.
#pragma once
#include <png.h>
