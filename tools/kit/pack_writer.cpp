/*
 * Builds the archive in two passes. The first settles the stored form of each member, because the
 * directory comes before the data and needs the final sizes; the second writes the directory with
 * a running offset, and the bodies follow in the same order.
 */
#include "tools/kit/pack_writer.h"

#include <cctype>
#include <stdexcept>

#include <zlib.h>

#include "platform/text.h"

namespace kit {

Bytes deflate(const Bytes& data) {
    // The worst-case size goes in as the capacity; compress2 replaces n with the real length, to
    // which the buffer is then cut.
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    Bytes out(n);
    if (compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
        throw std::runtime_error("zlib compress2 failed");
    out.resize(n);
    return out;
}

Bytes write_pack(const std::vector<PackMember>& members) {
    std::vector<Bytes> bodies;
    std::vector<uint32_t> packed_sizes;
    for (const PackMember& m : members) {
        if (m.name.empty() || m.name.size() > 16) throw std::runtime_error("bad member name: " + m.name);
        Bytes z;
        if (m.compress && !m.data.empty()) z = deflate(m.data);
        // Only a strictly smaller stream is used. Otherwise the raw bytes are stored and the
        // packed size is 0.
        if (!z.empty() && z.size() < m.data.size()) {
            packed_sizes.push_back(static_cast<uint32_t>(z.size()));
            bodies.push_back(std::move(z));
        } else {
            packed_sizes.push_back(0);
            bodies.push_back(m.data);
        }
    }
    Bytes out;
    put_text(out, "PACK");
    put32(out, static_cast<uint32_t>(members.size()));
    // Data starts after the 8-byte header and the directory: with two members, at 8 + 56 = 64.
    uint32_t offset = static_cast<uint32_t>(8 + 28 * members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        const std::string up = plat::upper_ascii(members[i].name);
        put_name(out, up, 16);
        put32(out, offset);
        put32(out, packed_sizes[i]);
        put32(out, static_cast<uint32_t>(members[i].data.size()));
        offset += static_cast<uint32_t>(bodies[i].size());
    }
    for (const Bytes& b : bodies) out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace kit
