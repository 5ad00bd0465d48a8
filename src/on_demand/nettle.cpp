// nettle's digests that --checksum makes, on demand (on_demand.h). Where the library cannot be
// opened, the run ends there, exit 1, after the line that says why: a digest cannot be left out.
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <cstdlib>
#include "on_demand/on_demand.h"

template <typename Function>
static Function* Own(Function* ours, const char* name) {
    static void* library = OpenedLibrary(HDRVUE_NETTLE_SONAME, "make digests");
    if (library == nullptr) std::exit(EXIT_FAILURE);
    return OwnFunction(library, ours, name);
}

// Each digest's own, found at its first call. The names are nettle's (its header names md5_init
// nettle_md5_init, and so on).
#define HDRVUE_DIGEST(name, context)                                                               \
    void name##_init(context* state) {                                                             \
        static auto own = Own(name##_init, "nettle_" #name "_init");                               \
        own(state);                                                                                \
    }                                                                                              \
    void name##_update(context* state, size_t length, const uint8_t* data) {                       \
        static auto own = Own(name##_update, "nettle_" #name "_update");                           \
        own(state, length, data);                                                                  \
    }                                                                                              \
    void name##_digest(context* state, size_t length, uint8_t* digest) {                           \
        static auto own = Own(name##_digest, "nettle_" #name "_digest");                           \
        own(state, length, digest);                                                                \
    }

HDRVUE_DIGEST(md5, md5_ctx)
HDRVUE_DIGEST(sha1, sha1_ctx)
HDRVUE_DIGEST(sha256, sha256_ctx)
