// The music tracks of the media folder (it stands for the CD-ROM): short
// procedural pieces, 44.1 kHz stereo, encoded by lame at constant bit rate
// with no tag and no Info frame, so the tracks are the same bytes every run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/kit/registry.h"
#include "tools/kit/wav_writer.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Style {
    double bpm;
    double root_hz;           // key
    int progression[4];       // scale degrees of the chords, one per bar
    double seconds;
    double swing;             // 0 straight
    uint32_t seed;
};

// Semitones of the degrees of a major scale.
double degree_hz(double root, int degree) {
    static const int steps[7] = {0, 2, 4, 5, 7, 9, 11};
    const int octave = degree / 7, d = degree % 7;
    return root * std::pow(2.0, (steps[d] + 12 * octave) / 12.0);
}

std::vector<int16_t> compose(const Style& s) {
    const size_t n = static_cast<size_t>(s.seconds * kRate);
    std::vector<double> l(n, 0.0), r(n, 0.0);
    const double beat = 60.0 / s.bpm;
    uint32_t noise = s.seed;
    auto rnd = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
    };
    // Note frequencies by degree for the three octaves in use.
    double pad_hz[24], bass_hz[24], mel_hz[24];
    for (int d = 0; d < 24; ++d) {
        pad_hz[d] = degree_hz(s.root_hz, d);
        bass_hz[d] = degree_hz(s.root_hz / 2, d);
        mel_hz[d] = degree_hz(s.root_hz * 2, d);
    }
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double beats = t / beat;
        const int bar = static_cast<int>(beats / 4);
        const double in_beat = beats - std::floor(beats);
        const int chord = s.progression[bar % 4];
        // Pad: the chord's three notes, slightly apart left and right.
        double pad_l = 0, pad_r = 0;
        for (int k = 0; k < 3; ++k) {
            const double f = pad_hz[chord + 2 * k];
            pad_l += std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t);
            pad_r += std::sin(2 * kPi * f * 1.003 * t) + 0.3 * std::sin(4 * kPi * f * 1.003 * t);
        }
        const double swell = 0.6 + 0.4 * std::sin(2 * kPi * t / (4 * beat));
        // Bass: the root an octave down, plucked on every beat.
        const double bass_f = bass_hz[chord];
        const double bass = std::sin(2 * kPi * bass_f * t) * std::exp(-3.0 * in_beat);
        // Kick on the beat, hat off the beat.
        const double kick = std::sin(2 * kPi * (50 + 80 * std::exp(-20 * in_beat)) * in_beat * beat) *
                            std::exp(-12.0 * in_beat);
        const double off = in_beat - (0.5 + s.swing);
        const double hat = off >= 0 ? rnd() * std::exp(-60.0 * off) : 0.0;
        // A melody: a note per half beat drawn from the chord.
        const int half = static_cast<int>(beats * 2);
        const int pick = static_cast<int>((half * 7 + bar * 3 + s.seed) % 5);
        const double mel_f = mel_hz[chord + (pick < 3 ? 2 * pick : pick)];
        const double in_half = beats * 2 - half;
        const double mel = std::sin(2 * kPi * mel_f * t) * std::exp(-4.0 * in_half);
        const double fade = std::min(1.0, std::min(t / 0.5, (s.seconds - t) / 1.0));
        const double common = 0.45 * bass + 0.5 * kick;
        l[i] = fade * (0.08 * swell * pad_l + common + 0.12 * hat + 0.22 * mel);
        r[i] = fade * (0.08 * swell * pad_r + common + 0.16 * hat + 0.16 * mel);
    }
    double peak = 1e-9;
    for (size_t i = 0; i < n; ++i) peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
    std::vector<int16_t> pcm(2 * n);
    for (size_t i = 0; i < n; ++i) {
        pcm[2 * i] = static_cast<int16_t>(std::lround(l[i] / peak * 0.85 * 32767));
        pcm[2 * i + 1] = static_cast<int16_t>(std::lround(r[i] / peak * 0.85 * 32767));
    }
    return pcm;
}

// lame: 128 kbit/s CBR joint stereo, no Info frame (-t), no ReplayGain.
kit::Bytes encode(const Style& s, const char* name) {
    const std::string dir = plat::make_temp_dir("music");
    if (dir.empty()) throw std::runtime_error("no temporary folder for the music");
    const std::string wav = dir + "/in.wav", mp3 = dir + "/out.mp3";
    const kit::Bytes pcm = kit::write_wav(compose(s), kRate, 2);
    {
        std::ofstream out(wav, std::ios::binary);
        out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
    }
    const std::string cmd = "lame --quiet -t --noreplaygain --cbr -b 128 -m j -q 5 '" + wav + "' '" + mp3 + "'";
    const int rc = plat::run_command(cmd);
    std::ifstream in(mp3, std::ios::binary);
    kit::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(wav.c_str());
    std::remove(mp3.c_str());
    std::remove(dir.c_str());
    if (rc != 0 || bytes.empty()) throw std::runtime_error(std::string("lame failed on the track ") + name);
    return bytes;
}

struct Track {
    const char* member;
    Style style;
};

const Track kTracks[] = {
    {"media\\musica\\menus.mp3", {112, 220.0, {0, 5, 3, 4}, 24, 0.0, 1}},
    {"media\\musica\\manager.mp3", {96, 196.0, {0, 3, 4, 0}, 24, 0.08, 2}},
    {"media\\musica\\freeplay.mp3", {132, 246.94, {0, 4, 5, 3}, 22, 0.0, 3}},
    {"media\\musica\\creditos.mp3", {84, 174.61, {0, 5, 1, 4}, 26, 0.05, 4}},
};

// The four tracks are made side by side the first time one is asked for.
kit::Bytes track(int i) {
    static std::vector<std::shared_future<kit::Bytes>> made = [] {
        std::vector<std::shared_future<kit::Bytes>> f;
        for (const Track& t : kTracks)
            f.push_back(std::async(std::launch::async, [&t] { return encode(t.style, t.member); }).share());
        return f;
    }();
    return made[static_cast<size_t>(i)].get();
}

const kit::Table music_table({
    {"", kTracks[0].member, [] { return track(0); }, kit::Store::Stored},
    {"", kTracks[1].member, [] { return track(1); }, kit::Store::Stored},
    {"", kTracks[2].member, [] { return track(2); }, kit::Store::Stored},
    {"", kTracks[3].member, [] { return track(3); }, kit::Store::Stored},
});

}  // namespace
