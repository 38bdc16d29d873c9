// The sound members of the data set: the sample banks hold canonical WAVs
// the sample player loads, the music tracks are CBR 44.1 kHz stereo MP3
// without tags or an Info frame, 20 to 30 seconds long.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/mp3_bitstream.h"
#include "audio_test_util.h"
#include "engine/files/pack.h"
#include "engine/sound/sound.h"
#include "engine_fixture.h"
#include "platform/files.h"
#include "platform/sound.h"

namespace {

// The base set-up runs first because the directories are read back from the running platform and
// only the game and media entries are replaced; the others stay as the base fixture left them.
class SoundData : public test::HeadlessPlatform {
protected:
    void SetUp() override {
        HeadlessPlatform::SetUp();
        plat::Directories d = plat::directories();
        d.game = VELMORA_DATA_DIR;
        d.media = std::string(VELMORA_DATA_DIR) + "/media";
        plat::set_directories(d);
        // The index describes the directories that were set before, so it is dropped after the
        // switch and file names are looked up in the data set.
        plat::invalidate_file_index();
    }
};

TEST_F(SoundData, BanksHoldTheSamplesTheGameLoads) {
    struct Bank {
        const char* archive;
        std::vector<const char*> members;
    } banks[] = {
        {"sonidos\\varios.dat",
         {"bip.wav", "pistola.wav", "carena.wav", "publico1.wav", "publico2.wav", "choque.wav", "esfuer1.wav",
          "esfuer2.wav", "esfuer3.wav", "arco.wav", "flecha.wav", "tiro.wav", "recarga.wav", "plato1.wav"}},
        {"manager\\sonidos.dat", {"pasapan.wav", "boton.wav", "beep.wav", "bsimple.wav", "bdoble.wav"}},
    };
    auto dev = plat::make_headless_sound_device(44100);
    sound player(dev.get());
    for (const Bank& b : banks) {
        pack archive(b.archive);
        ASSERT_TRUE(archive.is_open()) << b.archive;
        for (const char* m : b.members) {
            SCOPED_TRACE(m);
            size_t size = 0;
            uint8_t* bytes = archive.load(m, &size);
            ASSERT_TRUE(bytes);
            // Guards the fixed offsets below: the chunk name is read at 36 to 39 and the data size
            // at 40 to 43.
            ASSERT_GT(size, 44u);
            EXPECT_EQ(std::memcmp(bytes + 36, "data", 4), 0);  // the plain 44-byte header
            uint32_t data = 0;
            // A WAV stores its sizes little-endian, so the plain copy gives the right number on a
            // little-endian host. The chunk must reach the end of the file: a 1044-byte member has
            // to state 1000.
            std::memcpy(&data, bytes + 40, 4);
            EXPECT_EQ(data, size - 44);
            // The loaded bytes belong to the caller; the player below reads the member from the
            // archive again.
            std::free(bytes);
            const int slot = player.load(m, &archive);
            EXPECT_GE(slot, 0);
            player.unload(slot);
        }
    }
}

TEST_F(SoundData, MusicTracksAreTaglessConstantRateStereo) {
    for (const char* name : {"menus", "manager", "freeplay", "creditos"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(VELMORA_DATA_DIR) + "/media/musica/" + name + ".mp3";
        const std::vector<uint8_t> bytes = test::read_all(path);
        // Also keeps the reads below inside the file: 3 bytes at the start, 128 at the end and 418
        // for the first frame.
        ASSERT_GT(bytes.size(), 10000u);
        EXPECT_NE(std::memcmp(bytes.data(), "ID3", 3), 0);
        EXPECT_NE(std::memcmp(bytes.data() + bytes.size() - 128, "TAG", 3), 0);
        Mp3Bitstream reader(path.c_str(), GA_SOURCE_FILE);
        Mp3FrameHeader header;
        ASSERT_TRUE(header.ReadHeader(reader));
        EXPECT_EQ(header.layer, 3);
        EXPECT_EQ(header.version, 1);
        EXPECT_EQ(header.SampleRate(), 44100);
        EXPECT_NE(header.mode, 3);
        // At 128 kbit/s and 44.1 kHz a frame is 144 * 128000 / 44100 = 417.96 bytes, so 417 or 418
        // with padding; an encoder's info frame would be the first one.
        const std::string first(reinterpret_cast<const char*>(bytes.data()), 418);
        EXPECT_EQ(first.find("Xing"), std::string::npos);
        EXPECT_EQ(first.find("Info"), std::string::npos);
        const int bitrate = header.BitrateValue();
        EXPECT_EQ(bitrate, 128000);
        // Starts at 1 because the header of the first frame has already been read above.
        int frames = 1;
        while (header.ReadHeader(reader)) {
            ASSERT_EQ(header.BitrateValue(), bitrate) << frames;
            ++frames;
        }
        // An MPEG-1 Layer III frame holds 1152 samples per channel, so the limits admit 766 to
        // 1148 frames.
        const double seconds = frames * 1152.0 / 44100;
        EXPECT_GE(seconds, 20.0);
        EXPECT_LE(seconds, 30.0);
    }
}

}  // namespace
