/*
 * Passes straight through the field results screen: Init logs its name, requests the return screen
 * and installs a loop that returns 0 at once.
 */
#include "frontend/results_screens.h"

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "frontend/startup.h"

namespace {
int leave_at_once() { return 0; }

int pass_through(const char* name) {
    debug_log("%s", name);
    go_return_screen();
    g_screen_loop = leave_at_once;
    g_screen_end = no_op;
    return 1;
}
}  // namespace

int Init_ResSaltos() { return pass_through("Init_ResSaltos"); }
