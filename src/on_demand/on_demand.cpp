/*
 * Opens a library with dlopen and remembers nothing: callers keep the result in a static.
 */
#include "on_demand/on_demand.h"
#include <cstdio>

void* OpenedLibrary(const char* soname, const char* need) {
    // RTLD_NOW makes an unresolved symbol fail here, not in a later call.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) return library;
    const char* why = dlerror();
    if (why != nullptr) std::fprintf(stderr, "hdrvue: cannot %s: %s\n", need, why);
    else std::fprintf(stderr, "hdrvue: cannot %s: %s is not there\n", need, soname);
    return nullptr;
}
