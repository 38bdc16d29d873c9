// The two-player pages on the generated data set: the mode page's choice,
// the split-screen setup (countries, names, boxes), the series with stand-in
// events, and the whole road from the main menu through a split-screen 100 m
// and a long jump by turns back to the setup page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/common/menu_session.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "engine/scene/complex2.h"
#include "freeplay_fixture.h"
#include "frontend/results_saltos.h"
#include "frontend/two_players.h"
#include "game/config.h"
#include "events/races/sprint.h"
#include "frontend/race_results.h"
#include "platform/input_scancodes.h"

namespace {

using test::FreePlayFixture;

int fake_lobby_init() {
    g_screen_loop = [] { return 1; };
    g_screen_end = [] {};
    return 1;
}

// What the stand-in events saw at their launches.
struct launch {
    // Copies of current_event and bTurno taken at the launch, since both globals move on as the
    // series runs.
    int event, turn;
};
// In launch order, emptied before each test and again before each series case.
std::vector<launch> g_launched;

// Ends the event in its first frame. For an attempt event bTurno goes from 0 to 1 after the first
// launch and back to 0 after the second, which is how the series can tell the two turns apart. A
// race leaves it alone.
int fake_event_loop() {
    // The field results screen's count of the turns, as it keeps it.
    if (event_is_attempt(current_event)) bTurno = bTurno == 0 ? 1 : 0;
    reopen_menu_then(return_screen);
    return 0;
}
void fake_event_end() {}
// One function stands in for several events, because current_event tells which one was launched.
// The launch is noted here, before the loop has a chance to change bTurno.
int fake_event_init() {
    g_launched.push_back({current_event, bTurno});
    g_screen_loop = fake_event_loop;
    g_screen_end = fake_event_end;
    return 1;
}

class TwoPlayers : public FreePlayFixture {
protected:
    // The screens and series steps the log went through, for a failure.
    std::string screens_in_log() const {
        std::string out, l = log();
        size_t at = 0;
        while (at < l.size()) {
            size_t end = l.find('\n', at);
            // A last line without a line break is still taken. at then ends up past the size,
            // which stops the loop.
            if (end == std::string::npos) end = l.size();
            const std::string line = l.substr(at, end - at);
            if (line.find("Init") != std::string::npos || line.find("Split") != std::string::npos ||
                line.find("Retorna") != std::string::npos || line.find("bTurno") != std::string::npos)
                out += line + "\n";
            at = end + 1;
        }
        // Keeps the last 3000 characters, as the steps nearest the failure come at the end. The
        // first line kept may be cut in its middle.
        return out.size() > 3000 ? out.substr(out.size() - 3000) : out;
    }
    // Game mode 3 is the two-player entry that the main menu reaches after three clicks on its
    // right arrow. The kept values are read before a test can change them.
    void SetUp() override {
        FreePlayFixture::SetUp();
        game_mode = 3;
        g_launched.clear();
        kept_kind_ = two_player_kind;
        kept_lobby_ = multiplayer_page;
        kept_figures_ = iFigurantes;
    }
    // Runs after a failed ASSERT too, so a test that stops half way does not leave its choices to
    // the next one. Player two goes back to country 1, which the country test expects when its
    // page opens.
    void TearDown() override {
        two_player_kind = kept_kind_;
        multiplayer_page = kept_lobby_;
        iFigurantes = kept_figures_;
        split_mode = bTurno = 0;
        team_country_p2 = 1;
        FreePlayFixture::TearDown();
    }
    using int_fn_ptr = int (*)();
    // Comparing the loop shows that the page itself is running and that its init did not hand over
    // to another screen. A failed ASSERT leaves only this helper; the calling test goes on.
    void open_page(screen_init_fn init, int_fn_ptr loop) {
        GOpenMenu();
        open(init);
        ASSERT_EQ(g_screen_loop, loop);
        ASSERT_TRUE(settle());
    }
    static void click_on(const widget* w) {
        ASSERT_NE(w, nullptr);
        click_at((w->x0 + w->x1) / 2, (w->y0 + w->y1) / 2);
    }
    int32_t kept_kind_ = 0, kept_figures_ = 0;
    screen_init_fn kept_lobby_ = nullptr;
};

TEST_F(TwoPlayers, ModePageArrowsPickTheKindAndItSurvivesAVisit) {
    // Gives the network choice somewhere to go without starting a real lobby.
    multiplayer_page = fake_lobby_init;
    two_player_kind = 0;
    open_page(Init_ModoJuego, Loop_ModoJuego);
    EXPECT_STREQ(g_window->track_name(), "musica\\menus.mp3");
    EXPECT_EQ(two_player_widgets().split_picture->get_state(), ST_SELECTED);
    EXPECT_EQ(two_player_widgets().network_picture->get_state(), ST_NORMAL);
    // The right arrow and Enter in one frame: the choice, then the lobby.
    move_to((two_player_widgets().right->x0 + two_player_widgets().right->x1) / 2,
            (two_player_widgets().right->y0 + two_player_widgets().right->y1) / 2);
    // Both inputs go in before the single step, so the same frame sees them. They are released
    // before the next steps, so neither counts as held afterwards.
    plat::input_on_mouse_button(0, true);
    plat::input_on_key(KEY_ENTER, true);
    step();
    plat::input_on_mouse_button(0, false);
    plat::input_on_key(KEY_ENTER, false);
    step(2);
    // A 0 here would mean that Enter had left the page before the arrow's click was taken.
    EXPECT_EQ(two_player_kind, 1);
    EXPECT_NE(log().find("End_ModoJuego"), std::string::npos);
    end_running_screen();
    GEndMenu();

    // Back on the page: the network picture is the lit one; the left arrow
    // and Enter go to the split setup.
    open_page(Init_ModoJuego, Loop_ModoJuego);
    EXPECT_EQ(two_player_widgets().network_picture->get_state(), ST_SELECTED);
    EXPECT_EQ(two_player_widgets().split_picture->get_state(), ST_NORMAL);
    click_widget(two_player_widgets().left);
    EXPECT_EQ(two_player_kind, 0);
    EXPECT_EQ(two_player_widgets().split_picture->get_state(), ST_SELECTED);
    key(KEY_ENTER);
    step(2);
    EXPECT_EQ(g_screen_loop, Loop_Split);
    end_running_screen();
    GEndMenu();

    // Esc goes back to the main menu.
    open_page(Init_ModoJuego, Loop_ModoJuego);
    key(KEY_ESC);
    step(2);
    EXPECT_EQ(g_screen_loop, Loop_MainMenu);
    end_running_screen();
    GEndMenu();
}

// Countries run from 0 to 9 and wrap at both ends, and a step that lands on the other player's
// country goes one further. Player one at 8 going right meets player two at 9, and the step after
// that wraps to 0.
TEST_F(TwoPlayers, CountryArrowsSkipTheOtherPlayersCountry) {
    struct country_case {
        const char* what;
        int player, dir, p1, p2, want;
    } cases[] = {
        {"P1 right from 8 past P2 at 9", 0, +1, 8, 9, 0},
        {"P1 left from 0 past P2 at 9", 0, -1, 0, 9, 8},
        {"P1 right from 3", 0, +1, 3, 9, 4},
        {"P2 right from 9 past P1 at 0", 1, +1, 0, 9, 1},
        {"P2 left from 1 past P1 at 0", 1, -1, 0, 1, 9},
    };
    open_page(Init_Split, Loop_Split);
    EXPECT_EQ(team_country, 0);
    EXPECT_EQ(team_country_p2, 1);
    for (const country_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting countries are written straight into the globals, so one open page serves
        // all the cases.
        team_country = c.p1;
        team_country_p2 = c.p2;
        const split_view& v = split_widgets();
        click_widget(c.dir < 0 ? v.country_left[c.player] : v.country_right[c.player]);
        EXPECT_EQ(c.player == 0 ? team_country : team_country_p2, c.want);
        // The other player's country must stay where the case put it.
        EXPECT_EQ(c.player == 0 ? team_country_p2 : team_country, c.player == 0 ? c.p2 : c.p1);
        EXPECT_STREQ(v.code[0] ? country_initials[team_country] : "", country_initials[team_country]);
    }
    // Many steps either way: never the same country.
    for (int i = 0; i < 24; ++i) {
        const split_view& v = split_widgets();
        // The player alternates and every third click goes left: player one left, player two
        // right, player one right, player two left, and so on. Both directions are thus tried for
        // both players.
        click_widget(i % 3 == 0 ? v.country_left[i % 2] : v.country_right[i % 2]);
        ASSERT_NE(team_country, team_country_p2) << "step " << i;
        ASSERT_GE(team_country, 0);
        ASSERT_LT(team_country, 10);
    }
    click_widget(split_widgets().women);
    EXPECT_EQ(team_sex, 1);
    click_widget(split_widgets().men);
    EXPECT_EQ(team_sex, 0);
    end_running_screen();
    GEndMenu();
}

TEST_F(TwoPlayers, StartingWithNoBoxComesBackWithBothTeamsAsTheirPlayers) {
    open_page(Init_Split, Loop_Split);
    // Player one's name typed into its field.
    click_on(split_widgets().name[0]);
    // Eight backspaces match the eight characters of a default such as Player 2, the name the
    // untouched second field still gives below.
    for (int i = 0; i < 8; ++i) {  // over the default name; a held key repeats slowly
        type("\b");
        step(14);
    }
    type("Ana\r");
    EXPECT_STREQ(split_player_names[0], "Ana");
    click_widget(split_widgets().country_right[1]);  // player two: country 2
    ASSERT_EQ(team_country_p2, 2);
    // Set to a known value so that the check after the start can show it came through unchanged.
    iFigurantes = 1;
    click_widget(split_widgets().next);
    step(3);
    EXPECT_EQ(g_screen_loop, Loop_Split) << "nothing to play: straight back";
    EXPECT_EQ(split_mode, 0);
    EXPECT_EQ(iFigurantes, 1);
    for (int t = 0; t < 2; ++t) {
        const team_record& team = MiVPartida.e[t];
        EXPECT_STREQ(team.p[0].name, t == 0 ? "Ana" : "Player 2");
        // Athletes 1 to 13 must be byte for byte the first one, so the whole record has to be
        // copied, not just the name.
        for (int k = 1; k < 14; ++k)
            EXPECT_EQ(std::memcmp(&team.p[k], &team.p[0], sizeof team.p[0]), 0) << "team " << t << " athlete " << k;
    }
    // The record counts countries from 1 while team_country_p2 counts from 0, so country 2 is
    // stored as 3.
    EXPECT_EQ(MiVPartida.e[1].p[0].nPais, 3) << "team 1 is player two's country";
    end_running_screen();
    GEndMenu();
}

// A box number is not an event number: box 15 launches event 5 and box 14 belongs to event 7. A
// race is expected once with turn 0, the long jump twice with turns 0 and 1.
TEST_F(TwoPlayers, TheSeriesRunsRacesOnceAndTurnsEventsTwice) {
    struct series_case {
        const char* what;
        std::vector<int> boxes;
        std::vector<launch> want;
        bool missing_high_jump;
    } cases[] = {
        {"100 m and long jump", {0, 15}, {{0, 0}, {5, 0}, {5, 1}}, false},
        {"a turns event not in the game is passed over", {14, 15}, {{5, 0}, {5, 1}}, true},
    };
    for (const series_case& c : cases) {
        SCOPED_TRACE(c.what);
        test::saved_event_inits saved;
        event_inits[0] = fake_event_init;
        event_inits[5] = fake_event_init;
        // A null entry is how an event that is not in the game looks to the series.
        event_inits[7] = c.missing_high_jump ? nullptr : fake_event_init;
        // SetUp runs once for the test, not once for each case, so launches of the case before
        // would still be listed.
        g_launched.clear();
        open_page(Init_Split, Loop_Split);
        for (int b : c.boxes) click_widget(split_widgets().box[b]);
        for (int b : c.boxes) EXPECT_EQ(series_events[b], 1) << "box " << b;
        click_widget(split_widgets().next);
        // The limit of 40 frames turns a series that never returns into a failed check instead of
        // an endless loop.
        for (int n = 0; n < 40 && g_screen_loop != Loop_Split; ++n) step();
        ASSERT_EQ(g_screen_loop, Loop_Split);
        // Has to stop the case on a mismatch, because the loop below indexes g_launched by the
        // expected length.
        ASSERT_EQ(g_launched.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(g_launched[i].event, c.want[i].event) << "launch " << i;
            EXPECT_EQ(g_launched[i].turn, c.want[i].turn) << "launch " << i;
        }
        EXPECT_EQ(split_mode, 0);
        for (int32_t b : series_events) EXPECT_EQ(b, 0);
        end_running_screen();
        GEndMenu();
    }
}

// Two boxes are ticked and the game is abandoned one frame after the start. At most one launch may
// be noted, whether or not the first had happened by then.
TEST_F(TwoPlayers, AnAbandonedGameEndsTheSeries) {
    test::saved_event_inits saved;
    event_inits[0] = fake_event_init;
    open_page(Init_Split, Loop_Split);
    click_widget(split_widgets().box[0]);
    click_widget(split_widgets().box[1]);
    click_widget(split_widgets().next);
    step();
    juego_abortado = 1;  // as a departed player leaves it
    for (int n = 0; n < 40 && g_screen_loop != Loop_Split; ++n) step();
    ASSERT_EQ(g_screen_loop, Loop_Split);
    EXPECT_LE(g_launched.size(), 1u);
    EXPECT_EQ(split_mode, 0);
    juego_abortado = 0;
    end_running_screen();
    GEndMenu();
}

// One frame's keys for the split-screen road, chosen from what the screen
// shows now; released before the next frame.
struct split_driver {
    int frame = 0;
    // angle_hold counts the frames the angle key was pressed in the current attempt. Starting
    // prev_attempt at -1 makes the first attempt count as a new one.
    int angle_hold = 0, prev_attempt = -1;
    int results_frames = 0, race_results_frames = 0;
    int shots = 0;
    bool jump_shot = false;
    std::vector<uint8_t> down;
    // Each pressed key is remembered in down, so that release_all can let go of it at the start of
    // the next drive.
    void press(int scan) {
        plat::input_on_key(static_cast<uint8_t>(scan), true);
        down.push_back(static_cast<uint8_t>(scan));
    }
    void release_all() {
        for (uint8_t k : down) plat::input_on_key(k, false);
        down.clear();
    }
    // Called once before each frame. The keys of the last frame are released first, then the
    // branch for the running screen picks new ones; a screen with no branch gets none.
    void drive() {
        ++frame;
        release_all();
        if (g_screen_loop == Loopvelocidad) {
            const int phase = velocidad.race_phase;
            if (phase == PH_PRESENTATION && frame % 20 == 10) {
                press(cfg_keys_one[4]);  // on to the marks
            } else if (phase == PH_RUNNING && frame % 2 == 0) {
                // Keys 2 and 3 take turns on even frames and odd frames leave them up: frame 2
                // presses key 3, frame 4 key 2, frame 6 key 3. Both players get the same rhythm,
                // so both runners move.
                press(cfg_keys_one[2 + (frame / 2) % 2]);
                press(cfg_keys_two[2 + (frame / 2) % 2]);
            } else if (phase == PH_RUNNING && shots == 0 && race_state.step_count == 0 && frame % 2 == 1 &&
                       race_state.runner_body[0] && race_state.runner_body[0]->x > -4000.0f) {
                // Reached on odd frames only, so the picture key never shares a frame with the
                // running keys. The runner's body is tested for null before its position is read.
                press(plat::KEY_F12);  // both viewports mid-race
                ++shots;
            } else if (race_state.photo_finish_shown && frame % 10 == 0) {
                press(plat::KEY_SPACE);
            }
            return;
        }
        if (g_screen_loop == Loop_ResCarreras) {
            if (!g_screen_ready) return;
            ++race_results_frames;
            // Counts frames in which the page is ready, and is never reset. Enter is therefore
            // sent once in a driver's life, which fits a series with one race.
            if (race_results_frames == 8) press(KEY_ENTER);
            return;
        }
        if (g_screen_loop == Loop_ResSaltos) {
            if (!g_screen_ready) return;
            ++results_frames;
            // The picture is asked for on the fourth ready frame, well before Enter on the tenth
            // leaves the page.
            if (results_frames == 4) press(plat::KEY_F12);  // the merged table
            if (results_frames == 10) press(KEY_ENTER);
            return;
        }
        if (g_screen_loop != attempt_loop || !g_scene.athlete) return;
        // Turn 0 is played with player one's keys, any other turn with player two's.
        const int32_t* keys = bTurno ? cfg_keys_two : cfg_keys_one;
        // A new attempt gets its full 20 frames of the angle key again.
        if (g_attempt != prev_attempt) prev_attempt = g_attempt, angle_hold = 0;
        const int st = g_attempt_state;
        // The two running keys alternate every frame here, one released as the other goes down.
        if (st >= 3 && st <= 6) press(keys[2 + frame % 2]);
        if (st == 6 && g_scene.athlete->x > 1180.0f && angle_hold < 20) {
            press(keys[4]);
            ++angle_hold;
        }
        if (bTurno == 1 && g_attempt == 1 && st == 8 && !jump_shot) {
            press(plat::KEY_F12);  // player two's jump
            jump_shot = true;
        }
        // Pressed on even frames only, so the game sees a release between two presses.
        if ((st == 9 || st == 11) && frame % 2 == 0) press(keys[4]);
    }
};

// Low detail for a whole-event run, put back after it.
struct low_detail {
    // Initialised before the constructor's body runs, so it holds the old level and not the 0 set
    // there.
    int32_t kept = cfg_detail;
    low_detail() {
        cfg_detail = 0;
        apply_detail_level();
    }
    ~low_detail() {
        cfg_detail = kept;
        apply_detail_level();
    }
};

// What a series run saw.
struct series_seen {
    int frames = 0;
    bool raced_split = false, merged = false;
    // 0 means not read yet; play fills both from the race results page.
    float times[2] = {};
};

class SplitSeries : public TwoPlayers {
protected:
    // The setup page up: both names typed, both countries changed.
    void set_up_players() {
        for (int p = 0; p < 2; ++p) {
            click_on(split_widgets().name[p]);
            for (int i = 0; i < 8; ++i) {
                type("\b");
                step(14);
            }
            type(std::string(kNames[p]) + "\r");
            ASSERT_STREQ(split_player_names[p], kNames[p]);
        }
        // The order matters. Player one must leave country 0 first; with the clicks swapped,
        // player two going left from 1 would find 0 taken and end on 9.
        click_widget(split_widgets().country_right[0]);  // 0 -> 2 (past player two's 1)
        click_widget(split_widgets().country_left[1]);   // 1 -> 0
        EXPECT_EQ(team_country, 2);
        EXPECT_EQ(team_country_p2, 0);
    }
    // From the next icon until the series is back on the setup page.
    series_seen play(int budget, bool turns) {
        click_widget(split_widgets().next);
        split_driver d;
        series_seen seen;
        // A race series ends at the first frame back on the setup page. With turns the merged
        // table must have been seen as well, so a setup page before it does not end the run.
        for (; seen.frames < budget && !((!turns || seen.merged) && g_screen_loop == Loop_Split); ++seen.frames) {
            // The keys have to be down before the frame runs; what the frame led to is looked at
            // afterwards.
            d.drive();
            main_loop_iteration();
            if (g_screen_loop == Loopvelocidad && split_mode && n_play >= 2) seen.raced_split = true;
            if (g_screen_loop == Loop_ResCarreras && seen.times[0] == 0.0f) {
                seen.times[0] = MiVPartida.e[0].results[0];
                seen.times[1] = MiVPartida.e[1].results[0];
            }
            // bTurno is 0 or 1 during the players' turns, and 2 marks the results page that shows
            // both together.
            if (g_screen_loop == Loop_ResSaltos && bTurno == 2) seen.merged = true;
        }
        // The loop can end with keys still down, since drive releases them only at its next call.
        d.release_all();
        EXPECT_LT(seen.frames, budget) << "the series never came back to the setup page\n" << screens_in_log();
        EXPECT_TRUE(settle());
        EXPECT_EQ(split_mode, 0);
        EXPECT_EQ(bTurno, 0);
        return seen;
    }
    // Copies SHOOT0.BMP to SHOOT9.BMP out of the user folder under a prefix, so the two series do
    // not overwrite each other's pictures. Numbers that were not written are skipped, and a
    // repeated run replaces its old copies.
    void keep_shots(const std::string& prefix) const {
        const std::string out = VELMORA_BINARY_DIR "/test-output/split";
        std::filesystem::create_directories(out);
        for (int i = 0; i < 10; ++i) {
            const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
            if (std::filesystem::exists(user_dir + "/" + name))
                std::filesystem::copy_file(user_dir + "/" + name, out + "/" + prefix + "_" + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
    static constexpr const char* kNames[2] = {"ANA", "LUIS"};
    // As a member it lowers the detail before SetUp and puts it back after TearDown, so the whole
    // test runs at the low level.
    low_detail low_;
};

TEST_F(SplitSeries, FromTheMainMenuThroughASplitScreen100mAndBack) {
    // Undoes the 3 from SetUp, so that the three arrow clicks really have to bring the mode from 0
    // to 3.
    game_mode = 0;
    open(Init_MainMenu);
    ASSERT_TRUE(settle());
    for (int i = 0; i < 3; ++i) {  // the right arrow three times: two players
        click_at(460, 251);
        ASSERT_TRUE(settle());
    }
    ASSERT_EQ(game_mode, 3);
    click_at(330, 250);
    ASSERT_EQ(g_screen_loop, Loop_ModoJuego);
    ASSERT_TRUE(settle());
    // Fixes the choice to split screen whatever an earlier visit left, so Enter leads to the setup
    // page.
    two_player_kind = 0;
    key(KEY_ENTER);
    step(2);
    ASSERT_EQ(g_screen_loop, Loop_Split);
    ASSERT_TRUE(settle());
    set_up_players();
    click_widget(split_widgets().box[0]);
    step(2);
    key(plat::KEY_F12);  // the setup page

    const series_seen seen = play(1600, false);
    EXPECT_TRUE(seen.raced_split);
    // Both players timed, under their typed names.
    EXPECT_GT(seen.times[0], 5000.0f);
    // The limits are wide on purpose: they show that a finishing time was booked, while a time
    // never read would still be 0.
    EXPECT_GT(seen.times[1], 5000.0f);
    EXPECT_LT(seen.times[0], 20000.0f);
    EXPECT_LT(seen.times[1], 20000.0f);
    EXPECT_STREQ(MiVPartida.e[0].p[0].name, kNames[0]);
    EXPECT_STREQ(MiVPartida.e[1].p[0].name, kNames[1]);
    EXPECT_EQ(count_in_log("Split: casilla 0 prueba 0 bTurno 0"), 1);
    EXPECT_EQ(count_in_log("Init_ResCarreras"), 1);
    // Once on the way in from the mode page and once when the series returns.
    EXPECT_EQ(count_in_log("Init_Split"), 2) << "back on the setup page";
    keep_shots("race");
    end_running_screen();
    GEndMenu();
}

TEST_F(SplitSeries, TheLongJumpByTurnsEndsOnTheMergedTable) {
    open_page(Init_Split, Loop_Split);
    set_up_players();
    click_widget(split_widgets().box[15]);
    // Twice the frames of the race run, as the event is played once for each player.
    const series_seen seen = play(3200, true);
    EXPECT_TRUE(seen.merged);
    // Launched twice, player one first; the results page shown once.
    EXPECT_EQ(count_in_log("Split: casilla 15 prueba 5 bTurno 0"), 1);
    EXPECT_EQ(count_in_log("Split: casilla 15 prueba 5 bTurno 1"), 1);
    bool jumped[2] = {};
    for (int t = 0; t < 2; ++t)
        for (int k = 1; k <= 3; ++k) jumped[t] |= MiVPartida.e[t].results[k] > 0.0f;
    // One mark above zero among results 1 to 3 is enough, so a failed attempt does not fail the
    // test.
    EXPECT_TRUE(jumped[0]) << "player one's marks";
    EXPECT_TRUE(jumped[1]) << "player two's marks";
    // Both players and the computers ranked, places 1..n once each.
    std::vector<int> places;
    for (int i = 0; i < n_play; ++i) places.push_back(MiVPartida.e[i].place);
    std::sort(places.begin(), places.end());
    // After sorting, place i + 1 must stand at index i. Places 1 2 2 4 would fail at index 2,
    // which catches ties and gaps alike.
    for (int i = 0; i < n_play; ++i) EXPECT_EQ(places[i], i + 1);
    EXPECT_GE(n_play, 2);
    keep_shots("jump");
    end_running_screen();
    GEndMenu();
}

}  // namespace
