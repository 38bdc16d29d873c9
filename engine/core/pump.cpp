/*
 * Keeps the registered hooks and companion pairs, and drains the window's events into
 * main_window_proc. The two clock values are only held here; the shell's loop writes them each
 * iteration.
 */
#include "engine/core/pump.h"

#include <vector>

#include "engine/core/shell.h"
#include "platform/clock.h"
#include "platform/events.h"

uint32_t g_last_time = 0;
uint32_t g_frame_delta = 0;

namespace {

// A local static is built on first use, so code in other files can register during static
// initialization, whatever the order.
std::vector<engine_hook>& receive_hooks() {
    static std::vector<engine_hook> hooks;
    return hooks;
}

std::vector<engine_hook>& shutdown_hooks() {
    static std::vector<engine_hook> hooks;
    return hooks;
}

void add_once(std::vector<engine_hook>& hooks, engine_hook hook) {
    if (!hook) return;
    for (engine_hook h : hooks)
        if (h == hook) return;
    hooks.push_back(hook);
}

void run_all(const std::vector<engine_hook>& hooks) {
    // By index: a hook may add another.
    for (size_t i = 0; i < hooks.size(); ++i) hooks[i]();
}

struct companion {
    engine_hook create;
    engine_hook destroy;
};

std::vector<companion>& companions() {
    static std::vector<companion> list;
    return list;
}

}  // namespace

void add_sys_companion(engine_hook create, engine_hook destroy) {
    for (const companion& c : companions())
        if (c.create == create && c.destroy == destroy) return;
    companions().push_back({create, destroy});
}

// A create must not add a companion: growing the vector would invalidate this loop's iterators.
void create_sys_companions() {
    for (const companion& c : companions())
        if (c.create) c.create();
}

void destroy_sys_companions() {
    for (auto it = companions().rbegin(); it != companions().rend(); ++it)
        if (it->destroy) it->destroy();
}

uint32_t get_time_ms() { return plat::get_time_ms(); }

void add_receive_hook(engine_hook hook) { add_once(receive_hooks(), hook); }
void add_shutdown_hook(engine_hook hook) { add_once(shutdown_hooks(), hook); }
void run_receive_hooks() { run_all(receive_hooks()); }
void run_shutdown_hooks() { run_all(shutdown_hooks()); }

// The hooks also run before the poll that finds nothing, so two events mean three runs. Only
// events make the result true, not work done by a hook.
bool poll_messages() {
    bool any = false;
    for (;;) {
        run_receive_hooks();
        plat::Event e;
        if (!plat::poll_event(e)) break;
        main_window_proc(e);
        any = true;
    }
    return any;
}
