// Until the menu kit is in: a session that only changes the display mode as
// the kit does (a new renderer each time) and sets the texture divisor.
// Weak, so the kit's own definitions replace these when it is linked.
#include "engine/core/debug_log.h"
#include "engine/core/settings.h"
#include "engine/core/sys.h"
#include "engine/render/renderer.h"
#include "events/common/menu_session.h"

namespace {
int g_standin_menu_open = 0;
}

__attribute__((weak)) void GOpenMenu() {
    if (g_standin_menu_open) GEndMenu();
    debug_log("<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<GOpenMenu INIT>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");
    if (sys) {
        sys->change_res(640, 480);
        sys->menu_page_mode = 1;
        if (sys->rend) sys->rend->zbuffer_clearing = 0;
    }
    debug_log("GOpenMenu END");
    g_standin_menu_open = 1;
}

__attribute__((weak)) void GEndMenu() {
    debug_log("<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<GEndMenu INIT>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");
    if (sys) {
        sys->menu_page_mode = 0;
        sys->change_res(-1, -1);
        if (sys->rend) sys->rend->set_texture_divisor(cfg_lod + 1);
    }
    debug_log("GEndMenu END");
    g_standin_menu_open = 0;
}
