#include "engine/core/settings.h"

#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "platform/display.h"
#include "platform/registry.h"

int32_t cfg_soft = 0;
int32_t cfg_adapter = -1;
int32_t cfg_resolution = -1;
int32_t cfg_joy = 0;

int32_t cfg_lod = 0;
int32_t cfg_curtains = 1;
int32_t cfg_music = 1;
int32_t cfg_music_volume = 75;
adapter_guid g_adapters[32];
int32_t nadap = 0;
int32_t g_force_rgb = 0;
display_mode_entry g_modes[32];
char g_mode_names[32][32];
int32_t nmodes = 0;

namespace {

void fill_modes() {
    nmodes = 0;
    for (const auto& m : plat::list_display_modes()) {
        if (nmodes >= 32) break;
        std::snprintf(g_mode_names[nmodes], sizeof g_mode_names[nmodes], "%dx%d", m.width, m.height);
        g_modes[nmodes] = {m.width, m.height};
        ++nmodes;
    }
}

int first_640x480() {
    for (int i = 0; i < nmodes; ++i)
        if (g_modes[i].width == 640 && g_modes[i].height == 480) return i;
    return -1;
}

int32_t stored(const char* name, int32_t current) {
    auto v = plat::reg_get_dword(kRegistryKey, name);
    return v ? static_cast<int32_t>(*v) : current;
}

}  // namespace

int load_setup_choices(int setup_switch) {
    int check = 0;
    if (plat::reg_key_exists(kRegistryKey)) {
        cfg_soft = stored("SOFT", cfg_soft);
        cfg_adapter = stored("GUID", cfg_adapter);
        cfg_resolution = stored("RES", cfg_resolution);
        cfg_joy = stored("JOY", cfg_joy);
        check = stored("CHECK", 0);
    } else {
        plat::reg_create_key(kRegistryKey);
        cfg_adapter = -1;
        check = 0;
    }
    if (setup_switch) check = 0;

    // Our display has one adapter, and it draws 3D.
    debug_log("antes de ddenum");
    nadap = 1;
    std::memset(&g_adapters[0], 0, sizeof g_adapters[0]);
    debug_log("despues de ddenum");
    g_force_rgb = 0;
    if (cfg_adapter == -1 || cfg_adapter >= nadap || cfg_adapter < -1) cfg_adapter = nadap - 1;

    fill_modes();
    if (cfg_resolution == -1) {
        const int i = first_640x480();
        cfg_resolution = i >= 0 ? i : nmodes - 1;
    }
    if (cfg_resolution >= nmodes || cfg_resolution < 0) cfg_resolution = 0;
    return check;
}

int store_setup_choices(int check) {
    cfg_soft = 0;
    cfg_joy = 0;
    bool ok = plat::reg_set_dword(kRegistryKey, "SOFT", static_cast<uint32_t>(cfg_soft)) &&
              plat::reg_set_dword(kRegistryKey, "GUID", static_cast<uint32_t>(cfg_adapter)) &&
              plat::reg_set_dword(kRegistryKey, "RES", static_cast<uint32_t>(cfg_resolution)) &&
              plat::reg_set_dword(kRegistryKey, "JOY", static_cast<uint32_t>(cfg_joy)) &&
              plat::reg_set_dword(kRegistryKey, "CHECK", static_cast<uint32_t>(check));
    return ok ? 1 : 0;
}

void chosen_mode(int& width, int& height) {
    if (cfg_resolution >= 0 && cfg_resolution < nmodes) {
        width = g_modes[cfg_resolution].width;
        height = g_modes[cfg_resolution].height;
    } else {
        width = 640;
        height = 480;
    }
}
