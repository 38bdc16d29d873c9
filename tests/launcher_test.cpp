// The launcher with a temporary install directory: what it starts, with
// which arguments and where, and its dialog's picture.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "launcher/launcher.h"
#include "platform/dialog.h"
#include "platform/dialog_font.h"
#include "platform/files.h"
#include "platform/input_scancodes.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "golden.h"

namespace fs = std::filesystem;

namespace {

// A program that writes its working directory and its arguments beside itself.
void write_recorder(const std::string& path) {
    std::ofstream o(path);
    // The record holds the physical working directory, then the argument count, then one argument
    // per line: a start with "/setup" gives the directory, "1" and "/setup". The first write uses
    // > and replaces an earlier record.
    o << "#!/bin/sh\n"
         "out=\"$(dirname \"$0\")/ran-$(basename \"$0\").txt\"\n"
         "pwd -P > \"$out\"\n"
         "echo \"$#\" >> \"$out\"\n"
         "for a in \"$@\"; do echo \"$a\" >> \"$out\"; done\n";
    // Closed before the file is run: the text must be flushed, and Linux can refuse to execute a
    // file that is still open for writing.
    o.close();
    ::chmod(path.c_str(), 0755);
}

// A missing file gives an empty vector rather than an error, so the caller's comparison is what
// fails.
std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

plat::Event key(int code) {
    plat::Event e{plat::EventType::KeyDown};
    e.code = code;
    return e;
}

// The fixture keeps the game in install_dir and the installer in disc_dir, both as recorders, so a
// test can tell from the record which one was started, where and with what.
class Launcher : public test::HeadlessPlatform {
protected:
    void SetUp() override {
        HeadlessPlatform::SetUp();
        // Canonical, because the recorder writes pwd -P: with a symbolic link in the temporary
        // path, the recorded directory would otherwise differ from the expected string.
        install_dir = fs::canonical(test::make_temp_dir("install")).string();
        disc_dir = fs::canonical(test::make_temp_dir("disc")).string();
        write_recorder(install_dir + "/velmora");
        settings.installer = disc_dir + "/setup";
        write_recorder(settings.installer);
    }
    void TearDown() override {
        // The error_code overloads do not throw on a failed removal, so the platform's own
        // TearDown is still reached.
        std::error_code ec;
        fs::remove_all(install_dir, ec);
        fs::remove_all(disc_dir, ec);
        HeadlessPlatform::TearDown();
    }
    // Runs the launcher and waits for what it started: the program's record
    // ({} when nothing was started).
    std::vector<std::string> run(const std::vector<plat::Event>& answer) {
        // The answers are queued before launcher_main, which returns only when the dialog is over.
        // Clearing first keeps events left by an earlier run from answering this one.
        plat::clear_events();
        for (const plat::Event& e : answer) plat::push_event(e);
        EXPECT_EQ(launcher::launcher_main(settings), 0);
        // A negative process number means that nothing was started, as after Exit or a closed
        // window.
        const int pid = launcher::last_started_process();
        if (pid < 0) return {};
        // Waiting comes before reading, or the record could be missing or half written.
        EXPECT_EQ(plat::wait_process(pid), 0);
        // The record's file name goes in front of its lines, so one comparison also checks which
        // program ran. The file is removed after reading, or the next run could take it for its
        // own.
        for (const std::string& f : {install_dir + "/ran-velmora.txt", disc_dir + "/ran-setup.txt"})
            if (fs::exists(f)) {
                std::vector<std::string> l = lines(f);
                l.insert(l.begin(), fs::path(f).filename().string());
                fs::remove(f);
                return l;
            }
        // Not empty, so a program that ran without leaving a record is not mistaken for nothing
        // having been started.
        return {"nothing recorded"};
    }
    std::string install_dir, disc_dir;
    launcher::Settings settings;
};

// Each row sets up the registry and the game file, queues its answer and compares the whole
// record. An empty answer stands for the default button, and an empty expected record for no start
// at all.
TEST_F(Launcher, StartsTheGameOrTheInstaller) {
    // The installer rows expect the launcher's current directory, while the game rows expect the
    // game's own.
    const std::string cwd = fs::current_path().string();
    struct Case {
        const char* what;
        int registry;  // 0 no key, 1 the key without "Path", 2 "Path" = the install dir, 3 a path too long
        bool game_file;
        std::vector<plat::Event> answer;
        std::vector<std::string> started;  // record file, directory, argument count, arguments
    } cases[] = {
        {"Play (the default button)", 2, true, {}, {"ran-velmora.txt", install_dir, "0"}},
        {"Play with Enter", 2, true, {key(plat::KEY_ENTER)}, {"ran-velmora.txt", install_dir, "0"}},
        {"Configure", 2, true, {key(plat::KEY_TAB), key(plat::KEY_SPACE)},
         {"ran-velmora.txt", install_dir, "1", "/setup"}},
        {"Exit", 2, true, {key(plat::KEY_TAB), key(plat::KEY_TAB), key(plat::KEY_ENTER)}, {}},
        {"closing the window", 2, true, {plat::Event{plat::EventType::Quit}}, {}},
        {"Esc does nothing, then Play", 2, true, {key(plat::KEY_ESCAPE)}, {"ran-velmora.txt", install_dir, "0"}},
        {"no game file: the installer", 2, false, {}, {"ran-setup.txt", cwd, "0"}},
        {"no key: the installer", 0, true, {}, {"ran-setup.txt", cwd, "0"}},
        {"no Path value: the installer", 1, true, {}, {"ran-setup.txt", cwd, "0"}},
        {"a Path that does not fit: the installer", 3, true, {}, {"ran-setup.txt", cwd, "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row begins with an empty registry file, so the Path of the row before cannot decide
        // this one. This has to come before the row's own key is written.
        plat::reg_reload();
        ASSERT_TRUE(plat::write_file_atomic(plat::kRegistryFile, "", 0));
        if (c.registry == 1) plat::reg_create_key(launcher::kInstallKey);
        if (c.registry == 2) plat::reg_set_string(launcher::kInstallKey, "Path", install_dir);
        // A slash and 299 letters make a value of 300 characters, which the row expects to count
        // as no Path.
        if (c.registry == 3) plat::reg_set_string(launcher::kInstallKey, "Path", "/" + std::string(299, 'x'));
        // Renamed rather than deleted, so the same recorder can be put back for the rows that
        // follow.
        if (!c.game_file) fs::rename(install_dir + "/velmora", install_dir + "/velmora.away");
        EXPECT_EQ(run(c.answer), c.started);
        if (!c.game_file) fs::rename(install_dir + "/velmora.away", install_dir + "/velmora");
    }
}

// A shell would split this directory name at its blanks and expand the $(signs) part, so the test
// passes only if the name reaches the process unchanged. It reads the record itself because run()
// looks only in install_dir and disc_dir.
TEST_F(Launcher, APathWithBlanksAndQuotesReachesTheGameAsItIs) {
    const std::string odd = install_dir + "/dir with 'blanks' & $(signs)";
    fs::create_directories(odd);
    write_recorder(odd + "/velmora");
    plat::reg_set_string(launcher::kInstallKey, "Path", odd);
    plat::clear_events();
    // One Tab moves from Play to Configure and Enter presses it, hence the "/setup" argument in
    // the record.
    plat::push_event(key(plat::KEY_TAB));
    plat::push_event(key(plat::KEY_ENTER));
    EXPECT_EQ(launcher::launcher_main(settings), 0);
    ASSERT_EQ(plat::wait_process(launcher::last_started_process()), 0);
    EXPECT_EQ(lines(odd + "/ran-velmora.txt"), (std::vector<std::string>{odd, "1", "/setup"}));
}

// Program and directory are both relative to the caller's directory. From /a, the program
// "b/velmora" with directory "b" must run /a/b/velmora; resolved only after the change to /a/b, it
// would be sought as /a/b/b/velmora.
TEST_F(Launcher, ARelativeProgramIsStartedFromHereNotFromItsDirectory) {
    const fs::path was = fs::current_path();
    fs::current_path(fs::path(install_dir).parent_path());
    const std::string rel = fs::path(install_dir).filename().string();
    const int pid = plat::start_process(rel + "/velmora", {"x"}, rel);
    // Restored before the ASSERT, which leaves the test on failure and would otherwise leave later
    // tests in the wrong directory.
    fs::current_path(was);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(plat::wait_process(pid), 0);
    EXPECT_EQ(lines(install_dir + "/ran-velmora.txt"), (std::vector<std::string>{install_dir, "1", "x"}));
}

TEST_F(Launcher, StartingAMissingProgramFailsVisibly) {
    std::string logged;
    // The sink holds a reference to the local string, so it must be taken out before the test
    // returns. The checks in between are EXPECTs, which let a failure go on to that reset.
    plat::set_log_sink([&](const std::string& l) { logged += l + "\n"; });
    EXPECT_EQ(plat::start_process(install_dir + "/no-such-program", {}, ""), -1);
    EXPECT_NE(logged.find("no-such-program"), std::string::npos) << logged;
    plat::set_log_sink(nullptr);
}

TEST_F(Launcher, TitlePictureChecks) {
    plat::Directories d = plat::directories();
    // With the media directory set to disc_dir, the name D:\launcher.bmp leads to the file written
    // there below.
    d.media = disc_dir;
    plat::set_directories(d);
    plat::DialogPicture p;
    EXPECT_FALSE(launcher::load_title_picture("D:\\launcher.bmp", p)) << "missing";
    // A 2 x 2 picture of 8 bits with a 2-colour palette, one index past it.
    std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,
                                1, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // picture is loaded.
    std::ofstream(disc_dir + "/launcher.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                                                      static_cast<std::streamsize>(bmp.size()));
    // The file appeared after a lookup that had missed it, so the index must be dropped. The later
    // rewrites keep the same name and need no second call.
    plat::invalidate_file_index();
    ASSERT_TRUE(launcher::load_title_picture("D:\\launcher.bmp", p));
    EXPECT_EQ(p.width, 2);
    // The loaded pixels run from the top row down, the reverse of the file's row order.
    EXPECT_EQ(p.rgb, (std::vector<uint32_t>{0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF})) << "bottom row first in the file";
    // With two colours the valid indices are 0 and 1, so a single pixel of 2 must make the whole
    // load fail.
    bmp[66] = 2;  // past the palette
    std::ofstream(disc_dir + "/launcher.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                                                      static_cast<std::streamsize>(bmp.size()));
    EXPECT_FALSE(launcher::load_title_picture("D:\\launcher.bmp", p));
    bmp.resize(60);  // pixels cut short
    std::ofstream(disc_dir + "/launcher.bmp", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    EXPECT_FALSE(launcher::load_title_picture("D:\\launcher.bmp", p));
}

TEST_F(Launcher, HeadlessPicture) {
    // The dialog with the data set's title picture, as Exit leaves it.
    plat::Directories d = plat::directories();
    d.media = std::string(VELMORA_DATA_DIR) + "/media";
    plat::set_directories(d);
    plat::reg_set_string(launcher::kInstallKey, "Path", install_dir);
    // Two Tabs and Enter press Exit; the empty result confirms that nothing was started.
    EXPECT_TRUE(run({key(plat::KEY_TAB), key(plat::KEY_TAB), key(plat::KEY_ENTER)}).empty());
    // An ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(plat::last_dialog_picture(), nullptr);
    EXPECT_EQ(plat::last_dialog_picture()->width(), 518);
    EXPECT_TRUE(test::matches_golden("dialog/launcher_dialog", *plat::last_dialog_picture()));
}

// The title picture at its real size (300 x 225) covers no button, and each
// button's text fits it at the dialog font's own widths.
TEST_F(Launcher, TheTitlePictureCoversNoButton) {
    const plat::DialogTemplate t = launcher::launcher_template();
    // The callback does nothing: the dialog is built only to ask where its controls lie.
    plat::Dialog d(t, [](plat::Dialog&, plat::DialogMessage, int) {});
    const plat::Rect at = d.control_rect(launcher::IDB_TITLE);
    // The rectangle starts at the control's corner but takes the picture's real size, since the
    // control may be larger than what is drawn in it.
    const plat::Rect picture{at.left, at.top, at.left + 300, at.top + 225};
    EXPECT_LE(picture.right, at.right) << "the picture fits its control";
    EXPECT_LE(picture.bottom, at.bottom);
    EXPECT_LE(picture.bottom, d.height_px());
    for (const plat::DialogControl& c : t.controls) {
        if (c.kind != plat::DialogControlKind::Button && c.kind != plat::DialogControlKind::DefaultButton) continue;
        SCOPED_TRACE(c.text);
        const plat::Rect b = d.control_rect(c.id);
        // Two rectangles are apart when one lies wholly beyond a side of the other. Touching edges
        // count as apart: a picture ending at x 310 does not cover a button that begins at 310.
        const bool apart = b.left >= picture.right || b.right <= picture.left || b.top >= picture.bottom ||
                           b.bottom <= picture.top;
        EXPECT_TRUE(apart) << "button at x " << b.left << ".." << b.right << ", picture to x " << picture.right;
        EXPECT_LE(b.right, d.width_px());
        int text = 0;
        // The unsigned char keeps characters above 127 from becoming negative glyph codes.
        for (unsigned char ch : c.text) text += plat::dialog_glyph(ch)->advance;
        // The comparison is strict: a text 60 pixels wide needs a button of at least 69.
        EXPECT_LT(text + 8, b.right - b.left) << "the text fits inside the button's edges";
    }
}

// A relative "Path" names the same game for the check and the start: made
// absolute once, from the current directory.
TEST_F(Launcher, ARelativePathIsMadeAbsoluteOnce) {
    const fs::path was = fs::current_path();
    fs::current_path(fs::path(install_dir).parent_path());
    const std::string relative = fs::path(install_dir).filename().string();
    // Three spellings of one directory: the bare name, one with a leading ./ and a trailing slash,
    // and one that goes through "..". Each must come out as exactly install_dir, with none of
    // these left in it.
    for (const std::string& stored : {relative, "./" + relative + "/", relative + "/../" + relative}) {
        SCOPED_TRACE(stored);
        plat::reg_set_string(launcher::kInstallKey, "Path", stored);
        std::string dir;
        ASSERT_TRUE(launcher::read_install_path(dir));
        EXPECT_EQ(dir, install_dir);
        // Play starts the game in its own directory.
        EXPECT_EQ(run({}), (std::vector<std::string>{"ran-velmora.txt", install_dir, "0"}));
    }
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    fs::current_path(was);
}

// The installer is looked for beside the launcher's folder, whatever the
// current directory.
TEST_F(Launcher, TheInstallerIsFoundFromTheLaunchersFolder) {
    fs::create_directories(disc_dir + "/checkout/scripts");
    fs::create_directories(disc_dir + "/checkout/build/deeper/still/more");
    // The script is written without being made executable, so the search has to accept it as a
    // plain file.
    std::ofstream(disc_dir + "/checkout/scripts/setup.sh") << "#!/bin/sh\n";
    const std::string want = disc_dir + "/checkout/scripts/setup.sh";
    // The search looks in the given folder and in those above it: the script is found from the
    // checkout itself and from one and two levels below. The last folder is four levels below, and
    // the answer there is an empty string.
    EXPECT_EQ(launcher::find_installer(disc_dir + "/checkout/build"), want);
    EXPECT_EQ(launcher::find_installer(disc_dir + "/checkout"), want);
    EXPECT_EQ(launcher::find_installer(disc_dir + "/checkout/build/deeper"), want);
    EXPECT_EQ(launcher::find_installer(disc_dir + "/checkout/build/deeper/still/more"), "") << "too far below";
    // The built launcher's own: the project's script.
    EXPECT_EQ(fs::canonical(launcher::find_installer(VELMORA_BINARY_DIR)),
              fs::canonical(VELMORA_SOURCE_DIR "/scripts/setup.sh"));
}

// `make play`'s set-up records the build directory as "Path" in the player's
// registry.txt when none is stored, and never writes over a stored one.
TEST_F(Launcher, SetUpRecordsThePathOnce) {
    const std::string home = disc_dir + "/home", store = home + "/velmora/registry.txt";
    // XDG_DATA_HOME sends the script to a home inside disc_dir, so the registry of whoever runs
    // the tests is left alone.
    auto set_up = [&](const std::string& build) {
        return plat::run_command("XDG_DATA_HOME=" + home + " bash " VELMORA_SOURCE_DIR "/scripts/setup.sh play '" +
                                 build + "' >/dev/null 2>&1");
    };
    // The script is another process and writes the file directly, so the registry is pointed at
    // that home and reloaded before it is asked.
    auto stored_path = [&]() -> std::optional<std::string> {
        plat::Directories d = plat::directories();
        d.user = home + "/velmora";
        plat::set_directories(d);
        plat::reg_reload();
        return plat::reg_get_string(launcher::kInstallKey, "Path");
    };
    // The texts vary what the script has to cope with: no file, a last line without an end,
    // Windows line ends, and key and value names in another letter case. A null want stands for
    // the build directory made absolute.
    const struct {
        const char* what;
        const char* before;  // registry.txt before, null: none
        const char* build;
        const char* want;    // the Path then
    } cases[] = {
        {"no file", nullptr, "/opt/velmora/build", "/opt/velmora/build"},
        {"other keys, no final line end", "[HKEY_CURRENT_USER\\Software\\KORVANE]\nSOFT=dword:00000000",
         "/opt/velmora/build", "/opt/velmora/build"},
        {"the key without Path", "[hkey_classes_root\\korvane multimedia\\velmora\\1.05.000]\r\nOTHER=\"x\"\r\n",
         "/opt/velmora/build", "/opt/velmora/build"},
        {"a stored Path stays", "[HKEY_CLASSES_ROOT\\Korvane Multimedia\\Velmora\\1.05.000]\npath=\"/mine\"\n",
         "/opt/velmora/build", "/mine"},
        {"a relative build directory is recorded absolute", nullptr, "rel/build", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the Path recorded for one row would count as already stored in the next.
        fs::remove_all(home);
        if (c.before) {
            fs::create_directories(home + "/velmora");
            std::ofstream(store, std::ios::binary) << c.before;
        }
        ASSERT_EQ(set_up(c.build), 0);
        // Run from /w, the relative "rel/build" must be stored as /w/rel/build.
        const std::string want = c.want ? c.want : (fs::current_path() / c.build).string();
        EXPECT_EQ(stored_path(), std::optional<std::string>(want));
        const std::string first = test::slurp(store);
        if (c.before) {
            // A search limited to position 0 succeeds only if the file still begins with the old
            // text, so the script may add after it but not alter it.
            EXPECT_EQ(first.rfind(c.before, 0), 0u) << "what was there is kept as it was:\n" << first;
        }
        // Once: a second set-up, even for another build, changes nothing.
        ASSERT_EQ(set_up("/somewhere/else"), 0);
        // The whole file is compared, not just the Path, so a repeated key or an extra line would
        // show as well.
        EXPECT_EQ(test::slurp(store), first);
    }
}

}  // namespace
