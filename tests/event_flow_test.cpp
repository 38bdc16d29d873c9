// A small event built on the framework and run headless through the whole
// road: a launch screen opens the menu session and calls pon_prueba; the
// event's Init loads a venue, a bank and the athlete's body with the loading
// bar; its Loop runs on the scripted run keys, cycles cameras, feeds the
// video board and records frames; at the end it writes the replay and calls
// RetornaPrueba; its End frees everything. Every run has a frame budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "datakit_util.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/scene/anim.h"
#include "engine/scene/complex2.h"
#include "event_fixture.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/common/effort.h"
#include "events/common/hud.h"
#include "events/common/menu_session.h"
#include "events/common/replay_file.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "game/config.h"
#include "frontend/generation.h"
#include "engine/menu/menu.h"
#include "frontend/race_results.h"
#include "frontend/results_saltos.h"
#include "platform/input.h"

namespace {

// Drives a made-up event through the real screen machinery and checks what it left behind. Control
// passes through the screen pointers: test_event_init creates g_ev and installs the loop and the
// End, the loop ends in finish_event, and test_event_end deletes g_ev before final_init raises
// g_quit. Since the event is gone by the time a test can look, every screen writes its findings to
// g_seen on the way. A test that runs twice must therefore put a fresh observed in g_seen before
// each run. The keys come from script, called inside the event's own loop, so they depend only on
// the frame number.
constexpr int kRecord = 36;
constexpr int kEsc = 0x01, kF1 = 0x3B, kF12 = 0x58, kRunA = 0x1E, kRunB = 0x1F;

// ---- what the test sees of a run ----
struct observed {
    int event_frame_time = 0, after_frame_time = 0;
    // The defaults differ because of how they are filled: the loop sets fonts_inside to true
    // itself before testing, so a run that skips the event leaves it false, while final_init only
    // ANDs into fonts_after, which has to start true.
    bool fonts_inside = false, fonts_after = true;
    bool final_reached = false;
    int frames = 0;
    int venue = -1;
    int objects_after = -1;
    bool samples_free = false;
    // Bit k is set once camera key k has been seen going down, so 15 means all four.
    int camera_modes_seen = 0;
    int menu_texture = -1;
    bool menu_closed_at_end = false;  // the event's End frees into its own renderer
    bool cursor_after = false;
};
observed g_seen;

// ---- the scripted input: which keys go down before frame n ----
int g_escape_at = -1;  // frame of Esc, -1 none
int g_shot_at = -1;    // frame of F12

// Resetting first releases last frame's keys, so a key is down for one frame unless it is pressed
// again. Odd and even frames alternate the two run keys, because a repeated key earns no speed. A
// camera key comes on frames ending in 5: frame 5 gives F1, 15 gives F2, 25 gives F3, 35 gives F4
// and 45 gives F1 again.
void script(int frame) {
    plat::input_reset();
    if (frame == g_escape_at) plat::input_on_key(kEsc, true);
    if (frame == g_shot_at) plat::input_on_key(kF12, true);
    if (frame % 10 == 5) plat::input_on_key(static_cast<uint8_t>(kF1 + (frame / 10) % 4), true);
    plat::input_on_key(frame % 2 ? kRunB : kRunA, true);
}

// ---- the test event ----
struct test_event {
    std::unique_ptr<pack> body_pack, clips_pack;
    std::unique_ptr<complex2> body;
    std::unique_ptr<animlib> clips;
    std::vector<uint8_t> frames;
    // Attempts count from 1 because they index results[1] to results[3]; results[0] holds the race
    // time.
    int frame = 0, attempt = 1, attempt_frame = 0;
    int camera_mode = 1;
    float x = 0, z = 0;
    bool race = false;
    std::vector<uint8_t> replay;
    int replay_frames = 0;
};
test_event* g_ev = nullptr;

const int k_camera_modes[4] = {1, 2, 18, 47};

void record_frame() {
    // The limit is in bytes, 1800 x 36 = 64800, and matches the 1800 frames that Init allows
    // read_replay. Past it the event runs on but records no more.
    if (g_ev->frames.size() >= 1800 * kRecord) return;
    uint8_t rec[kRecord] = {};
    // Four floats fill the first 16 bytes of the record; the other 20 stay zero from the
    // initializer, so the file holds no stray memory.
    const float v[4] = {g_ev->x, g_ev->z, runner_speed[pla_one], static_cast<float>(g_ev->camera_mode)};
    std::memcpy(rec, v, sizeof v);
    g_ev->frames.insert(g_ev->frames.end(), rec, rec + kRecord);
}

// Both flags must be final before this call: a replay or an aborted event goes back through
// RetornaPrueba without writing a file. No caller touches the event after it; each returns 0 at
// once.
void finish_event() {
    if (!replay_mode && !event_aborted) {
        char title[160];
        std::snprintf(title, sizeof title, "%s/%s/%.2f", "TEST", MiVPartida.e[0].p[0].name,
                      static_cast<double>(MiVPartida.e[0].results[1]));
        write_replay(title, current_event, g_estadio, g_ev->frames.data(),
                     static_cast<int>(g_ev->frames.size() / kRecord), kRecord);
    }
    RetornaPrueba();
}

int test_event_loop() {
    test_event& ev = *g_ev;
    // Sampled once on the first frame, when Init has finished, so it shows the frame time and the
    // six fonts the event really runs with.
    if (ev.frame == 0) {
        g_seen.event_frame_time = sys->frame_time;
        g_seen.fonts_inside = true;
        for (int f = 0; f < 6; ++f) g_seen.fonts_inside = g_seen.fonts_inside && sys->rend->font_at(f);
    }
    ++ev.frame;
    script(ev.frame);
    if (g_keys[kEsc]) {
        // Set before finish_event, which reads it to leave the replay unwritten. This frame has
        // been counted in ev.frame but is never recorded.
        event_aborted = 1;
        finish_event();
        return 0;
    }
    // Only the change from up to down counts, so holding F12 asks for one picture and not one per
    // frame.
    if (g_keys[kF12] && !g_keys_prev[kF12]) sys->request_screenshot();
    for (int k = 0; k < 4; ++k)
        if (g_keys[kF1 + k] && !g_keys_prev[kF1 + k]) {
            ev.camera_mode = k_camera_modes[k];
            g_seen.camera_modes_seen |= 1 << k;
        }
    // The order matters: the tap updates the speed, the speed moves the athlete, the camera is
    // placed on the moved body, and the record then stores that same position.
    speed_tap_player1();
    ev.x += runner_speed[pla_one] * 100.0f;
    ev.body->set_position(ev.x, 0, ev.z);
    place_camera(g_camera1, ev.camera_mode, ev.body.get());
    update_small_scoreboard("PRUEBA", MiVPartida.e[0].p[0].name);
    record_frame();
    if (ev.race) {
        // The course is 10000 units and the speed is capped at 1, or 100 units a frame, so a race
        // takes at least 100 frames. Finishing on frame 120 would give 120 x 1000 / 30 = 4000 ms.
        if (ev.x >= 2273.0f) {
            race_time = static_cast<float>(ev.frame) * 1000.0f / 30.0f;
            MiVPartida.e[0].results[0] = race_time * 10.0f;  // ten-thousandths
            MiVPartida.e[0].place = 1;
            finish_event();
            return 0;
        }
        return 1;
    }
    // three attempts of 60 frames; the mark follows from the speed reached
    if (++ev.attempt_frame == 60) {
        // The speed never passes its cap, so a mark cannot exceed 9.3. Sixty counted taps with
        // gain 0.1 would reach 1 - 0.9^60, about 0.998 of the cap, for a jump of about 9.28.
        MiVPartida.e[0].results[ev.attempt] = 9.3f * runner_speed[pla_one] / max_velocidad;
        ev.attempt_frame = 0;
        runner_speed[pla_one] = 0;
        ev.x = -5000;
        // Three attempts of 60 frames make 180 frames in all when nobody presses Esc.
        if (++ev.attempt > 3) {
            finish_event();
            return 0;
        }
    }
    return 1;
}

void test_event_end() {
    test_event* ev = g_ev;
    g_seen.frames = ev->frame;
    // The body was handed a bare pointer to the clips, so it goes first. Both go before the delete
    // below, which closes the archives they were loaded from.
    ev->body.reset();
    ev->clips.reset();
    if (ev->race)
        free_race_sounds();
    else
        free_jump_sounds();
    free_venue();
    delete ev;
    g_ev = nullptr;
    g_seen.menu_closed_at_end = g_menu_open == 0;
    // the menu session opens again only after this End: every sample is free now
    g_seen.samples_free = true;
    // One buffer still loaded in any slot turns the flag false, so this catches a bank that frees
    // only part of its samples.
    for (int s = 0; s < sound::slot_count; ++s) g_seen.samples_free = g_seen.samples_free && !g_sound->buffer(s);
}

int test_event_init() {
    g_ev = new test_event();
    test_event& ev = *g_ev;
    ev.race = event_is_race(current_event);
    replay_header h{};
    // The replay's header is read before the venue is opened, since it names the venue the event
    // was recorded in; a live event lets choose_venue decide.
    if (replay_mode) read_replay(replay_number, kRecord, 1800, &h, &ev.replay);
    open_loading_bar();
    draw_loading_bar(0.3f);
    if (replay_mode)
        set_venue(h.venue);
    else
        choose_venue();
    g_seen.venue = g_estadio;
    draw_loading_bar(0.6f);
    if (ev.race)
        load_race_sounds();
    else
        load_jump_sounds();
    athlete_record* a = competitor_athletes[0];
    ev.body_pack = std::make_unique<pack>(a->model);
    ev.body = std::make_unique<complex2>("alta.o3d", ev.body_pack.get(), 1);
    // This archive serves only the call below and closes when Init returns, while the body's and
    // the clips' archives are kept in the event.
    pack skins("models\\skins.dat");
    ev.body->set_texture(a->skin, &skins, 0, "skin1.bmp");
    ev.clips_pack = std::make_unique<pack>("100m.dat");
    ev.clips = std::make_unique<animlib>();
    ev.clips->load_base("estatico.o3d", ev.clips_pack.get());
    ev.clips->add_anim("correr.o3d", ev.clips_pack.get(), 0);
    ev.body->set_animlib(ev.clips.get());
    ev.body->set_anim(0, 0);
    draw_loading_bar(1.0f);
    close_loading_bar();
    reset_camera_follow();
    ev.x = ev.race ? 2273.0f - 10000.0f : -5000.0f;
    ev.z = -3911.0f - 123.0f;
    for (float& v : runner_speed) v = 0;
    max_velocidad = 1.0f;
    tap_armed_p1 = 0;
    load_effort_tuning(a->initials, ev.race ? "100M" : "LONGITUD");
    // Has to follow load_effort_tuning, which overwrites tap_gain with the value from the
    // country's file.
    tap_gain = 0.1f;  // the same taps for every country
    // the run keys of the script (the configuration is read again after each event)
    cfg_keys_one[2] = kRunA;
    cfg_keys_one[3] = kRunB;
    g_screen_loop = test_event_loop;
    g_screen_end = test_event_end;
    return 1;
}

// ---- the screens around it ----
int final_loop() { return 1; }
// Reads the state the event left before setting anything itself. Raising g_quit ends
// run_from_launch, so a run that returns less than its budget got here or was stopped by some
// other quit; the tests check final_reached to tell the two apart.
int final_init() {
    g_seen.final_reached = true;
    g_seen.after_frame_time = sys->frame_time;
    for (int f = 0; f < 6; ++f) g_seen.fonts_after = g_seen.fonts_after && !sys->rend->font_at(f);
    g_seen.objects_after = sys->object_count();
    g_seen.cursor_after = g_menu_open == 1 && g_cursor != nullptr;
    g_screen_loop = final_loop;
    g_screen_end = no_op;
    g_quit = 1;
    return 1;
}


class EventFlow : public event_test::EventFramework {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_seen = observed{};
        g_escape_at = g_shot_at = -1;
        // Row 5 exercises the attempts branch and row 0 the race branch; Init tells them apart
        // with event_is_race.
        event_inits[5] = test_event_init;
        event_inits[0] = test_event_init;
        cfg_keys_one[2] = kRunA;
        cfg_keys_one[3] = kRunB;
        Arcade_Genera_Partida();
        participants = 8;
        std::snprintf(sys->screenshot_dir, sizeof sys->screenshot_dir, "%s", ".");
    }
    std::string replay_file(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/rep/rep%05d.sav", n);
        return user_dir + name;
    }
    // The screens from the launch on; in the podium and the results a fresh
    // Esc ends them (each waits for one; the results once their curtain is
    // through).
    int run(int budget = 2000) {
        // One count serves both the podium and the results. Esc goes down on every fourth frame
        // and is released by the reset on the other three, so each one arrives as a new press.
        int podium_frames = 0;
        return event_test::run_from_launch(final_init, budget, [&] {
            if (g_screen_loop == Looppodium ||
                ((g_screen_loop == Loop_ResSaltos || g_screen_loop == Loop_ResCarreras) && g_screen_ready)) {
                plat::input_reset();
                if (++podium_frames % 4 == 0) plat::input_on_key(kEsc, true);
            }
        });
    }
};

