// The pool's replay files through the race's Init, as the replay browser
// launches them: a file that cannot be played is refused with a log line and
// the event leaves on its first frame with nothing booked; a good one plays
// in the viewer, every frame's swimmers and splash films as recorded.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/shell.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/common/replay_viewer.h"
#include "events/races/race_replay.h"
#include "events/races/race_state.h"
#include "events/races/swimming.h"
#include "race_fixture.h"

namespace {

using race_test::g_returned;
using race_test::launch_event;
using race_test::RaceFixture;

// Makes replay files with known contents and runs them through the race's launch.
// known_pool_replay fills the global frame buffer with a computed pattern, saves it through the
// pool's codec and returns the file's bytes. The refusal test damages copies of those bytes with
// put32 and putf, writes each over the same replay file and launches again; the viewer test keeps
// its own copy of the records and compares the scene with it. browser_launch only sets globals, so
// it has to come before run. The offsets used for the damage depend on the record's layout and
// must change with it.
void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
// The float's bit pattern goes through put32, which stores the lowest byte first; a NaN therefore
// reaches the file unchanged.
void putf(std::string& s, size_t at, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    put32(s, at, u);
}

// The order of this table is the film index k used in the record's arrays; swapping two entries
// would compare one film with another's data.
Bitmap3d* film_of(int k, int i) {
    Bitmap3d* const* films[kSwimFilms] = {natacion.dive_splash, natacion.wake, natacion.foam, natacion.turn_splash,
                                          natacion.finish_splash};
    return films[k][i];
}

class SwimmingReplayFile : public RaceFixture {
protected:
    // The replay globals and the registered codec outlive a test, so they are reset here before
    // the base fixture takes down the rest.
    void TearDown() override {
        replay_mode = 0;
        game_mode = 0;
        race_replay_use(nullptr);
        RaceFixture::TearDown();
    }
    // Eight swimmers mid-pool over `frames` records, their films part shown,
    // saved as replay 0 of the 50 m freestyle in the pool; returns the bytes.
    std::string known_pool_replay(int frames) {
        Arcade_Genera_Partida();
        current_event = 19;
        n_play = 8;
        g_estadio = 10;
        for (int f = 0; f < frames; ++f) {
            natacion_frame& r = g_frames_natacion[f];
            r = natacion_frame{};
            for (int i = 0; i < kRunners; ++i) {
                r.base.row[i] = 3;
                // Values vary by record and swimmer so that a mix-up shows: record 2, swimmer 3
                // has clip frame 5 and x -1200 + 40 + 3 = -1157.
                r.base.frame[i] = static_cast<int16_t>((f + i) % 10);
                r.base.x[i] = -1200.0f + 20.0f * f + i;
                r.base.z[i] = -925.0f + 250.0f * i;
                r.base.heading[i] = 4.7124f;
                for (int k = 0; k < kSwimFilms; ++k) {
                    r.film_frame[k][i] = static_cast<float>((f + k) % 12);
                    // The flag alternates along records, swimmers and films, so both shown and
                    // hidden films occur in each record.
                    r.film_visible[k][i] = (f + i + k) % 2;
                    r.film_pos[k][i][0] = r.base.x[i] + 10.0f * k;
                    r.film_pos[k][i][1] = 270.0f + k;
                    r.film_pos[k][i][2] = r.base.z[i];
                    r.film_angles[k][i][2] = 0.25f * k;
                }
            }
        }
        g_num_frames = static_cast<int16_t>(frames);
        std::snprintf(g_event_title, sizeof g_event_title, "50 METROS LIBRES");
        // The codec has to be registered before the save, because it turns the frame buffer into
        // bytes; it is removed again so that the launch must register its own.
        race_replay_use(&natacion_codec);
        EXPECT_EQ(race_replay_save(true), 0);
        race_replay_use(nullptr);
        return test::slurp(user_dir + "/rep/rep00000.sav");
    }
    void write_replay(const std::string& bytes) const {
        std::filesystem::create_directories(user_dir + "/rep");
        std::ofstream(user_dir + "/rep/rep00000.sav", std::ios::binary | std::ios::trunc) << bytes;
    }
    // The replay browser's launch of replay 0 as the 50 m freestyle.
    static void browser_launch() {
        replay_mode = 1;
        replay_number = 0;
        split_mode = 0;
        network_game = 0;
        event_mode = 1;
        game_mode = 7;
        current_event = 19;
        g_returned = false;
    }
    bool logged(const std::string& text) const {
        return test::slurp(user_dir + "/debug.txt").find(text) != std::string::npos;
    }
};

TEST_F(SwimmingReplayFile, FilesThatCannotBePlayedAreRefusedOnTheFirstFrame) {
    const size_t rec = kReplayFramesOffset;  // the first record
    struct row {
        const char* name;
        const char* logged;
    } const rows[] = {
        {"missing", "no se puede abrir"},
        {"short", "corta para cabecera"},
        {"other_event", "de la prueba 3, no de la 19"},
        {"no_frame", "sin imagenes"},
        {"stadium_venue", "en el estadio 4, que no es de la prueba 19"},
        {"splash_frame_past_its_list", "no es valida"},
        {"visible_flag_of_two", "no es valida"},
        {"position_not_a_number", "no es valida"},
    };
    const std::string good = known_pool_replay(4);
    ASSERT_EQ(good.size(), kReplayFramesOffset + 4 * kNatacionFrameBytes);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string n = r.name;
        std::string f = good;
        // One byte under the header length is too short for a header, while the no_frame case
        // keeps the whole header and no record after it.
        if (n == "short") f.resize(kReplayFramesOffset - 1);
        if (n == "other_event") put32(f, 52, 3);
        if (n == "no_frame") f.resize(kReplayFramesOffset);
        if (n == "stadium_venue") put32(f, 60, 4);
        // The damage sits in different records: this one in record 1, the flag in record 0 for
        // swimmer 1, and the NaN in record 2. A loader that checked just the first record would
        // miss two of them.
        if (n == "splash_frame_past_its_list") putf(f, rec + kNatacionFrameBytes + 128 + 32 * 3, 26.0f);  // turn splash
        if (n == "visible_flag_of_two") put32(f, rec + 288 + 32 * 2 + 4, 2);
        if (n == "position_not_a_number") putf(f, rec + 2 * kNatacionFrameBytes + 448 + 96 * 4, std::nanf(""));
        if (n == "missing")
            std::filesystem::remove(user_dir + "/rep/rep00000.sav");
        else
            write_replay(f);
        Arcade_Genera_Partida();
        // Results start at zero so that anything booked by the refused launch would show.
        for (team_record& t : MiVPartida.e) t.results[0] = 0.0f;
        // Several rows expect the same message, so the log is restarted to keep an earlier row's
        // line from satisfying this one.
        debug_log_restart();
        browser_launch();
        const int frames = run(launch_event, 50, [](int) {}, [] { return g_returned; });
        EXPECT_LT(frames, 5) << "the event leaves on its first frame";
        EXPECT_TRUE(g_returned);
        EXPECT_TRUE(logged(r.logged)) << test::slurp(user_dir + "/debug.txt");
        EXPECT_EQ(natacion.race.archive, nullptr) << "nothing of the pool was loaded";
        EXPECT_EQ(race_state.runner_body[0], nullptr);
        for (const team_record& t : MiVPartida.e) EXPECT_EQ(t.results[0], 0.0f) << "nothing booked";
    }
}

