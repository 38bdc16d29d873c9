/*
 * Checks the INI reader and writer at three levels: text parsed straight from memory, files on
 * disk that are changed and saved, and members read through a pack. The small helpers serve the
 * in-memory tests, where a flag picks between the disk rules and the archive member rules. The
 * tests that save work inside ScratchDirs and end an inifile's scope before they look at the
 * result, since they make no save call. Section and key lookups ignore case, and a miss reads as
 * null for strings and -1 for numbers.
 */
#include <gtest/gtest.h>

#include <climits>

#include "datakit_util.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/pack_writer.h"

using testutil::ScratchDirs;

namespace {

// The length goes along with the bytes, so parsing does not rest on a terminator. With member set,
// blanks round a value are trimmed and a last line without a line end is kept; the disk rules do
// neither.
std::unique_ptr<inifile> parse(const std::string& text, bool member) {
    return inifile::parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), member);
}

// The quotes keep an empty value apart from a missing key: "A=" gives '' while an absent key gives
// null. They also make blanks at either end show up in a failure message.
std::string value(inifile& ini, const char* s, const char* k) {
    const char* v = ini.get_string(s, k);
    return v ? std::string("'") + v + "'" : "null";
}

}  // namespace

// Some rows repeat one text with the member flag turned. "[S]\r\nA=1\r\nB=2" has no B when read
// from disk, but B is 2 from a member. The first '=' splits a line and later ones belong to the
// value, so "A=b=c" holds b=c.
TEST(Ini, LineEndsCommentsAndTrimmingTable) {
    const struct {
        const char* what;
        std::string text;
        bool member;
        const char* section;
        const char* key;
        const char* expect;  // quoted value, or "null"
    } cases[] = {
        {"CR LF", "[S]\r\nA=1\r\n", false, "S", "A", "'1'"},
        {"CR only", "[S]\rA=1\rB=2\r", false, "s", "b", "'2'"},
        {"LF only, from disk", "[S]\nA=1\nB=2\n", false, "S", "A", "'1'"},
        {"LF only, the key after the first one", "[S]\nA=1\nB=2\n", false, "S", "B", "'2'"},
        {"LF only from a member", "[S]\nA=1\nB=2\n", true, "S", "B", "'2'"},
        {"LF and CR LF mixed", "[S]\r\nA=1\nB=2\r\nC=3\n", false, "S", "C", "'3'"},
        {"LF-only last line without its end: dropped from disk", "[S]\nA=1\nB=2", false, "S", "B", "null"},
        {"CR LF is one line end, not two", "[S]\r\n\r\nA=1\r\n", false, "S", "A", "'1'"},
        {"disk keeps the blanks of a value", "[S]\r\n key = value \r\n", false, "S", "KEY", "' value '"},
        {"a member trims them", "[S]\r\n key = value \r\n", true, "S", "key", "'value'"},
        {"tabs are dropped", "[S]\r\nK\tE Y=\tv\r\n", false, "S", "KEY", "'v'"},
        {"comment after a value", "[S]\r\nKEY=1#note\r\n", false, "S", "KEY", "'1'"},
        {"comment line", "[S]\r\n# KEY=1\r\n", false, "S", "KEY", "null"},
        {"commented section", "#[T]\r\n[S]\r\nA=1\r\n", false, "S", "A", "'1'"},
        {"last line without CR: dropped from disk", "[S]\r\nA=1\r\nB=2", false, "S", "B", "null"},
        {"last line without CR: kept from a member", "[S]\r\nA=1\r\nB=2", true, "S", "B", "'2'"},
        {"empty value", "[S]\r\nA=\r\n", false, "S", "A", "''"},
        {"value holding '='", "[S]\r\nA=b=c\r\n", false, "S", "A", "'b=c'"},
        {"key before any section is ignored", "A=1\r\n[S]\r\nB=2\r\n", false, "S", "A", "null"},
        {"a line without '=' is no key", "[S]\r\nJUNK\r\nB=2\r\n", false, "S", "JUNK", "null"},
        {"section without ']'", "[OPEN\r\nA=1\r\n", false, "OPEN", "A", "'1'"},
        {"mixed case names", "[Longjump]\r\nTitulo=Salto\r\n", true, "LONGJUMP", "titulo", "'Salto'"},
        {"Windows-1252 value", "[S]\r\nT=P\xC9RTIGA\r\n", true, "S", "T", "'P\xC9RTIGA'"},
    };
    for (const auto& c : cases) {
        auto ini = parse(c.text, c.member);
        EXPECT_EQ(value(*ini, c.section, c.key), c.expect) << c.what;
    }
}

