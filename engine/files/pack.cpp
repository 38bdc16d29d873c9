/*
 * Checks an archive's directory once on opening, then serves members by name from it or, failing
 * that, from loose files. Names are upper-cased before find searches the directory; load then
 * reads the bytes, inflates packed ones and turns names ending in BMP into an image16, and
 * load_image and gp build on load. Reads share one file handle, so read_at seeks before reading. A
 * bad archive or a member that cannot be loaded ends in fail, which never returns, so code after a
 * check can rely on it.
 */
#include "engine/files/pack.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include <zlib.h>

#include "engine/core/debug_log.h"
#include "platform/files.h"
#include "platform/le_bytes.h"
#include "platform/text.h"

namespace {

pack::fatal_handler g_fatal = nullptr;

// Members are never larger than this; a directory claiming more is corrupt.
constexpr uint32_t kMaxMember = 512u << 20;

std::string upper(const char* s) { return plat::upper_ascii(s ? s : ""); }

bool ends_with_bmp(const std::string& n) {
    return n.size() >= 3 && n.compare(n.size() - 3, 3, "BMP") == 0;
}

// The entry's name: the bytes of its 16-byte field up to the first NUL.
size_t entry_name_length(const pack_entry& e) {
    // The bound matters: a 16-character name has no NUL, and an unbounded scan would run on into
    // offset.
    size_t n = 0;
    while (n < sizeof e.name && e.name[n] != '\0') ++n;
    return n;
}

}  // namespace

void pack::set_fatal_handler(fatal_handler handler) { g_fatal = handler; }

// The format must hold one %s for the name; text beyond 511 characters is cut. A handler that
// throws unwinds to the caller before exit is reached.
void pack::fail(const char* format, const std::string& name) {
    char msg[512];
    std::snprintf(msg, sizeof msg, format, name.c_str());
    debug_log("%s", msg);
    std::fprintf(stderr, "%s\n", msg);
    if (g_fatal) g_fatal(msg);
    std::exit(1);
}

pack::pack(const char* archive_path) : path_(archive_path ? archive_path : "") {
    // Without a dot, find returns npos and substr keeps the whole path.
    size_t dot = path_.find('.');
    loose_dir_ = path_.substr(0, dot) + "\\";

    std::string host = plat::resolve_read(path_);
    if (host.empty()) return;  // no archive: everything is loose
    file_.reset(std::fopen(host.c_str(), "rb"));
    if (!file_) return;
    if (std::fseek(file_.get(), 0, SEEK_END) == 0) {
        long n = std::ftell(file_.get());
        file_size_ = n > 0 ? static_cast<uint64_t>(n) : 0;
    }
    uint8_t head[8];
    // read_at succeeds only when the file has at least 8 bytes, so subtracting 8 from file_size_
    // below cannot wrap. A 100-byte file leaves 92 for the directory: 3 entries (84) fit, 4 (112)
    // do not.
    if (!read_at(0, head, 8) || std::memcmp(head, "PACK", 4) != 0) fail("Fichero %s erroneo.", path_);
    uint32_t n = plat::read_le32(head + 4);
    // The directory has to fit in the file before anything is allocated.
    if (static_cast<uint64_t>(n) * sizeof(pack_entry) > file_size_ - 8) fail("Fichero %s erroneo.", path_);
    directory_.resize(n);
    if (n && !read_at(8, directory_.data(), static_cast<uint32_t>(n * sizeof(pack_entry))))
        fail("Fichero %s erroneo.", path_);
    for (const pack_entry& e : directory_) {
        // A stored member has packed_size 0, so its size is its length in the file. The sum with
        // offset is made in 64 bits, as in 32 it could wrap and pass the check.
        uint64_t stored = e.packed_size ? e.packed_size : e.size;
        bool bad = e.size > kMaxMember || static_cast<uint64_t>(e.offset) + stored > file_size_;
        // zlib cannot inflate by more than about 1032:1.
        if (e.packed_size && static_cast<uint64_t>(e.size) > static_cast<uint64_t>(e.packed_size) * 1032 + 64)
            bad = true;
        if (bad) {
            std::string member(e.name, entry_name_length(e));
            debug_log("Entrada %s de %s fuera del fichero", member.c_str(), path_.c_str());
            fail("Fichero %s erroneo.", path_);
        }
    }
    count_ = n;
}

pack::~pack() = default;

bool pack::read_at(uint32_t offset, void* dst, uint32_t n) {
    if (!file_ || static_cast<uint64_t>(offset) + n > file_size_) return false;
    if (std::fseek(file_.get(), static_cast<long>(offset), SEEK_SET) != 0) return false;
    return n == 0 || std::fread(dst, 1, n, file_.get()) == n;
}

