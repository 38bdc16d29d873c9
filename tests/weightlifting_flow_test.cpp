// Weightlifting played headless from pon_prueba in a competition of eight
// teams, on the keyboard setting: a scripted player raises the weight at the
// first prompt, taps K and L alternately with Up held through the lift, lets
// the second attempt fail on the clock and lifts the third. The standings
// after each attempt, the reaction, the podium and the results screen, all
// within a frame budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/scene/anim.h"
#include "engine/scene/complex2.h"
#include "event_fixture.h"
#include "events/attempts/weightlifting.h"
#include "events/common/event_launch.h"
#include "frontend/generation.h"
#include "frontend/results_saltos.h"
#include "game/config.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace {

namespace hl = halterofilia;
constexpr int kEsc = 0x01, kF12 = 0x58, kEnter = 0x1C;
constexpr int kRight = 0x4D, kK = 0x25, kL = 0x26, kUp = 0x48;

struct seen {
    bool final_reached = false;
    bool results_screen = false;
    int results_frames = 0;
    int states = 0;          // bits of the loop states met
    int boards = 0;          // boards shown (counted once each)
    bool board_now = false;
    float marks_at_board[3] = {-1, -1, -1};
    float mark_before_good = -1;  // attempt 1's mark while its lift was under way
    int weight_chosen = 0;
    int max_frame = 0;
    bool reaction = false;
    int shots = 0;
};
seen g_seen;
int g_frame = 0;
int g_right_frames = 0;
int g_board_frames = 0;

int final_loop() { return 1; }
int final_init() {
    g_seen.final_reached = true;
    g_screen_loop = final_loop;
    g_screen_end = no_op;
    g_quit = 1;
    return 1;
}

int init_with_known_marks() {
    for (int i = 1; i < 8; ++i)
        for (int k = 1; k <= 3; ++k) MiVPartida.e[i].results[k] = 200.0f + 5.0f * static_cast<float>(i - 1);
    start_weights[0] = 232;
    start_weights[1] = 233;
    start_weights[2] = 234;
    return hl::Inithalterofilia();
}

void press(int code) { plat::input_on_key(code, true); }

void drive() {
    ++g_frame;
    plat::input_reset();
    iControl = 1;
    const int32_t keys[5] = {kRight, 0x4B, kK, kL, kUp};
    for (int k = 0; k < 5; ++k) cfg_keys_one[k] = keys[k];
    if (g_screen_loop == Loop_ResSaltos) {
        g_seen.results_screen = true;
        if (!g_screen_ready) return;
        if (++g_seen.results_frames == 8) press(kEnter);
        return;
    }
    if (g_screen_loop != hl::Loophalterofilia) {
        if (g_frame % 4 == 0) press(kEsc);  // the podium
        return;
    }
    const hl::event_view& v = hl::view();
    g_seen.states |= 1 << v.loop_state;
    if (v.loop_state == hl::LOOP_BOARD) {
        if (++g_board_frames > 6) press(kUp);  // a few frames for the shot
        return;
    }
    g_board_frames = 0;
    if (v.loop_state != hl::LOOP_ATTEMPT) return;
    if (v.attempt_state == hl::ATTEMPT_CHOICE && v.prompt) {
        if (v.attempt == 0 && g_right_frames < 20) {
            press(kRight);
            ++g_right_frames;
        } else {
            press(kL);
        }
        return;
    }
    if (v.attempt_state == hl::ATTEMPT_LIFT && v.attempt == 1) {
        // no presses: long frames bring the clock to its limit without 900 frames of waiting
        plat::advance_virtual_clock(2500);
        return;
    }
    if (v.attempt_state == hl::ATTEMPT_LIFT) {
        press(kUp);
        if (g_frame % 8 == 0) press(kK);
        if (g_frame % 8 == 4) press(kL);
    }
    if (v.attempt == 0 && v.lift.frame >= hl::k_bar_up && g_seen.shots == 0) {
        press(kF12);
        ++g_seen.shots;
    }
}

