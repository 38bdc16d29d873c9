// Weightlifting played headless from pon_prueba in a competition of eight
// teams, on the keyboard setting: a scripted player raises the weight at the
// first prompt, taps K and L alternately with Up held through the lift, lets
// the second attempt fail on the clock and lifts the third. The standings
// after each attempt, the reaction, the podium and the results screen, all
// within a frame budget.
#include <gtest/gtest.h>

#include <cmath>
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
