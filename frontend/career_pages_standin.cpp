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
