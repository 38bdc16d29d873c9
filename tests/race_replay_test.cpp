// Race replays: the file a won race leaves, its reading when a race starts
// in replay mode (hostile files included), the recorder's limits, and the
// viewer with scripted mouse input, alone and through whole races.
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/shell.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/scene/complex2.h"
#include "events/common/ceremony.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/races/race_core.h"
#include "events/races/race_replay.h"
#include "events/races/race_state.h"
#include "frontend/race_results.h"
#include "platform/input_scancodes.h"
#include "race_fixture.h"

namespace {

using race_test::mouse_button;
using race_test::mouse_motion;
using race_test::RaceFixture;

using race_test::launch_event;
using race_test::g_returned;

uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
    return v;
}
// The cast to int16_t brings the sign back, so the bytes FF FF read as -1.
int16_t le16(const std::string& s, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
// Copies the bits instead of converting the number, so the value can be compared exactly with the
// one recorded.
float lef(const std::string& s, size_t at) {
    const uint32_t u = le32(s, at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// Writes the low byte first, the reverse of le32. The four bytes have to exist already, as the
// string is not made longer.
void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// One record of a file, decoded here on its own.
struct pose {
    int row, frame;
    float x, z, heading;
};
// A record is 128 bytes for eight slots: rows at 0, clip frames at 16, x at 32, z at 64, headings
// at 96. Frame 2, slot 1 has its x at 2 x 128 + 32 + 4 = 292 bytes past the start of the frames.
pose record_of(const std::string& file, int frame, int slot) {
    const size_t at = kReplayFramesOffset + static_cast<size_t>(frame) * 128;
    return {le16(file, at + 2 * slot), le16(file, at + 16 + 2 * slot), lef(file, at + 32 + 4 * slot),
            lef(file, at + 64 + 4 * slot), lef(file, at + 96 + 4 * slot)};
}

class RaceReplay : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        event_test::shots_only_3d = true;
    }
    void TearDown() override {
        // A test may have installed its own message pump; it is removed first, so that the rest of
        // the tear-down does not run scripted input.
        set_input_message_pump(nullptr);
        replay_mode = 0;
        race_replay_use(nullptr);
        RaceFixture::TearDown();
    }
    // Number 0 gives rep00000.sav. The tests take an empty string to mean that no file was
    // written.
    std::string replay_file(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/rep/rep%05d.sav", n);
        return test::slurp(user_dir + name);
    }
    // The path is simply joined to the user folder, so rel has to begin with a slash. The rep
    // folder is made first, since opening the stream would not create it.
    void write_user_file(const char* rel, const std::string& bytes) const {
        std::filesystem::create_directories(user_dir + "/rep");
        std::ofstream(user_dir + rel, std::ios::binary) << bytes;
    }
    // A recording of `frames` frames of three runners at the 100 m start,
    // saved as replay 0; returns its bytes.
    std::string known_replay(int frames) {
        Arcade_Genera_Partida();
        current_event = 0;
        n_play = 3;
        g_estadio = 4;
        for (int f = 0; f < frames; ++f) {
            velocidad_frame& r = g_frames_velocidad[f];
            for (int i = 0; i < kRunners; ++i) {
                // The slots past the third are filled too, with row 7, so that finding zeros there
                // in the file proves the save cleared them and did not just copy empty memory.
                r.row[i] = static_cast<int16_t>(i < 3 ? 2 : 7);
                // Frame 2, slot 1 gives 7, for example. The modulo keeps the clip frame below 40
                // however long the recording is.
                r.frame[i] = static_cast<int16_t>((f * 3 + i) % 40);
                r.x[i] = start_blocks[0][0][i] + 12.5f * f;
                r.z[i] = start_blocks[0][1][i];
                r.heading[i] = 1.5708f + 0.001f * i;
            }
        }
        g_num_frames = static_cast<int16_t>(frames);
        std::snprintf(g_event_title, sizeof g_event_title, "100 METROS");
        race_state.runner_time_min[0] = 0;
        race_state.runner_time_sec[0] = 9;
        race_state.runner_time_cs[0] = 87;
        EXPECT_EQ(race_replay_save(), 0);
        return replay_file(0);
    }
    // The replay browser's launch.
    void browser_flags(int event) {
        replay_mode = 1;
        replay_number = 0;
        split_mode = 0;
        network_game = 0;
        event_mode = 1;
        game_mode = 7;
        current_event = event;
    }
};

// ---------------------------------------------------------------- files

TEST_F(RaceReplay, FileLayoutAndRoundTrip) {
    // The saved bytes are checked first with the decoder above. Then the recording in memory is
    // wiped and loaded again, so a mistake made alike in writing and reading would still show in
    // the first half.
    const std::string file = known_replay(3);
    ASSERT_EQ(file.size(), kReplayFramesOffset + 3 * 128);
    char team[33] = {};
    std::memcpy(team, MiVPartida.e[0].name, 32);
    EXPECT_EQ(std::string(file.c_str()), std::string("100 METROS/") + team + "/09.87");
    EXPECT_EQ(le32(file, 52), 0u);
    EXPECT_EQ(le32(file, 56), 3u);
    EXPECT_EQ(le32(file, 60), 4u);
    EXPECT_EQ(le32(file, 64), static_cast<uint32_t>(handicap));
    // The first 16-bit value expected here is 2, the row known_replay gave its three runners.
    EXPECT_EQ(le16(file, 28396), 2);
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < kRunners; ++i) {
            const pose p = record_of(file, f, i);
            if (i < 3) {
                EXPECT_EQ(p.row, 2);
                EXPECT_EQ(p.frame, (f * 3 + i) % 40);
                EXPECT_EQ(p.x, start_blocks[0][0][i] + 12.5f * f);
                EXPECT_EQ(p.heading, 1.5708f + 0.001f * i);
            } else {
                EXPECT_EQ(p.row, 0) << "slots past n_play are zero";
                EXPECT_EQ(p.x, 0.0f);
                EXPECT_EQ(p.heading, 0.0f);
            }
        }

    const velocidad_frame first = g_frames_velocidad[0], last = g_frames_velocidad[2];
    // Overwrites the recording, so the values compared below must have come from the file.
    std::memset(g_frames_velocidad, 0x55, 3 * sizeof(velocidad_frame));
    browser_flags(0);
    ASSERT_TRUE(race_replay_load(nullptr));
    EXPECT_EQ(g_num_frames, 3);
    EXPECT_EQ(g_estadio, 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_frames_velocidad[0].x[i], first.x[i]);
        EXPECT_EQ(g_frames_velocidad[2].frame[i], last.frame[i]);
        EXPECT_EQ(g_frames_velocidad[2].heading[i], last.heading[i]);
    }
    // The load put the replay's data in place of the game's, so the test hands the game its own
    // state back.
    restore_state_after_replay();
}

