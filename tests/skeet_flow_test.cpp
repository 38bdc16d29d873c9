// Skeet played headless from pon_prueba in a competition of eight teams, on
// the keyboard setting: a scripted player holds Up about a third of a
// second for each clay (once too long: a miss) through three series, the
// standings after each, the won reaction, the podium and the results
// screen, all within a frame budget; then the first saved replay watched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <filesystem>
#include <string>

#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "event_fixture.h"
#include "events/attempts/skeet.h"
#include "events/common/event_launch.h"
#include "events/common/replay_file.h"
#include "frontend/generation.h"
#include "frontend/results_saltos.h"
#include "game/config.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace {

namespace tp = tiroplato;
constexpr int kEsc = 0x01, kEnter = 0x1C, kUp = 0x48;

// What the driver, the observer and the closing screen note during a run, for the test to check
// afterwards. misses_wanted is the exception: it is an order to the driver, the number of clays
// still to be held too long.
struct seen {
    bool final_reached = false;
    bool results_screen = false;
    int results_frames = 0;
    // Bit set indexed by loop_state, so a state seen for a single frame still counts.
    int states = 0;
    int boards = 0;
    bool board_now = false;
    // Starts at -1, a value no booked mark takes here, so a board that never opened cannot pass
    // for a series of zero.
    float marks_at_board[3] = {-1, -1, -1};
    int hits_at_board[3] = {-1, -1, -1};
    int red_sight_frames = 0;
    int misses_wanted = 1;
    bool reaction = false;
    int shots = 0;
};
seen g_seen;
int g_frame = 0;
int g_board_frames = 0;
float g_hold_to = 4.5f;  // 9 counted frames of 0.5

int final_loop() { return 1; }
// Stands in as the screen after the event: reaching it proves the event handed control on, and
// g_quit then ends the run.
int final_init() {
    g_seen.final_reached = true;
    g_screen_loop = final_loop;
    g_screen_end = no_op;
    g_quit = 1;
    return 1;
}

// Gives the seven rivals running totals of 2, 4 and 6 just before the real init runs. The player's
// 15, 29 and 44 then lead after each series, which the won reaction and the saved replay depend
// on.
int init_with_known_marks() {
    for (int i = 1; i < 8; ++i) {
        MiVPartida.e[i].results[1] = 2;
        MiVPartida.e[i].results[2] = 4;
        MiVPartida.e[i].results[3] = 6;
    }
    return tp::Inittiroplato();
}

void press(int code) { plat::input_on_key(code, true); }

// Feeds one frame of input, chosen by the screen in charge. Input is cleared first, so a press
// lasts one frame and a hold is the same key pressed again on each frame.
void drive() {
    ++g_frame;
    plat::input_reset();
    iControl = 1;
    // The last of the five is the fire control; the holds below work only while it is bound to the
    // key they press.
    const int32_t keys[5] = {0x4D, 0x4B, 0x25, 0x26, kUp};
    for (int k = 0; k < 5; ++k) cfg_keys_one[k] = keys[k];
    if (g_screen_loop == Loop_ResSaltos) {
        g_seen.results_screen = true;
        if (!g_screen_ready) return;
        // Enter goes down on the eighth ready frame alone, so the screen has been up for a while
        // before it is left.
        if (++g_seen.results_frames == 8) press(kEnter);
        return;
    }
    if (g_screen_loop != tp::loopprincipal) {
        if (g_frame % 4 == 0) press(kEsc);  // the podium
        return;
    }
    const tp::event_view& v = tp::view();
    g_seen.states |= 1 << v.loop_state;
    // seven frames in eight run late and are not drawn: the rules run every frame
    if (g_frame % 8 != 0 && v.loop_state == tp::LOOP_ATTEMPT && sys->frame_time > 0)
        plat::advance_virtual_clock(static_cast<uint32_t>(sys->frame_time));
    if (v.loop_state == tp::LOOP_BOARD) {
        // The board stays up for six frames before Up is pressed from the seventh on.
        if (++g_board_frames > 6) press(kUp);
        return;
    }
    g_board_frames = 0;
    if (v.loop_state != tp::LOOP_ATTEMPT || v.series_step != tp::SERIES_SHOOT) return;
    // one hold a clay: let go once the charge reaches the hold's length
    if (v.charge == 0) g_hold_to = g_seen.misses_wanted > 0 && v.attempt == 1 && v.hits >= 3 ? 6.0f : 4.5f;
    if (v.charge < g_hold_to) {
        press(kUp);
    } else if (g_hold_to > 5.9f) {
        // Counted when the long hold is let go. Should the charge stay up for another frame this
        // may drop below zero, which is harmless because the choice above tests for more than
        // zero.
        --g_seen.misses_wanted;
    }
}

