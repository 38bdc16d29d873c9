// A throw or jump loaded through pon_prueba and stopped on its first frame
// of the attempt loop, for tests that then drive its states by hand. The
// test's parameter is the event's number.
#pragma once
#include <gtest/gtest.h>

#include "engine/core/shell.h"
#include "event_fixture.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/common/event_launch.h"
#include "events/races/race_state.h"
#include "frontend/generation.h"
#include "game/competition.h"
#include "game/game_state.h"

namespace loaded_attempt {

inline int stub_loop() { return 1; }
inline int stub_return() {
    g_screen_loop = stub_loop;
    g_screen_end = no_op;
    g_quit = 1;
    return 1;
}

class LoadedAttempt : public event_test::EventFramework, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        Arcade_Genera_Partida();
        participants = 8;
        current_event = GetParam();
    }
    void TearDown() override {
        end_event();
        g_quit = 0;  // stub_return ended the program; later tests' waits read it
        EventFramework::TearDown();
    }
    // The event still loaded is ended.
    static void end_event() {
        if (g_screen_end == attempt_end) attempt_end();
        g_screen_end = nullptr;
    }
    void load() {
        ASSERT_LT(event_test::run_from_launch(stub_return, 50, {}, {}, [] { return g_screen_loop == attempt_loop; }), 50);
        ASSERT_NE(g_scene.athlete, nullptr);
        ASSERT_NE(g_event, nullptr);
    }
};

}  // namespace loaded_attempt
