// The career model on a headless platform: a scratch data folder holding
// "manager\mcreador.dat" in loose-folder form (small fixture files a test
// may replace), the kit's sounds to a recorder with the message sample
// loaded, the career block and the competition cleared.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/debug_log.h"
#include "engine/core/pump.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_audio.h"
#include "engine/scene/complex2.h"
#include "engine_fixture.h"
#include "events/common/event_launch.h"
#include "frontend/career.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "menu_fixture.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace test {

// An ini text from lines: "[S]" sections and "K=V" keys, CR LF ended.
inline std::string ini_text(std::initializer_list<std::string> lines) {
    std::string s;
    // Each entry gets its own line end, the last one too: {"[S]", "K=V"} gives "[S]\r\nK=V\r\n".
    // An empty list gives an empty text.
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// The seven joints run from 91 to 97 and the four speciality bonuses from 5 to 8, so a value read
// under a neighbour's key shows in a test. The class points differ by sex as well: 3000 and 9000
// for men, 2000 and 6000 for women.
inline std::string career_values_ini() {
    return ini_text({"[CARACTERISTICAS]", "FUERZA=30", "VELOCIDAD=30", "ACELERACION=30", "SALTO=30",
                     "RESISTENCIA=30", "REFLEJOS=30", "FATIGA=10", "[EFECTIVIDADES]", "FUERZA=50", "VELOCIDAD=50",
                     "ACELERACION=50", "SALTO=50", "RESISTENCIA=50", "[PUNTOS]", "CREADOR=20", "PLANIFICACION=20",
                     "CUIDADOS=20", "[TOPE_PUNTOS]", "CREADOR=20", "PLANIFICACION=40", "CUIDADOS=40", "[TIEMPO]",
                     "TIEMPO=2000", "[FACTORES_PLANIFICACION_AL_DIA]", "FUERZA=0.1", "VELOCIDAD=0.1",
                     "ACELERACION=0.1", "SALTO=0.1", "RESISTENCIA=0.1", "REFLEJOS=0.1", "FATIGA=0.5",
                     "[FRECUENCIA_CHEQUEOS]", "CHEQUEO=30", "[ARTICULACIONES]", "CUELLO=91", "HOMBRO=92", "CODO=93",
                     "CADERA=94", "RODILLA=95", "TOBILLO=96", "PIE=97", "[RELACION_DESGASTE]", "FUERZA=0.05",
                     "VELOCIDAD=0.02", "ACELERACION=0.02", "SALTO=0.02", "RESISTENCIA=0.02", "[BONUS_EXTRAS]",
                     "VELOCIDAD=5", "FONDO=6", "LANZAMIENTO=7", "SALTO=8", "ABRIRPRUEBA=5", "MEDALLAORO=5",
                     "MEDALLAOTRAS=2", "[PUNTOS_CLASE]", "BHOMBRES=3000", "AHOMBRES=9000", "BMUJERES=2000",
                     "AMUJERES=6000", "[MANUL]", "FATIGA_COMP=3", "FATIGA_ENTRENA=2"});
}

// A minimum-marks file: every race 1:00.00 + k seconds, every mark k metres.
inline std::string minimums_ini(int k) {
    // Races need three keys and field events one, hence the two loops. With k = 12 the races read
    // 1:12.00 and the field events 12 metres. Keep k under 60, as it goes straight into the
    // seconds.
    std::string s;
    for (const char* r : {"100M", "400M", "1500M", "110MV"})
        s += ini_text({std::string("[") + r + "]", "MIN=1", "SEG=" + std::to_string(k), "DEC=0"});
    for (const char* f : {"LONGITUD", "ALTURA", "PERTIGA", "PESO", "JAVALINA", "DISCO"})
        s += ini_text({std::string("[") + f + "]", "DIS=" + std::to_string(k)});
    return s;
}

class CareerModel : public HeadlessPlatform {
protected:
    void SetUp() override {
        HeadlessPlatform::SetUp();
        // Built from the base's user_dir, so the base's SetUp has to come first. Only the game
        // folder is then redirected; the other directories are written back as they were read.
        data_dir = user_dir + "/data";
        plat::Directories d = plat::directories();
        d.game = data_dir;
        plat::set_directories(d);
        put("manager.ini", career_values_ini());
        put("meses.ini", ini_text({"[MESES]", "M1=ENERO", "M2=FEBRERO", "M3=MARZO", "M4=ABRIL", "M5=MAYO",
                                   "M6=JUNIO", "M7=JULIO", "M8=AGOSTO", "M9=SEPTIEMBRE", "M10=OCTUBRE",
                                   "M11=NOVIEMBRE", "M12=DICIEMBRE"}));
        // January is present with no competitions and the other months have no section, so a test
        // starts with an empty calendar and enters what it needs.
        put("compet.ini", ini_text({"[1]", "NUMERO=0"}));
        for (int c = 0; c < 3; ++c) {
            // The two sets differ by 10 and the classes by 1, so a mark tells which file it came
            // from: class 2 gives 12 from marcad2.ini and 22 from marcah2.ini.
            put("marcad" + std::to_string(c) + ".ini", minimums_ini(10 + c));
            put("marcah" + std::to_string(c) + ".ini", minimums_ini(20 + c));
        }
        set_menu_audio(&audio);
        // The fresh recorder's first name sits at index 0, the value given to g_snd_bsimple below,
        // so that a message's sound is recorded under the name sounds() looks for.
        audio.names.push_back("bsimple.wav");
        saved_bsimple_ = g_snd_bsimple;
        g_snd_bsimple = 0;
        career = career_block{};
        MiVPartida = competition_state{};
        for (int32_t& f : hidden_flags) f = 0;
        team_sex = 0;
        medal_code = 0;
        fatigue_warning = 0;
        // Emptying a stack means zeroing its size; codes left in the arrays are not wiped, so a
        // test should look at no entry beyond the size.
        athlete_msgs_count = doctor_msgs_top = trainer_msgs_top = manager_msgs_top = 0;
        g_frame_delta = 0;
        g_log_on = 1;
        // The log starts afresh once the state is cleared, so what log() returns belongs to the
        // current test.
        debug_log_restart();
    }
    void TearDown() override {
        g_snd_bsimple = saved_bsimple_;
        // The recorder is a member of this fixture and dies with it, so the global pointer to it
        // must be dropped first.
        set_menu_audio(nullptr);
        game_mode = 0;
        event_mode = 0;
        current_event = 0;
        team_sex = 0;
        medal_code = 0;
        fatigue_warning = 0;
        for (int32_t& f : hidden_flags) f = 0;
        career = career_block{};
        MiVPartida = competition_state{};
        team_sex = 0;
        HeadlessPlatform::TearDown();
    }
    // A fixture file of "manager\mcreador.dat".
    void put(const std::string& member, const std::string& text) {
        const std::string dir = data_dir + "/manager/mcreador";
        std::filesystem::create_directories(dir);
        // Binary mode keeps the CR LF pairs as given. The temporary stream closes at the end of
        // this statement, so the text is on disk before the file index is dropped; without that
        // call a file added or replaced in mid-test could be missed.
        std::ofstream(dir + "/" + member, std::ios::binary) << text;
        plat::invalidate_file_index();
    }
    int sounds() const { return audio.count("sample bsimple.wav"); }
    // A running clock with nothing ahead: the season set so that nothing
    // interferes (no check-up due, nothing entered).
    static void running_clock(int day, int month, int year) {
        career.today[0] = day, career.today[1] = month, career.today[2] = year;
        career.last_date[0] = 1, career.last_date[1] = 1, career.last_date[2] = 0;
        career.clock_speed = 1;
        career.day_length = 2000.0f;
        career.checkup_days = 30.0f;
        career.checkup_countdown = 30;
        career.fatigue = 10.0f;
        career.strength = career.speed = career.acceleration = career.jump = 50.0f;
        career.endurance = career.reflexes = 50.0f;
        for (float& j : career.joints) j = 100.0f;
        career.wear_ratio[GROUP_FUERZA] = 0.05f;
        career.class_points[0] = 3000;
        career.class_points[1] = 9000;
        career.peak_low = 0;
        career.peak_high = 11;
        // -1 marks an empty slot. Zero would not do, since it is the index of a month's first
        // competition.
        for (auto& m : career.month_slots)
            for (int32_t& s : m) s = -1;
        // A competition far ahead keeps the clock running.
        const int fm = (month + 5) % 12 + 1;
        // Day 28 exists in any month. Slot 3 and index 11 leave the lower ones, which enter() uses
        // by default, free for the test. Seek_Manager comes after the entry so that it can find
        // it.
        enter(28, fm, fm < month ? (year + 1) % 100 : year, 0, 3, 11);
        Seek_Manager();
    }
    // Puts an entered competition of the athlete's class into a month slot.
    static void enter(int day, int month, int year, int min_events = 0, int slot = 0, int index = 0) {
        // Months are 1 to 12 in the arguments and 0 to 11 in the arrays. The entry copies
        // athlete_class, so a test that wants another class sets it before this call.
        calendar_entry& e = career.calendar[month - 1][index];
        std::snprintf(e.name, sizeof e.name, "Prueba %d/%d", day, month);
        e.day = day, e.month = month, e.year = year, e.klass = career.athlete_class, e.min_events = min_events;
        career.month_slots[month - 1][slot] = index;
        // The entry count must reach past the highest index used: index 11 makes it 12 even if the
        // places below are blank. month_count below grows by one per call, so give each call a
        // slot of its own.
        career.month_entries[month - 1] = std::max(career.month_entries[month - 1], index + 1);
        ++career.month_count[month - 1];
        career.entered[month - 1][index] = 1;
    }
    static void frame(uint32_t ms) {
        // The loop takes its elapsed time from this global, so it is set before the call. The
        // value stays until the next frame() changes it.
        g_frame_delta = ms;
        SuperManagerLoop();
    }
    std::string log() const {
        // Reads the file as it is at the moment of the call; if it can't be opened the result is
        // an empty string.
        std::ifstream f(user_dir + "/debug.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    RecordingAudio audio;
    std::string data_dir;

private:
    int saved_bsimple_ = -1;
};

}  // namespace test
