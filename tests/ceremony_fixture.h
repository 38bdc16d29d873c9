// The ceremonies' and reactions' tests: the event framework's fixture with a
// generated competition, a main loop with a frame budget, and a small
// attempt event that uses the shared routines as the attempt events do
// (three attempts with the power meter and dial, the reaction after the
// third, then RetornaPrueba).
#pragma once
#include <cstring>
#include <memory>

#include "engine/core/shell.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "events/races/race_state.h"
#include "engine/scene/anim.h"
#include "engine/scene/complex2.h"
#include "event_fixture.h"
#include "events/attempts/attempt_routines.h"
#include "events/attempts/attempt_state.h"
#include "events/common/background_runners.h"
#include "events/common/ceremony.h"
#include "events/common/event_launch.h"
#include "events/common/radar.h"
#include "events/common/reaction.h"
#include "events/common/tutorial.h"
#include "events/common/venue.h"
#include "game/config.h"
#include "frontend/generation.h"
#include "frontend/results_screens.h"
#include "platform/input.h"

namespace ceremony_test {

// The test event's state.
struct test_event {
    animlib* lib = nullptr;
    complex2* body = nullptr;
    complex2* shadow = nullptr;
    int state = 0;  // 0 attempts, 1 reaction, 2 done
    int frame = 0;
    int standing = -9;
    int reaction_frames = 0;
    bool reaction_ended = false;
    float body_x = 0, body_y = 0, body_z = 0;
    float paused_frame = -1;  // the body's frame when a tutorial pause began
    bool moved_while_paused = false;
};
inline test_event g_event;
inline float g_marks[8] = {8.1f, 7.5f, 7.2f, 7.0f, 6.9f, 6.8f, 6.7f, 6.6f};  // best attempts

inline int leave_program() { return 0; }

inline int test_event_loop();
inline void test_event_end();

inline int test_event_init() {
    choose_venue();
    g_event = test_event{};
    g_event.lib = new animlib();
    {
        pack clips("100m.dat");
        g_event.lib->add_anim("estatico.o3d", &clips, 1);
    }
    athlete_record a = *competitor_athletes[0];
    {
        pack models(a.model);
        g_event.shadow = new complex2("baja.o3d", &models, 129);
        g_event.body = new complex2("alta.o3d", &models, 138);
    }
    g_event.shadow->set_flag(64);
    for (complex2* m : {g_event.body, g_event.shadow}) {
        m->set_animlib(g_event.lib);
        m->set_anim(0, 0);
        m->set_position(100, 0, -300);
    }
    g_radar = new radar();
    g_radar->set_position(150, 100, -300);
    g_ini_max_fuerza = 130;
    g_fuerza = 0;
    g_attempt = 1;
    if (iFigurantes) {
        create_background_runners(4);
        scatter_background_runners();
    }
    if (tutorial_mode) prepara_cuadro_texto("SALTO");
    g_screen_loop = test_event_loop;
    g_screen_end = test_event_end;
    return 1;
}

inline int test_event_loop() {
    test_event& t = g_event;
    if (iFigurantes) update_background_runners();
    if (tutorial_mode) {
        if (event_paused) {
            if (t.paused_frame < 0) t.paused_frame = t.body->frame;
            else if (t.body->frame != t.paused_frame) t.moved_while_paused = true;
        } else {
            t.paused_frame = -1;
        }
        // while a text holds the event, nothing else of it runs
        advance_tutorial_pause();
        if (event_paused) {
            update_tutorial_box();
            return 1;
        }
    }
    if (t.state == 0) {
        g_radar->set_angle(-0.02f * static_cast<float>(t.frame));
        update_power_meter();
        if (++t.frame % 10 == 0) {
            for (int i = 0; i < 8; ++i) MiVPartida.e[i].results[g_attempt] = g_marks[i] - 0.1f * static_cast<float>(3 - g_attempt);
            pla_one = 0;
            show_attempt_mark();
            if (++g_attempt > 3) {
                t.standing = player_standing();
                load_reaction(t.lib, t.body, t.shadow, t.lib->anim_count(), t.standing < 0 ? 1 : t.standing, 130, 0, 0, 0);
                t.body_x = t.body->x, t.body_y = t.body->y, t.body_z = t.body->z;
                t.state = 1;
            }
        }
    } else if (t.state == 1) {
        ++t.reaction_frames;
        if (!update_reaction(t.body, t.shadow)) {
            t.reaction_ended = true;
            t.state = 2;
            RetornaPrueba();
            return 0;
        }
    }
    if (tutorial_mode) update_tutorial_box();
    return 1;
}

inline void test_event_end() {
    free_reaction();
    if (iFigurantes) free_background_runners();
    delete g_radar;
    g_radar = nullptr;
    delete g_event.body;
    delete g_event.shadow;
    delete g_event.lib;
    g_event.body = g_event.shadow = nullptr;
    g_event.lib = nullptr;
    free_venue();
    if (sys) {
        sys->remove_all_sprites();
        sys->remove_all_texts();
        sys->unload_all_bmp();
    }
}

class Ceremonies : public event_test::EventFramework {
protected:
    void SetUp() override {
        event_test::EventFramework::SetUp();
        if (HasFatalFailure()) return;
        team_country = 6;  // the player's team is "REINO UNIDO"
        Arcade_Genera_Partida();
        game_mode = 0;
        event_mode = 1;
        current_event = 5;
        participants = 4;
        return_screen = leave_program;
        g_foul = 0;
        g_cpu_plays = 0;
        bTurno = 0;
        tap_armed_p1 = 0;
        for (uint8_t& k : g_keys) k = 0;
        for (uint8_t& k : g_keys_prev) k = 0;
    }
    void TearDown() override {
        end_running_screen();  // the results screen a ceremony went on to
        event_paused = 0;
        tutorial_mode = 0;
        event_test::EventFramework::TearDown();
    }
    // One main loop iteration at a time until `until` holds or the budget is
    // spent; returns the iterations run (budget + 1 when it never held).
    template <class F>
    static int run_until(F until, int budget) {
        for (int n = 0; n < budget; ++n) {
            if (g_quit) return until() ? n : budget + 1;
            main_loop_iteration();
            if (until()) return n + 1;
        }
        return budget + 1;
    }
    static void start_screens(screen_init_fn init) {
        g_quit = 0;
        g_active = 1;
        g_frame_count = 0;
        g_screen_init = init;
        g_screen_loop = nullptr;
        g_screen_end = no_op;
        run_first_screen();
    }
    static void key(uint8_t code, bool down) { plat::input_on_key(code, down); }
};

}  // namespace ceremony_test
