// Helpers of the Layer III decoder tests: deterministic test signals, MP3
// fixtures made by lame (cached in the build directory), decoding with our
// decoder in memory and with mpg123, and the sample-by-sample comparison.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/layer3_decoder.h"
#include "audio/mp3_bitstream.h"
#include "audio/mp3_output.h"
#include "audio/mp3_synthesis.h"
#include "platform/platform.h"

namespace mp3test {

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline bool WriteAll(const std::string& path, const void* data, size_t size) {
    std::ofstream f(path, std::ios::binary);
    f.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(f);
}

enum class Signal { Music, Transients };

// Interleaved 16-bit PCM: a few harmonic voices with slow envelopes and a
// little noise (the channels differ, partly correlated), or a tone with
// clicks and noise bursts every quarter second (short blocks).
inline std::vector<int16_t> MakeSignal(Signal kind, int rate, int channels, double seconds) {
    size_t frames = size_t(rate * seconds);
    std::vector<int16_t> pcm(frames * size_t(channels));
    // The fixed seed makes a signal repeatable from run to run, which the cached fixtures depend
    // on.
    uint32_t seed = 12345;
    auto noise = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The low eight bits are dropped and the other 24 scaled, giving values from -1 up to just
        // below 1.
        return (double(seed >> 8) / double(1 << 24)) * 2.0 - 1.0;
    };
    for (size_t i = 0; i < frames; i++) {
        double t = double(i) / rate;
        double v[2];
        if (kind == Signal::Music) {
            double env = 0.6 + 0.4 * std::sin(2 * M_PI * 0.7 * t);
            double a = std::sin(2 * M_PI * 220 * t) + 0.5 * std::sin(2 * M_PI * 440 * t + 0.3) +
                       0.25 * std::sin(2 * M_PI * 1320 * t) + 0.1 * std::sin(2 * M_PI * 4400 * t);
            double b = std::sin(2 * M_PI * 330 * t + 1.0) + 0.3 * std::sin(2 * M_PI * 2200 * t);
            double n = 0.05 * noise();
            v[0] = 7000 * env * a + 3000 * b + 2000 * n;
            // The noise enters the two channels with opposite signs, so it goes wholly into their
            // difference, while the voices are largely shared.
            v[1] = 5000 * env * a + 5000 * b - 2000 * n;
        } else {
            // At 44.1 kHz the period is 11,025 samples: a burst over the first 220, about 5 ms,
            // and a one-sample click at 5512 in the first channel.
            size_t phase = i % size_t(rate / 4);
            double burst = phase < size_t(rate / 200) ? 18000 * noise() : 0.0;
            double click = phase == size_t(rate / 8) ? 25000.0 : 0.0;
            double tone = 4000 * std::sin(2 * M_PI * 330 * t);
            v[0] = tone + burst + click;
            v[1] = 0.5 * tone - burst + 800 * noise();
        }
        for (int c = 0; c < channels; c++) {
            double s = channels == 1 ? 0.5 * (v[0] + v[1]) : v[c];
            // The clamp comes before the narrowing cast, since a value beyond 16 bits would wrap
            // round to the other sign.
            pcm[i * size_t(channels) + size_t(c)] = int16_t(std::lround(std::fmax(-32768.0, std::fmin(32767.0, s))));
        }
    }
    return pcm;
}

inline std::string CacheDir() {
    std::string dir = std::string(VELMORA_BINARY_DIR) + "/test-cache/mp3";
    std::filesystem::create_directories(dir);
    return dir;
}

