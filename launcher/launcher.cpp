#include "launcher/launcher.h"

#include <cstdio>
#include <vector>

#include "platform/dialog.h"
#include "platform/log.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace launcher {
namespace {

int g_last_process = -1;

plat::DialogTemplate launcher_template() {
    using K = plat::DialogControlKind;
    plat::DialogTemplate t;
    t.title = "Velmora 2000 Ostrevo";
    t.width = 325;
    t.height = 178;
    t.caption = false;
    t.controls = {
        {IDC_PLAY, K::DefaultButton, 184, 52, 130, 15, "Jugar Velmora 2000"},
        {IDC_CONFIGURE, K::Button, 184, 68, 130, 16, "Configurar Velmora 2000"},
        {-1, K::CentredText, 77, 7, 168, 10, "Velmora 2000 Ostrevo ya está instalado"},
        {-1, K::CentredText, 103, 18, 119, 14, "Seleccione opción"},
        {IDB_TITLE, K::Picture, 7, 36, 200, 138, ""},
        {IDC_EXIT, K::Button, 192, 130, 115, 12, "Salir"},
    };
    return t;
}

// Starts the game from its install directory, with the given arguments.
void start_game(const std::vector<std::string>& args) {
    std::string dir;
    if (!read_install_path(dir)) return;
    g_last_process = plat::start_process(dir + "/" + kGameFile, args, dir);
}

}  // namespace

bool read_install_path(std::string& path) {
    path.clear();
    std::optional<std::string> v = plat::reg_get_string(kInstallKey, kPathValue);
    if (!v) {
        plat::log("the game is not installed (no \"%s\" under %s)", kPathValue, kInstallKey);
        return false;
    }
    if (v->size() >= kPathBuffer) {
        plat::log("the install directory in the registry is too long (%zu characters)", v->size());
        return false;
    }
    path = *v;
    return true;
}

void launcher_dialog_proc(plat::Dialog& d, plat::DialogMessage message, int id) {
    switch (message) {
    case plat::DialogMessage::Init: {
        plat::DialogPicture title;
        if (load_title_picture(kTitlePicture, title)) d.set_picture(IDB_TITLE, std::move(title));
        break;
    }
    case plat::DialogMessage::Command:
        if (id == IDC_PLAY || id == IDC_CONFIGURE) {
            start_game(id == IDC_PLAY ? std::vector<std::string>{} : std::vector<std::string>{"/setup"});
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
    std::string dir;
    bool installed = read_install_path(dir);
    if (installed) {
        const std::string game = dir + "/" + kGameFile;
        if (std::FILE* f = std::fopen(game.c_str(), "rb")) {
            std::fclose(f);
        } else {
            plat::log("the game file %.400s cannot be read", game.c_str());
            installed = false;
        }
    }
    if (installed) {
        plat::run_dialog(launcher_template(), launcher_dialog_proc);
    } else {
        g_last_process = plat::start_process(settings.installer, {}, "");
    }
    return 0;
}

int last_started_process() { return g_last_process; }

}  // namespace launcher
