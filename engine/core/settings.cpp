#include "engine/core/settings.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/debug_log.h"
#include "platform/dialog.h"
#include "platform/registry.h"
#include "platform/video_adapters.h"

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

std::vector<std::string> g_adapter_names;  // the list's entries, by index in g_adapters
int g_check = 0;
int g_dialog_setup_switch = 0;  // the command line was "/SETUP"

int32_t stored(const char* name, int32_t current) {
    auto v = plat::reg_get_dword(kRegistryKey, name);
    return v ? static_cast<int32_t>(*v) : current;
}

int first_640x480() {
    for (int i = 0; i < nmodes; ++i)
        if (g_modes[i].width == 640 && g_modes[i].height == 480) return i;
    return -1;
}

// Per adapter the display reports: only those that draw 3D are listed.
void enum_adapter(const plat::VideoAdapter& a) {
    if (nadap >= 32 || !a.has_3d) return;
    std::memcpy(g_adapters[nadap].bytes, a.id.bytes, sizeof a.id.bytes);
    g_adapter_names.push_back(a.description);
    ++nadap;
}

// Per display mode: the 16-bit ones go into the list.
void enum_mode(const plat::VideoMode& m) {
    if (nmodes >= 32 || m.bits != 16) return;
    std::snprintf(g_mode_names[nmodes], sizeof g_mode_names[nmodes], "%dx%d", m.width, m.height);
    g_modes[nmodes] = {m.width, m.height};
    ++nmodes;
}

// 640 x 480 when the list has it, else the last mode; -1 for an empty list.
int default_resolution() {
    const int i = first_640x480();
    return i >= 0 ? i : nmodes - 1;
}

void fill_adapter_list(plat::Dialog& d) {
    d.list_clear(IDC_ADAPTER_LIST);
    if (!g_force_rgb)
        for (const std::string& name : g_adapter_names) d.list_add(IDC_ADAPTER_LIST, name);
    d.list_select(IDC_ADAPTER_LIST, cfg_adapter);
}

plat::DialogTemplate setup_template() {
    using K = plat::DialogControlKind;
    plat::DialogTemplate t;
    t.title = "Configuración";
    t.width = 205;
    t.height = 60;
    t.controls = {
        {1, K::DefaultButton, 148, 40, 50, 14, "OK"},
        {IDC_ADAPTER_LIST, K::List, 64, 7, 134, 89, ""},
        {-1, K::Text, 7, 7, 53, 8, "Tarjeta de Video"},
        {-1, K::Text, 7, 23, 36, 8, "Resolución"},
        {IDC_MODE_LIST, K::List, 64, 23, 134, 84, ""},
        {IDC_DONT_SHOW, K::CheckBox, 7, 44, 110, 10, "No mostrar mas esta ventana."},
    };
    return t;
}

}  // namespace

void fill_modes(plat::Dialog* d) {
    if (d) d->list_clear(IDC_MODE_LIST);
    nmodes = 0;
    plat::VideoAdapterId id;
    if (cfg_adapter >= 0 && cfg_adapter < nadap) std::memcpy(id.bytes, g_adapters[cfg_adapter].bytes, sizeof id.bytes);
    for (const plat::VideoMode& m : plat::list_adapter_modes(id)) enum_mode(m);
    if (d)
        for (int i = 0; i < nmodes; ++i) d->list_add(IDC_MODE_LIST, g_mode_names[i]);
}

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

    debug_log("antes de ddenum");
    nadap = 0;
    g_adapter_names.clear();
    for (const plat::VideoAdapter& a : plat::list_video_adapters()) enum_adapter(a);
    debug_log("despues de ddenum");
    debug_log("rop por memset nadap:%d", nadap);
    if (nadap == 0) {
        // No adapter draws 3D: the primary display with the software device.
        debug_log("a por memset nadap:%d", nadap);
        std::memset(&g_adapters[0], 0, sizeof g_adapters[0]);
        nadap = 1;
        g_force_rgb = 1;
        debug_log("tras memset");
    } else {
        g_force_rgb = 0;
    }
    debug_log("tras next");

    // A stored index can be stale (fewer adapters, another display) or
    // damaged (negative): it falls back to the last adapter.
    if (cfg_adapter < 0 || cfg_adapter >= nadap) cfg_adapter = nadap - 1;
    fill_modes(nullptr);
    // Any negative resolution is "none chosen": 640 x 480, else the last
    // mode; one past the list falls back to the first. Without a 16-bit mode
    // it stays -1 and the display uses 640 x 480 (chosen_mode).
    if (cfg_resolution < 0) cfg_resolution = default_resolution();
    if (cfg_resolution >= nmodes) cfg_resolution = nmodes > 0 ? 0 : -1;
    return check;
}

int store_setup_choices(int check) {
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

void setup_dialog_proc(plat::Dialog& d, plat::DialogMessage message, int id) {
    switch (message) {
    case plat::DialogMessage::Init:
        g_check = load_setup_choices(g_dialog_setup_switch);
        fill_adapter_list(d);
        fill_modes(&d);
        d.list_select(IDC_MODE_LIST, cfg_resolution);
        d.set_checked(IDC_SOFT_CHECK, cfg_soft != 0);
        d.set_checked(IDC_JOY_CHECK, cfg_joy != 0);
        d.set_checked(IDC_DONT_SHOW, g_check != 0);
        if (g_check) d.end(0);
        break;
    case plat::DialogMessage::Command:
        if (id == 1) {
            // The dialog has no boxes for "SOFT" and "JOY": both become 0.
            cfg_soft = d.checked(IDC_SOFT_CHECK) ? 1 : 0;
            cfg_joy = d.checked(IDC_JOY_CHECK) ? 1 : 0;
            g_check = d.checked(IDC_DONT_SHOW) ? 1 : 0;
            if (!store_setup_choices(g_check)) debug_log("setup: the choices could not be stored");
            d.end(1);
        } else if (id == 2) {
            d.end(2);  // nothing written; the lists' choices hold for this run
        } else if (id == IDC_ADAPTER_LIST) {
            const int sel = d.list_selection(IDC_ADAPTER_LIST);
            if (sel >= 0 && sel != cfg_adapter) {
                cfg_adapter = sel;
                fill_modes(&d);
                cfg_resolution = first_640x480();
                if (cfg_resolution < 0) cfg_resolution = nmodes > 0 ? 0 : -1;
                d.list_select(IDC_MODE_LIST, cfg_resolution);
            }
        } else if (id == IDC_MODE_LIST) {
            const int sel = d.list_selection(IDC_MODE_LIST);
            if (sel >= 0) cfg_resolution = sel;
        }
        break;
    case plat::DialogMessage::Destroy:
        break;
    }
}

int run_setup_dialog(int setup_switch) {
    g_dialog_setup_switch = setup_switch;
    return plat::run_dialog(setup_template(), setup_dialog_proc);
}