void observe() {
    if (g_screen_loop != tp::loopprincipal) return;
    const tp::event_view& v = tp::view();
    if (v.sight_red) ++g_seen.red_sight_frames;
    const bool board = v.loop_state == tp::LOOP_BOARD;
    // Acts on the board's first frame only, so the marks noted are those already booked when the
    // standings appear. attempt counts from 0 while the booked results start at index 1.
    if (board && !g_seen.board_now) {
        ++g_seen.boards;
        g_seen.marks_at_board[v.attempt] = MiVPartida.e[0].results[v.attempt + 1];
        g_seen.hits_at_board[v.attempt] = v.hits;
        if (v.attempt == 0) sys->request_screenshot();
    }
    if (v.loop_state == tp::LOOP_ATTEMPT && v.attempt == 0 && v.sight_red && g_seen.shots == 0) {
        sys->request_screenshot();
        ++g_seen.shots;
    }
    g_seen.board_now = board;
    if (v.loop_state == tp::LOOP_REACTION) g_seen.reaction = true;
}

class SkeetFlow : public event_test::EventFramework {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_seen = seen{};
        g_frame = g_board_frames = 0;
        event_inits[29] = init_with_known_marks;
        Arcade_Genera_Partida();
        participants = 8;
        std::snprintf(sys->screenshot_dir, sizeof sys->screenshot_dir, "%s", ".");
    }
    // Copies whichever of SHOOT0.BMP to SHOOT9.BMP exist in the user directory or the working one;
    // for a name found in both, the working directory's copy wins.
    void keep_screenshots() const {
        const std::string out = VELMORA_BINARY_DIR "/test-output/skeet";
        std::filesystem::create_directories(out);
        for (const std::string& dir : {user_dir, std::string(".")})
            for (int i = 0; i < 10; ++i) {
                const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
                if (std::filesystem::exists(dir + "/" + name))
                    std::filesystem::copy_file(dir + "/" + name, out + "/" + name,
                                               std::filesystem::copy_options::overwrite_existing);
            }
    }
};

TEST_F(SkeetFlow, CompetitionOnTheKeyboardThroughTheResults) {
    game_mode = 0;
    event_mode = 1;
    current_event = 29;
    team_sex = 0;
    const int frames = event_test::run_from_launch(final_init, 4000, drive, observe);
    // Comes before the assertions, so a failed run leaves its pictures too.
    keep_screenshots();
    std::printf("frames %d\n", frames);
    ASSERT_LT(frames, 4000) << "the event waited for a frame that never came";
    ASSERT_TRUE(g_seen.final_reached);
    const team_record& me = MiVPartida.e[0];
    // running totals of the counted hits
    EXPECT_EQ(g_seen.hits_at_board[0], 15);
    EXPECT_EQ(g_seen.hits_at_board[1], 14) << "one hold too long misses";
    EXPECT_EQ(g_seen.hits_at_board[2], 15);
    EXPECT_EQ(me.results[1], 15.0f);
    EXPECT_EQ(me.results[2], 29.0f);
    EXPECT_EQ(me.results[3], 44.0f);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(g_seen.marks_at_board[k], me.results[k + 1]);
    EXPECT_EQ(g_seen.boards, 3);
    EXPECT_GT(g_seen.red_sight_frames, 30) << "the sight turned red in the hit window";
    EXPECT_TRUE(g_seen.reaction) << "first place earns the won reaction";
    EXPECT_TRUE(g_seen.results_screen);
    EXPECT_TRUE(logged("Estadio 13")) << "the skeet range";
    EXPECT_TRUE(logged("tiroplato intento 1 platos 15 total 15"));
    EXPECT_TRUE(logged("tiroplato intento 2 platos 14 total 29"));
    EXPECT_TRUE(logged("tiroplato intento 3 platos 15 total 44"));
    EXPECT_TRUE(logged("grabada repeticion")) << "a leading series is saved";
    for (int s : {tp::LOOP_ATTEMPT, tp::LOOP_BOARD, tp::LOOP_REACTION}) EXPECT_TRUE(g_seen.states & (1 << s)) << s;

    // the first series' replay: its title, header and records as laid out on disk
    std::ifstream in(user_dir + "/rep/rep00000.sav", std::ios::binary);
    ASSERT_TRUE(in) << "the leading first series was saved";
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Must hold before the fixed offsets below are read, as indexing past the vector's end is
    // undefined.
    ASSERT_GT(file.size(), 28396u);
    // Copies the bytes out because a record field need not be aligned for a direct int32_t read.
    auto i32 = [&file](size_t at) {
        int32_t v;
        std::memcpy(&v, &file[at], 4);
        return v;
    };
    const std::string title(reinterpret_cast<const char*>(file.data()));
    EXPECT_EQ(title, "TIRO AL PLATO/" + std::string(me.name).substr(0, 20) + "/15 Ptos");
    // The longest title here is 14 + 20 + 8 = 42 characters, the name being cut at 20.
    EXPECT_LE(title.size(), 49u);
    EXPECT_EQ(i32(52), 29);
    const int n = i32(56);
    EXPECT_GT(n, 180) << "the aim and the series were recorded";
    EXPECT_EQ(i32(60), 13);
    // 48 bytes a record after the fixed part: 200 records would make 28396 + 9600 = 37996 bytes.
    // The loop below relies on this to stay inside the file.
    ASSERT_EQ(file.size(), 28396u + static_cast<size_t>(n) * 48u);
    int shown_bursts = 0;
    for (int r = 0; r < n; ++r) {
        const uint8_t* rec = &file[28396 + static_cast<size_t>(r) * 48];
        for (int c = 0; c < 2; ++c) {
            // A record is 8 bytes and then two clays of 20, at offsets 8 and 28. In a clay the
            // burst is at byte 12, with -1 for none, and the last three bytes must be zero.
            const uint8_t* clay = rec + 8 + 20 * c;
            EXPECT_EQ(clay[17] | clay[18] | clay[19], 0) << "record " << r << " clay " << c;
            int32_t burst;
            std::memcpy(&burst, clay + 12, 4);
            EXPECT_GE(burst, -1);
            EXPECT_LT(burst, 13);
            shown_bursts += burst >= 0;
        }
    }
    EXPECT_GT(shown_bursts, 15 * 5) << "each hit shows its burst for several records";
}

