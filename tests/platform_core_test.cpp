// The platform core: file names, the registry store, the input script, the
// character set, the instance lock, the random generator and the pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine_fixture.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

// The game, disc and user folders lie side by side under user_dir, so the path a lookup returns
// shows which of them it was taken from.
class Platform : public test::HeadlessPlatform {
protected:
    void SetUp() override {
        HeadlessPlatform::SetUp();
        game = user_dir + "/game";
        media = user_dir + "/cd";
        user = user_dir + "/user";
        for (auto d : {game, media, user}) fs::create_directories(d);
        // The order here is game, user, media, unlike the loop above. All three are plain strings,
        // so a swapped pair would still compile and only change which folder is searched or
        // written.
        plat::set_directories({game, user, media});
        plat::set_log_sink([this](const std::string& l) { logged += l + "\n"; });
    }
    // Creates the parent folders first, since opening a stream does not, and replaces a file
    // already there. Binary mode keeps \r\n and \n in the test texts exactly as written.
    static void put(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string game, media, user, logged;
};

// The same names exist in several folders with different letter case, so each expected path proves
// both the folder order and the match without regard to case.
TEST_F(Platform, FileNamesResolve) {
    put(game + "/Data.DAT", "g");
    put(game + "/Musica/MENUS.mp3", "m");
    put(user + "/setup.ini", "u");
    put(game + "/setup.ini", "g");
    put(media + "/musica/menus.mp3", "cd");
    // The files above were written directly to disk, so the index of names is dropped before the
    // first lookup.
    plat::invalidate_file_index();
    const struct {
        const char* name;
        std::string expect;
    } cases[] = {
        {"data.dat", game + "/Data.DAT"},
        {"DATA.DAT", game + "/Data.DAT"},
        {"musica\\menus.MP3", game + "/Musica/MENUS.mp3"},
        {"./setup.ini", user + "/setup.ini"},  // the user directory first
        {"D:\\musica\\menus.mp3", media + "/musica/menus.mp3"},
        {"d:/MUSICA/MENUS.MP3", media + "/musica/menus.mp3"},
        {"missing.dat", ""},
        {"musica", ""},  // a folder is not a file
    };
    // The drive letter decides the folder: musica\menus.MP3 gives the game's copy, while
    // D:\musica\menus.mp3 gives the disc's, although both exist.
    for (const auto& c : cases) EXPECT_EQ(plat::resolve_read(c.name), c.expect) << c.name;
    // A write name always lands in the user folder and needs no existing file. The call itself
    // creates REP, which the next check relies on.
    EXPECT_EQ(plat::resolve_write("REP\\rep00001.sav"), user + "/REP/rep00001.sav");
    EXPECT_TRUE(fs::is_directory(user + "/REP"));
    // The name says rep but the folder is REP; on a file system that tells case apart, a second
    // folder would otherwise split the saves.
    EXPECT_EQ(plat::resolve_write("rep\\rep00002.sav"), user + "/REP/rep00002.sav") << "existing folder reused";
}

TEST_F(Platform, EscapingNamesAreRefusedAndLogged) {
    // This file really exists one level above the three folders, where ..\secret.txt points. An
    // empty result therefore means the name was refused, not that nothing was found.
    put(user_dir + "/secret.txt", "s");
    for (const char* name : {"..\\secret.txt", "rep/../../secret.txt", "/etc/passwd", "C:\\windows\\win.ini",
                             "E:\\video\\intro.mpeg", "rep\\C:x", ""}) {
        // Cleared for each name so that a refusal logged for an earlier one cannot satisfy the
        // check.
        logged.clear();
        EXPECT_EQ(plat::resolve_read(name), "") << name;
        EXPECT_EQ(plat::resolve_write(name), "") << name;
        // The empty name also resolves to nothing, but no log line is asked of it.
        if (*name) {
            EXPECT_NE(logged.find("refused"), std::string::npos) << name;
        }
    }
    // The helpers that take a name and handle the whole file must refuse it as well, reporting
    // false.
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(plat::read_file("../secret.txt", bytes));
    EXPECT_FALSE(plat::write_file_atomic("../secret.txt", "x", 1));
}

// The same refusal every frame reaches stderr in a short burst, not a flood;
// the sink (the debug log) still sees every line.
TEST_F(Platform, RepeatedWarningsAreHeldBackOnStderr) {
    // The counts carry over from whatever was logged before, so only the differences between two
    // readings are compared.
    const plat::LogCounts before = plat::log_counts();
    int seen = 0;
    plat::set_log_sink([&](const std::string&) { ++seen; });
    for (int frame = 0; frame < 200; ++frame) EXPECT_EQ(plat::resolve_read("..\\secret.txt"), "");
    const plat::LogCounts after = plat::log_counts();
    EXPECT_EQ(seen, 200);
    // The two limits belong together: of 200 lines at most 25 are written, so at least 200 - 25 =
    // 175 must be counted as held back.
    EXPECT_LE(after.written - before.written, 25);
    EXPECT_GE(after.held_back - before.held_back, 175);
}

TEST_F(Platform, RegistryStore) {
    const char* key = "HKEY_CURRENT_USER\\Software\\KORVANE";
    EXPECT_FALSE(plat::reg_key_exists(key)) << "first start";
    // A missing value tests false and is not reported as some default number, so a caller can tell
    // it from a stored one.
    EXPECT_FALSE(plat::reg_get_dword(key, "RES"));
    ASSERT_TRUE(plat::reg_create_key(key));
    EXPECT_TRUE(plat::reg_key_exists("hkey_current_user\\software\\korvane"));
    ASSERT_TRUE(plat::reg_set_dword(key, "RES", 3));
    // The largest 32-bit value has to come back unchanged, so it cannot double as a mark for
    // "missing".
    ASSERT_TRUE(plat::reg_set_dword(key, "GUID", 0xFFFFFFFFu));
    // No reg_create_key precedes this call: setting a value also has to work on a key not yet
    // created.
    ASSERT_TRUE(plat::reg_set_string("HKEY_CLASSES_ROOT\\Korvane Multimedia\\Velmora\\1.05.000", "Path", "C:\\Velmora"));
    // Reads the store again from its file, so the checks below prove what was saved and not just
    // what was in memory.
    plat::reg_reload();
    EXPECT_EQ(plat::reg_get_dword(key, "res"), 3u);
    EXPECT_EQ(plat::reg_get_dword(key, "GUID"), 0xFFFFFFFFu);
    EXPECT_EQ(plat::reg_get_string("HKEY_CLASSES_ROOT\\Korvane Multimedia\\Velmora\\1.05.000", "PATH"), "C:\\Velmora");
    EXPECT_FALSE(plat::reg_get_string(key, "RES")) << "a number is not a text";
    // The store is a text file with one value per line, so a line break inside a name would split
    // the entry and is refused.
    EXPECT_FALSE(plat::reg_set_dword(key, "BAD\nNAME", 1));
}

// The texts include an empty file, a value before any key, a header without its closing bracket,
// digits that are not hexadecimal, a one-digit number and a line without an equals sign. Each must
// read as "no value".
TEST_F(Platform, DamagedRegistryStoreIsAFirstStartNotACrash) {
    const char* key = "HKEY_CURRENT_USER\\Software\\KORVANE";
    for (const char* text : {"", "\x00\xff garbage", "SOFT=dword:00000001\n", "[HKEY_CURRENT_USER\\Software\\KORVANE\n",
                             "[HKEY_CURRENT_USER\\Software\\KORVANE]\nRES=dword:zz\nJOY=dword:1\nCHECK\n"}) {
        put(user + "/registry.txt", text);
        plat::invalidate_file_index();
        plat::reg_reload();
        EXPECT_FALSE(plat::reg_get_dword(key, "SOFT"));
        EXPECT_FALSE(plat::reg_get_dword(key, "RES"));
        EXPECT_FALSE(plat::reg_get_dword(key, "JOY"));
    }
    // The good line comes before the damaged one, and the Windows line ends must not become part
    // of the value.
    put(user + "/registry.txt", "[HKEY_CURRENT_USER\\Software\\KORVANE]\r\nCHECK=dword:00000001\r\nRES=dword:zz\r\n");
    plat::invalidate_file_index();
    plat::reg_reload();
    EXPECT_EQ(plat::reg_get_dword(key, "CHECK"), 1u) << "good lines survive damaged ones";
}

TEST(InputScript, Parses) {
    std::vector<plat::ScriptEvent> ev;
    std::string err;
    ASSERT_TRUE(plat::parse_input_script("# comment\n"
                                         "1 key_down 0x1C\n"
                                         "2 key_up 28   # Enter up\n"
                                         "3 text Añ#\n"
                                         "4 char 8\n"
                                         "5 mouse_move -3 4\n"
                                         "5 mouse_down 1\n"
                                         "6 joy_axis 0 65535\r\n"
                                         "6 joy_down 1\n"
                                         "7 focus_lost\n"
                                         "8 focus_gained\n"
                                         "9 close\n",
                                         ev, err))
        << err;
    // Eleven event lines give thirteen events, because text makes one for each character: "Añ#"
    // becomes three, all in frame 3.
    ASSERT_EQ(ev.size(), 13u);
    EXPECT_EQ(ev[0].frame, 1);
    EXPECT_EQ(ev[0].event.type, plat::EventType::KeyDown);
    // Codes may be hexadecimal or decimal: 0x1C here and 28 on the next script line are the same
    // key.
    EXPECT_EQ(ev[0].event.code, 0x1C);
    EXPECT_EQ(ev[1].event.type, plat::EventType::KeyUp);
    EXPECT_EQ(ev[2].event.code, 'A');
    EXPECT_EQ(ev[3].event.code, 0xF1) << "ñ is one Windows-1252 byte";
    // A # directly after other text is a character to type; the one set off by spaces on the
    // key_up line starts a comment.
    EXPECT_EQ(ev[4].event.code, '#');
    EXPECT_EQ(ev[5].event.code, 8);
    EXPECT_EQ(ev[6].event.dx, -3);
    EXPECT_EQ(ev[6].event.dy, 4);
    EXPECT_EQ(ev[7].event.type, plat::EventType::MouseDown);
    EXPECT_EQ(ev[8].event.value, 65535);
    EXPECT_EQ(ev[9].event.type, plat::EventType::JoyButtonDown);
    EXPECT_EQ(ev[12].event.type, plat::EventType::Quit);
}

// The cases cover a frame that is no number, a missing command, a code above 255, an unknown
// command, too few or too many arguments and an axis out of range.
TEST(InputScript, ErrorsNameTheLine) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"x key_down 1\n", "line 1"},       {"1\n", "line 1"},         {"1 key_down 256\n", "line 1"},
        {"1 close\n2 jump 3\n", "line 2"},  {"1 mouse_move 4\n", "line 1"}, {"1 focus_lost now\n", "line 1"},
        {"1 joy_axis 3 0\n", "line 1"},
    };
    for (const auto& c : cases) {
        std::vector<plat::ScriptEvent> ev;
        std::string err;
        EXPECT_FALSE(plat::parse_input_script(c.text, ev, err)) << c.text;
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        EXPECT_TRUE(ev.empty());
    }
}

