// Damaged and truncated MP3 files decode what they can without a crash
// (under the sanitizers: without a read or write out of bounds), and the
// mp3dec tool agrees with the decoder in memory.
#include <string>

#include "mp3_test_util.h"

using namespace mp3test;

namespace {

std::vector<uint8_t> Fixture() {
    std::string path = LameFixture("damage44_128", Signal::Transients, 44100, 2, 1.0, "-b 128");
    EXPECT_FALSE(path.empty());
    return ReadAll(path);
}

}  // namespace

TEST(Mp3Damage, TruncatedFileDecodesItsWholeFrames) {
    std::vector<uint8_t> whole = Fixture();
    Decoded full = DecodeOurs(whole);
    ASSERT_TRUE(full.opened);
    for (size_t cut : {whole.size() * 6 / 10 + 37, whole.size() - 1, size_t(1000), size_t(417 + 5)}) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
        Decoded d = DecodeOurs(part);
        ASSERT_TRUE(d.opened) << cut;
        size_t whole_frames = cut / 417;  // at least this many complete frames (padding only adds)
        EXPECT_GE(d.pcm.size(), (whole_frames > 1 ? whole_frames - 1 : 0) * 1152 * 2) << cut;
        EXPECT_LE(d.pcm.size(), full.pcm.size());
        // What was decoded is the start of the full decode.
        EXPECT_TRUE(std::equal(d.pcm.begin(), d.pcm.end(), full.pcm.begin())) << cut;
    }
}

TEST(Mp3Damage, CorruptedBytesDecodeWithoutCrashing) {
    std::vector<uint8_t> whole = Fixture();
    struct Damage {
        const char* what;
        size_t step;
        uint8_t mask;
    } damages[] = {{"every 97th byte", 97, 0x5A}, {"every 13th byte", 13, 0xFF}, {"every 401st byte", 401, 0x80}};
    for (const Damage& dmg : damages) {
        std::vector<uint8_t> bad = whole;
        for (size_t i = 7; i < bad.size(); i += dmg.step) bad[i] ^= dmg.mask;
        Decoded d = DecodeOurs(bad);
        EXPECT_TRUE(d.opened) << dmg.what;
        EXPECT_GT(d.pcm.size(), 0u) << dmg.what;
    }
    // A block of zeros and one of 0xFF in the middle.
    std::vector<uint8_t> holes = whole;
    std::fill(holes.begin() + 5000, holes.begin() + 7000, 0);
    std::fill(holes.begin() + 9000, holes.begin() + 9800, 0xFF);
    Decoded d = DecodeOurs(holes);
    EXPECT_TRUE(d.opened);
    EXPECT_GT(d.pcm.size(), whole.size());  // most frames still there
    // Side information at its limits in every frame.
    std::vector<uint8_t> wild = whole;
    for (size_t i = 0; i + 40 < wild.size(); i++)
        if (wild[i] == 0xFF && (wild[i + 1] & 0xF0) == 0xF0)
            for (size_t k = 4; k < 36; k++) wild[i + k] = uint8_t(0xFF ^ (k * 37));
    EXPECT_TRUE(DecodeOurs(wild).opened);
}

TEST(Mp3Damage, ToolDecodesLikeTheLibrary) {
    std::string path = LameFixture("damage44_128", Signal::Transients, 44100, 2, 1.0, "-b 128");
    std::vector<uint8_t> whole = ReadAll(path);
    std::string dir = plat::make_temp_dir("mp3dec");
    std::string cut = dir + "/cut.mp3", raw = dir + "/out.raw";
    WriteAll(cut, whole.data(), whole.size() / 2 + 11);
    ASSERT_EQ(plat::run_command(std::string("'") + VELMORA_MP3DEC + "' '" + cut + "' '" + raw + "' 2>/dev/null"), 0);
    std::vector<uint8_t> got = ReadAll(raw);
    Decoded d = DecodeOurs(std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() / 2 + 11)));
    ASSERT_EQ(got.size(), d.pcm.size() * 2);
    EXPECT_EQ(std::memcmp(got.data(), d.pcm.data(), got.size()), 0);
    // No MPEG audio: refused, non-zero exit.
    WriteAll(cut, "not an mp3 file", 15);
    EXPECT_NE(plat::run_command(std::string("'") + VELMORA_MP3DEC + "' '" + cut + "' '" + raw + "' 2>/dev/null"), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
