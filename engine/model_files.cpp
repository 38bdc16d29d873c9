/*
 * Reads a whole model file into a byte vector, from the pack when one is given and pack support is
 * built in, otherwise through the platform's file reader.
 */
#include <cstdlib>

#include "engine/o3d.h"
#include "platform/files.h"

#if __has_include("engine/pack.h")
#include "engine/pack.h"
#define VELMORA_HAVE_PACK 1
#endif

namespace o3d {

std::vector<uint8_t> read_model_file(const char* file, pack* p) {
    std::vector<uint8_t> out;
    if (!file) return out;
#ifdef VELMORA_HAVE_PACK
    // With a pack the answer is final: a name it cannot load gives an empty vector and the disk is
    // not tried.
    if (p) {
        size_t size = 0;
        uint8_t* data = p->load(file, &size);
        if (data) {
            out.assign(data, data + size);
            std::free(data);
        }
        return out;
    }
#else
    (void)p;
#endif
    plat::read_file(file, out);
    return out;
}

}  // namespace o3d