// Compares names byte for byte, so callers must pass upper case. The search is linear and the
// first of two equal entries wins.
int pack::find(const std::string& upper_name) const {
    if (upper_name.size() > sizeof(pack_entry::name)) return -1;
    for (uint32_t i = 0; i < count_; ++i) {
        const pack_entry& e = directory_[i];
        size_t len = entry_name_length(e);
        if (len == upper_name.size() && std::memcmp(e.name, upper_name.data(), len) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

std::string pack::loose_name(const std::string& upper_name) const {
    // The member name may hold folders of its own, but never climbs out of
    // the archive's folder nor starts at a root or a drive.
    if (upper_name.empty() || upper_name[0] == '\\' || upper_name[0] == '/') return "";
    if (upper_name.find(':') != std::string::npos) return "";
    // Takes the parts between slashes of either kind and refuses one that is exactly ".."; "A..B"
    // passes. The last part ends at the string's end, which puts start past it and stops the loop.
    size_t start = 0;
    while (start <= upper_name.size()) {
        size_t end = upper_name.find_first_of("\\/", start);
        if (end == std::string::npos) end = upper_name.size();
        if (upper_name.compare(start, end - start, "..") == 0 && end - start == 2) return "";
        start = end + 1;
    }
    return loose_dir_ + upper_name;
}

// For a BMP name this is the size of the BMP file, not of the image16 that load returns; load's
// size_out gives that one.
uint32_t pack::member_size(const char* name) {
    std::string n = upper(name);
    int i = find(n);
    if (i >= 0) return directory_[i].size;
    std::string loose = loose_name(n);
    if (loose.empty()) return 0;
    std::string host = plat::resolve_read(loose);
    if (host.empty()) return 0;
    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return 0;
    long size = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fclose(f);
    return size > 0 ? static_cast<uint32_t>(size) : 0;
}

uint8_t* pack::load(const char* name) { return load(name, nullptr); }

uint8_t* pack::load(const char* name, size_t* size_out) {
    std::string n = upper(name);
    int i = find(n);
    buffer_ptr data;
    size_t size = 0;
    enum { kPacked, kStored, kLoose } kind;
    if (i >= 0) {
        const pack_entry& e = directory_[i];
        size = e.size;
        // Asking for at least 1 byte gives an empty member a real buffer, so null means the
        // allocation failed.
        data.reset(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
        if (!data) fail("Fichero %s erroneo.", n);
        if (e.packed_size) {
            kind = kPacked;
            buffer_ptr packed(static_cast<uint8_t*>(std::malloc(e.packed_size)));
            if (!packed || !read_at(e.offset, packed.get(), e.packed_size)) fail("Fichero %s erroneo.", n);
            // out_len goes in as the room in data and comes back as the bytes written. uncompress
            // itself reports a stream too long for the buffer; one too short shows as out_len
            // below size.
            uLongf out_len = static_cast<uLongf>(size);
            int rc = ::uncompress(data.get(), &out_len, packed.get(), e.packed_size);
            // A stream that does not inflate to exactly the stated size is
            // a damaged member, not data.
            if (rc != Z_OK || out_len != size) fail("Fichero %s erroneo.", n);
        } else {
            kind = kStored;
            if (!read_at(e.offset, data.get(), e.size)) fail("Fichero %s  erroneo.", n);
        }
    } else {
        kind = kLoose;
        std::string loose = loose_name(n);
        std::vector<uint8_t> bytes;
        if (loose.empty() || !plat::read_file(loose, bytes)) fail("Fichero %s no encontrado.", n);
        size = bytes.size();
        data.reset(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
        if (!data) fail("Fichero %s no encontrado.", n);
        if (size) std::memcpy(data.get(), bytes.data(), size);
    }
    if (ends_with_bmp(n)) {
        image16* img = ::bmp_to_image(data.get(), size);
        if (!img) {
            fail(kind == kPacked   ? "Fichero %s erroneo."
                 : kind == kStored ? "Fichero %s  erroneo."
                                   : "Fichero %s no encontrado o erroneo.",
                 n);
        }
        // The caller gets the converted image and its size; data frees the file bytes on return.
        if (size_out) *size_out = img->byte_size();
        return reinterpret_cast<uint8_t*>(img);
    }
    if (size_out) *size_out = size;
    return data.release();
}

// The name is checked before load because the cast is valid only for what load returns under a BMP
// name. A null name becomes empty and fails here too.
image16* pack::load_image(const char* name) {
    std::string n = upper(name);
    // Only "BMP" members are converted; a raw buffer is no image.
    if (!ends_with_bmp(n)) fail("Fichero %s erroneo.", n);
    return reinterpret_cast<image16*>(load(name));
}

image16* pack::gp(const char* name, float fx, float fy) {
    debug_log("gp 1");
    std::string n = upper(name);
    // src owns the loaded image: at width 31 it is released to the caller, at 32 the caller gets
    // the resampled copy and src is freed.
    image_ptr src(load_image(name));
    if (src->width <= 31) return src.release();
    debug_log("gp 2");
    debug_log("gp 3");
    image16* dst = resample_image(*src, fx, fy);
    if (!dst) fail("Fichero %s erroneo.", n);
    debug_log("gp 4");
    return dst;
}

image16* pack::bmp_to_image(const uint8_t* data, size_t size) { return ::bmp_to_image(data, size); }