TEST_F(RaceReplay, TitleTimeAndCut) {
    struct row {
        const char* title;
        int min, sec, cs;
        const char* team;
        const char* expected;
    };
    const row rows[] = {
        {"100 METROS", 0, 9, 87, "ESPANA", "100 METROS/ESPANA/09.87"},
        {"400 METROS", 1, 1, 23, "ESPANA", "400 METROS/ESPANA/01:01.23"},
        {"UN TITULO MUY LARGO PARA UNA PRUEBA DE ATLETISMO", 0, 45, 3, "EQUIPO CON NOMBRE LARGO",
         "UN TITULO MUY LARGO PARA UNA PRUEBA DE ATLETISMO/EQ"},
    };
    // The title is made of the event's name, the team and the time. Without full minutes the
    // minute part is left out, so 0, 9, 87 gives 09.87, while 1, 1, 23 gives 01:01.23. The long
    // name has 48 characters; with the slash, two letters of the team still fit into 51.
    for (const row& r : rows) {
        std::snprintf(g_event_title, sizeof g_event_title, "%s", r.title);
        std::snprintf(MiVPartida.e[0].name, sizeof MiVPartida.e[0].name, "%s", r.team);
        race_state.runner_time_min[0] = static_cast<int16_t>(r.min);
        race_state.runner_time_sec[0] = static_cast<int16_t>(r.sec);
        race_state.runner_time_cs[0] = static_cast<int16_t>(r.cs);
        char out[64];
        race_replay_title(out, sizeof out);
        EXPECT_STREQ(out, r.expected);
        EXPECT_LE(std::strlen(out), 51u);
    }
}

