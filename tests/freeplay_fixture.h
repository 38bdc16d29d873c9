// The free-play pages and the race results screen on a headless engine with
// the game's start-up run: the menu pages' fixture (generated data set,
// scripted mouse and keys, the kit's sounds to a recorder) plus InitSys, a
// silent sample player, the debug log, a fixed seed, and a "setup.ini" in
// the user folder that plays with the keyboard.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/debug_log.h"
#include "engine/sound/sound.h"
#include "event_table.h"
#include "game/competition.h"
#include "events/common/event_launch.h"
#include "game/game_state.h"
#include "events/races/sprint.h"
#include "frontend/free_play.h"
#include "frontend/generation.h"
#include "frontend/race_results.h"
#include "frontend/startup.h"
#include "mainmenu_fixture.h"
#include "platform/random.h"

namespace test {

class FreePlayFixture : public MenuPages {
protected:
    void SetUp() override {
        boot(0);
        // The data set's setup file with the keyboard chosen.
        std::string setup = slurp(std::string(VELMORA_DATA_DIR) + "/setup.ini");
        replace(setup, "CONTROL=0", "CONTROL=1");
        replace(setup, "CORTINAS=1", "CORTINAS=0");
        put_user_file("setup.ini", setup);
        g_log_on = 1;
        debug_log_restart();
        g_sound = new sound();
        ASSERT_EQ(InitSys(), 1);
        plat::fix_random_seed(4242);
        game_mode = 2;
        event_mode = 0;
        split_mode = bTurno = network_game = replay_mode = tutorial_mode = 0;
        event_aborted = juego_abortado = 0;
        team_sex = team_country = 0;
        std::snprintf(sys->screenshot_dir, sizeof sys->screenshot_dir, "%s", ".");
    }
    void TearDown() override {
        end_running_screen();
        GEndMenu();
        plat::unfix_random_seed();
        EndSys();
        delete g_sound;
        g_sound = nullptr;
        MenuPages::TearDown();
    }
    static void replace(std::string& s, const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        if (at != std::string::npos) s.replace(at, from.size(), to);
    }
    std::string log() const { return slurp(user_dir + "/debug.txt"); }
    int count_in_log(const std::string& line) const {
        const std::string l = log();
        int n = 0;
        for (size_t at = l.find(line + "\r\n"); at != std::string::npos; at = l.find(line + "\r\n", at + 1)) ++n;
        return n;
    }
    // The screenshots written so far into build/test-output/frontend/ as
    // <prefix>_SHOOT<n>.BMP.
    void keep_screenshots(const std::string& prefix) const {
        const std::string out = VELMORA_BINARY_DIR "/test-output/frontend";
        std::filesystem::create_directories(out);
        for (int i = 0; i < 10; ++i) {
            const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
            if (std::filesystem::exists(user_dir + "/" + name))
                std::filesystem::copy_file(user_dir + "/" + name, out + "/" + prefix + "_" + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
    static void centre_of(const button* b, int& x, int& y) {
        x = (b->x0 + b->x1) / 2;
        y = (b->y0 + b->y1) / 2;
    }
    static void click_widget(const button* b) {
        ASSERT_NE(b, nullptr);
        int x = 0, y = 0;
        centre_of(b, x, y);
        click_at(x, y);
    }

private:
    saved_event_inits saved_inits_;  // tests put their own events in the table
};

}  // namespace test