inline uint32_t Fnv(const std::string& s) {
    uint32_t h = 2166136261u;
    // FNV-1a: xor first, then multiply, modulo 2^32. The unsigned char keeps bytes above 127 from
    // being sign-extended into the hash.
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// An MP3 file encoded by lame from a test signal; made once and kept in
// the build directory (written to a temporary name, then renamed, since
// test cases run in parallel).
inline std::string LameFixture(const std::string& name, Signal kind, int rate, int channels, double seconds,
                               const std::string& args) {
    // The key names the file by the arguments alone. A change to MakeSignal or to the fixed lame
    // options below does not alter it, so the closing v1 must change too, or old files stay in
    // use.
    std::string key = name + "|" + std::to_string(int(kind)) + "|" + std::to_string(rate) + "|" +
                      std::to_string(channels) + "|" + std::to_string(seconds) + "|" + args + "|v1";
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x", Fnv(key));
    std::string path = CacheDir() + "/" + name + "-" + hash + ".mp3";
    if (std::filesystem::exists(path)) return path;
    std::string tmp = plat::make_temp_dir("mp3fix");
    if (tmp.empty()) return "";
    std::vector<int16_t> pcm = MakeSignal(kind, rate, channels, seconds);
    std::string raw = tmp + "/in.raw", out = tmp + "/out.mp3";
    WriteAll(raw, pcm.data(), pcm.size() * 2);
    char khz[32];
    // lame takes kHz: 44100 becomes 44.1 and 22050 becomes 22.05.
    std::snprintf(khz, sizeof khz, "%g", rate / 1000.0);
    std::string cmd = std::string("lame --quiet -r --signed --little-endian --bitwidth 16 -s ") + khz +
                      " --resample " + khz + " -t " + (channels == 1 ? "-m m " : "") + args + " '" + raw + "' '" +
                      out + "' 2>'" + tmp + "/lame.log'";
    int rc = plat::run_command(cmd);
    std::string result;
    if (rc == 0) {
        // The copy goes into the cache directory first because a rename cannot cross file systems.
        // The process id keeps parallel makers apart, and the rename puts a complete file in
        // place, so finding the path is proof enough for the early return above.
        std::string part = path + ".part" + hash + std::to_string(::getpid());
        std::filesystem::copy_file(out, part, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(part, path);
        result = path;
    } else {
        // The failure is recorded but does not throw, and the caller gets an empty path.
        ADD_FAILURE() << "lame failed (" << rc << "): " << cmd;
    }
    std::error_code ec;
    std::filesystem::remove_all(tmp, ec);
    return result;
}

struct Decoded {
    std::vector<int16_t> pcm;  // interleaved
    int rate = 0;
    int channels = 0;
    unsigned frames = 0;         // frames read
    unsigned silent_frames = 0;  // frames that gave no samples
    // Granules are counted per channel, so one that uses short blocks in both channels adds 2. A
    // frame with both joint stereo methods adds to ms_frames and to is_frames.
    unsigned short_granules = 0, mixed_granules = 0, ms_frames = 0, is_frames = 0, lsf_frames = 0;
    bool opened = false;
};

// Decodes a whole stream held in memory with our decoder.
inline Decoded DecodeOurs(const std::vector<uint8_t>& data) {
    Decoded d;
    Mp3Bitstream reader(nullptr, GA_SOURCE_MEMORY);
    reader.SetMemory(data.data(), uint32_t(data.size()));
    Mp3FrameHeader header;
    // The first header is read before the rest is built, since the output and the decoder are set
    // up from its rate and channels. On failure opened stays false.
    if (!header.ReadHeader(reader) || header.layer != 3) return d;
    d.opened = true;
    d.rate = header.SampleRate();
    d.channels = header.Channels();
    const bool single = d.channels == 1;
    // The largest frame: 1152 samples of two channels at two bytes each.
    std::vector<uint8_t> frame_pcm(1152 * 4);
    auto output = PcmOutputBuffer::CreateMemory(header, frame_pcm.data(), frame_pcm.size());
    SubbandSynthesis left(0), right(1);
    Layer3Decoder decoder(&reader, &header, &left, single ? nullptr : &right, output.get(), single);
    // The body runs before the next header read because the first frame is already in the reader.
    do {
        int n = decoder.DecodeFrame();
        d.frames++;
        if (n == 0) d.silent_frames++;
        const Layer3SideInfo& si = decoder.SideInfo();
        // MPEG-1 frames hold two granules, MPEG-2 frames one; entries beyond that would not belong
        // to this frame.
        int granules = header.version == 1 ? 2 : 1;
        if (header.version == 0) d.lsf_frames++;
        if (header.mode == 1 && (header.mode_extension & 2)) d.ms_frames++;
        if (header.mode == 1 && (header.mode_extension & 1)) d.is_frames++;
        for (int g = 0; g < granules; g++)
            for (int c = 0; c < d.channels; c++) {
                const Layer3GranuleInfo& gi = si.gr[g][c];
                if (gi.window_switching_flag && gi.block_type == 2) {
                    d.short_granules++;
                    if (gi.mixed_block_flag) d.mixed_granules++;
                }
            }
        size_t bytes = output->BytesWritten();
        const int16_t* s = reinterpret_cast<const int16_t*>(frame_pcm.data());
        d.pcm.insert(d.pcm.end(), s, s + bytes / 2);
        // frame_pcm has room for one frame, so the output is rewound once the samples are copied
        // out and before the next decode.
        output->RestartMemory();
    } while (header.ReadHeader(reader));
    return d;
}

// mpg123's decode of a file: every frame, no gapless trimming.
inline std::vector<int16_t> DecodeMpg123(const std::string& path) {
    std::string tmp = plat::make_temp_dir("mpg123");
    std::string out = tmp + "/out.raw";
    std::string cmd = "mpg123 --no-gapless -q -s '" + path + "' > '" + out + "' 2>'" + tmp + "/lame.log'";
    int rc = plat::run_command(cmd);
    // EXPECT lets the function run on after a failure, so the temporary directory is still
    // removed; the caller then gets whatever was written.
    EXPECT_EQ(rc, 0) << cmd;
    std::vector<uint8_t> bytes = ReadAll(out);
    std::error_code ec;
    std::filesystem::remove_all(tmp, ec);
    std::vector<int16_t> pcm(bytes.size() / 2);
    if (!pcm.empty()) std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

struct Comparison {
    long offset = 0;  // samples (per channel) by which ours lags the reference
    size_t ours = 0, reference = 0;
    double rms = 0;   // of the difference, relative to full scale
    int max_diff = 0; // LSB
};

// Aligns the two decodes (whole frames of offset at most, in either
// direction) and measures the difference over the common part.
inline Comparison Compare(const std::vector<int16_t>& ours, const std::vector<int16_t>& ref, int channels,
                          int samples_per_frame) {
    Comparison best;
    best.rms = 1e9;
    for (int k = -2; k <= 2; k++) {
        // Offsets count interleaved values. For k = 1 with 1152 stereo samples, ours[2304] is set
        // against ref[0] and the reported offset is 1152 samples.
        long off = long(k) * samples_per_frame * channels;
        size_t a0 = off > 0 ? size_t(off) : 0, b0 = off < 0 ? size_t(-off) : 0;
        // A shift that leaves no overlap is passed over, which also keeps the subtractions below
        // from wrapping. If either decode is empty, rms stays 1e9 and fails any sensible limit.
        if (a0 >= ours.size() || b0 >= ref.size()) continue;
        size_t n = std::min(ours.size() - a0, ref.size() - b0);
        double sum = 0;
        int mx = 0;
        for (size_t i = 0; i < n; i++) {
            int d = int(ours[a0 + i]) - int(ref[b0 + i]);
            // The square is taken in double because a difference of 65,535 squared does not fit an
            // int.
            sum += double(d) * d;
            mx = std::max(mx, std::abs(d));
        }
        double rms = n ? std::sqrt(sum / double(n)) / 32768.0 : 1e9;
        // On a tie the earliest shift stays, so two silent decodes can report an offset of -2
        // frames.
        if (rms < best.rms) {
            best.rms = rms;
            best.max_diff = mx;
            best.offset = off / channels;
        }
    }
    // Missing samples at the ends do not enter rms, so the lengths are handed back for the caller
    // to check.
    best.ours = ours.size();
    best.reference = ref.size();
    return best;
}

// Bits written most significant first, for crafted streams.
class BitWriter {
public:
    // A new zero byte starts at every eighth bit: Put(5, 3) on an empty writer leaves 0xA0. Bits
    // of value above the given count are ignored, and a count of 0 writes nothing.
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; i--) {
            if (bit_ % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> (bit_ % 8));
            bit_++;
        }
    }
    // The copy goes bit by bit because this writer may end inside a byte. o must be another
    // writer: its length is read again on each step.
    void Append(const BitWriter& o) {
        for (size_t i = 0; i < o.bit_; i++) Put((o.bytes[i / 8] >> (7 - i % 8)) & 1, 1);
    }
    size_t Bits() const { return bit_; }
    std::vector<uint8_t> bytes;

private:
    size_t bit_ = 0;
};

// ISO/IEC 11172-4 full accuracy.
constexpr double kMaxRms = 8.81e-6;
// Two steps of 16 bits are 2^-14 of full scale. The rms limit is 2^-15 / sqrt(12), the rounding
// error of one such step.
constexpr int kMaxDiff = 2;

}  // namespace mp3test