// Hostile files through the race's Init, as the browser launches them:
// refused with a log line and straight back, or played with what is sound.
TEST_F(RaceReplay, HostileFilesThroughTheInit) {
    // The field plays says whether the viewer must still open on the changed file, and logged is a
    // piece of the line the log has to contain either way.
    struct row {
        const char* name;
        bool plays;
        const char* logged;
    };
    const row rows[] = {
        {"no_frames", false, "sin imagenes"},
        {"count_above_present", true, "Repeticion rep\\rep00000.sav: prueba 0, 4 imagenes"},
        {"model_and_skin_of_nothing", true, "no existe: se toma"},
        {"truncated", false, "corta para cabecera"},
        {"other_event", false, "de la prueba 5, no de la 0"},
        {"bad_number", false, "la imagen 1 no es valida"},
        {"not_an_archive_model", true, "el modelo \"setup.ini\" no existe"},
        // a hall (11), the pool (10) and a range (14) are no venue of a race
        {"venue_hall", false, "en el estadio 11, que no es de la prueba 0"},
        {"venue_pool", false, "en el estadio 10, que no es de la prueba 0"},
        {"venue_range", false, "en el estadio 14, que no es de la prueba 0"},
        {"far_position", false, "la imagen 2 no es valida"},
    };
    // One sound recording of four frames serves as the base; each row changes a fresh copy of it.
    const std::string good = known_replay(4);
    // Remembered because a replay is loaded over the game's own state; after each row the record
    // must be the old one again, whether the file played or not.
    const float world_100 = world_records_men[0];
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string f = good;
        const std::string n = r.name;
        if (n == "no_frames") {
            put32(f, 56, 0);
            f.resize(kReplayFramesOffset);
        } else if (n == "count_above_present") {
            // The header claims 90 frames and the file holds four. It still plays, and
            // g_num_frames must come out as 4.
            put32(f, 56, 90);
        } else if (n == "model_and_skin_of_nothing" || n == "not_an_archive_model") {
            // team 0's athlete of the sprints: its model and skin name nothing
            const size_t athlete = 64 + 12 + 1240 + 76;  // team 0, group 0
            const char* model = n == "not_an_archive_model" ? "setup.ini" : "models\\nadie9.dat";
            // The name is followed by zeros to the end of its 32 bytes, so nothing of the old
            // model name is left behind it.
            for (size_t k = 0; k < 32; ++k) f[athlete + 69 + k] = k < std::strlen(model) ? model[k] : 0;
            const char skin[] = "h99_9.bmp";
            for (size_t k = 0; k < 35; ++k) f[athlete + 101 + k] = k < sizeof skin ? skin[k] : 0;
        } else if (n == "venue_hall" || n == "venue_pool" || n == "venue_range") {
            put32(f, 60, n == "venue_hall" ? 11 : n == "venue_pool" ? 10 : 14);
        } else if (n == "far_position") {
            const float far = 3e38f;
            uint32_t u;
            std::memcpy(&u, &far, 4);
            // Goes to the x of slot 0 in the third record. 3e38 is a finite float, so a test for
            // NaN or infinity alone would let it through; it has to be refused for its size.
            put32(f, kReplayFramesOffset + 2 * 128 + 32, u);
        } else if (n == "truncated") {
            // Ends ten bytes before the first frame, so even the header is incomplete.
            f.resize(kReplayFramesOffset - 10);
        } else if (n == "other_event") {
            put32(f, 52, 5);
        } else if (n == "bad_number") {
            const float nan = std::nanf("");
            uint32_t u;
            std::memcpy(&u, &nan, 4);
            // The x of slot 0 in the second record, counted from 0 in the log as image 1.
            put32(f, kReplayFramesOffset + 128 + 32, u);
        }
        // Here the model name belongs to a file that really is in the user folder but is no model.
        // The log still has to say that there is no such model.
        if (n == "not_an_archive_model") std::ofstream(user_dir + "/setup.ini") << "[GLOBAL]\r\nCONTROL=1\r\n";
        write_user_file("/rep/rep00000.sav", f);
        debug_log_restart();
        browser_flags(0);
        g_returned = false;
        bool viewed = false;
        const int frames = run(launch_event, 300, [&](int) {
            // The race's own loop with g_live off is the viewer. It is left on the first frame it
            // is seen, so a file that plays still returns well within the limit.
            if (g_screen_loop == Loopvelocidad && !g_live) {
                viewed = true;
                leave_viewer();
            }
        }, [] { return g_returned; });
        EXPECT_LT(frames, 300);
        EXPECT_TRUE(g_returned);
        // Holds for refused and played files alike: whichever way the launch ended, the race's
        // data must have been given back.
        EXPECT_EQ(velocidad.archive, nullptr) << "the race's End never freed its archive";
        EXPECT_EQ(race_state.runner_body[0], nullptr);
        EXPECT_EQ(viewed, r.plays);
        EXPECT_TRUE(logged(r.logged)) << log();
        if (n == "count_above_present" && viewed) EXPECT_EQ(g_num_frames, 4);
        if (n == "model_and_skin_of_nothing") EXPECT_TRUE(logged("la piel \"h99_9.bmp\" no existe"));
        EXPECT_EQ(world_records_men[0], world_100) << "the game's records come back";
    }
}

