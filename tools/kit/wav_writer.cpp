/*
 * Packs 16-bit samples into one RIFF chunk in memory, a format block followed by the data, with
 * the sizes worked out before anything is written.
 */
#include "tools/kit/wav_writer.h"

namespace kit {

Bytes write_wav(const std::vector<int16_t>& samples, int rate, int channels) {
    uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
    uint32_t block = static_cast<uint32_t>(channels) * 2;
    Bytes b;
    put_text(b, "RIFF");
    // The 44 header bytes less the RIFF tag and this size field.
    put32(b, 36 + data_size);
    put_text(b, "WAVE");
    put_text(b, "fmt ");
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, static_cast<uint32_t>(channels));
    put32(b, static_cast<uint32_t>(rate));
    put32(b, static_cast<uint32_t>(rate) * block);
    put16(b, block);
    put16(b, 16);
    put_text(b, "data");
    put32(b, data_size);
    for (int16_t s : samples) put16(b, static_cast<uint16_t>(s));
    return b;
}

}  // namespace kit
