// PCM WAV files with the plain 44-byte header (channels at 22, rate at 24,
// block align at 32, bits at 34, data size at 40), as the sample player reads.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/kit/bytes.h"

namespace kit {

// 16-bit samples, interleaved when channels is 2.
Bytes write_wav(const std::vector<int16_t>& samples, int rate, int channels = 1);

}  // namespace kit