// Sections that share a name stay separate. A lookup moves on to the second [S] when the first
// lacks the key, so B is 2, while A stops at its first hit and the later 9 stays hidden.
TEST(Ini, DuplicateSections) {
    auto ini = parse("[S]\r\nA=1\r\n[T]\r\nX=0\r\n[S]\r\nB=2\r\nA=9\r\n", false);
    EXPECT_EQ(value(*ini, "S", "A"), "'1'");  // the first section that holds the key
    EXPECT_EQ(value(*ini, "S", "B"), "'2'");
    // C is in neither [S], so it is added at the end of the first one, ahead of [T].
    ini->set_string("S", "C", "new");
    EXPECT_EQ(ini->text(), "[S]\r\nA=1\r\nC=new\r\n[T]\r\nX=0\r\n[S]\r\nB=2\r\nA=9\r\n");
}

// A number is read up to the first character that does not fit: "-2e3" is -2 as an int but -2000
// as a float. Text with no number gives 0, and an int out of range stops at INT_MAX or INT_MIN. A
// missing key gives -1, so a stored -1 cannot be told from a miss.
TEST(Ini, NumbersAndMisses) {
    auto ini = parse(
        "[N]\r\nI=42\r\nNEG= -7x\r\nPLUS=+5\r\nABC=abc\r\nBIG=99999999999\r\nSMALL=-99999999999\r\n"
        "F=1.5\r\nE=-2e3\r\nFX=x\r\nFI=3\r\n",
        false);
    const struct {
        const char* key;
        int i;
        float f;
    } cases[] = {
        {"I", 42, 42.0f},  {"NEG", -7, -7.0f}, {"PLUS", 5, 5.0f},  {"ABC", 0, 0.0f},
        {"BIG", INT_MAX, 99999999999.0f},    {"SMALL", INT_MIN, -99999999999.0f},
        {"F", 1, 1.5f},    {"E", -2, -2000.0f}, {"FX", 0, 0.0f},   {"FI", 3, 3.0f},
        {"MISSING", -1, -1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini->get_int("N", c.key), c.i) << c.key;
        EXPECT_FLOAT_EQ(ini->get_float("n", c.key), c.f) << c.key;
    }
    EXPECT_EQ(ini->get_int("NOSECTION", "I"), -1);
}

// Overfills the line, key and section limits in one text, then checks that what fits is intact and
// what does not is gone.
TEST(Ini, LimitsHoldWithoutCorruption) {
    std::string text;
    std::string long_value(600, 'v');
    text += "[S]\r\nLONG=" + long_value + "\r\nAFTER=1\r\n";
    for (int k = 0; k < 300; ++k) text += "K" + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
    for (int s = 0; s < 200; ++s) text += "[X" + std::to_string(s) + "]\r\nA=" + std::to_string(s) + "\r\n";
    auto ini = parse(text, false);
    // The line keeps 255 characters; the rest of it is not a line of its own.
    EXPECT_EQ(std::string(ini->get_string("S", "LONG")), std::string(255 - 5, 'v'));
    EXPECT_EQ(ini->get_int("S", "AFTER"), 1);
    ASSERT_EQ(ini->section_count(), inifile::kMaxSections);
    EXPECT_EQ(ini->key_count(0), inifile::kMaxKeys);
    // LONG and AFTER take the first two key slots, so K0 to K253 fill the other 254 of 256 and
    // K254 finds no room.
    EXPECT_EQ(ini->get_int("S", "K253"), 253);
    EXPECT_EQ(ini->get_int("S", "K254"), -1);  // beyond the table
    // [S] is the first of 128 sections, which leaves room for X0 to X126.
    EXPECT_EQ(ini->get_int("X126", "A"), 126);
    EXPECT_EQ(ini->get_int("X127", "A"), -1);
    // Sections past the table take their keys with them.
    EXPECT_EQ(ini->get_int("X150", "A"), -1);
    // Setting beyond the tables is refused quietly.
    ini->set_string("BRANDNEW", "A", "1");
    EXPECT_EQ(ini->get_string("BRANDNEW", "A"), nullptr);
    ini->set_string("S", "ONEMORE", "1");
    EXPECT_EQ(ini->get_string("S", "ONEMORE"), nullptr);
}

// Saving rebuilds the file from the tables: the comment and the blank line are lost, names come
// out in upper case, and values keep their case. New keys go to the end of their section and new
// sections to the end of the file.
TEST(Ini, WriteBackRoundTrip) {
    ScratchDirs dirs;
    dirs.put("setup.ini", "# settings\r\n[Global]\r\nDetalle = 2\r\nkeep=Mixed Case\r\n\r\n[OTHER]\r\nX=1\r\n");
    {
        inifile ini("setup.ini");
        EXPECT_FALSE(ini.modified());
        ini.set_int("GLOBAL", "DETALLE", 1);
        ini.set_int("GLOBAL", "PONE0", 205);
        ini.set_float("GLOBAL", "SHADLVL", 2500.5f);
        ini.set_string("global", "keep", "Stays As Given");
        ini.set_string("NEW", "Key", "v");
        EXPECT_TRUE(ini.modified());
    }
    // The changed copy lands in the user directory, apart from the place where put() left the
    // original.
    std::vector<uint8_t> saved = testutil::read_host(dirs.user() + "/setup.ini");
    EXPECT_EQ(std::string(saved.begin(), saved.end()),
              "[GLOBAL]\r\nDETALLE=1\r\nKEEP=Stays As Given\r\nPONE0=205\r\nSHADLVL=2500.500000\r\n"
              "[OTHER]\r\nX=1\r\n[NEW]\r\nKEY=v\r\n");
    inifile again("setup.ini");  // the user's copy is read first
    EXPECT_EQ(again.get_int("GLOBAL", "DETALLE"), 1);
    EXPECT_FLOAT_EQ(again.get_float("GLOBAL", "SHADLVL"), 2500.5f);
    EXPECT_EQ(again.get_int("OTHER", "X"), 1);
}

