/*
 * Reads the generated game data back through the game's own pack and inifile readers and checks
 * what comes out. One test walks the whole data directory and judges each file by its extension;
 * others open named archives and check keys, text lengths, ranges and a few fixed values. These
 * use the set built with the program, while SameBytesEveryRun starts the generator twice in
 * scratch folders and compares the two outputs. The database tests lean on shared numbering:
 * countries are ini sections counted from 1, and an event's position in the section list decides
 * whether its mark is a time or a distance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datakit_util.h"
#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "platform/files.h"

namespace fs = std::filesystem;
using testutil::ScratchDirs;

namespace {

// Puts a little-endian number together byte by byte, so neither the host's byte order nor
// alignment matters: 22 56 00 00 (hex) gives 0x5622, or 22050. The top byte is made unsigned first
// because shifting 0x80 or more by 24 would overflow an int. The caller must have four readable
// bytes at p.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The comparison is case-sensitive: callers lower the file names first, while archive members are
// matched against extensions in capitals.
bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    // The length test must come first, since for a shorter string the unsigned subtraction would
    // wrap round and compare would throw.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, and a plain char above 0x7F may be
    // negative, hence the step through unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every file of a generated set, as game names with '\' separators, in order.
std::vector<std::string> files_of(const std::string& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string rel = fs::relative(e.path(), root).string();
        // Looks at the first character of the relative path, so a dot entry at the top of the tree
        // is dropped with all that lies under it, while a dotted name deeper down stays in the
        // list.
        if (rel[0] == '.') continue;  // the build stamp
        for (char& c : rel)
            if (c == '/') c = '\\';
        out.push_back(rel);
    }
    // A directory iterator promises no order, so without the sort two equal trees could give
    // different lists and SameBytesEveryRun would fail on them.
    std::sort(out.begin(), out.end());
    return out;
}

// Runs the generator into `dir`; true when it ends with 0.
bool run_mkdata(const std::string& dir) {
    // Each path has its own quotes because the shell would otherwise split it at a blank.
    const std::string cmd = std::string("\"") + VELMORA_MKDATA + "\" \"" + dir + "\"";
    // Blocks until the generator has ended; a command that can't be started also counts as a
    // failure.
    return std::system(cmd.c_str()) == 0;
}

// The data set built with the program (the game directory of these tests;
// no user folder, so nothing a player wrote is read).
class DataKit : public testutil::BuiltDataSet {
protected:
    DataKit() : BuiltDataSet("data.dat") {}
    // Lists the directory on the host, but returns names relative to its root, which is the form
    // pack and inifile are given below.
    static std::vector<std::string> files() { return files_of(VELMORA_DATA_DIR); }
};


}  // namespace

TEST_F(DataKit, EveryArchiveReadsBackThroughTheGame) {
    std::vector<std::string> names = files();
    ASSERT_FALSE(names.empty());
    // Counts the archive members visited, so the test can't pass by having looked at next to
    // nothing.
    int members = 0;
    for (const std::string& file : names) {
        SCOPED_TRACE(file);
        // The branches are tried in order: a loose .ini is checked wherever it lies, under media
        // as well, because this test comes before the one that skips that folder.
        if (ends_with(lower(file), ".ini")) {
            inifile ini(file.c_str());
            EXPECT_GT(ini.section_count(), 0);
            continue;
        }
        // rfind with position 0 can match at the very start only, which makes this a prefix test.
        if (lower(file).rfind("media\\", 0) == 0) continue;  // the disc's files have readers of their own
        if (ends_with(lower(file), ".mp3")) {  // music: checked by the sound tests
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(plat::read_file(file, bytes));
            ASSERT_GT(bytes.size(), 4u);
            // An MPEG audio frame starts with eight set bits, so the music has to begin directly
            // with a frame and not with a tag.
            EXPECT_EQ(bytes[0], 0xFF);
            continue;
        }
        // Whatever got past the branches above must be an archive. A new kind of file in the data
        // set fails here until it has a branch of its own.
        ASSERT_TRUE(ends_with(lower(file), ".dat"));
        pack p(file.c_str());
        ASSERT_TRUE(p.is_open());
        ASSERT_GT(p.entry_count(), 0u);
        for (uint32_t i = 0; i < p.entry_count(); ++i) {
            const char* field = p.entry(i).name;
            // The name field is 16 bytes and a name that fills it has no terminator, so the search
            // for the zero is bounded by the field's end.
            std::string m(field, std::find(field, field + 16, '\0'));
            SCOPED_TRACE(m);
            ++members;
            size_t size = 0;
            buffer_ptr data(p.load(m.c_str(), &size));
            ASSERT_TRUE(data);
            if (ends_with(m, ".BMP")) {
                // A picture is handed over as an image16, header and pixels together, so its
                // length is held against the image's own byte_size() and not, as for other
                // members, against member_size().
                const auto* img = reinterpret_cast<const image16*>(data.get());
                EXPECT_GT(img->width, 0);
                EXPECT_GT(img->height, 0);
                EXPECT_EQ(size, img->byte_size());
            } else {
                EXPECT_EQ(size, p.member_size(m.c_str()));
            }
            if (ends_with(m, ".INI")) {
                inifile ini(m.c_str(), &p);
                EXPECT_GT(ini.section_count(), 0);
                // Written with CR LF on every line, the last included.
                ASSERT_GE(size, 2u);
                EXPECT_EQ(data[size - 2], '\r');
                EXPECT_EQ(data[size - 1], '\n');
            }
            if (ends_with(m, ".WAV")) {
                // Guards the fixed offsets below, which reach up to byte 43 of a plain 44-byte WAV
                // header.
                ASSERT_GE(size, 44u);
                const uint8_t* h = data.get();
                EXPECT_EQ(std::memcmp(h, "RIFF", 4), 0);
                EXPECT_EQ(le16(h + 20), 1);  // PCM
                int channels = le16(h + 22), bits = le16(h + 34);
                EXPECT_TRUE(channels == 1 || channels == 2);
                EXPECT_EQ(bits, 16);
                EXPECT_EQ(le32(h + 24), 22050u);
                // Bytes per sample frame: 2 for mono and 4 for stereo at 16 bits.
                EXPECT_EQ(le16(h + 32), channels * bits / 8);
                // The data chunk has to run exactly to the end of the member, so nothing may
                // follow the samples.
                EXPECT_EQ(le32(h + 40), size - 44);
                // 1000 bytes are 500 mono samples at 16 bits, about 23 ms at 22050 Hz.
                EXPECT_GT(size, 44u + 1000);  // a real sound, not an empty stub
            }
        }
    }
    EXPECT_GT(members, 20);
}

TEST_F(DataKit, StartUpMembersHoldWhatTheGameReads) {
    pack data("data.dat");
    inifile lod("lod.ini", &data);
    EXPECT_GE(lod.get_int("DETALLE", "NIVEL"), 0);
    EXPECT_LE(lod.get_int("DETALLE", "NIVEL"), 2);
    EXPECT_GE(lod.get_int("DETALLE", "SOMBRAS"), 0);

    inifile texts("spanish.ini", &data);
    for (const char* s : {"LONGJUMP", "TRIPLEJUMP", "DISCO", "PESO", "MARTILLO", "JABALINA", "ALTURA", "PERTIGA",
                          "HALTEROFILIA", "TIROARCO", "TIROPLATO", "TIROPRECISION", "100M", "200M", "400M", "110V",
                          "100V", "400MV", "800M", "1500M", "3000MO", "3000M", "5000M", "REL100M", "REL400M", "50ML",
                          "100ML", "50ME", "100ME", "50MB", "100MB", "50MM", "100MM"}) {
        const char* title = texts.get_string(s, "TITULO");
        // A missing title has to end the test here, because strlen on a null pointer below would
        // crash the whole run.
        ASSERT_NE(title, nullptr) << s;
        EXPECT_GT(std::strlen(title), 0u);
        // With its terminator a title takes 32 bytes at most.
        EXPECT_LE(std::strlen(title), 31u);
        EXPECT_NE(texts.get_string(s, "FALTA"), nullptr) << s;
    }
    EXPECT_NE(texts.get_string("LONGJUMP", "INTENTO"), nullptr);

    for (const char* name : {"shad16.dat", "shad15.dat"}) {
        // The character at index 5 is the last digit of the name, '5' or '6', and selects the
        // pixel layout: 5-5-5 or 5-6-5 bits.
        bool is555 = name[5] == '5';
        size_t size = 0;
        buffer_ptr t(data.load(name, &size));
        // 16 levels times 65536 pixel values times 2 bytes.
        ASSERT_EQ(size, 2097152u);
        // One table of 65536 entries follows another, level by level. The last entry, at(15,
        // 0xFFFF), lies at byte (983040 + 65535) * 2 = 2097150, just inside the size asserted
        // above.
        auto at = [&](int k, uint32_t p) { return le16(t.get() + (static_cast<size_t>(k) * 65536 + p) * 2); };
        uint32_t white = is555 ? 0x7FFF : 0xFFFF;
        for (uint32_t p : {0u, 1u, 0x1234u, 0x7C1Fu, white}) {
            // Level 15 gives the pixel back unchanged and level 0 turns it black. The mask drops
            // the top bit, which a 5-5-5 pixel doesn't use.
            EXPECT_EQ(at(15, p), p & white) << name;
            EXPECT_EQ(at(0, p), 0) << name;
        }
        // Two levels that sum to 15 blend white with white back into white.
        for (int k = 0; k <= 15; ++k) EXPECT_EQ(at(k, white) + at(15 - k, white), white) << name << " " << k;
        // Channels scale on their own: pure red at level 5 is a third of red.
        uint32_t red = is555 ? 0x7C00 : 0xF800;
        // Full red is 31, and 31 * 5 / 15 = 10.33 is cut to 10. It sits at bit 10 in the 5-5-5
        // layout and at bit 11 in 5-6-5.
        uint32_t red_third = is555 ? (10u << 10) : (10u << 11);
        EXPECT_EQ(at(5, red), red_third) << name;
    }

    // A bare WAV header is 44 bytes, so a larger member has something after it; the format itself
    // is checked in EveryArchiveReadsBackThroughTheGame.
    pack sounds("sonidos\\varios.dat");
    for (const char* s : {"carena.wav", "publico1.wav", "publico2.wav", "choque.wav", "esfuer1.wav", "esfuer2.wav",
                          "esfuer3.wav", "arco.wav", "flecha.wav", "tiro.wav", "recarga.wav", "plato1.wav", "bip.wav",
                          "pistola.wav"})
        EXPECT_GT(sounds.member_size(s), 44u) << s;
    pack menu_sounds("manager\\sonidos.dat");
    for (const char* s : {"pasapan.wav", "boton.wav", "beep.wav", "bsimple.wav", "bdoble.wav"})
        EXPECT_GT(menu_sounds.member_size(s), 44u) << s;

    pack base("manager\\base.dat");
    inifile bonus("manager.ini", &base);
    for (int c = 0; c < 10; ++c) {
        // Countries count from 0 in this file, PAIS0 to PAIS9, whereas the PAIS keys of paises.ini
        // start at 1.
        std::string sec = "PAIS" + std::to_string(c);
        for (const char* k : {"FUERZA", "VELOCIDAD", "SALTO", "RESISTENCIA"})
            EXPECT_GE(bonus.get_int(sec.c_str(), k), 0) << sec << " " << k;
    }
    inifile events("pruebas.ini", &base);
    for (int i = 1; i <= 33; ++i) {
        std::string k = "PRUEBA" + std::to_string(i);
        const char* name = events.get_string("GLOBAL", k.c_str());
        ASSERT_NE(name, nullptr) << k;
        EXPECT_LE(std::strlen(name), 31u) << k;
    }

    pack language("language.dat");
    for (const char* s : {"falta.bmp", "1intento.bmp", "2intento.bmp", "3intento.bmp", "1.bmp", "2.bmp", "3.bmp",
                          "pant100.bmp", "pant30-O.bmp", "pantprec.bmp"}) {
        image_ptr img(language.load_image(s));
        // Words were drawn: the picture is not one flat colour.
        bool varied = false;
        // Compares each pixel with the first and stops at the first difference; a picture of a
        // single pixel would count as flat.
        for (size_t i = 1; i < img->pixel_count() && !varied; ++i) varied = img->pixels()[i] != img->pixels()[0];
        EXPECT_TRUE(varied) << s;
    }
    image_ptr loading(language.load_image("pantlong.bmp"));
    EXPECT_EQ(loading->width, 640);
    EXPECT_EQ(loading->height, 480);
}

TEST_F(DataKit, SetupHoldsEveryGlobalKey) {
    inifile setup("setup.ini");
    const char* ints[] = {"DETALLE", "MUSICA", "SONIDO", "LOD", "SOMBRAS", "SESTADIO", "FIGURANTES",
                          "MOBILIARION", "VOLUMEN", "VMUSICA", "CONEXION", "CONTROL", "CORTINAS", "VISIONADO",
                          "SILENCIO", "PONE0", "PONE1", "PONE2", "PONE3", "PONE4", "PTWO0", "PTWO1",
                          "PTWO2", "PTWO3", "PTWO4"};
    for (const char* k : ints) EXPECT_GE(setup.get_int("GLOBAL", k), 0) << k;
    // Unlike the integers above, for which 0 is a valid setting, these four must be greater than
    // zero.
    for (const char* k : {"SHADLVL", "LEVEL1", "LEVEL2", "LEVEL3"}) EXPECT_GT(setup.get_float("GLOBAL", k), 0.0f) << k;
    // Key codes are scan codes, one key per action, none shared by the players.
    std::vector<int> keys;
    // Gathers both players' five actions in one list, so the pairwise comparison below catches a
    // key used twice by one player as well as one used by both.
    for (int i = 0; i < 5; ++i) {
        keys.push_back(setup.get_int("GLOBAL", ("PONE" + std::to_string(i)).c_str()));
        keys.push_back(setup.get_int("GLOBAL", ("PTWO" + std::to_string(i)).c_str()));
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_GT(keys[i], 0);
        // Together with the line above this keeps a code within 1 to 255, so it fits in a byte.
        EXPECT_LT(keys[i], 256);
        for (size_t j = i + 1; j < keys.size(); ++j) EXPECT_NE(keys[i], keys[j]);
    }
}

TEST_F(DataKit, SameBytesEveryRun) {
    // Two runs side by side, each into an empty folder.
    ScratchDirs first, second;
    // Both start as false, and each thread writes just its own element, so no lock is needed.
    bool ok[2] = {};
    // Running a command blocks the caller, so the second run needs its own thread for the two to
    // overlap. That way a generator that kept its work files in a shared place could be caught
    // too.
    std::thread other([&] { ok[1] = run_mkdata(second.game()); });
    ok[0] = run_mkdata(first.game());
    // Has to come before the assertion: it makes ok[1] ready to read, and a failed ASSERT returns
    // at once, which would destroy a thread still joinable and terminate the program.
    other.join();
    ASSERT_TRUE(ok[0] && ok[1]) << VELMORA_MKDATA;
    const std::vector<std::string> names = files_of(first.game());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names, files_of(second.game())) << "both runs write the same files";
    for (const std::string& f : names) {
        // The list holds game names, so the separators are turned back before the host's file
        // system is asked for the file.
        std::string rel = f;
        for (char& c : rel)
            if (c == '\\') c = '/';
        EXPECT_EQ(testutil::read_host(first.game() + "/" + rel), testutil::read_host(second.game() + "/" + rel)) << f;
    }
}

TEST_F(DataKit, AthleteDatabaseFilesAreComplete) {
    pack data("data.dat");
    inifile countries("paises.ini", &data);
    int n = countries.get_int("GLOBAL", "N_PAISES");
    int per = countries.get_int("GLOBAL", "N_JUGADORES");
    ASSERT_GE(n, 10);  // team_country runs 0..9
    ASSERT_LE(n, 32);
    ASSERT_GE(per, 1);
    ASSERT_LE(per, 63);
    for (int k = 1; k <= n; ++k) {
        const char* name = countries.get_string("GLOBAL", ("PAIS" + std::to_string(k)).c_str());
        const char* code = countries.get_string("GLOBAL", ("INICIALES" + std::to_string(k)).c_str());
        ASSERT_TRUE(name && code);
        // 15 characters and the terminator make 16 bytes.
        EXPECT_LE(std::strlen(name), 15u);
        EXPECT_EQ(std::strlen(code), 3u);
    }
    inifile models("models.ini", &data);
    int model_counts[4];
    // The order matters: entries 0 and 1 are the men's and women's lists, and the skin check below
    // indexes model_counts with sex.
    const char* lists[4] = {"HOMBRES", "MUJERES", "HOMBRES_GORDOS", "MUJERES_GORDAS"};
    for (int l = 0; l < 4; ++l) {
        model_counts[l] = models.get_int(lists[l], "N_MODELS");
        ASSERT_GE(model_counts[l], 1) << lists[l];
        for (int m = 1; m <= model_counts[l]; ++m) {
            const char* file = models.get_string(lists[l], ("MODEL" + std::to_string(m)).c_str());
            ASSERT_NE(file, nullptr);
            EXPECT_LE(std::strlen(file), 31u);
        }
    }
    const char* base[2] = {"hombres.ini", "mujeres.ini"};
    const char* names[2] = {"hnombres.ini", "mnombres.ini"};
    const char* skins[2] = {"hskins.ini", "mskins.ini"};
    for (int sex = 0; sex < 2; ++sex) {
        // The three files are read in step: the same section number stands for the same country in
        // each of them.
        inifile b(base[sex], &data), nm(names[sex], &data), sk(skins[sex], &data);
        for (int c = 1; c <= n; ++c) {
            std::string sec = std::to_string(c);
            for (const char* key : {"B_FUERZA", "B_VELOCIDAD", "B_REFLEJOS", "B_SALTO", "B_LANZAMIENTO", "B_CORRER",
                                    "B_RESISTENCIA", "B_FORTALEZA", "E_FUERZA", "E_VELOCIDAD", "E_CORRER",
                                    "E_CONCENTRACION", "E_FATIGA"})
                EXPECT_GT(b.get_int(sec.c_str(), key), 0) << base[sex] << " " << sec << " " << key;
            // For example, with 14 athletes and 8 skins one model gives 8 pairs, too few, while
            // two models give 16.
            int skin_count = sk.get_int(sec.c_str(), "N_SKINS");
            // The draw needs as many distinct model and skin pairs as athletes.
            EXPECT_GE(skin_count * model_counts[sex], per);
            for (int s = 1; s <= skin_count; ++s)
                EXPECT_NE(sk.get_string(sec.c_str(), ("PIEL" + std::to_string(s)).c_str()), nullptr);
            for (int i = 1; i <= per; ++i) {
                const char* who = nm.get_string(sec.c_str(), ("NOMBRE" + std::to_string(i)).c_str());
                ASSERT_NE(who, nullptr);
                EXPECT_GT(std::strlen(who), 0u);
                EXPECT_LE(std::strlen(who), 63u);
            }
        }
    }
    // The order is tied to the index ranges that pick out the races below, so an event inserted
    // here shifts them. Some names differ from the sections of spanish.ini, such as LONGITUD for
    // LONGJUMP and JAVALINA for JABALINA.
    const char* sections[31] = {"100M", "200M", "400M", "110MV", "400MV", "LONGITUD", "TRIPLE", "ALTURA",
                                "PERTIGA", "PESO", "JAVALINA", "DISCO", "MARTILLO", "800M", "1500M", "3000MO",
                                "5000M", "REL100M", "REL400M", "50ML", "100ML", "50ME", "100ME", "50MB",
                                "100MB", "50MM", "100MM", "HALTEROFILIA", "TIROARCO", "TIROPLATO", "TIROPRECISION"};
    for (const char* file : {"hwreco.ini", "mwreco.ini", "horeco.ini", "moreco.ini"}) {
        inifile rec(file, &data);
        for (int e = 0; e < 31; ++e) {
            // Positions 0 to 4 are 100M to 400MV, and 13 to 26 are 800M to 100MM. The rest are
            // field, weightlifting and shooting events, which keep one number under DIS.
            bool race = (e <= 4) || (e >= 13 && e <= 26);
            // A time is turned into milliseconds: DEC holds hundredths, so SEG 9 and DEC 84 give
            // 9000 + 840 = 9840.
            float mark = race ? (rec.get_float(sections[e], "DEC") * 10 + rec.get_float(sections[e], "SEG") * 1000) +
                                    rec.get_float(sections[e], "MIN") * 60000
                              : rec.get_float(sections[e], "DIS");
            EXPECT_GT(mark, 0.0f) << file << " " << sections[e];
        }
    }
    inifile world("hwreco.ini", &data);
    EXPECT_EQ(world.get_int("100M", "SEG") * 1000 + world.get_int("100M", "DEC") * 10, 9840);
}

namespace {

// Gives milliseconds for a race and the plain DIS value otherwise, so marks compare only within
// the same event. A minimum of 10.50 s becomes 50 * 10 + 10 * 1000 = 10500. A float holds whole
// numbers exactly up to 16777216, far beyond the times used here.
float mark_of(inifile& ini, const char* section, bool race) {
    if (!race) return ini.get_float(section, "DIS");
    return (ini.get_float(section, "DEC") * 10 + ini.get_float(section, "SEG") * 1000) + ini.get_float(section, "MIN") * 60000;
}

}  // namespace

// Pins the exact contents where AthleteDatabaseFilesAreComplete accepts ranges, so a change to the
// countries, squad size or skins must be made here too.
TEST_F(DataKit, TenCountriesTheirAthletesAndMinimumMarks) {
    pack data("data.dat");
    inifile countries("paises.ini", &data);
    ASSERT_EQ(countries.get_int("GLOBAL", "N_PAISES"), 10);
    ASSERT_EQ(countries.get_int("GLOBAL", "N_JUGADORES"), 14);
    const char* codes[10] = {"ESP", "ALE", "BRA", "CUB", "USA", "FRA", "GBR", "KEN", "ITA", "JAP"};
    // The literal for Spain is split in two because a hex escape swallows all hex digits after it:
    // unsplit, the final A would become part of the code. 0xD1 is the letter Ñ in Latin-1.
    const char* names[10] = {"ESPA\xD1" "A", "ALEMANIA", "BRASIL", "CUBA", "USA", "FRANCIA", "REINO UNIDO", "KENIA",
                             "ITALIA", "JAPON"};
    for (int k = 1; k <= 10; ++k) {
        EXPECT_STREQ(countries.get_string("GLOBAL", ("INICIALES" + std::to_string(k)).c_str()), codes[k - 1]);
        const char* name = countries.get_string("GLOBAL", ("PAIS" + std::to_string(k)).c_str());
        EXPECT_STREQ(name, names[k - 1]);
        // Upper-case letters of the menu fonts and blanks only.
        for (const char* p = name; p && *p; ++p)
            EXPECT_TRUE((*p >= 'A' && *p <= 'Z') || *p == ' ' || *p == '\xD1') << name;
    }

    inifile models("models.ini", &data);
    for (const char* list : {"HOMBRES", "MUJERES", "HOMBRES_GORDOS", "MUJERES_GORDAS"})
        for (int m = 1; m <= models.get_int(list, "N_MODELS"); ++m) {
            const char* file = models.get_string(list, ("MODEL" + std::to_string(m)).c_str());
            ASSERT_NE(file, nullptr);
            // Opens the archive that the list names, so an entry pointing at a file that isn't
            // there fails as well.
            pack body(file);
            for (const char* member : {"alta.o3d", "media.o3d", "baja.o3d", "rebaja.o3d", "skin1.bmp", "dorsal.bmp"})
                EXPECT_GT(body.member_size(member), 0u) << file << " " << member;
        }

    pack skins_pack("models\\skins.dat");
    const char* stat_files[2] = {"hombres.ini", "mujeres.ini"};
    const char* name_files[2] = {"hnombres.ini", "mnombres.ini"};
    const char* skin_files[2] = {"hskins.ini", "mskins.ini"};
    for (int sex = 0; sex < 2; ++sex) {
        inifile stats(stat_files[sex], &data), nm(name_files[sex], &data), sk(skin_files[sex], &data);
        for (int c = 1; c <= 10; ++c) {
            const std::string sec = std::to_string(c);
            SCOPED_TRACE(std::string(stat_files[sex]) + " " + sec);
            auto stat = [&](const char* key) { return stats.get_int(sec.c_str(), key); };
            for (const char* key : {"B_FUERZA", "B_VELOCIDAD", "B_REFLEJOS", "B_SALTO", "B_LANZAMIENTO", "B_CORRER",
                                    "B_RESISTENCIA", "B_FORTALEZA", "E_FUERZA", "E_VELOCIDAD", "E_CORRER",
                                    "E_CONCENTRACION", "E_FATIGA"}) {
                EXPECT_GE(stat(key), 0) << key;
                EXPECT_LE(stat(key), 100) << key;
            }
            // The single ranges above don't cover this: 60 and 45 each pass, but their sum of 105
            // fails.
            EXPECT_LE(stat("B_VELOCIDAD") + stat("E_VELOCIDAD"), 99);
            EXPECT_LE(stat("B_CORRER") + stat("E_CORRER"), 99);
            EXPECT_LE(stat("B_REFLEJOS") + stat("E_CONCENTRACION"), 99);
            EXPECT_LT(stat("B_FUERZA") + stat("B_SALTO") + stat("E_FUERZA"), 100);

            // Starts empty for each country and sex, so a name may come back in another section
            // but not twice in the same one.
            std::set<std::string> seen;
            for (int i = 1; i <= 14; ++i) {
                const char* who = nm.get_string(sec.c_str(), ("NOMBRE" + std::to_string(i)).c_str());
                ASSERT_NE(who, nullptr) << i;
                const std::string s = who;
                // Tighter than the 63 characters that AthleteDatabaseFilesAreComplete allows.
                EXPECT_LE(s.size(), 18u) << s;
                EXPECT_TRUE(seen.insert(s).second) << "twice: " << s;
                for (char ch : s)
                    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == ' ')
                        << s << " has '" << ch << "'";
            }
            EXPECT_EQ(sk.get_int(sec.c_str(), "N_SKINS"), 8);
            for (int s = 1; s <= 8; ++s) {
                const char* skin = sk.get_string(sec.c_str(), ("PIEL" + std::to_string(s)).c_str());
                ASSERT_NE(skin, nullptr);
                char want[16];
                // The country is padded to two digits: the men's first skin for country 1 is
                // h01_1.bmp, and the women's last for country 10 is m10_8.bmp.
                std::snprintf(want, sizeof want, "%c%02d_%d.bmp", sex ? 'm' : 'h', c, s);
                EXPECT_STREQ(skin, want);
                // Loading by the name just read proves that the ini entry leads to a real picture
                // in the skins archive.
                image_ptr img(skins_pack.load_image(skin));
                EXPECT_EQ(img->width, 64);
                EXPECT_EQ(img->height, 64);
            }
        }
    }

    const char* sections[31] = {"100M", "200M", "400M", "110MV", "400MV", "LONGITUD", "TRIPLE", "ALTURA",
                                "PERTIGA", "PESO", "JAVALINA", "DISCO", "MARTILLO", "800M", "1500M", "3000MO",
                                "5000M", "REL100M", "REL400M", "50ML", "100ML", "50ME", "100ME", "50MB",
                                "100MB", "50MM", "100MM", "HALTEROFILIA", "TIROARCO", "TIROPLATO", "TIROPRECISION"};
    pack base("manager\\base.dat");
    const char* min_files[2] = {"marcatio.ini", "marcatia.ini"};
    const char* world_files[2] = {"hwreco.ini", "mwreco.ini"};
    for (int sex = 0; sex < 2; ++sex) {
        inifile mins(min_files[sex], &base), world(world_files[sex], &data);
        for (int e = 0; e < 31; ++e) {
            const bool race = e <= 4 || (e >= 13 && e <= 26);
            const char* s = sections[e];
            // Both arms are vectors because a conditional needs one common type and the lists
            // differ in length.
            for (const char* key : race ? std::vector<const char*>{"MIN", "SEG", "DEC"} : std::vector<const char*>{"DIS"}) {
                // Asking for the text shows whether the key exists, even where its number is 0, as
                // MIN is for the men's 100 m.
                EXPECT_NE(mins.get_string(s, key), nullptr) << min_files[sex] << " " << s << " " << key;
                EXPECT_NE(world.get_string(s, key), nullptr) << world_files[sex] << " " << s << " " << key;
            }
            // The better mark is the lower one in a race and the higher one elsewhere, so the
            // comparison turns round. For the men's 100 m it is 10500 against 9840; equal marks
            // fail either way.
            const float m = mark_of(mins, s, race), w = mark_of(world, s, race);
            if (race)
                EXPECT_GT(m, w) << min_files[sex] << " " << s << ": a minimum is slower than the record";
            else
                EXPECT_LT(m, w) << min_files[sex] << " " << s << ": a minimum is below the record";
        }
    }
    // Fixes one known minimum, 10.50 s, which shows that DEC is written in hundredths and not in
    // tenths.
    inifile men_mins("marcatio.ini", &base);
    EXPECT_EQ(men_mins.get_int("100M", "MIN"), 0);
    EXPECT_EQ(men_mins.get_int("100M", "SEG"), 10);
    EXPECT_EQ(men_mins.get_int("100M", "DEC"), 50);
}
