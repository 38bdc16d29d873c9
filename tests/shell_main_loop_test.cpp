// The main loop under the virtual clock: pacing, skipped frames, screen
// changes, the end of the program and deactivation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/camera.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/core/object3d.h"
#include "engine_fixture.h"

namespace {

std::string g_trace;  // what happened, in order
bool g_trace_camera = false;

const char* scene_state() { return sys->rend && sys->rend->in_scene ? "in-scene " : "scene-ended "; }

struct Recorder : object3d {
    char tag;
    explicit Recorder(char t) : tag(t) {}
    void draw() override { g_trace += std::string("draw") + tag + ' '; }
    void advance() override {
        g_trace += std::string("adv") + tag + ' ';
        if (tag == 'B' && g_trace_camera) g_trace += g_camera1->dirty ? "camera-stale " : "camera-updated ";
    }
};

// One step of a case: what the Loop of that iteration costs and does.
struct Step {
    uint32_t cost = 0;  // ms the Loop takes
    char action = '.';  // '.' nothing, 'r' reset_frame_timer, 'x' leave to screen B,
                        // 'n' leave with no next Init, 'z' leave to an Init that fails,
                        // 'l' the window loses the focus, 'g' (before the iteration) it gains it back
};

std::vector<Step> g_steps;
int g_step = 0;
Recorder* g_obj_a = nullptr;
Recorder* g_obj_b = nullptr;
char g_leave = '.';

void End_B() {
    g_trace += "endB ";
    delete g_obj_b;
    g_obj_b = nullptr;
}
int Loop_B() {
    g_trace += "loopB ";
    return 1;
}
int Init_B() {
    g_trace += "initB ";
    if (g_trace_camera) {
        g_trace += scene_state();
        g_camera1->set_pos(100.0f, 200.0f, 300.0f);
    }
    g_obj_b = new Recorder('B');
    g_screen_loop = Loop_B;
    g_screen_end = End_B;
    return 1;
}
int Init_Fails() {
    g_trace += "initZ ";
    return 0;
}

void End_A() {
    g_trace += "endA ";
    if (g_trace_camera) g_trace += scene_state();
    delete g_obj_a;
    g_obj_a = nullptr;
    g_screen_init = g_leave == 'x' ? Init_B : g_leave == 'z' ? Init_Fails : nullptr;
}
int Loop_A() {
    const Step s = g_step < static_cast<int>(g_steps.size()) ? g_steps[g_step] : Step{};
    g_trace += "loopA ";
    plat::advance_virtual_clock(s.cost);
    if (s.action == 'r') reset_frame_timer();
    if (s.action == 'l') plat::push_event(plat::Event{plat::EventType::FocusLost});
    if (s.action == 'x' || s.action == 'n' || s.action == 'z') {
        g_leave = s.action;
        return 0;
    }
    return 1;
}
int Init_A() {
    g_trace += "initA ";
    g_obj_a = new Recorder('A');
    g_screen_loop = Loop_A;
    g_screen_end = End_A;
    return 1;
}

class MainLoop : public test::HeadlessEngine {
protected:
    void SetUp() override {
        HeadlessEngine::SetUp();
        plat::use_virtual_clock(true, 1000);
        g_trace.clear();
        g_steps.clear();
        g_step = 0;
        g_quit = 0;
        g_active = 1;
        g_frame_count = 0;
        g_screen_init = Init_A;
        g_screen_loop = nullptr;
        g_screen_end = no_op;
    }
    void TearDown() override {
        delete g_obj_a;
        delete g_obj_b;
        g_obj_a = g_obj_b = nullptr;
        HeadlessEngine::TearDown();
    }
    // Runs the first screen and at most `budget` iterations; one letter per
    // iteration: D drawn, S skipped (advanced only), I inactive, Q the loop ended.
    std::string run(size_t budget) {
        run_first_screen();
        std::string out;
        for (size_t i = 0; i < budget && !g_quit; ++i) {
            g_step = static_cast<int>(i);
            if (i < g_steps.size() && g_steps[i].action == 'g')
                plat::push_event(plat::Event{plat::EventType::FocusGained});
            const size_t mark = g_trace.size();
            const bool was_active = g_active;
            // A step that only regains the focus runs an inactive iteration
            // first; the pump at its end delivers the event.
            main_loop_iteration();
            const std::string part = g_trace.substr(mark);
            if (g_quit)
                out += 'Q';
            else if (!was_active)
                out += 'I';
            else if (part.find("draw") != std::string::npos)
                out += 'D';
            else
                out += 'S';
        }
        return out;
    }
};

TEST_F(MainLoop, PacingTable) {
    struct Case {
        const char* name;
        int fps;
        std::vector<Step> steps;
        const char* expected;
        uint32_t clock_after;  // virtual ms spent, from 1000
    };
    const Case cases[] = {
        // No pacing: every iteration draws, nothing waits (time = the Loops' cost).
        {"frame time 0", 0, {{50}, {50}, {50}, {50}}, "DDDD", 200},
        // 33 ms frames, cheap Loops: the first frame is due at once, so it is
        // late; after that every frame is drawn and waited for.
        {"steady 30", 30, {{0}, {0}, {0}, {0}}, "SDDD", 99},
        // Slow Loops fall behind; cheap ones then skip until the loop catches up.
        {"catch up", 30, {{50}, {50}, {50}, {0}, {0}, {0}, {0}}, "SSSSSDD", 198},
        // The same, but the fourth Loop resets the frame timer: drawn at once.
        {"reset_frame_timer", 30, {{50}, {50}, {50}, {0, 'r'}, {0}, {0}}, "SSSDDD", 226},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        sys->set_fps(c.fps);
        g_steps = c.steps;
        EXPECT_EQ(run(c.steps.size()), c.expected);
        EXPECT_EQ(plat::get_time_ms() - 1000, c.clock_after);
        EXPECT_EQ(g_frame_count, static_cast<int>(c.steps.size()));
    }
}

TEST_F(MainLoop, ClockWrapIsHarmless) {
    plat::use_virtual_clock(true, 0xFFFFFFF0u);
    sys->set_fps(30);
    EXPECT_EQ(run(5), "SDDDD");
    EXPECT_EQ(plat::get_time_ms(), 0xFFFFFFF0u + 4 * 33);
}

TEST_F(MainLoop, ScreenChangeOrder) {
    sys->set_fps(0);
    g_steps = {{0}, {0, 'x'}, {0}};
    EXPECT_EQ(run(3), "DDD");
    // End, next Init, then the new screen's objects advance once, then the
    // frame is drawn as usual, all in the iteration where the old Loop left.
    EXPECT_EQ(g_trace, "initA advA loopA drawA loopA endA initB advB drawB loopB drawB ");
    // The scene is ended before the End, and the cameras are updated after
    // the next Init and before its objects advance.
    TearDown();
    SetUp();
    sys->set_fps(0);
    g_trace_camera = true;
    g_steps = {{0, 'x'}};
    EXPECT_EQ(run(1), "D");
    g_trace_camera = false;
    EXPECT_EQ(g_trace, "initA advA loopA endA scene-ended initB scene-ended advB camera-updated drawB ");
}

TEST_F(MainLoop, ProgramEnds) {
    struct Case {
        const char* name;
        char action;
        const char* trace;
    };
    const Case cases[] = {
        {"null Init", 'n', "initA advA loopA endA "},
        {"Init returns 0", 'z', "initA advA loopA endA initZ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        sys->set_fps(0);
        g_steps = {{0, c.action}, {0}};
        // An event waiting in the queue shows whether the pump ran.
        run_first_screen();
        g_trace.erase(g_trace.find("advA") + 5);
        plat::push_event(plat::Event{plat::EventType::FocusLost});
        main_loop_iteration();
        EXPECT_EQ(g_quit, 1);
        EXPECT_EQ(g_active, 1) << "the pump must not run after the last screen";
        EXPECT_EQ(g_trace, c.trace);
        plat::clear_events();
    }
}

TEST_F(MainLoop, FirstInitFailingNeverRunsTheLoop) {
    g_screen_init = Init_Fails;
    EXPECT_EQ(run(3), "");
    EXPECT_EQ(g_quit, 1);
    EXPECT_EQ(g_frame_count, 0);
    shutdown_engine();  // still runs
    EXPECT_EQ(sys, nullptr);
}

TEST_F(MainLoop, DeactivationStopsScreensAndReactivationCatchesNothingUp) {
    sys->set_fps(30);
    g_steps = {{0}, {0}, {0, 'l'}, {0}, {0, 'g'}, {0}, {0}};
    // Iteration 3 loses the focus at its end; 4 and 5 are inactive (the
    // focus comes back in 5's pump); 6 is due at once, then pacing resumes.
    std::string got;
    run_first_screen();
    for (size_t i = 0; i < g_steps.size(); ++i) {
        g_step = static_cast<int>(i);
        if (g_steps[i].action == 'g') {
            plat::advance_virtual_clock(5000);  // time passes while away
            plat::push_event(plat::Event{plat::EventType::FocusGained});
        }
        const size_t mark = g_trace.size();
        const bool was_active = g_active;
        sys->restore_surfaces = 0;
        main_loop_iteration();
        got += !was_active ? 'I' : g_trace.find("draw", mark) != std::string::npos ? 'D' : 'S';
        if (g_steps[i].action == 'g') {
            EXPECT_EQ(sys->restore_surfaces, 1);
        }
    }
    EXPECT_EQ(got, "SDDIISD");
}

TEST_F(MainLoop, KeyPumpedBeforeTheLoopEndsTheScreenWithinItsBudget) {
    static int frames_seen = 0;
    frames_seen = 0;
    plat::push_event(plat::Event{plat::EventType::KeyDown, 1});  // Esc, before the first iteration
    const int n = run_screens(
        [] {
            g_screen_loop = [] {
                ++frames_seen;
                return g_keys[1] ? 0 : 1;
            };
            g_screen_end = no_op;
            g_screen_init = nullptr;
            return 1;
        },
        50);
    EXPECT_TRUE(g_quit);
    EXPECT_LT(n, 50);
    EXPECT_EQ(frames_seen, 1) << "the key is read in the first iteration";
}

TEST_F(MainLoop, InputSeesTheEventsOfThePumpBefore) {
    sys->set_fps(0);
    g_steps = {{0}, {0}, {0}};
    run_first_screen();
    main_loop_iteration();
    EXPECT_EQ(g_keys[1], 0);
    plat::push_event(plat::Event{plat::EventType::KeyDown, 1});
    plat::push_event(plat::Event{plat::EventType::Char, 'a'});
    main_loop_iteration();  // its pump delivers them
    main_loop_iteration();  // its input::poll reads them
    EXPECT_NE(g_keys[1], 0);
    EXPECT_EQ(g_input->last_char(), 'a');
    plat::push_event(plat::Event{plat::EventType::KeyUp, 1});
    main_loop_iteration();
    main_loop_iteration();
    EXPECT_EQ(g_keys[1], 0);
    EXPECT_EQ(g_input->last_char(), -1) << "a key release clears the last character";
}

TEST(CommandLine, SetupSwitch) {
    const struct {
        std::vector<std::string> args;
        bool setup;
        const char* game;
    } cases[] = {
        {{"/setup"}, true, "/setup"},
        {{"/SETUP"}, true, "/SETUP"},
        {{"/SETUP", "x"}, false, "/SETUP x"},
        {{}, false, ""},
        {{"--headless", "/Setup", "--frames", "3"}, true, "/Setup"},
        {{"--window", "--seed", "7", "--log"}, false, ""},
    };
    for (const auto& c : cases) {
        plat::ParsedCommandLine p = plat::parse_command_line(c.args);
        EXPECT_TRUE(p.error.empty()) << p.error;
        EXPECT_EQ(p.game_command_line, c.game);
        EXPECT_EQ(is_setup_command_line(p.game_command_line), c.setup) << c.game;
    }
}

TEST(CommandLine, PlatformOptions) {
    auto p = plat::parse_command_line({"--headless", "--frames", "300", "--script", "s.txt", "--seed", "0x10",
                                       "--data", "D", "--user", "U", "--media", "M", "--window", "--log", "--555"});
    ASSERT_TRUE(p.error.empty());
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.frames, 300);
    EXPECT_EQ(p.options.script, "s.txt");
    EXPECT_TRUE(p.options.seed_set);
    EXPECT_EQ(p.options.seed, 16u);
    EXPECT_EQ(p.options.data_dir, "D");
    EXPECT_EQ(p.options.user_dir, "U");
    EXPECT_EQ(p.options.media_dir, "M");
    EXPECT_TRUE(p.options.window);
    EXPECT_TRUE(p.options.log);
    EXPECT_EQ(p.options.format, plat::PixelFormat::RGB555);
    for (auto bad : {std::vector<std::string>{"--frames"}, {"--frames", "x"}, {"--frames", "-1"}, {"--seed", "1e3"}})
        EXPECT_FALSE(plat::parse_command_line(bad).error.empty()) << bad[0];
}

}  // namespace