// A good file: the play button runs it to its last record and the leave
// button goes back; on every frame each swimmer stands as its record says
// at the water's zero level, and each splash film shows the recorded frame,
// visibility, position and third angle (the entry splash keeps its own).
TEST_F(SwimmingReplayFile, ViewerShowsEveryRecordWithItsSplashes) {
    const int records = 8;
    known_pool_replay(records);
    const natacion_frame* expect = g_frames_natacion;
    // The launch reads the file back into g_frames_natacion, so comparing with that buffer would
    // test the loader against itself. This copy keeps the values as they were saved.
    natacion_frame held[records];
    std::copy(expect, expect + records, held);
    browser_launch();
    int stage = 0, shown = -1, compared = 0, mismatches = 0, held_last = 0;
    const int frames = run(launch_event, 300, [&](int) {
        if (g_screen_loop != Loopnatacion || g_live) return;
        // shown holds the record number seen by the previous callback, because the scene now
        // standing was posed from that one. It is -1 on the first call, when there is nothing to
        // compare.
        if (shown >= 0) {
            const natacion_frame& r = held[shown];
            for (int i = 0; i < n_play; ++i) {
                const complex2* b = race_state.runner_body[i];
                ++compared;
                bool same = b && b->current_anim == r.base.row[i] && static_cast<int>(b->frame) == r.base.frame[i] &&
                            b->x == r.base.x[i] && b->z == r.base.z[i] && b->y == 0.0f && b->angle_y == r.base.heading[i];
                for (int k = 0; k < kSwimFilms && same; ++k) {
                    const Bitmap3d* s = film_of(k, i);
                    same = s && s->frame == r.film_frame[k][i] && (s->visible ? 1 : 0) == r.film_visible[k][i] &&
                           s->x == r.film_pos[k][i][0] && s->y == r.film_pos[k][i][1] && s->z == r.film_pos[k][i][2] &&
                           (k == 0 || s->angle_z == r.film_angles[k][i][2]);
                }
                // All mismatches are counted, but only the first five are reported, to keep a
                // broad failure readable.
                if (!same && mismatches++ < 5) ADD_FAILURE() << "record " << shown << " swimmer " << i;
            }
        }
        shown = cnt_frame;
        // The stages take one callback each: move onto the play button, click it, wait for the
        // last record, then leave. The move and the click are on separate frames so that the
        // pointer is in place first.
        if (stage == 0) {
            race_test::mouse_motion(-50, 0);  // onto the play button
            stage = 1;
        } else if (stage == 1) {
            click();
            stage = 2;
        } else if (stage == 2 && cnt_frame == g_num_frames - 1) {
            // Staying four callbacks on the last record gives the delayed comparison time to cover
            // it before the viewer is left.
            if (++held_last > 3) stage = 3;
        } else if (stage == 3) {
            leave_viewer();
        }
    }, [] { return g_returned; });
    EXPECT_LT(frames, 300);
    EXPECT_TRUE(g_returned) << "the leave button reaches the return screen";
    EXPECT_EQ(g_num_frames, records);
    // Guards against a pass with nothing compared: eight records of eight swimmers need at least
    // 64 comparisons.
    EXPECT_GE(compared, records * n_play);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(natacion.race.archive, nullptr) << "the End freed the pool";
}

}  // namespace