TEST_F(Platform, ScriptEventsArriveFrameByFrame) {
    // The line for frame 3 stands first on purpose: events must come out by frame, not by their
    // place in the file.
    put(user + "/script.txt", "3 char 65\n1 key_down 1\n1 key_up 1\n");
    plat::Options o;
    o.headless = true;
    o.user_dir = user;
    o.script = user + "/script.txt";
    o.frames = 4;
    std::string err;
    ASSERT_TRUE(plat::start(o, err)) << err;
    std::vector<plat::Event> seen;
    const int id = plat::add_event_listener([&](const plat::Event& e) { seen.push_back(e); });
    std::string got;
    // The number is set before the queue is drained, so each event is noted under its frame.
    // Running to 6 with a limit of 4 shows the close arriving once, in frame 5.
    for (int frame = 1; frame <= 6; ++frame) {
        plat::set_next_frame_number(frame);
        plat::Event e;
        got += std::to_string(frame) + ":";
        while (plat::poll_event(e)) got += std::to_string(static_cast<int>(e.type)) + ",";
        got += " ";
    }
    plat::remove_event_listener(id);
    // Key down and up in frame 1, the character in 3, the close after frame 4.
    EXPECT_EQ(got, "1:3,4, 2: 3:5, 4: 5:0, 6: ");
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Platform, AWaitLogHoldsTheLaterLinesUntilALogLineAndShiftsThem) {
    put(user + "/script.txt", "2 char 65\n3 wait_log lobby: 2 jugadores\n5 char 66\n6 char 67\n");
    plat::Options o;
    o.headless = true;
    o.user_dir = user;
    o.script = user + "/script.txt";
    o.frames = 12;
    std::string err;
    ASSERT_TRUE(plat::start(o, err)) << err;
    std::string got;
    for (int frame = 1; frame <= 11; ++frame) {
        // A line before the hold began does not count; the one in frame 6 does.
        if (frame == 2) plat::script_log_line("lobby: 2 jugadores");
        // The awaited text only has to occur somewhere in the logged line. The hold began in frame
        // 3, so release in frame 6 moves the later lines by 6 - 3 = 3.
        if (frame == 6) plat::script_log_line("x lobby: 2 jugadores y");
        plat::set_next_frame_number(frame);
        plat::Event e;
        while (plat::poll_event(e))
            if (e.type == plat::EventType::Char) got += std::to_string(frame) + ":" + char(e.code) + " ";
    }
    // Held in frames 3..5 (the line came before frame 6): B at 5 + 3, C at 6 + 3.
    EXPECT_EQ(got, "2:A 8:B 9:C ");
    EXPECT_FALSE(plat::script_holding());
    std::vector<plat::ScriptEvent> ev;
    EXPECT_FALSE(plat::parse_input_script("1 wait_log\n", ev, err)) << "a hold needs its text";
}