// ---------------------------------------------------------------- viewer

TEST(RaceViewerButtons, ByCursorX) {
    // The pairs sit on both sides of each border. From 202 on the buttons are 46 wide, so x = 300
    // lies in the third of them, button 3, and 478 is already past the last. Everything from 141
    // to 201 belongs to button 0.
    const std::pair<int, int> table[] = {{141, 0}, {155, 0}, {201, 0}, {202, 1}, {247, 1}, {248, 2},
                                         {293, 2}, {294, 3}, {339, 3}, {340, 4}, {385, 4}, {386, 5},
                                         {431, 5}, {432, 6}, {477, 6}, {478, -1}, {499, -1}};
    for (const auto& [x, b] : table) EXPECT_EQ(viewer_button(x), b) << "x " << x;
}

// The action of each button on one frame, from frame 5 of 10, paused.
TEST_F(RaceReplay, ViewerButtonActions) {
    struct row {
        int x;
        int frame;      // cnt_frame after
        int playing;
        int cam_mode;   // cam1_mode after (from 1)
        int stays;
    };
    // The pairs of x values test the outer edges of the actions: back one frame, play, forward one
    // frame, camera, leave, nothing. Buttons 0 and 1, like 3 and 4, do the same on a single frame;
    // they differ only when held.
    const row rows[] = {{141, 4, 0, 1, 1}, {201, 4, 0, 1, 1}, {202, 4, 0, 1, 1}, {293, 5, 1, 1, 1},
                        {294, 6, 0, 1, 1}, {385, 6, 0, 1, 1}, {386, 5, 0, 2, 1}, {431, 5, 0, 2, 1},
                        {432, 5, 0, 1, 0}, {477, 5, 0, 1, 0}, {478, 5, 0, 1, 1}, {499, 5, 0, 1, 1}};
    pack archive("100m.dat");
    n_play = 0;  // no runner to pose
    game_mode = 7;
    for (const row& r : rows) {
        SCOPED_TRACE(r.x);
        g_num_frames = 10;
        race_viewer_open(&archive, true);
        // Set after opening the viewer, so the test does not depend on the frame it opens at. From
        // 5 a step either way stays clear of both ends.
        cnt_frame = 5;
        g_viewer.cursor_x = r.x;
        // Counts as half a second already held, so the camera button acts on this one frame; the
        // others are not affected by it.
        g_viewer.cam_hold = 500;
        // No movement, so the cursor stays on the x just set.
        g_input->mouse_dx = g_input->mouse_dy = 0;
        g_input->mouse_buttons = 1;
        g_frame_delta = 0;
        EXPECT_EQ(race_viewer_frame(), r.stays);
        EXPECT_EQ(cnt_frame, r.frame);
        EXPECT_EQ(g_viewer.playing, r.playing);
        EXPECT_EQ(race_state.cam1_mode, r.cam_mode);
        // The viewer is opened anew for each row without being closed in between, so its texts,
        // sprites and pictures are removed here before they pile up.
        sys->remove_all_texts();
        sys->remove_all_sprites();
        sys->unload_all_bmp();
    }
    // the camera needs its 500 ms: no change before, one after
    race_viewer_open(&archive, true);
    g_viewer.cursor_x = 400;
    // Now the hold starts from nothing, and the time has to come from the frames themselves.
    g_viewer.cam_hold = 0;
    g_input->mouse_buttons = 1;
    int changes = 0, last_mode = race_state.cam1_mode;
    std::vector<int> modes;
    for (int f = 0; f < 60; ++f) {
        g_frame_delta = 33;
        g_input->mouse_dx = 0;
        race_viewer_frame();
        if (race_state.cam1_mode != last_mode) {
            ++changes;
            modes.push_back(race_state.cam1_mode);
            last_mode = race_state.cam1_mode;
        }
    }
    // 15 frames of 33 ms make 495, still short of 500, and the 16th makes 528. Changes therefore
    // fall on frames 16, 32 and 48; a fourth would need frame 64, and the loop ends at 60.
    EXPECT_EQ(changes, 3) << "one change per 500 ms held (16 frames of 33 ms)";
    EXPECT_EQ(modes, (std::vector<int>{2, 47, 46}));
    g_input->mouse_buttons = 0;
    sys->remove_all_texts();
    sys->remove_all_sprites();
    sys->unload_all_bmp();
}