TEST_F(EventFlow, ArcadeLongJumpBookedWithReplayAndScreenshot) {
    game_mode = 0;
    event_mode = 1;
    current_event = 5;
    g_shot_at = 31;  // from behind the athlete, towards the video board
    world_records_men[5] = 9.9f;  // the scripted jumps beat every computer but not the record
    MiVPartida.event_open[6] = MiVPartida.event_open[7] = MiVPartida.event_open[8] = 0;
    ASSERT_LT(run(), 2000) << "a screen waited for a frame that never came";
    ASSERT_TRUE(g_seen.final_reached);
    EXPECT_EQ(g_seen.event_frame_time, 1000 / 30);
    EXPECT_EQ(g_seen.after_frame_time, 1000 / 60);
    EXPECT_TRUE(g_seen.fonts_inside);
    EXPECT_TRUE(g_seen.fonts_after);
    EXPECT_EQ(g_seen.camera_modes_seen, 15);
    EXPECT_GE(g_seen.venue, 1);
    EXPECT_LE(g_seen.venue, 9);

    const float best = std::max({MiVPartida.e[0].results[1], MiVPartida.e[0].results[2], MiVPartida.e[0].results[3]});
    EXPECT_FLOAT_EQ(MiVPartida.best_marks[5], best);
    // Indexed by place, 1 to 8, with entry 0 unused. With the range checks below it proves that
    // the places are a permutation: no gap and no tie.
    bool seen[9] = {};
    for (int i = 0; i < n_play; ++i) {
        const int p = MiVPartida.e[i].place;
        ASSERT_GE(p, 1);
        ASSERT_LE(p, n_play);
        EXPECT_FALSE(seen[p]);
        seen[p] = true;
    }
    EXPECT_EQ(MiVPartida.e[0].place, 1);
    EXPECT_EQ(MiVPartida.medals[5][0], 1);
    EXPECT_EQ(MiVPartida.medals[5][1], 0);
    EXPECT_EQ(MiVPartida.medals[5][2], 0);
    EXPECT_EQ(medal_code, 5);
    EXPECT_EQ(MiVPartida.event_open[6], 1);
    EXPECT_EQ(MiVPartida.event_open[7], 1);
    EXPECT_EQ(MiVPartida.event_open[8], 0);
    const std::string l = log();
    const size_t podium = l.find("Initpodium"), results = l.find("Init_ResSaltos");
    ASSERT_NE(podium, std::string::npos);
    ASSERT_NE(results, std::string::npos);
    EXPECT_LT(podium, results);

    const std::vector<uint8_t> f = testutil::read_host(replay_file(0));
    // The size is checked before the fixed offsets are read: event at 52, frame count at 56 and
    // venue at 60, each a 32-bit integer.
    ASSERT_GE(f.size(), kReplayFramesOffset);
    int32_t event, count, venue;
    std::memcpy(&event, f.data() + 52, 4);
    std::memcpy(&count, f.data() + 56, 4);
    std::memcpy(&venue, f.data() + 60, 4);
    EXPECT_EQ(event, 5);
    EXPECT_EQ(count, g_seen.frames);
    // Nothing may follow the frames: 180 frames of 36 bytes put exactly 6480 bytes after the
    // header.
    EXPECT_EQ(f.size(), kReplayFramesOffset + static_cast<size_t>(count) * kRecord);
    EXPECT_EQ(venue, g_seen.venue);

    EXPECT_EQ(g_seen.objects_after, 0);
    EXPECT_TRUE(g_seen.samples_free);
    EXPECT_TRUE(g_seen.menu_closed_at_end);
    EXPECT_TRUE(g_seen.cursor_after);  // the reopened session's pictures are intact
    EXPECT_EQ(l.find("En la ultima pantalla"), std::string::npos);

    const std::string shot = user_dir + "/SHOOT0.BMP";
    ASSERT_TRUE(std::filesystem::exists(shot));
    const std::filesystem::path out = std::filesystem::path(VELMORA_DATA_DIR).parent_path() / "test-output";
    std::filesystem::create_directories(out);
    std::filesystem::copy_file(shot, out / "framework_event.bmp", std::filesystem::copy_options::overwrite_existing);

    // (c) the replay of that file, after the men's record was raised since
    const float raised = 9.30f;
    // Above any mark the scripted jumps can reach, yet different from the value of the first run,
    // so a replay that put the old record back would show.
    world_records_men[5] = raised;
    // A full copy, taken before the replay, to prove that watching one books no medals and no
    // marks.
    const competition_state before = MiVPartida;
    game_mode = 7;
    replay_mode = 1;
    replay_number = 0;
    g_seen = observed{};
    ASSERT_LT(run(), 2000);
    EXPECT_TRUE(g_seen.final_reached);
    EXPECT_EQ(g_seen.venue, venue);
    EXPECT_FLOAT_EQ(world_records_men[5], raised);
    EXPECT_EQ(std::memcmp(before.medals, MiVPartida.medals, sizeof before.medals), 0);
    EXPECT_EQ(std::memcmp(before.best_marks, MiVPartida.best_marks, sizeof before.best_marks), 0);
    // The first run wrote number 0; a replay that recorded itself would have made number 1.
    EXPECT_FALSE(std::filesystem::exists(replay_file(1)));
}

