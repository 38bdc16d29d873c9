// The launcher: finds the installed game through the registry store and
// offers to play it, to configure it (the game's setup dialog) or to leave;
// when the game is not installed it starts the installer instead. It never
// waits for what it starts.
#pragma once
#include <string>

namespace plat {
class Dialog;
enum class DialogMessage;
struct DialogPicture;
struct DialogTemplate;
}  // namespace plat

namespace launcher {

// Written by the installer: the install directory, without a trailing separator.
inline constexpr const char* kInstallKey = "HKEY_CLASSES_ROOT\\Korvane Multimedia\\Velmora\\1.05.000";
inline constexpr const char* kPathValue = "Path";
inline constexpr size_t kPathBuffer = 300;  // the value is at most 299 characters
inline constexpr const char* kGameFile = "velmora";
// The installer: the project's setup command, looked for beside the
// launcher's own folder (find_installer), never in the current directory.
inline constexpr const char* kInstaller = "scripts/setup.sh";
// The title picture, on the disc.
inline constexpr const char* kTitlePicture = "D:\\launcher.bmp";

enum : int { IDD_LAUNCHER = 103, IDC_PLAY = 1001, IDC_CONFIGURE = 1002, IDC_EXIT = 1003, IDB_TITLE = 107 };

struct Settings {
    std::string installer;  // "": find_installer from the launcher's folder
};

// The install directory, made absolute once (a relative one is taken from
// the current directory), so that the check of the game file and the start
// name the same file; false (logged) when the key or the value is missing,
// is not text, or does not fit the buffer: the game counts as not installed.
bool read_install_path(std::string& path);

// kInstaller in `from` or in one of the two folders above it; "" (logged)
// when none holds it.
std::string find_installer(const std::string& from);

// The dialog: the title picture beside the buttons, nothing overlapping.
plat::DialogTemplate launcher_template();

// The program: the display check, the registry look-up, then the dialog or
// the installer. 0, or 1 (logged) when there is no display or what was to be
// started could not be.
int launcher_main(const Settings& settings);
void launcher_dialog_proc(plat::Dialog& dialog, plat::DialogMessage message, int id);

// The process id of the last program started, -1 when none was (tests).
int last_started_process();

// Reads a BMP picture (8-bit with its palette, or 24-bit, uncompressed).
// false (logged) when the file is missing or not such a picture.
bool load_title_picture(const std::string& game_name, plat::DialogPicture& out);

}  // namespace launcher
