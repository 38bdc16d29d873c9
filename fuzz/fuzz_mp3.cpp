// libFuzzer target: the MPEG audio frame reader and the Layer III decoder
// over any bytes, to memory output; then a seek into the stream and a few
// more frames.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/layer3_decoder.h"
#include "audio/mp3_bitstream.h"
#include "audio/mp3_output.h"
#include "audio/mp3_synthesis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Mp3Bitstream reader(nullptr, GA_SOURCE_MEMORY);
    reader.SetMemory(data, uint32_t(size));
    Mp3FrameHeader header;
    if (!header.ReadHeader(reader)) return 0;
    static std::vector<uint8_t> pcm(64 * 1152 * 4);
    auto output = PcmOutputBuffer::CreateMemory(header, pcm.data(), pcm.size());
    const bool single = header.Channels() == 1;
    SubbandSynthesis left(0), right(1);
    Layer3Decoder decoder(&reader, &header, &left, single ? nullptr : &right, output.get(), single);
    int frames = 0;
    do {
        if (header.layer == 3) decoder.DecodeFrame();
        if (output->BytesWritten() > pcm.size() / 2) output->RestartMemory();
    } while (++frames < 300 && header.ReadHeader(reader));
    unsigned estimate = header.EstimateFrameCount(reader);
    if (estimate && header.SeekToFrame(reader, size % (estimate + 1))) {
        for (int i = 0; i < 4 && header.layer == 3; i++) {
            decoder.DecodeFrame();
            if (!header.ReadHeader(reader)) break;
        }
    }
    (void)header.StreamLengthMs(reader);
    return 0;
}
