/*
 * Looks up the install directory, test-opens the game file there, and then either runs the dialog
 * or starts the installer. The dialog procedure looks the directory up again when a button is
 * pressed and starts the game from it. Its outcome travels back to launcher_main through
 * g_start_failed, and the process id is kept in g_last_process.
 */
#include "launcher/launcher.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/dialog.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace launcher {
namespace {

int g_last_process = -1;
bool g_start_failed = false;  // Play or Configure could not start the game

// Starts the game from its install directory, with the given arguments.
void start_game(const std::vector<std::string>& args) {
    std::string dir;
    // Failure is assumed first, so the early return on an unreadable install path also counts as a
    // failed start.
    g_start_failed = true;
    if (!read_install_path(dir)) return;
    g_last_process = plat::start_process(dir + "/" + kGameFile, args, dir);
    g_start_failed = g_last_process < 0;
}

}  // namespace

// The picture (300 x 225 pixels: 200 x 139 units) on the left, the buttons
// to its right with a margin, the texts centred over the whole dialog.
plat::DialogTemplate launcher_template() {
    using K = plat::DialogControlKind;
    plat::DialogTemplate t;
    t.title = "Velmora 2000 Ostrevo";
    t.width = 345;
    t.height = 182;
    t.caption = false;
    // Each entry gives id, kind, left, top, width, height and text. The picture ends at 7 + 200 =
    // 207, which leaves 7 units before the buttons at 214.
    t.controls = {
        {IDC_PLAY, K::DefaultButton, 214, 52, 124, 15, "Jugar Velmora 2000"},
        {IDC_CONFIGURE, K::Button, 214, 68, 124, 16, "Configurar Velmora 2000"},
        {-1, K::CentredText, 88, 7, 168, 10, "Velmora 2000 Ostrevo ya está instalado"},
        {-1, K::CentredText, 113, 18, 119, 14, "Seleccione opción"},
        {IDB_TITLE, K::Picture, 7, 36, 200, 139, ""},
        {IDC_EXIT, K::Button, 219, 130, 114, 12, "Salir"},
    };
    return t;
}

std::string find_installer(const std::string& from) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = fs::absolute(from.empty() ? fs::path(".") : fs::path(from), ec);
    // Three rounds at most: from /a/b/c it tries /a/b/c, /a/b and then /a. An error from
    // absolute() skips the search.
    for (int up = 0; up < 3 && !ec; ++up) {
        const fs::path candidate = dir / kInstaller;
        // A separate error code, so that a missing candidate does not set ec and end the climb.
        std::error_code missing;
        if (fs::is_regular_file(candidate, missing)) return candidate.string();
        // The root is its own parent; stop there instead of testing it again.
        if (!dir.has_parent_path() || dir.parent_path() == dir) break;
        dir = dir.parent_path();
    }
    plat::log("the installer %s was not found beside %.300s", kInstaller, from.c_str());
    return "";
}

bool read_install_path(std::string& path) {
    // Cleared first, so that a failed call leaves an empty path and not an old one.
    path.clear();
    std::optional<std::string> v = plat::reg_get_string(kInstallKey, kPathValue);
    if (!v) {
        plat::log("the game is not installed (no \"%s\" under %s)", kPathValue, kInstallKey);
        return false;
    }
    // With kPathBuffer at 300, 299 characters pass and 300 are refused.
    if (v->size() >= kPathBuffer) {
        plat::log("the install directory in the registry is too long (%zu characters)", v->size());
        return false;
    }
    // Made absolute here, once: the game file is checked and started by the
    // same name, whatever directory the start changes to.
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(*v, ec);
    if (ec || v->empty()) {
        plat::log("the install directory \"%.300s\" cannot be made absolute", v->c_str());
        return false;
    }
    // "/opt/x/../game/" becomes "/opt/game/", and the loop then drops the trailing slash. The size
    // test keeps a bare "/" whole.
    path = abs.lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return true;
}

void launcher_dialog_proc(plat::Dialog& d, plat::DialogMessage message, int id) {
    switch (message) {
    case plat::DialogMessage::Init: {
        plat::DialogPicture title;
        // A picture that cannot be loaded is simply left out; the buttons still work.
        if (load_title_picture(kTitlePicture, title)) d.set_picture(IDB_TITLE, std::move(title));
        break;
    }
    case plat::DialogMessage::Command:
        if (id == IDC_PLAY || id == IDC_CONFIGURE) {
            start_game(id == IDC_PLAY ? std::vector<std::string>{} : std::vector<std::string>{"/setup"});
            // The dialog ends with 0 even if the start failed; launcher_main reads g_start_failed
            // instead.
            d.end(0);
        } else if (id == IDC_EXIT) {
            d.destroy();
        }
        break;
    case plat::DialogMessage::Destroy:
        d.end(0);
        break;
    }
}

int launcher_main(const Settings& settings) {
    g_last_process = -1;
    // Before any window: without a display the dialog could never be answered.
    if (!plat::display_present()) return 1;
    std::string dir;
    bool installed = read_install_path(dir);
    if (installed) {
        const std::string game = dir + "/" + kGameFile;
        // Opened only to prove that it can be read. A registry entry without a readable game file
        // is treated as not installed.
        if (std::FILE* f = std::fopen(game.c_str(), "rb")) {
            std::fclose(f);
        } else {
            plat::log("the game file %.400s cannot be read", game.c_str());
            installed = false;
        }
    }
    if (installed) {
        // Leaving through the exit button starts nothing, so the flag stays false and the result
        // is 0.
        g_start_failed = false;
        plat::run_dialog(launcher_template(), launcher_dialog_proc);
        return g_start_failed ? 1 : 0;
    }
    const std::string installer = settings.installer.empty() ? find_installer(plat::program_dir()) : settings.installer;
    if (installer.empty()) return 1;
    g_last_process = plat::start_process(installer, {}, "");
    return g_last_process < 0 ? 1 : 0;
}

int last_started_process() { return g_last_process; }

}  // namespace launcher
