// Shared by the audio tests: WAV and MP3 fixtures made on the spot.
#pragma once
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/kit/bytes.h"
#include "tools/kit/wav_writer.h"

namespace test {

inline std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_all(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A stereo tone, `seconds` long, at 44.1 kHz.
inline std::vector<int16_t> tone(double seconds, double hz = 440, double amp = 0.5) {
    const size_t n = static_cast<size_t>(seconds * 44100);
    std::vector<int16_t> s(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const double v = amp * 32767 * std::sin(2 * 3.14159265358979 * hz * static_cast<double>(i) / 44100);
        s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(std::lround(v));
    }
    return s;
}

// The tone encoded by lame (128 kbit/s CBR, no Info frame) into `mp3_path`.
inline bool make_mp3(const std::string& mp3_path, double seconds, double hz = 440) {
    const std::string wav = mp3_path + ".wav";
    write_all(wav, kit::write_wav(tone(seconds, hz), 44100, 2));
    const int rc = plat::run_command("lame --quiet -t --noreplaygain --cbr -b 128 '" + wav + "' '" + mp3_path + "'");
    std::remove(wav.c_str());
    return rc == 0;
}

// Root mean square of left-channel samples [from, to) of interleaved stereo.
inline double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < to && 2 * i < s.size(); ++i, ++n) sum += double(s[2 * i]) * s[2 * i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// The samples of a WAV file the headless device wrote.
inline std::vector<int16_t> wav_samples(const std::string& path) {
    std::vector<uint8_t> b = read_all(path);
    std::vector<int16_t> s;
    for (size_t i = 44; i + 1 < b.size(); i += 2) s.push_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
    return s;
}

}  // namespace test