// Split screen, both turns: player one on the mouse setting (the right
// button), player two on the keyboard setting on his own keys (W). Neither
// turn shows the board or saves a replay; the event ends after the third
// series and books the turn's totals in the played row.
struct turn_case {
    int turno, control;
};
turn_case g_turn;
int g_turn_hits = 0;

void drive_turn() {
    plat::input_reset();
    plat::input_on_mouse_button(1, false);
    if (g_screen_loop != tp::loopprincipal) return;
    const tp::event_view& v = tp::view();
    g_seen.states |= 1 << v.loop_state;
    if (sys->frame_time > 0 && g_frame++ % 16 != 0)
        plat::advance_virtual_clock(static_cast<uint32_t>(sys->frame_time));
    // Letting go at 4.5 lies inside the hit window, so all fifteen clays of a series fall.
    if (v.loop_state != tp::LOOP_ATTEMPT || v.series_step != tp::SERIES_SHOOT || v.charge >= 4.5f) return;
    if (g_turn.control == 0)
        plat::input_on_mouse_button(1, true);
    else
        press(cfg_keys_two[4]);
}

TEST_F(SkeetFlow, SplitTurnsOnTheirOwnControls) {
    game_mode = 0;
    event_mode = 1;
    current_event = 29;
    split_mode = 1;
    // Replaces the init set by SetUp, so the rivals get no preset marks here.
    event_inits[29] = tp::Inittiroplato;
    const int32_t two[5] = {0x20, 0x1E, 0x21, 0x22, 0x11};  // D, A, F, G, W
    for (int k = 0; k < 5; ++k) cfg_keys_two[k] = two[k];
    for (const turn_case& c : {turn_case{0, 0}, turn_case{1, 1}}) {
        SCOPED_TRACE(c.turno);
        g_turn = c;
        g_seen = seen{};
        g_frame = 0;
        bTurno = c.turno;
        iControl = c.control;
        // Totals run on from series to series, so the second turn must not start with the first
        // one's marks in the row.
        for (int k = 1; k <= 3; ++k) MiVPartida.e[0].results[k] = 0;
        // Remembers where the log ends, so the searches below see this turn's lines only.
        const int before = static_cast<int>(log().size());
        // Needed by the stop condition: before the event's loop is first seen, another loop in
        // charge means it has not begun, not that it is over.
        bool started = false;
        const int frames = event_test::run_from_launch(
            final_init, 2600, drive_turn, [&] { started |= g_screen_loop == tp::loopprincipal; },
            [&] { return started && g_screen_loop != tp::loopprincipal; });
        EXPECT_LT(frames, 2600);
        const std::string turn_log = log().substr(static_cast<size_t>(before));
        EXPECT_NE(turn_log.find("tiroplato intento 3 platos 15 total 45"), std::string::npos) << "every clay hit";
        EXPECT_EQ(turn_log.find("grabada repeticion"), std::string::npos) << "no replay in split screen";
        EXPECT_FALSE(g_seen.states & (1 << tp::LOOP_BOARD)) << "no board in split screen";
        EXPECT_FALSE(g_seen.states & (1 << tp::LOOP_REACTION));
        // the turn stopped in the screen after the event: that screen's End frees it
        if (g_screen_end) g_screen_end();
        // Keeps the End just called from being run a second time through the pointer.
        g_screen_end = no_op;
    }
    // These are globals, so they are put back for whichever test runs next.
    split_mode = bTurno = 0;
    iControl = 1;
}

}  // namespace
