// Libraries opened on demand: the functions of libpng that the PNG writer calls
// (picture/png_writer) and of nettle that the digests call (cli/file_digest) are defined here, each
// opening its library the first time one of them is called and calling the library's own. The
// program then maps neither library, nor zlib and the maths library that libpng brings, at its
// start: two thirds of a megabyte of the text screen's memory, and a tenth of its start, for
// what only --png and --checksum use. The library's name is the soname the program was built
// against; the package depends on it by name.
#pragma once
#include <dlfcn.h>

// The library of the soname, opened at the first call; nullptr when it cannot be, told once on
// standard error as "hdrvue: cannot <need>: <why>".
void* OpenedLibrary(const char* soname, const char* need);

// The library's own function of the name, of the type of ours.
template <typename Function>
Function* OwnFunction(void* library, Function*, const char* name) {
    return reinterpret_cast<Function*>(dlsym(library, name));
}