TEST(Cp1252, FromUtf8) {
    EXPECT_EQ(plat::cp1252_from_utf8("a\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xC3"),
              (std::vector<uint8_t>{'a', 0xE9, 0x80}));  // é, €; a CJK character and a cut sequence dropped
    EXPECT_EQ(plat::cp1252_from_unicode(0x2122), 0x99);
    // Windows-1252 assigns no character to 0x81, so -1 reports that there is no byte for it.
    EXPECT_EQ(plat::cp1252_from_unicode(0x81), -1);
}

TEST_F(Platform, PagesFlipAndFormats) {
    for (plat::PixelFormat f : {plat::PixelFormat::RGB565, plat::PixelFormat::RGB555}) {
        plat::set_display_format(f);
        ASSERT_TRUE(plat::set_display_mode(8, 4));
        EXPECT_EQ(plat::back_page()->format(), f);
        // The pitch is in bytes: 8 pixels of 2 bytes each.
        EXPECT_EQ(plat::back_page()->pitch(), 16);
        plat::back_page()->fill(1);
        plat::primary_page()->fill(2);
        ASSERT_TRUE(plat::flip());
        EXPECT_EQ(plat::primary_page()->pixels()[0], 1);
        EXPECT_EQ(plat::back_page()->pixels()[0], 2) << "the back buffer holds the frame before last";
        // Index 31 is the last of the 8 x 4 pixels, so the kept picture is checked to its end.
        EXPECT_EQ(plat::shown_picture()->pixels()[31], 1);
        EXPECT_EQ(plat::shown_picture()->format(), f);
    }
    plat::set_display_format(plat::PixelFormat::RGB565);
    // Without a kept copy the frames are still shown and counted.
    plat::keep_shown_picture(false);
    const uint64_t before = plat::frames_shown();
    EXPECT_TRUE(plat::flip());
    EXPECT_EQ(plat::frames_shown(), before + 1);
    EXPECT_EQ(plat::shown_picture(), nullptr);
    plat::keep_shown_picture(true);
    // Turning the copy back on is followed by a new flip, which supplies the picture read below.
    plat::back_page()->fill(5);
    ASSERT_TRUE(plat::flip());
    ASSERT_NE(plat::shown_picture(), nullptr);
    EXPECT_EQ(plat::shown_picture()->pixels()[0], 5);
}

TEST(Random, TheGamesGenerator) {
    // A fixed seed left by earlier code would make the seeding below have no effect.
    plat::unfix_random_seed();
    plat::seed_random(1);
    // These three numbers are the ones the Microsoft C runtime's rand gives after srand(1).
    EXPECT_EQ(plat::random15(), 41);
    EXPECT_EQ(plat::random15(), 18467);
    EXPECT_EQ(plat::random15(), 6334);
    plat::fix_random_seed(1);
    plat::seed_random(999);  // the game's own seeding leaves a fixed seed alone
    // Getting 41 again shows that fixing the seed restarts the sequence and that 999 was ignored.
    EXPECT_EQ(plat::random15(), 41);
    EXPECT_TRUE(plat::random_seed_fixed());
    plat::unfix_random_seed();
    for (int i = 0; i < 1000; ++i) {
        const int r = plat::random15();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

}  // namespace