// The headless wait inside a frame: each pump of the wait is one frame of
// the script, and the script lets go of the button after `g_hold` frames.
int g_hold = 0, g_pumped = 0;
// Called repeatedly while the viewer waits for the button to be let go. The main loop does not run
// meanwhile, so the release has to come from here. Returning false ends the wait; the limit of 100
// keeps a release that went unnoticed from hanging the test.
bool scripted_wait_pump() {
    if (++g_pumped >= g_hold) mouse_button(false);
    poll_messages();
    return !g_quit && g_pumped < 100;
}

// A file in the viewer through the main loop: the step button held for five
// frames moves one frame, the drag button five; play holds at the last
// frame and "r.bmp" blinks every 12 frames.
TEST_F(RaceReplay, ViewerOnAFile) {
    known_replay(40);
    browser_flags(0);
    g_returned = false;
    set_input_message_pump(scripted_wait_pump);
    // The script moves from stage to stage inside the frame callback. stage_frames counts the
    // viewer's frames in the current stage and is set back to 0 at each change.
    enum { to_step, step_down, after_step, to_drag, drag, after_drag, to_play, play, done_play } stage = to_step;
    int stage_frames = 0, at_start = -1, step_moved = -1, drag_moved = -1, held_last = 0, blinks = 0, prev_mark = 0;
    const int frames = run(launch_event, 400, [&](int) {
        if (g_screen_loop != Loopvelocidad || g_live) return;
        ++stage_frames;
        // Counts changes of the mark, both on and off, so one full blink is two.
        if (g_viewer.mark_shown != prev_mark) {
            ++blinks;
            prev_mark = g_viewer.mark_shown;
        }
        switch (stage) {
            case to_step:  // the cursor onto the step-forward button
                // 300 lies on button 3, which covers 294 to 339. The press follows two frames
                // later, when the cursor has settled.
                if (stage_frames == 1) viewer_cursor_to(300);
                if (stage_frames == 3) {
                    at_start = cnt_frame;
                    // The button stays down for the first three pumps and goes up on the fourth,
                    // all within one wait of the viewer. The counter has to be cleared before the
                    // press.
                    g_hold = 4;
                    g_pumped = 0;
                    mouse_button(true);
                    stage = step_down;
                    stage_frames = 0;
                }
                break;
            case step_down:
                // Some frames are left to pass before measuring, so a second step caused by the
                // same press would be noticed.
                if (stage_frames == 5) {
                    step_moved = cnt_frame - at_start;
                    stage = to_drag;
                    stage_frames = 0;
                }
                break;
            case to_drag:
                // 360 lies on button 4. This one does not wait for the release, so the hold is
                // measured in frames of the main loop, from stage frame 3 to 8.
                if (stage_frames == 1) viewer_cursor_to(360);
                if (stage_frames == 3) {
                    at_start = cnt_frame;
                    mouse_button(true);
                }
                if (stage_frames == 8) mouse_button(false);  // five frames held
                if (stage_frames == 10) {
                    // Taken two frames after the release, which also shows that the movement stops
                    // with the button.
                    drag_moved = cnt_frame - at_start;
                    stage = to_play;
                    stage_frames = 0;
                }
                break;
            case to_play:
                if (stage_frames == 1) viewer_cursor_to(270);
                if (stage_frames == 3) {
                    // One pump is enough here, as a click is let go at once.
                    g_hold = 1;
                    g_pumped = 0;
                    // The count starts again with play, so that blinks from the earlier stages do
                    // not spoil it.
                    blinks = 0;
                    prev_mark = g_viewer.mark_shown;
                    click();
                    stage = play;
                    stage_frames = 0;
                }
                break;
            case play:
                // The recording's last frame is at most 39 steps away, so at least 40 of the 80
                // frames of this stage must be spent on it.
                if (cnt_frame == g_num_frames - 1) ++held_last;
                if (stage_frames == 80) {
                    stage = done_play;
                    stage_frames = 0;
                }
                break;
            default:
                leave_viewer();
                break;
        }
    }, [] { return g_returned; });
    EXPECT_LT(frames, 400);
    EXPECT_TRUE(g_returned);
    EXPECT_EQ(step_moved, 1) << "a held step button moves one frame";
    EXPECT_EQ(drag_moved, 5) << "a held drag button moves one frame per frame";
    EXPECT_GE(held_last, 40) << "play holds at the last frame";
    // Whole-number division: 80 / 12 gives 6 changes in the 80 frames.
    EXPECT_EQ(blinks, 80 / 12) << "r.bmp changes every 12 frames";
}

