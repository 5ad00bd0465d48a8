// libpng's functions that the PNG writer calls, on demand (on_demand.h). Where the library cannot
// be opened, png_create_write_struct fails as libpng's own does without memory, and the PNG is
// not written.
#include <png.h>
#include "on_demand/on_demand.h"

static void* Library() {
    static void* library = OpenedLibrary(HDRVUE_LIBPNG_SONAME, "write PNG");
    return library;
}

template <typename Function>
static Function* Own(Function* ours, const char* name) {
    return OwnFunction(Library(), ours, name);
}

png_structp png_create_write_struct(png_const_charp version, png_voidp error, png_error_ptr failed, png_error_ptr warned) {
    if (Library() == nullptr) return nullptr;
    static auto own = Own(png_create_write_struct, "png_create_write_struct");
    return own(version, error, failed, warned);
}

void png_destroy_write_struct(png_structpp png, png_infopp info) {
    if (Library() == nullptr) return;  // nothing was made
    static auto own = Own(png_destroy_write_struct, "png_destroy_write_struct");
    own(png, info);
}

// Every other function the writer calls: the library's own, found at its first call. The
// parameter lists are png.h's; a function the writer comes to call that is missing here fails
// the program's link, so none is forgotten.
#define HDRVUE_ON_DEMAND(result, name, parameters, arguments) \
    result name parameters {                                  \
        static auto own = Own(name, #name);                   \
        return own arguments;                                 \
    }

HDRVUE_ON_DEMAND(png_infop, png_create_info_struct, (png_const_structrp png), (png))
HDRVUE_ON_DEMAND(jmp_buf*, png_set_longjmp_fn, (png_structrp png, png_longjmp_ptr jump, size_t size), (png, jump, size))
HDRVUE_ON_DEMAND(void, png_init_io, (png_structrp png, png_FILE_p file), (png, file))
HDRVUE_ON_DEMAND(void, png_set_IHDR,
                 (png_const_structrp png, png_inforp info, png_uint_32 width, png_uint_32 height, int bit_depth,
                  int colour_type, int interlace, int compression, int filter),
                 (png, info, width, height, bit_depth, colour_type, interlace, compression, filter))
HDRVUE_ON_DEMAND(void, png_set_PLTE, (png_structrp png, png_inforp info, png_const_colorp palette, int colours),
                 (png, info, palette, colours))
HDRVUE_ON_DEMAND(void, png_set_tRNS,
                 (png_structrp png, png_inforp info, png_const_bytep alpha, int count, png_const_color_16p colour),
                 (png, info, alpha, count, colour))
HDRVUE_ON_DEMAND(void, png_set_pHYs,
                 (png_const_structrp png, png_inforp info, png_uint_32 across, png_uint_32 down, int unit),
                 (png, info, across, down, unit))
HDRVUE_ON_DEMAND(void, png_set_packing, (png_structrp png), (png))
HDRVUE_ON_DEMAND(void, png_set_filter, (png_structrp png, int method, int filters), (png, method, filters))
HDRVUE_ON_DEMAND(void, png_set_compression_level, (png_structrp png, int level), (png, level))
HDRVUE_ON_DEMAND(void, png_set_compression_mem_level, (png_structrp png, int level), (png, level))
HDRVUE_ON_DEMAND(void, png_set_compression_strategy, (png_structrp png, int strategy), (png, strategy))
HDRVUE_ON_DEMAND(void, png_set_compression_buffer_size, (png_structrp png, size_t size), (png, size))
HDRVUE_ON_DEMAND(void, png_write_info, (png_structrp png, png_const_inforp info), (png, info))
HDRVUE_ON_DEMAND(void, png_write_row, (png_structrp png, png_const_bytep row), (png, row))
HDRVUE_ON_DEMAND(void, png_write_end, (png_structrp png, png_inforp info), (png, info))

// libpng's own jumps away, and never returns.
void png_longjmp(png_const_structrp png, int value) {
    static auto own = Own(png_longjmp, "png_longjmp");
    own(png, value);
    __builtin_unreachable();
}