void observe() {
    if (g_screen_loop == hl::Loophalterofilia) {
        const hl::event_view& v = hl::view();
        if (v.attempt == 0 && v.attempt_state == hl::ATTEMPT_LIFT) {
            g_seen.mark_before_good = MiVPartida.e[0].results[1];
            g_seen.weight_chosen = v.weight;
        }
        if (static_cast<int>(v.lift.frame) > g_seen.max_frame) g_seen.max_frame = static_cast<int>(v.lift.frame);
        const bool board = v.loop_state == hl::LOOP_BOARD;
        if (board && !g_seen.board_now) {
            ++g_seen.boards;
            g_seen.marks_at_board[v.attempt] = MiVPartida.e[0].results[v.attempt + 1];
            if (v.attempt == 0) {
                sys->request_screenshot();
                ++g_seen.shots;
            }
        }
        g_seen.board_now = board;
        if (v.loop_state == hl::LOOP_REACTION) g_seen.reaction = true;
    }
}

class WeightliftingFlow : public event_test::EventFramework {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_seen = seen{};
        g_frame = g_right_frames = g_board_frames = 0;
        event_inits[27] = init_with_known_marks;
        Arcade_Genera_Partida();
        participants = 8;
        saved_record_ = world_records_men[27];
        saved_weights_[0] = start_weights[0], saved_weights_[1] = start_weights[1], saved_weights_[2] = start_weights[2];
        std::snprintf(sys->screenshot_dir, sizeof sys->screenshot_dir, "%s", ".");
    }
    void TearDown() override {
        world_records_men[27] = saved_record_;
        for (int k = 0; k < 3; ++k) start_weights[k] = saved_weights_[k];
        EventFramework::TearDown();
    }
    void keep_screenshots() const {
        const std::string out = VELMORA_BINARY_DIR "/test-output/weightlifting";
        std::filesystem::create_directories(out);
        for (const std::string& dir : {user_dir, std::string(".")})
            for (int i = 0; i < 10; ++i) {
                const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
                if (std::filesystem::exists(dir + "/" + name))
                    std::filesystem::copy_file(dir + "/" + name, out + "/" + name,
                                               std::filesystem::copy_options::overwrite_existing);
            }
    }
    float saved_record_ = 0;
    int32_t saved_weights_[3] = {};
};

TEST_F(WeightliftingFlow, CompetitionOnTheKeyboardThroughTheResults) {
    game_mode = 0;
    event_mode = 1;
    current_event = 27;
    team_sex = 0;
    world_records_men[27] = 400.0f;  // out of reach: no record ceremony
    const int frames = event_test::run_from_launch(final_init, 3200, drive, observe);
    keep_screenshots();
    std::printf("frames %d\n", frames);
    ASSERT_LT(frames, 3200) << "the event waited for a frame that never came";
    ASSERT_TRUE(g_seen.final_reached);
    const team_record& me = MiVPartida.e[0];
    // attempt 1: 20 frames of Right from 232, lifted; the mark only once the lift is good
    EXPECT_EQ(g_seen.weight_chosen, 252);
    EXPECT_EQ(g_seen.mark_before_good, 0.0f);
    EXPECT_EQ(me.results[1], 252.0f);
    EXPECT_EQ(g_seen.marks_at_board[0], 252.0f);
    // attempt 2: no presses, failed on the clock; attempt 3: the previous weight, lifted
    EXPECT_EQ(me.results[2], 0.0f);
    EXPECT_EQ(me.results[3], 252.0f);
    EXPECT_EQ(g_seen.boards, 3);
    EXPECT_GE(g_seen.max_frame, hl::k_crash_frame) << "the bar was dropped";
    EXPECT_TRUE(g_seen.reaction) << "first place earns the won reaction";
    EXPECT_TRUE(g_seen.results_screen);
    EXPECT_TRUE(logged("Estadio 11")) << "the lifting hall";
    EXPECT_TRUE(logged("halterofilia intento 1 peso 252 valido"));
    EXPECT_TRUE(logged("halterofilia intento 2 peso 252 nulo"));
    EXPECT_TRUE(logged("halterofilia intento 3 peso 252 valido"));
    EXPECT_TRUE(logged("RetornaPrueba END") || logged("RetornaPrueba INIT"));
    for (int s : {hl::LOOP_ATTEMPT, hl::LOOP_BOARD, hl::LOOP_REACTION}) EXPECT_TRUE(g_seen.states & (1 << s)) << s;
}

}  // namespace

