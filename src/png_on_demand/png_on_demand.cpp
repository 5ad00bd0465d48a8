/*
 * Passes each libpng call on to the function of the same name in the library opened at run time. A
 * wrapper looks its target up at its first call and keeps the pointer in a static, so later calls
 * skip the search. Creating and destroying the write struct check that the library opened; the
 * other wrappers do not, and rely on a png pointer that png_create_write_struct returned.
 */
#include "png_on_demand/png_on_demand.h"
#include <dlfcn.h>
#include <cstdio>

// Two steps, as # takes its argument unexpanded: the outer macro lets the version number expand
// first, where HDRVUE_STRING alone would give the macro's name.
#define HDRVUE_STRING(text) #text
#define HDRVUE_NUMBER_STRING(number) HDRVUE_STRING(number)
// The library's name as the loader finds it: the soname the program was built against.
static const char LibraryName[] = "libpng" HDRVUE_NUMBER_STRING(PNG_LIBPNG_VER_DLLNUM) ".so." HDRVUE_NUMBER_STRING(PNG_LIBPNG_VER_SONUM);

// libpng, opened at the first call; nullptr when it cannot be, told once.
static void* Library() {
    // A failed open is kept as well, so later calls get nullptr without another try.
    static void* library = [] {
        void* opened = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
        const char* why = opened == nullptr ? dlerror() : nullptr;
        if (opened == nullptr) std::fprintf(stderr, "hdrvue: cannot write PNG: %s\n", why ? why : "libpng is not there");
        return opened;
    }();
    return library;
}

// The library's own function of the name, of the type of ours.
template <typename Function>
static Function* Own(Function*, const char* name) {
    // The unnamed parameter only supplies the type to cast to. Searching by the library's handle
    // finds libpng's function, not the wrapper of the same name here.
    return reinterpret_cast<Function*>(dlsym(Library(), name));
}

png_structp png_create_write_struct(png_const_charp version, png_voidp error, png_error_ptr failed, png_error_ptr warned) {
    // This comes before the lookup because glibc takes a null handle as RTLD_DEFAULT, a search
    // that starts with the program itself.
    if (Library() == nullptr) return nullptr;
    static auto own = Own(png_create_write_struct, "png_create_write_struct");
    return own(version, error, failed, warned);
}

void png_destroy_write_struct(png_structpp png, png_infopp info) {
    if (Library() == nullptr) return;  // nothing was made
    static auto own = Own(png_destroy_write_struct, "png_destroy_write_struct");
    own(png, info);
}

png_infop png_create_info_struct(png_const_structrp png) {
    static auto own = Own(png_create_info_struct, "png_create_info_struct");
    return own(png);
}

jmp_buf* png_set_longjmp_fn(png_structrp png, png_longjmp_ptr jump, size_t size) {
    static auto own = Own(png_set_longjmp_fn, "png_set_longjmp_fn");
    return own(png, jump, size);
}

void png_longjmp(png_const_structrp png, int value) {
    static auto own = Own(png_longjmp, "png_longjmp");
    own(png, value);
    // png.h declares this function as one that does not return, which the compiler cannot tell
    // from a call through a plain pointer.
    __builtin_unreachable();  // libpng's own jumps away
}

void png_init_io(png_structrp png, png_FILE_p file) {
    static auto own = Own(png_init_io, "png_init_io");
    own(png, file);
}

void png_set_IHDR(png_const_structrp png, png_inforp info, png_uint_32 width, png_uint_32 height, int bit_depth,
                  int colour_type, int interlace, int compression, int filter) {
    static auto own = Own(png_set_IHDR, "png_set_IHDR");
    own(png, info, width, height, bit_depth, colour_type, interlace, compression, filter);
}

void png_set_PLTE(png_structrp png, png_inforp info, png_const_colorp palette, int colours) {
    static auto own = Own(png_set_PLTE, "png_set_PLTE");
    own(png, info, palette, colours);
}

void png_set_pHYs(png_const_structrp png, png_inforp info, png_uint_32 across, png_uint_32 down, int unit) {
    static auto own = Own(png_set_pHYs, "png_set_pHYs");
    own(png, info, across, down, unit);
}

void png_set_packing(png_structrp png) {
    static auto own = Own(png_set_packing, "png_set_packing");
    own(png);
}

void png_write_info(png_structrp png, png_const_inforp info) {
    static auto own = Own(png_write_info, "png_write_info");
    own(png, info);
}

void png_write_row(png_structrp png, png_const_bytep row) {
    static auto own = Own(png_write_row, "png_write_row");
    own(png, row);
}

void png_write_end(png_structrp png, png_inforp info) {
    static auto own = Own(png_write_end, "png_write_end");
    own(png, info);
}