// A missing file is no error for a disk read: it acts as an empty INI. Without a setter call
// nothing is saved, so the user directory gains neither file.
TEST(Ini, UnchangedOrMissingFilesAreNotWritten) {
    ScratchDirs dirs;
    {
        inifile missing("nothere.ini");
        EXPECT_EQ(missing.section_count(), 0);
        EXPECT_EQ(missing.get_int("GLOBAL", "DETALLE"), -1);
    }
    dirs.put("setup.ini", "[GLOBAL]\r\nA=1\r\n");
    { inifile read_only("setup.ini"); }
    EXPECT_FALSE(std::filesystem::exists(dirs.user() + "/nothere.ini"));
    EXPECT_FALSE(std::filesystem::exists(dirs.user() + "/setup.ini"));
}

// Names are matched without regard to case, and a loose file under data/ is found through the pack
// even though the archive has no such member. SOMBRAS is the last line without an end, so reading
// it as 0 and not -1 shows that the loose file follows the member rules.
TEST(Ini, MembersReadThroughTheArchive) {
    ScratchDirs dirs;
    kit::IniWriter w;
    w.section("LONGJUMP").key("TITULO", " SALTO ").key("INTENTO", "INTENTO");
    dirs.put("data.dat", kit::write_pack({{"SPANISH.INI", w.bytes(), true}}));
    dirs.put("data/LOD.INI", "[DETALLE]\r\nNIVEL=1\r\nSOMBRAS=0");  // loose, no final CR
    pack data("data.dat");
    inifile texts("spanish.ini", &data);
    EXPECT_EQ(value(texts, "longjump", "titulo"), "'SALTO'");
    inifile lod("lod.ini", &data);
    EXPECT_EQ(lod.get_int("DETALLE", "NIVEL"), 1);
    EXPECT_EQ(lod.get_int("DETALLE", "SOMBRAS"), 0);
}

// Unlike a missing disk file, a missing member ends the program. The threadsafe style runs the
// test binary again for the child, so the scratch files above are set up there too. The message
// gives the name in upper case.
TEST(IniDeath, MissingMemberEndsWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchDirs dirs;
    dirs.put("data.dat", kit::write_pack({{"OTHER.INI", kit::to_bytes("[A]\r\n"), false}}));
    EXPECT_EXIT(
        {
            pack data("data.dat");
            inifile texts("spanish.ini", &data);
        },
        ::testing::ExitedWithCode(1), "Fichero SPANISH\\.INI no encontrado\\.");
}

TEST(Ini, WriterEndsEveryLineWithCrLf) {
    kit::IniWriter w;
    w.section("A").key("K", 1).key("F", 0.25).key("S", "x");
    EXPECT_EQ(w.text(), "[A]\r\nK=1\r\nF=0.250000\r\nS=x\r\n");
    EXPECT_EQ(kit::cp1252("PÉRTIGA ñ €"), "P\xC9RTIGA \xF1 \x80");
}

// The line ends are changed only because a setter marks the file as modified; reading it alone
// would leave it unsaved.
TEST(Ini, AFileWrittenOnLinuxIsReadAndWrittenBackWithCrLf) {
    ScratchDirs dirs;
    dirs.put("setup.ini", "[GLOBAL]\nCONTROL=1\nPONE0=37\n");
    {
        inifile ini("setup.ini");
        EXPECT_EQ(ini.get_int("GLOBAL", "CONTROL"), 1);
        EXPECT_EQ(ini.get_int("GLOBAL", "PONE0"), 37);
        EXPECT_TRUE(ini.has("global", "pone0"));
        EXPECT_FALSE(ini.has("GLOBAL", "PONE1"));
        ini.set_int("GLOBAL", "PONE1", 38);
    }
    std::vector<uint8_t> saved = testutil::read_host(dirs.user() + "/setup.ini");
    EXPECT_EQ(std::string(saved.begin(), saved.end()), "[GLOBAL]\r\nCONTROL=1\r\nPONE0=37\r\nPONE1=38\r\n");
}
