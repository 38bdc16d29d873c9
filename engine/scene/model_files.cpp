/*
 * Fetches a whole model file into a vector, from the archive if there is one; a null name gives an
 * empty vector.
 */
#include <cstdlib>

#include "engine/scene/o3d.h"
#include "engine/files/pack.h"
#include "platform/files.h"

namespace o3d {

std::vector<uint8_t> read_model_file(const char* file, pack* p) {
    std::vector<uint8_t> out;
    if (!file) return out;
    if (p) {
        size_t size = 0;
        uint8_t* data = p->load(file, &size);
        if (data) {
            out.assign(data, data + size);
            // The loaded buffer is owned here and freed once copied.
            std::free(data);
        }
        return out;
    }
    plat::read_file(file, out);
    return out;
}

}  // namespace o3d
