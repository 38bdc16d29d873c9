// Our Layer III decoder and libmpg123 (its default, optimised decoder), one
// after the other on one thread, on the same 10-minute file (44.1 kHz
// stereo, 128 kbit/s, made by lame once and kept in the build directory),
// decoding from memory to memory, every frame (no gapless trimming). Each
// is timed as the best of five runs, the two taking turns, in processor
// time of the thread.
//
// Last line: "mp3_vs_mpg123: ours X s, mpg123 Y s, ratio R" (R = X / Y).
#include <mpg123.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/layer3_decoder.h"
#include "audio/mp3_bitstream.h"
#include "audio/mp3_output.h"
#include "audio/mp3_synthesis.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Ten minutes of a piece with some movement: chords changing every second,
// a beat, a little noise.
std::string MakeFile() {
    std::string dir = std::string(VELMORA_BINARY_DIR) + "/bench-cache";
    std::filesystem::create_directories(dir);
    std::string path = dir + "/long44_128.mp3";
    if (std::filesystem::exists(path)) return path;
    const int rate = 44100, seconds = 600;
    std::string raw = dir + "/long44.raw";
    {
        std::ofstream f(raw, std::ios::binary);
        uint32_t seed = 1;
        std::vector<int16_t> block(2 * rate);
        static const double roots[4] = {220.0, 196.0, 174.6, 246.9};
        for (int s = 0; s < seconds; s++) {
            double root = roots[s % 4];
            for (int i = 0; i < rate; i++) {
                double t = s + double(i) / rate;
                seed = seed * 1664525u + 1013904223u;
                double n = (double(seed >> 8) / double(1 << 24)) * 2.0 - 1.0;
                double beat = (i % (rate / 2)) < 2000 ? std::exp(-double(i % (rate / 2)) / 300.0) * n : 0.0;
                double a = std::sin(2 * M_PI * root * t) + 0.6 * std::sin(2 * M_PI * root * 1.25 * t) +
                           0.5 * std::sin(2 * M_PI * root * 1.5 * t) + 0.2 * std::sin(2 * M_PI * root * 4 * t);
                double l = 6000 * a + 12000 * beat + 300 * n;
                double r = 5000 * a + 0.7 * 12000 * beat - 300 * n + 2000 * std::sin(2 * M_PI * 3000 * t);
                block[2 * i] = int16_t(std::clamp(l, -32768.0, 32767.0));
                block[2 * i + 1] = int16_t(std::clamp(r, -32768.0, 32767.0));
            }
            f.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 2));
        }
    }
    std::string part = path + ".part";
    std::string cmd = "lame --quiet -r --signed --little-endian --bitwidth 16 -s 44.1 -b 128 -t '" + raw + "' '" +
                      part + "' 2>/dev/null";
    std::fprintf(stderr, "mp3_bench: encoding the 10-minute file with lame (once)...\n");
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "mp3_bench: lame failed\n");
        std::exit(1);
    }
    std::filesystem::remove(raw);
    std::filesystem::rename(part, path);
    return path;
}

// The thread's processor time: other work on a busy machine does not count.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

size_t DecodeOurs(const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
    Mp3Bitstream reader(nullptr, GA_SOURCE_MEMORY);
    reader.SetMemory(data.data(), uint32_t(data.size()));
    Mp3FrameHeader header;
    if (!header.ReadHeader(reader)) return 0;
    const bool single = header.Channels() == 1;
    auto output = PcmOutputBuffer::CreateMemory(header, out.data(), out.size());
    SubbandSynthesis left(0), right(1);
    Layer3Decoder decoder(&reader, &header, &left, single ? nullptr : &right, output.get(), single);
    do decoder.DecodeFrame();
    while (header.ReadHeader(reader));
    return output->BytesWritten();
}

size_t DecodeMpg123(const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return 0;
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_open_feed(mh);
    size_t total = 0, done = 0;
    int rc = mpg123_decode(mh, data.data(), data.size(), out.data(), out.size(), &done);
    total += done;
    while (rc != MPG123_ERR && rc != MPG123_NEED_MORE && total < out.size()) {
        rc = mpg123_decode(mh, nullptr, 0, out.data() + total, out.size() - total, &done);
        total += done;
        if (done == 0 && rc != MPG123_NEW_FORMAT) break;
    }
    mpg123_delete(mh);
    return total;
}

}  // namespace

int main() {
#if MPG123_API_VERSION < 46
    mpg123_init();
#endif
    std::string path = MakeFile();
    std::vector<uint8_t> data = ReadAll(path);
    std::vector<uint8_t> out(size_t(44100) * 4 * 602 + (1 << 20));
    std::printf("file: %s, %zu bytes\n", path.c_str(), data.size());
    {
        int err = 0;
        mpg123_handle* mh = mpg123_new(nullptr, &err);
        std::printf("mpg123 decoder: %s\n", mh ? mpg123_current_decoder(mh) : "?");
        if (mh) mpg123_delete(mh);
    }
    double ours = 1e9, theirs = 1e9;
    size_t ours_bytes = 0, their_bytes = 0;
    for (int run = 0; run < 5; run++) {
        double t0 = CpuSeconds();
        ours_bytes = DecodeOurs(data, out);
        double t1 = CpuSeconds();
        their_bytes = DecodeMpg123(data, out);
        double t2 = CpuSeconds();
        ours = std::min(ours, t1 - t0);
        theirs = std::min(theirs, t2 - t1);
    }
    std::printf("ours: %zu bytes of PCM, mpg123: %zu bytes\n", ours_bytes, their_bytes);
    if (ours_bytes == 0 || their_bytes == 0) {
        std::fprintf(stderr, "mp3_bench: a decoder produced nothing\n");
        return 1;
    }
    std::printf("mp3_vs_mpg123: ours %.2f s, mpg123 %.2f s, ratio %.2f\n", ours, theirs, ours / theirs);
    return 0;
}