TEST_F(EventFlow, RaceQualification) {
    game_mode = 0;
    event_mode = 0;
    current_event = 0;
    MiVPartida.min_marks[0] = 10500.0f;
    ASSERT_LT(run(), 2000);
    ASSERT_TRUE(g_seen.final_reached);
    EXPECT_EQ(g_seen.venue, 0);
    EXPECT_EQ(n_play, 1);
    EXPECT_EQ(MiVPartida.event_qualified[0], 1);
    // The loop stored ten times the milliseconds, at least 33333 for 100 frames, so these bounds
    // hold only if the mark has been brought back to milliseconds when it is booked.
    const float ms = MiVPartida.e[0].results[0];
    EXPECT_GT(ms, 1000.0f);
    EXPECT_LT(ms, 10500.0f);
    EXPECT_FLOAT_EQ(MiVPartida.best_marks[0], ms);
    EXPECT_NE(log().find("Init_ResCarreras"), std::string::npos);
}

TEST_F(EventFlow, EscapeMidEvent) {
    struct esc_case {
        const char* name;
        int event, split;
        bool booked;
    } cases[] = {{"attempt event alone", 5, 0, false},
                 {"split-screen attempt event", 5, 1, true},
                 {"split-screen race", 0, 1, false}};
    for (const esc_case& c : cases) {
        SCOPED_TRACE(c.name);
        Arcade_Genera_Partida();
        game_mode = 0;
        event_mode = 1;
        split_mode = c.split;
        bTurno = 0;
        current_event = c.event;
        // Frame 75 lies past the first attempt's 60 frames, so the attempt event already has one
        // mark to book or drop. A race has covered at most 7500 of its 10000 units by then and has
        // none.
        g_escape_at = 75;
        g_seen = observed{};
        ASSERT_LT(run(), 2000);
        EXPECT_TRUE(g_seen.final_reached);
        EXPECT_EQ(MiVPartida.best_marks[c.event] != 0.0f, c.booked);
        EXPECT_EQ(event_aborted, 1);
    }
    split_mode = 0;
}

TEST_F(EventFlow, AnEventThatIsNotInTheTableGoesBack) {
    current_event = 12;
    // With no Init to call, pon_prueba has to return to the screen it was given, with the menus'
    // frame time still in force and a line in the log.
    event_inits[12] = nullptr;  // a row without its module
    ASSERT_LT(run(), 200);
    EXPECT_TRUE(g_seen.final_reached);
    EXPECT_EQ(g_seen.after_frame_time, 1000 / 60);
    EXPECT_NE(log().find("no existe"), std::string::npos);
}

}  // namespace
