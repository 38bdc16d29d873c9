// Our Layer III decoder against mpg123 on files encoded by lame: several
// rates and bit rates, mono, stereo, joint and forced mid/side stereo, dual
// channel, VBR and short blocks. Every sample after alignment within the
// full-accuracy limits.
#include <string>

#include "audio/mp3_simd.h"
#include "mp3_test_util.h"

using namespace mp3test;

namespace {

// Turns each row of a table into one test: lame encodes the row's generated signal, our decoder
// and mpg123 both decode the file, and the two outputs are compared sample by sample. The row's
// flags are checked against the decoder's own counters, so a file without the wanted frame or
// block kind fails instead of passing without testing it. A second test picks rows by name and
// decodes each twice, with AVX allowed and then forbidden through a switch that stays set between
// calls and so has to be put back.
struct Fixture {
    const char* name;
    Signal signal;
    int rate;
    int channels;
    const char* lame_args;
    // What the file must exercise.
    bool lsf;
    // A requirement in one direction: false means the count is not checked, not that the file has
    // no short blocks. The lsf flag is compared both ways.
    bool needs_short;
    bool needs_ms;
};

const Fixture kFixtures[] = {
    {"joint44_128", Signal::Music, 44100, 2, "-b 128", false, false, true},
    {"stereo44_192", Signal::Music, 44100, 2, "-b 192 -m s", false, false, false},
    {"mono44_64", Signal::Music, 44100, 1, "-b 64", false, false, false},
    {"joint48_320", Signal::Music, 48000, 2, "-b 320 -m j", false, false, false},
    {"joint32_96", Signal::Music, 32000, 2, "-b 96", false, false, true},
    {"forcedms44_112", Signal::Music, 44100, 2, "-b 112 -m f", false, false, true},
    {"dual44_160", Signal::Music, 44100, 2, "-b 160 -m d", false, false, false},
    {"vbr44_v2", Signal::Music, 44100, 2, "-V 2", false, false, false},
    {"lsf22_64", Signal::Music, 22050, 2, "-b 64", true, false, false},
    {"lsf24_mono32", Signal::Music, 24000, 1, "-b 32", true, false, false},
    {"lsf16_32", Signal::Music, 16000, 2, "-b 32", true, false, false},
    {"lsf22_vbr6", Signal::Music, 22050, 2, "-V 6", true, false, false},
    {"short44_128", Signal::Transients, 44100, 2, "-b 128", false, true, false},
    {"short48_mono96", Signal::Transients, 48000, 1, "-b 96", false, true, false},
    {"short22_48", Signal::Transients, 22050, 2, "-b 48", true, true, false},
};

class Mp3Accuracy : public ::testing::TestWithParam<Fixture> {};

}  // namespace

TEST_P(Mp3Accuracy, MatchesMpg123) {
    const Fixture& f = GetParam();
    std::string path = LameFixture(f.name, f.signal, f.rate, f.channels, 1.5, f.lame_args);
    ASSERT_FALSE(path.empty());
    Decoded ours = DecodeOurs(ReadAll(path));
    ASSERT_TRUE(ours.opened);
    EXPECT_EQ(ours.rate, f.rate);
    EXPECT_EQ(ours.channels, f.channels);
    EXPECT_EQ(ours.silent_frames, 0u);
    EXPECT_EQ(ours.lsf_frames > 0, f.lsf);
    if (f.needs_short) {
        EXPECT_GT(ours.short_granules, 0u) << "no short blocks in the fixture";
    }
    if (f.needs_ms) {
        EXPECT_GT(ours.ms_frames, 0u) << "no mid/side frames in the fixture";
    }

    std::vector<int16_t> ref = DecodeMpg123(path);
    // The last argument is one frame's samples per channel, 576 at the LSF rates and 1152
    // otherwise.
    Comparison c = Compare(ours.pcm, ref, f.channels, f.lsf ? 576 : 1152);
    std::printf("%s: %zu samples, offset %ld, rms %.3g, max %d LSB, %u short granules\n", f.name,
                ours.pcm.size() / size_t(f.channels), c.offset, c.rms, c.max_diff, ours.short_granules);
    // Checked apart from the error limits, because a shifted output could still match closely once
    // aligned.
    EXPECT_EQ(c.offset, 0);
    EXPECT_EQ(c.ours, c.reference);
    EXPECT_LT(c.rms, kMaxRms);
    EXPECT_LE(c.max_diff, kMaxDiff);
}

// The row's name becomes part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lame, Mp3Accuracy, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& i) { return std::string(i.param.name); });

// The SSE2 paths (processors without AVX) give the same samples, within a
// rounding step, as the AVX ones.
TEST(Mp3Accuracy, Sse2PathsAgree) {
    // These names must exist in kFixtures; for an unknown one f stays null and the test stops at
    // the ASSERT.
    for (const char* name : {"joint44_128", "short44_128", "lsf22_64"}) {
        const Fixture* f = nullptr;
        for (const Fixture& k : kFixtures)
            if (std::string(k.name) == name) f = &k;
        ASSERT_TRUE(f);
        std::string path = LameFixture(f->name, f->signal, f->rate, f->channels, 1.5, f->lame_args);
        std::vector<uint8_t> data = ReadAll(path);
        Decoded fast = DecodeOurs(data);
        mp3simd::AllowAvx(false);
        Decoded plain = DecodeOurs(data);
        // Restored before the next ASSERT, which returns from the test on failure and would leave
        // AVX off for later tests.
        mp3simd::AllowAvx(true);
        ASSERT_EQ(fast.pcm.size(), plain.pcm.size()) << name;
        Comparison c = Compare(plain.pcm, fast.pcm, f->channels, f->lsf ? 576 : 1152);
        EXPECT_EQ(c.offset, 0) << name;
        EXPECT_LE(c.max_diff, 1) << name;
        EXPECT_LT(c.rms, kMaxRms) << name;
        // Agreement between the two paths would not show an error they share, so the plain one is
        // also held to mpg123.
        Comparison r = Compare(plain.pcm, DecodeMpg123(path), f->channels, f->lsf ? 576 : 1152);
        EXPECT_LT(r.rms, kMaxRms) << name;
        EXPECT_LE(r.max_diff, kMaxDiff) << name;
    }
}
