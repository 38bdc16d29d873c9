// The sample player.
#include "engine/sound/sound.h"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/core/memfile.h"
#include "engine/files/pack.h"
#include "engine/sound/music.h"
#include "platform/le_bytes.h"
#include "platform/sound.h"

// Loads WAV samples into device buffers and plays them by slot number. load checks the header with
// parse_wav, has create_buffer claim a slot and fill_buffer copy the samples in, then applies the
// master volume. A slot owns its buffer from create_buffer until unload. Without a device, or
// while muted, loading and playback calls do nothing.
sound* g_sound = nullptr;

namespace {

struct WavInfo {
    int channels = 0, rate = 0, block_align = 0, bits = 0;
    uint32_t data_offset = 0, data_bytes = 0;
};

// A PCM WAV: "RIFF" and "WAVE", a "fmt " chunk first, then (after any other
// chunks) "data", every size inside the file. The samples written by our
// tools have the plain 44-byte header, data at 44.
bool parse_wav(const uint8_t* d, uint32_t size, WavInfo& w, const char** why) {
    *why = "too short for a WAV header";
    // Guarantees that the fixed-offset reads below, up to byte 35, stay inside the file.
    if (size < 44) return false;
    *why = "no RIFF/WAVE tags";
    if (std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return false;
    *why = "no \"fmt \" chunk";
    if (std::memcmp(d + 12, "fmt ", 4) != 0) return false;
    const uint32_t fmt_len = plat::read_le32(d + 16);
    *why = "bad \"fmt \" chunk size";
    // The chunk body starts at byte 20; size is at least 44 here, so the subtraction cannot wrap.
    if (fmt_len < 16 || fmt_len > size - 20) return false;
    w.channels = plat::read_le16(d + 22);
    w.rate = static_cast<int>(plat::read_le32(d + 24));
    w.block_align = plat::read_le16(d + 32);
    w.bits = plat::read_le16(d + 34);
    *why = "not 8- or 16-bit PCM, mono or stereo";
    // 16-bit stereo must give a block_align of 2 * 16 / 8 = 4. A rate too large for int turns
    // negative in the cast and fails the lower limit.
    if (plat::read_le16(d + 20) != 1 || (w.channels != 1 && w.channels != 2) || (w.bits != 8 && w.bits != 16) ||
        w.block_align != w.channels * w.bits / 8 || w.rate < 100 || w.rate > 100000)
        return false;
    // Chunks are padded to even length. A 16-byte format chunk puts the next header at 36 and its
    // data at 44. 64 bits keep a huge length from wrapping the position back into the file.
    uint64_t at = 20 + static_cast<uint64_t>(fmt_len) + (fmt_len & 1);
    *why = "no \"data\" chunk";
    while (at + 8 <= size) {
        const uint32_t len = plat::read_le32(d + at + 4);
        if (std::memcmp(d + at, "data", 4) == 0) {
            *why = "data chunk larger than the file";
            if (len > size - (at + 8)) return false;
            w.data_offset = static_cast<uint32_t>(at + 8);
            // Drops a trailing partial frame: 1003 bytes with a block_align of 4 become 1000. The
            // format check has already ruled out a zero divisor.
            w.data_bytes = len - len % static_cast<uint32_t>(w.block_align);
            *why = "no samples";
            return w.data_bytes > 0;
        }
        at += 8 + static_cast<uint64_t>(len) + (len & 1);
    }
    return false;
}

bool valid_slot(int slot) { return slot >= 0 && slot < sound::slot_count; }

}  // namespace

sound::sound() { open(plat::sound_device()); }
sound::sound(plat::SoundDevice* d) { open(d); }

void sound::open(plat::SoundDevice* d) {
    device = d;
    enabled = d ? 1 : 0;
    master_volume = 0;
    // The music player shares the device (or, without one, stays off).
    g_music = new MyMP3(d);
}

sound::~sound() {
    if (enabled)
        for (int i = 0; i < slot_count; ++i) unload(i);
    delete g_music;
    g_music = nullptr;
}

plat::SoundBuffer* sound::buffer(int slot) const { return valid_slot(slot) ? slots[slot] : nullptr; }

int sound::load(const char* file, pack* archive) {
    if (!enabled || muted || !file) return -1;
    // memfile ends the program on a missing member: look first.
    if (archive && archive->member_size(file) == 0) {
        debug_log("FICHERO DE SONIDO NO ENCONTRADO");
        return -1;
    }
    memfile f = archive ? memfile(file, archive) : memfile(file, 0);
    if (f.size == 0) {
        debug_log("FICHERO DE SONIDO NO ENCONTRADO");
        return -1;
    }
    WavInfo w;
    const char* why = "";
    if (!parse_wav(f.data.data(), f.size, w, &why)) {
        debug_log("FICHERO DE SONIDO NO VALIDO %s: %s", file, why);
        return -1;
    }
    const int slot = create_buffer(static_cast<int>(w.data_bytes), w.rate, w.bits, w.block_align, w.channels > 1);
    if (slot < 0) {
        debug_log("ERROR AL CREAR EL BUFFER DE SONIDO %s", file);
        return -1;
    }
    if (!fill_buffer(f, static_cast<int>(w.data_bytes), static_cast<int>(w.data_offset), slot)) {
        // Gives the slot back, so a failed load does not use one up.
        unload(slot);
        return -1;
    }
    slots[slot]->set_volume(master_volume);
    return slot;
}

int sound::create_buffer(int data_bytes, int sample_rate, int bits_per_sample, int block_align, int stereo) {
    if (!enabled || muted) return -1;
    int slot = -1;
    // Takes the lowest free slot; with all of them in use, slot stays -1 and no buffer is
    // requested.
    for (int i = 0; i < slot_count && slot < 0; ++i)
        if (!slots[i]) slot = i;
    plat::PcmFormat f;
    f.channels = stereo ? 2 : 1;
    f.rate = sample_rate;
    f.bits = bits_per_sample;
    std::unique_ptr<plat::SoundBuffer> b;
    if (slot >= 0 && data_bytes > 0 && block_align == f.block_align())
        b = device->create_buffer(f, static_cast<uint32_t>(data_bytes));
    // One exit for a full table, an empty size, a mismatched block_align and a refusal by the
    // device.
    if (!b) {
        debug_log("ERROR CREANDO SOUND BUFFER");
        return -1;
    }
    // Ownership passes to the raw pointer in the table; unload deletes it.
    slots[slot] = b.release();
    return slot;
}

int sound::fill_buffer(memfile& file, int data_bytes, int data_offset, int slot) {
    plat::SoundBuffer* b = buffer(slot);
    if (!b || data_bytes <= 0) return 0;
    if (file.seek(data_offset, 0) != 0) return 0;
    if (static_cast<uint32_t>(data_bytes) > b->size()) {
        debug_log("Error al bloquear el sonido!!!");
        return 0;
    }
    // Read into memory first, so that a short read leaves the device buffer untouched.
    std::vector<uint8_t> samples(static_cast<size_t>(data_bytes));
    if (file.read(samples.data(), 1, data_bytes) != data_bytes) return 0;
    if (!b->write(0, samples.data(), static_cast<uint32_t>(data_bytes))) {
        debug_log("Error al bloquear el sonido!!!");
        return 0;
    }
    return 1;
}

// Does not test muted, so samples can still be freed after effects are turned off. An empty or
// out-of-range slot is ignored.
void sound::unload(int slot) {
    plat::SoundBuffer* b = buffer(slot);
    if (!b) return;
    b->stop();
    delete b;
    slots[slot] = nullptr;
}

int sound::play(int slot, int flags) {
    // -1 is what a failed load returns, so it is ignored quietly; other unusable slots are logged.
    if (!enabled || muted || slot == -1) return 0;
    plat::SoundBuffer* b = buffer(slot);
    if (!b) {
        debug_log("ERROR TOCANDO SONIDO");
        return 0;
    }
    // A slot has a single buffer, so replaying a sample that is still sounding restarts it rather
    // than overlapping it.
    b->stop();
    b->set_play_cursor(0);
    if (!b->play((flags & 1) != 0)) {
        debug_log("ERROR TOCANDO SONIDO");
        return 0;
    }
    return 1;
}

int sound::stop(int slot) {
    if (!enabled || muted || slot == -1) return 0;
    plat::SoundBuffer* b = buffer(slot);
    if (!b) return 0;
    b->stop();
    b->set_play_cursor(0);
    return 1;
}

void sound::set_volume(int slot, int hundredths_db) {
    if (!enabled || muted || slot == -1) return;
    if (plat::SoundBuffer* b = buffer(slot)) b->set_volume(hundredths_db);
}

void sound::set_frequency(int slot, int hz) {
    if (!enabled || muted || slot == -1) return;
    if (plat::SoundBuffer* b = buffer(slot)) b->set_frequency(hz);
}

void sound::set_master_volume(int level) {
    if (!enabled || muted) return;
    // Maps 0..100 to -1000..0 hundredths of a dB: level 50 gives -500, or -5 dB. The stored value
    // is also given to samples loaded later, and the loop below replaces volumes set per slot.
    master_volume = level * 10 - 1000;
    for (plat::SoundBuffer* b : slots)
        if (b) b->set_volume(master_volume);
}