namespace {

// The lifter's clip and the barbell of the data set: equal lengths, long
// enough for the drop, and the bar in the lifter's hands through the lift,
// on the platform before the grip and after the crash.
class WeightliftingData : public event_test::EventFramework {};

TEST_F(WeightliftingData, TheBarFollowsTheHandsThroughTheLift) {
    pack archive("haltero.dat");
    animlib lib;
    ASSERT_GE(lib.load_base("Haltero1.o3d", &archive), 0);
    const int row = lib.add_anim("Haltero1.o3d", &archive, 1);
    ASSERT_GE(row, 0);
    const animlib::animation* a = lib.get(row);
    ASSERT_NE(a, nullptr);
    EXPECT_GE(a->frame_count, 331.0f);
    pack models("models\\hombre1.dat");
    complex2 lifter("alta.o3d", &models, 10);
    lifter.set_animlib(&lib);
    lifter.set_anim(row, 0);
    complex2 bar("pesasani.o3d", &archive, 10);
    EXPECT_EQ(bar.frame_count(), a->frame_count) << "lifter and barbell play the same frames";
    const int right = lifter.get_subobj_index("MANOD"), left = lifter.get_subobj_index("MANOI");
    ASSERT_GE(right, 0);
    ASSERT_GE(left, 0);
    for (int f = hl::k_run_up_end; f <= hl::k_phases[2].to; f += 7) {
        float rx, ry, rz, lx, ly, lz, bx, by, bz;
        lifter.get_subobj_world(right, static_cast<float>(f), &rx, &ry, &rz);
        lifter.get_subobj_world(left, static_cast<float>(f), &lx, &ly, &lz);
        bar.get_subobj_world(0, static_cast<float>(f), &bx, &by, &bz);
        const float dx = bx - (rx + lx) / 2, dy = by - (ry + ly) / 2, dz = bz - (rz + lz) / 2;
        EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 5.0f) << "frame " << f;
    }
    for (int f : {0, hl::k_crash_frame, static_cast<int>(a->frame_count) - 1}) {
        float bx, by, bz;
        bar.get_subobj_world(0, static_cast<float>(f), &bx, &by, &bz);
        EXPECT_NEAR(by, 23.0f, 0.5f) << "the plates rest on the platform at frame " << f;
    }
    // the bar is overhead while the lift counts
    float bx, by, bz;
    bar.get_subobj_world(0, static_cast<float>(hl::k_bar_up), &bx, &by, &bz);
    EXPECT_GT(by, 190.0f);
}

}  // namespace

