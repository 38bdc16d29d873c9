// mp3dec IN.mp3 OUT.raw: decodes an MPEG audio Layer III file with the
// game's decoder into raw PCM (16-bit little-endian, channels interleaved,
// every frame, no gapless trimming). The format goes to stderr.
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/layer3_decoder.h"
#include "audio/mp3_bitstream.h"
#include "audio/mp3_output.h"
#include "audio/mp3_synthesis.h"

// Reads the first header up front because the output buffer and decoder are built from it, then
// alternates decoding, writing and reading the next header until no header is found. Returns 2 for
// wrong usage, 1 for a failure.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mp3dec IN.mp3 OUT.raw\n");
        return 2;
    }
    Mp3Bitstream reader(argv[1], GA_SOURCE_FILE);
    if (!reader.IsOpen()) {
        std::fprintf(stderr, "mp3dec: cannot open %s\n", argv[1]);
        return 1;
    }
    Mp3FrameHeader header;
    if (!header.ReadHeader(reader)) {
        std::fprintf(stderr, "mp3dec: %s: no MPEG audio frame\n", argv[1]);
        return 1;
    }
    if (header.layer != 3) {
        std::fprintf(stderr, "mp3dec: %s: Layer %d, only Layer III is decoded\n", argv[1], header.layer);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "mp3dec: cannot write %s\n", argv[2]);
        return 1;
    }
    const bool single = header.Channels() == 1;
    // Room for one frame at its largest: 1152 samples * 2 channels * 2 bytes = 4608 bytes.
    std::vector<uint8_t> pcm(1152 * 2 * 2);
    auto output = PcmOutputBuffer::CreateMemory(header, pcm.data(), pcm.size());
    SubbandSynthesis left(0), right(1);
    Layer3Decoder decoder(&reader, &header, &left, single ? nullptr : &right, output.get(), single);
    unsigned frames = 0;
    size_t bytes = 0;
    // Copied now because ReadHeader overwrites header on each pass.
    const int rate = header.SampleRate();
    // The body runs before the condition since the first header has already been read.
    do {
        decoder.DecodeFrame();
        size_t n = output->BytesWritten();
        if (n && std::fwrite(pcm.data(), 1, n, out) != n) {
            std::fprintf(stderr, "mp3dec: write error on %s\n", argv[2]);
            std::fclose(out);
            return 1;
        }
        bytes += n;
        // Must follow the fwrite, as the next frame reuses pcm.
        output->RestartMemory();
        frames++;
    } while (header.ReadHeader(reader));
    // fclose flushes buffered data, so a full disk may only show up here.
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "mp3dec: write error on %s\n", argv[2]);
        return 1;
    }
    // A sample across the channels takes 2 bytes in mono, 4 in stereo: 4608 stereo bytes give
    // 1152.
    std::fprintf(stderr, "mp3dec: %u frames, %d Hz, %d channel%s, %zu samples per channel\n", frames, rate,
                 single ? 1 : 2, single ? "" : "s", bytes / (single ? 2 : 4));
    return 0;
}
