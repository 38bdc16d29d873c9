// STAND-IN until the career pages land: the athletes page logs its name and
// goes back to the main menu. Remove this file when Init_Atletas arrives.
#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "frontend/career_pages.h"
#include "frontend/main_menu.h"

namespace {
int loop_atletas_standin() {
    g_screen_init = Init_MainMenu;
    return 0;
}
}  // namespace

int Init_Atletas() {
    debug_log("Init_Atletas");
    g_screen_loop = loop_atletas_standin;
    g_screen_end = no_op;
    return 1;
}

// STAND-IN until the options page lands: remembers where to come back to and
// the page stays. The options page's own body replaces this one.
#include "frontend/menu_page.h"
#include "frontend/options_standin.h"

void open_options_page(screen_init_fn back) {
    options_return_screen = back;
    debug_log("Opciones: pagina no disponible");
}