// ---------------------------------------------------------------- whole races

// The recorder of a one-runner race: a false start starts it again at frame
// 0; at the cap the first 4,999 frames are kept and the last record holds
// the arrival; the close records nothing more; qualification saves nothing.
TEST_F(RaceReplay, RecorderCapAndFalseStart) {
    Arcade_Genera_Partida();
    event_mode = 0;
    current_event = 0;
    iControl = 1;
    bool early = false, reset_seen = false, jumped = false;
    float x_4998 = 0;
    velocidad_frame closing_last{};
    bool closing_seen = false, recorded_in_close = false;
    g_returned = false;
    const int frames = run(launch_event, 3000, [&](int n) {
        // qualification ends on the results screen: a fresh Enter leaves it
        if (g_screen_loop == Loop_ResCarreras && g_screen_ready && n % 4 == 0) tap(28);
        if (g_screen_loop != Loopvelocidad) return;
        const int phase = velocidad.race_phase;
        // A run key pressed while the runner is set, before the gun, brings about the false start.
        // The flag makes sure it happens once, as the second start has to go through.
        if (!early && phase == PH_SET && velocidad.runner_state[0] == RS_SET && race_state.phase_timer < 1500) {
            tap(cfg_keys_one[2]);
            early = true;
            return;
        }
        if (velocidad.runner_state[0] == RS_FALSE_START) {
            // as if runners had left the blocks before the recall
            g_recording = 1;
            cnt_frame = 77;
        }
        // The race is back at the marks with the false start counted. By now the frame counter and
        // the recording flag forced above must both have been cleared.
        if (early && !reset_seen && phase == PH_TO_MARKS && race_state.false_starts[0] == 1) {
            reset_seen = true;
            EXPECT_EQ(cnt_frame, 0);
            EXPECT_EQ(g_recording, 0);
        }
        if (phase == PH_RUNNING && g_recording && !jumped) {
            // Leaves 100 frames up to the limit of 5000, so the limit is reached during the run
            // without a race of several minutes. The flag keeps the jump from being repeated.
            cnt_frame = 4900;  // a long race
            jumped = true;
        }
        // Read at the moment the counter stands at 4999, when frame 4998 has just been completed.
        // The later comparison shows that recording at the limit rewrites the last frame and
        // leaves this one alone.
        if (phase == PH_RUNNING && cnt_frame == 4999 && x_4998 == 0) x_4998 = g_frames_velocidad[4998].x[0];
        if (phase == PH_CLOSING) {
            // The first closing frame only takes a copy of the last record; each later one
            // compares against it, so even a single further recording in the close is caught.
            if (!closing_seen) {
                closing_seen = true;
                closing_last = g_frames_velocidad[4999];
            } else if (std::memcmp(&closing_last, &g_frames_velocidad[4999], sizeof closing_last) != 0) {
                recorded_in_close = true;
            }
        }
        // Every second frame, with n / 2 deciding the key: n = 0 gives entry 2, n = 2 gives entry
        // 3, n = 4 entry 2 again.
        if (phase == PH_RUNNING && n % 2 == 0) tap(cfg_keys_one[2 + (n / 2) % 2]);
    }, [] { return g_returned; });
    EXPECT_LT(frames, 3000);
    EXPECT_TRUE(reset_seen);
    ASSERT_TRUE(jumped);
    EXPECT_EQ(g_num_frames, 5000);
    EXPECT_EQ(g_recording, 0);
    EXPECT_FALSE(recorded_in_close) << "nothing is recorded after the close's first frame";
    EXPECT_EQ(g_frames_velocidad[4998].x[0], x_4998) << "frame 4998 is kept";
    // The run went on after the limit was reached, so a last record beyond the line proves it was
    // still being refreshed up to the arrival.
    EXPECT_GE(closing_last.x[0], kFinishX) << "the last record is past the line";
    EXPECT_TRUE(replay_file(0).empty()) << "qualification saves no replay";
}