namespace {

// Split screen, both turns: player one on the mouse setting (the mouse to
// the right raises the weight, the right button confirms; the left button
// held lifts while the needle is green and the right button passes the
// pauses), player two on his own keys (D raises, G confirms, F and G
// alternately lift, W passes the pauses). The first lift counts; an Esc in
// the second lift ends the turn and books nothing for it. No board, no
// replay in either turn.
struct lift_turn {
    int turno, control;
};
lift_turn g_lift_turn;
int g_turn_frame = 0;
int g_max_attempt = -1;
bool g_board_seen = false;

void drive_lift_turn() {
    plat::input_reset();
    plat::input_on_mouse_button(0, false);
    plat::input_on_mouse_button(1, false);
    if (g_screen_loop != hl::Loophalterofilia) return;
    ++g_turn_frame;
    const hl::event_view& v = hl::view();
    // fifteen frames in sixteen run late and are not drawn (the lift's clock
    // then runs at twice its pace: a good lift still takes under half its 30 s)
    if (sys->frame_time > 0 && g_turn_frame % 16 != 0)
        plat::advance_virtual_clock(static_cast<uint32_t>(sys->frame_time));
    if (v.attempt > g_max_attempt) g_max_attempt = v.attempt;
    g_board_seen |= v.loop_state == hl::LOOP_BOARD;
    if (v.loop_state != hl::LOOP_ATTEMPT) return;
    const bool mouse = g_lift_turn.control == 0;
    if (v.attempt_state == hl::ATTEMPT_CHOICE && v.prompt) {
        if (v.attempt == 0 && v.weight < 240) {
            if (mouse)
                plat::input_on_mouse_motion(60, 0);
            else
                press(cfg_keys_two[0]);
        } else if (mouse) {
            plat::input_on_mouse_button(1, true);
        } else {
            press(cfg_keys_two[3]);
        }
        return;
    }
    if (v.attempt_state != hl::ATTEMPT_LIFT) return;
    if (v.attempt == 1 && v.lift.frame > 120) {
        press(kEsc);
        return;
    }
    if (mouse) {
        plat::input_on_mouse_button(0, true);
        plat::input_on_mouse_button(1, true);
    } else {
        press(cfg_keys_two[4]);
        if (g_turn_frame % 8 == 0) press(cfg_keys_two[2]);
        if (g_turn_frame % 8 == 4) press(cfg_keys_two[3]);
    }
}

TEST_F(WeightliftingFlow, SplitTurnsOnTheMouseAndPlayerTwosKeys) {
    game_mode = 0;
    event_mode = 1;
    current_event = 27;
    team_sex = 0;
    split_mode = 1;
    event_inits[27] = hl::Inithalterofilia;
    const int32_t two[5] = {0x20, 0x1E, 0x21, 0x22, 0x11};  // D, A, F, G, W
    for (int k = 0; k < 5; ++k) cfg_keys_two[k] = two[k];
    for (const lift_turn& c : {lift_turn{0, 0}, lift_turn{1, 1}}) {
        SCOPED_TRACE(c.turno);
        g_lift_turn = c;
        g_turn_frame = 0;
        g_max_attempt = -1;
        g_board_seen = false;
        bTurno = c.turno;
        iControl = c.control;
        juego_abortado = 0;
        start_weights[0] = 220, start_weights[1] = 221, start_weights[2] = 222;
        const int before = static_cast<int>(log().size());
        bool started = false;
        const int frames = event_test::run_from_launch(
            final_init, 1500, drive_lift_turn, [&] { started |= g_screen_loop == hl::Loophalterofilia; },
            [&] { return started && g_screen_loop != hl::Loophalterofilia; });
        EXPECT_LT(frames, 1500);
        const std::string turn_log = log().substr(static_cast<size_t>(before));
        // the weight raised from 220 to 240 (and the frame or two of the key's lag), then lifted
        const size_t at = turn_log.find("halterofilia intento 1 peso ");
        ASSERT_NE(at, std::string::npos);
        const std::string line = turn_log.substr(at, turn_log.find('\n', at) - at);
        const int weight = std::atoi(line.c_str() + std::strlen("halterofilia intento 1 peso "));
        EXPECT_GE(weight, 240) << line;
        EXPECT_LE(weight, 246) << line;
        EXPECT_NE(line.find("valido"), std::string::npos) << line;
        EXPECT_EQ(turn_log.find("halterofilia intento 2"), std::string::npos) << "the abandoned lift books nothing";
        EXPECT_EQ(turn_log.find("grabada repeticion"), std::string::npos) << "no replay in split screen";
        EXPECT_FALSE(g_board_seen) << "no board in split screen";
        EXPECT_EQ(g_max_attempt, 1);
        EXPECT_EQ(juego_abortado, 1) << "an Esc in split screen abandons the series";
        // the turn stopped in the screen after the event: that screen's End frees it
        if (g_screen_end) g_screen_end();
        g_screen_end = no_op;
    }
    juego_abortado = 0;
    split_mode = bTurno = 0;
    iControl = 1;
}

}  // namespace
