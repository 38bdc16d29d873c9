// Writes PACK archives: "PACK", entry count, 28-byte directory entries
// (name[16] upper case, offset, packed size or 0, size), then the data.
#pragma once
#include <string>
#include <vector>

#include "tools/kit/bytes.h"

namespace kit {

struct PackMember {
    std::string name;  // stored upper-cased; at most 16 characters
    Bytes data;
    bool compress = true;  // zlib stream; kept stored when packing does not pay
};

// The archive image. Throws std::runtime_error on a name longer than 16.
Bytes write_pack(const std::vector<PackMember>& members);

// zlib stream of the data at the best level (deterministic for one zlib).
Bytes deflate(const Bytes& data);

}  // namespace kit