struct round_case {
    const char* name;
    // Decides whether the win is also a record: 1000 ms cannot be beaten by a runner here, 60,000
    // is beaten by an ordinary win.
    float world_record_ms;  // men's 100 m before the race
    bool rep_blocked;       // "rep" cannot be created
    bool player_loses = false;  // the others run at the top speed, the player barely taps
};

class ReplayRoundTrip : public RaceReplay, public ::testing::WithParamInterface<round_case> {};

// A won 100 m competition leaves its file; the browser's launch plays it
// back frame for frame; a world record opens the viewer at once.
TEST_P(ReplayRoundTrip, RaceFileAndViewer) {
    const round_case& c = GetParam();
    Arcade_Genera_Partida();
    // Starts at 1 because team 0 is the player's. The rivals' values are set far apart, 100 or 20,
    // so that the outcome of the race does not hang on chance.
    for (int t = 1; t < kTeamCount; ++t)
        for (athlete_record& a : MiVPartida.e[t].p) {
            a.b_velocidad = c.player_loses ? 100.0f : 20.0f;
            a.e_velocidad = 0;
        }
    world_records_men[0] = c.world_record_ms;
    event_mode = 1;
    current_event = 0;
    game_mode = 0;
    iControl = 1;
    // A plain file takes the name the folder needs, so the folder cannot be created and the save
    // has to fail.
    if (c.rep_blocked) std::ofstream(user_dir + "/rep") << "not a folder";
    bool viewer_seen = false, banner = false;
    int shots = 0, viewer_frames = 0;
    bool raced = false;
    const int frames = run(launch_event, 3000, [&](int n) {
        if (g_screen_loop != Loopvelocidad) return;
        raced = true;
        if (!g_live) {
            viewer_seen = true;
            // The banner must both be on screen and carry this text; once seen in some frame it
            // stays noted.
            banner |= g_viewer.banner_item >= 0 && std::strcmp(g_viewer.banner_text, "NUEVO RECORD MUNDIAL") == 0;
            // play for a while, a screenshot, then leave
            ++viewer_frames;
            // Moves the cursor from 320 to 270, onto the play button, and the click two frames
            // later starts the playback.
            if (viewer_frames == 2) mouse_motion(-50, 0);
            if (viewer_frames == 4) click();
            if (viewer_frames == 60 && shots == 0) {
                tap(plat::KEY_F12);
                ++shots;
            }
            if (viewer_frames > 62) leave_viewer();
            return;
        }
        const int phase = velocidad.race_phase;
        if (phase == PH_PRESENTATION && n % 10 == 5) tap(cfg_keys_one[4]);
        if (race_state.photo_finish_shown && n % 10 == 0) tap(plat::KEY_SPACE);
        // Half as many taps when the player is meant to lose. Dividing n by the same number keeps
        // the two keys alternating at either pace.
        const int every = c.player_loses ? 4 : 2;
        if (phase == PH_RUNNING && n % every == 0) tap(cfg_keys_one[2 + (n / every) % 2]);
    }, [&] { return raced && g_screen_loop != Loopvelocidad && velocidad.archive == nullptr; });
    end_running_screen();  // the ceremony that came next
    ASSERT_LT(frames, 3000);
    if (c.player_loses) {
        EXPECT_GT(MiVPartida.e[0].place, 1);
        EXPECT_TRUE(replay_file(0).empty()) << "a race not won saves nothing";
        return;
    }
    ASSERT_EQ(MiVPartida.e[0].place, 1) << "the player wins";
    // 30,000 merely separates the two values the cases use, 1000 and 60,000.
    const bool record = c.world_record_ms > 30000;
    EXPECT_EQ(viewer_seen, record);
    EXPECT_EQ(banner, record);
    EXPECT_TRUE(logged("RetornaPrueba INIT"));
    if (record) keep_screenshots("record_viewer");
    const std::string file = replay_file(0);
    if (c.rep_blocked) {
        EXPECT_TRUE(file.empty());
        EXPECT_TRUE(logged("La repeticion no se ha guardado"));
        return;
    }
    const int n = g_num_frames;
    ASSERT_GT(n, 100);
    ASSERT_EQ(file.size(), kReplayFramesOffset + static_cast<size_t>(n) * 128);
    EXPECT_EQ(le32(file, 52), 0u);
    EXPECT_EQ(le32(file, 56), static_cast<uint32_t>(n));
    EXPECT_GE(le32(file, 60), 1u);
    EXPECT_LE(le32(file, 60), 9u);
    // With a record the viewer has already been shown after the race. Only the ordinary win goes
    // on to be played back from the file.
    if (record) return;

    // The browser's launch, a click on play, and every frame compared.
    const float best = MiVPartida.best_marks[0];
    const int gold = MiVPartida.medals[0][0];
    std::vector<float> records(world_records_men, world_records_men + kEventCount);
    browser_flags(static_cast<int>(le32(file, 52)));
    g_returned = false;
    int shown = -1, compared = 0, mismatches = 0, held = 0, stage = 0, players = 0;
    const int frames2 = run(launch_event, 3000, [&](int) {
        if (g_screen_loop != Loopvelocidad || g_live) return;
        players = n_play;
        // The bodies are compared with the frame number noted on the previous call, since the pose
        // on screen belongs to that one. At -1 nothing has been noted yet, so the first call
        // compares nothing.
        if (shown >= 0) {
            for (int i = 0; i < n_play; ++i) {
                const pose p = record_of(file, shown, i);
                const complex2* b = race_state.runner_body[i];
                ++compared;
                // The floats are compared exactly: the viewer must show the recorded bits, with no
                // smoothing or rounding in between.
                if (!b || b->current_anim != p.row || static_cast<int>(b->frame) != p.frame || b->x != p.x ||
                    b->z != p.z || b->angle_y != p.heading)
                    ++mismatches;
            }
        }
        // Noted after the comparison; taking it earlier would compare the bodies with a frame that
        // is not posed yet.
        shown = cnt_frame;
        if (stage == 0) {
            mouse_motion(-50, 0);  // from (320,444) to x 270: play
            stage = 1;
        } else if (stage == 1) {
            click();
            stage = 2;
        } else if (stage == 2 && cnt_frame == g_num_frames - 1) {
            // Waits some frames on the last one before leaving, to see that play stops there and
            // does not start over.
            if (++held > 5) stage = 3;
        } else if (stage == 3) {
            leave_viewer();
        }
    }, [] { return g_returned; });
    EXPECT_LT(frames2, 3000);
    EXPECT_TRUE(g_returned) << "the leave button reaches the return screen";
    EXPECT_EQ(players, n_play);
    // At least one comparison for each recorded frame and runner, so a playback that skipped
    // frames or ended early could not pass with zero mismatches.
    EXPECT_GE(compared, n * players);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(held, 5) << "the viewer holds at the last frame";
    EXPECT_EQ(MiVPartida.best_marks[0], best) << "nothing is booked";
    EXPECT_EQ(MiVPartida.medals[0][0], gold);
    for (int e = 0; e < kEventCount; ++e) EXPECT_EQ(world_records_men[e], records[e]) << "event " << e;
}

// Each row takes another way through the test: saved and played back, shown at once as a record,
// not saved because the folder fails, and lost with no file.
const round_case k_rounds[] = {
    {"won_saved_and_played_back", 1000.0f, false},
    {"world_record_viewer", 60000.0f, false},
    {"rep_unwritable", 1000.0f, true},
    {"lost_saves_nothing", 1000.0f, false, true},
};
// The case's name becomes the last part of the test's name, so it may contain only letters, digits
// and underscores and must not occur twice.
INSTANTIATE_TEST_SUITE_P(Races, ReplayRoundTrip, ::testing::ValuesIn(k_rounds),
                         [](const ::testing::TestParamInfo<round_case>& i) { return std::string(i.param.name); });

}  // namespace
