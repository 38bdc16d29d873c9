// The career's data files in "manager\mcreador.dat": the calendar and the
// minimum marks (PonCompeticiones), the career values of "manager.ini", and
// the check of a loaded career body against them.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/scene/complex2.h"
#include "frontend/career.h"
#include "game/competition.h"
#include "game/game_state.h"

namespace {

// Loads the season's calendar, minimum marks and career tuning values from one archive into global
// state, and repairs a career body that came from a slot. The readers choose their keys by
// team_sex, and PonCompeticiones also depends on the athlete's class and today's date, so those
// must be set first. career_check_loaded reads a second set of values into a scratch block and
// takes its replacements from there, leaving valid loaded values as they are. The small helpers
// above the readers do the conversion, clamping and logging.
const char* const kArchive = "manager\\mcreador.dat";

// A null text becomes an empty string, and a long one is cut to fit; the result is terminated as
// long as size is not 0.
void copy_text(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

// DEC counts hundredths of a second, hence the factor 10. With MIN 1, SEG 52 and DEC 30 the result
// is 300 + 52000 + 60000 = 112300 ms, the unit the best race marks use.
float time_ms(inifile& ini, const char* section) {
    const float min = static_cast<float>(ini.get_int(section, "MIN"));
    const float sec = static_cast<float>(ini.get_int(section, "SEG"));
    const float dec = static_cast<float>(ini.get_int(section, "DEC"));
    return dec * 10.0f + sec * 1000.0f + min * 60000.0f;
}

// The position of a key in the array decides the index it is stored at, so reordering a key list
// moves values between fields. The target needs room for N floats.
template <size_t N>
void read_keys(inifile& ini, const char* section, const char* const (&keys)[N], float* out) {
    for (size_t i = 0; i < N; ++i) out[i] = ini.get_float(section, keys[i]);
}

bool bad(float v) { return !std::isfinite(v); }

// Returns true only when it changed the value. A NaN fails both comparisons and would end up as
// hi, so float callers have to replace it first, as check_float does.
template <class T>
bool clamp_logged(T& v, T lo, T hi, const char* what) {
    if (v >= lo && v <= hi) return false;
    const T was = v;
    v = v < lo ? lo : hi;
    debug_log("Carrera cargada: %s %g fuera de rango, queda %g", what, static_cast<double>(was), static_cast<double>(v));
    return true;
}

// The replacement goes through the clamp as well, since the data file may hold a value out of
// range: a strength of NaN with a fresh value of -1 ends as 10.
void check_float(float& v, float lo, float hi, float fresh, const char* what) {
    if (bad(v)) {
        debug_log("Carrera cargada: %s no es un numero, queda %g", what, static_cast<double>(fresh));
        v = fresh;
    }
    clamp_logged(v, lo, hi, what);
}

// For values without a fixed range: any finite number is kept, negative ones included.
void check_finite(float& v, float fresh, const char* what) {
    if (!bad(v)) return;
    debug_log("Carrera cargada: %s no es un numero, queda %g", what, static_cast<double>(fresh));
    v = fresh;
}

// Tests day, month and a two-digit year separately, without regard to the length of the month.
bool valid_date(const int32_t d[3]) {
    return d[0] >= 1 && d[0] <= 31 && d[1] >= 1 && d[1] <= 12 && d[2] >= 0 && d[2] <= 99;
}

// Where a date may be absent, 0/0/0 stands for none and passes; a bad date there becomes none. A
// date that must exist falls back to 1/1/0.
void check_date(int32_t d[3], bool may_be_none, const char* what) {
    if (may_be_none && d[0] == 0 && d[1] == 0 && d[2] == 0) return;
    if (valid_date(d)) return;
    debug_log("Carrera cargada: fecha %s %d/%d/%d no valida", what, d[0], d[1], d[2]);
    if (may_be_none) {
        d[0] = d[1] = d[2] = 0;
    } else {
        d[0] = 1, d[1] = 1, d[2] = 0;
    }
}

}  // namespace

// Writes to the block it is given instead of the global career, which lets career_check_loaded
// fetch fresh values without disturbing the running ones.
void read_career_values(career_block& b) {
    pack a(kArchive);
    inifile ini("manager.ini", &a);
    static const char* const attrs[] = {"FUERZA", "VELOCIDAD", "ACELERACION", "SALTO", "RESISTENCIA", "REFLEJOS", "FATIGA"};
    static const char* const groups[] = {"FUERZA", "VELOCIDAD", "ACELERACION", "SALTO", "RESISTENCIA"};
    static const char* const pools[] = {"CREADOR", "PLANIFICACION", "CUIDADOS"};
    static const char* const bonus[] = {"VELOCIDAD", "FONDO", "LANZAMIENTO", "SALTO", "ABRIRPRUEBA", "MEDALLAORO", "MEDALLAOTRAS"};
    // The seven attributes are separate fields, so they pass through this array; the assignments
    // below must keep the order of attrs.
    float v[7];
    read_keys(ini, "CARACTERISTICAS", attrs, v);
    b.strength = v[0], b.speed = v[1], b.acceleration = v[2], b.jump = v[3];
    b.endurance = v[4], b.reflexes = v[5], b.fatigue = v[6];
    read_keys(ini, "EFECTIVIDADES", groups, b.effectiveness);
    for (int i = 0; i < 3; ++i) {
        // Each pool takes two neighbouring places, the points and then their upper limit:
        // PLANIFICACION fills points[2] and points[3].
        b.points[2 * i] = ini.get_float("PUNTOS", pools[i]);
        b.points[2 * i + 1] = ini.get_float("TOPE_PUNTOS", pools[i]);
    }
    b.day_length = ini.get_float("TIEMPO", "TIEMPO");
    read_keys(ini, "FACTORES_PLANIFICACION_AL_DIA", attrs, b.plan_factor);
    b.checkup_days = ini.get_float("FRECUENCIA_CHEQUEOS", "CHEQUEO");
    // By key name into the region indices.
    static const char* const joints[kRegions] = {"CODO", "HOMBRO", "CUELLO", "RODILLA", "TOBILLO", "PIE", "CADERA"};
    read_keys(ini, "ARTICULACIONES", joints, b.joints);
    read_keys(ini, "RELACION_DESGASTE", groups, b.wear_ratio);
    read_keys(ini, "BONUS_EXTRAS", bonus, b.bonus);
    b.fatigue_step[FATIGUE_COMPETITION] = ini.get_float("MANUL", "FATIGA_COMP");
    b.fatigue_step[FATIGUE_TRAINING] = ini.get_float("MANUL", "FATIGA_ENTRENA");
    const bool women = team_sex == 1;
    b.class_points[0] = ini.get_int("PUNTOS_CLASE", women ? "BMUJERES" : "BHOMBRES");
    b.class_points[1] = ini.get_int("PUNTOS_CLASE", women ? "AMUJERES" : "AHOMBRES");
}

// Rereads just the two thresholds, so the points and attributes of a career in progress stay
// untouched.
void read_class_points() {
    pack a(kArchive);
    inifile ini("manager.ini", &a);
    const bool women = team_sex == 1;
    career.class_points[0] = ini.get_int("PUNTOS_CLASE", women ? "BMUJERES" : "BHOMBRES");
    career.class_points[1] = ini.get_int("PUNTOS_CLASE", women ? "AMUJERES" : "AHOMBRES");
}

void PonCompeticiones() {
    pack a(kArchive);
    {
        inifile ini("compet.ini", &a);
        const bool women = team_sex == 1;
        for (int m = 0; m < kMonths; ++m) {
            char section[8], key[24];
            std::snprintf(section, sizeof section, "%d", m + 1);
            int count = ini.get_int(section, "NUMERO");
            if (count < 0) count = 0;
            // The calendar has a fixed number of entries per month, so a larger NUMERO is cut
            // before the loop writes to it.
            if (count > kMonthEntries) {
                debug_log("Calendario: el mes %d tiene %d pruebas, se leen %d", m + 1, count, kMonthEntries);
                count = kMonthEntries;
            }
            career.month_entries[m] = count;
            // Months already past belong to next year. With today in month 5, months 1 to 4 get
            // next year's date and 5 to 12 this year's.
            const int32_t year = m + 1 < career.today[DATE_MONTH] ? next_year(career.today[DATE_YEAR]) : career.today[DATE_YEAR];
            for (int i = 0; i < count; ++i) {
                calendar_entry& e = career.calendar[m][i];
                std::snprintf(key, sizeof key, "NOMBRE%d", i + 1);
                copy_text(e.name, sizeof e.name, ini.get_string(section, key));
                std::snprintf(key, sizeof key, "DIA%d", i + 1);
                e.day = ini.get_int(section, key);
                std::snprintf(key, sizeof key, "CLASE%d", i + 1);
                e.klass = ini.get_int(section, key);
                std::snprintf(key, sizeof key, women ? "MINIMOM%d" : "MINIMOH%d", i + 1);
                e.min_events = ini.get_int(section, key);
                e.month = m + 1;
                e.year = year;
            }
            // Slots hold indices into the month's calendar, and -1 marks an empty one. For an
            // athlete of class 0 and entries of classes 0, 1, 0, the slots become 0 and 2 and the
            // count 2. A change of class therefore needs this function again.
            for (int32_t& s : career.month_slots[m]) s = -1;
            career.month_count[m] = 0;
            for (int i = 0; i < count && career.month_count[m] < kMonthSlots; ++i)
                if (career.calendar[m][i].klass == career.athlete_class) career.month_slots[m][career.month_count[m]++] = i;
        }
    }
    {
        char file[16];
        // The class is part of the file name, so each class and sex has its own set of minimums.
        std::snprintf(file, sizeof file, team_sex == 1 ? "marcah%d.ini" : "marcad%d.ini", static_cast<int>(career.athlete_class));
        inifile ini(file, &a);
        float* min = MiVPartida.min_marks;
        const bool women = team_sex == 1;
        min[0] = time_ms(ini, "100M");
        // Only the index for the current sex is written; the other sex's 400M and 1500M places
        // keep their old contents.
        min[women ? 1 : 2] = time_ms(ini, "400M");
        min[women ? 13 : 14] = time_ms(ini, "1500M");
        min[3] = time_ms(ini, "110MV");
        min[5] = ini.get_float("LONGITUD", "DIS");
        min[7] = ini.get_float("ALTURA", "DIS");
        min[8] = ini.get_float("PERTIGA", "DIS");
        min[9] = ini.get_float("PESO", "DIS");
        min[10] = ini.get_float("JAVALINA", "DIS");
        min[11] = ini.get_float("DISCO", "DIS");
    }
    std::memset(MiVPartida.event_qualified, 0, sizeof MiVPartida.event_qualified);
    // Has to follow the reading of the minimums. It replaces real best marks too, and since a race
    // passes when best <= min, an equal mark qualifies wherever the minimum is not 0.
    if (hidden_flags[5])
        for (int e = 0; e < kEventCount; ++e) MiVPartida.best_marks[e] = MiVPartida.min_marks[e];
}

void career_check_loaded() {
    // The tops are brought to 0..kStackLast first, so that later pushes and pops index within the
    // stacks.
    auto top = [](int32_t& t, const char* what) { clamp_logged<int32_t>(t, 0, kStackLast, what); };
    top(athlete_msgs_count, "athlete_msgs_count");
    top(doctor_msgs_top, "doctor_msgs_top");
    top(trainer_msgs_top, "trainer_msgs_top");
    top(manager_msgs_top, "manager_msgs_top");
    for (int m = 0; m < kMonths; ++m) {
        // An index outside the month's entries is emptied, not clamped, because clamping would
        // point the slot at an unrelated competition.
        for (int32_t& s : career.month_slots[m])
            if (s < -1 || s >= kMonthEntries) {
                debug_log("Carrera cargada: hueco %d del mes %d no valido", s, m + 1);
                s = -1;
            }
        clamp_logged<int32_t>(career.month_count[m], 0, kMonthSlots, "month_count");
    }
    check_date(career.today, false, "today");
    check_date(career.last_date, false, "last_date");
    check_date(career.next_date, true, "next_date");
    // Counted from 0, unlike the month in the dates, which runs from 1 to 12.
    clamp_logged<int32_t>(career.shown_month, 0, kMonths - 1, "shown_month");
    clamp_logged<int32_t>(career.athlete_class, 0, 2, "class");
    clamp_logged<int32_t>(career.next_class, 0, 2, "next_class");
    clamp_logged<int32_t>(career.specialty, 0, 3, "specialty");
    clamp_logged<int32_t>(career.skin_number, 1, 2, "skin_number");
    clamp_logged<int32_t>(career.doctor_status, 0, 3, "doctor_status");
    for (int r = 0; r < kRegions; ++r) {
        clamp_logged<int32_t>(career.region_state[r], 0, 4, "region_state");
        clamp_logged<int32_t>(career.region_prev[r], 0, 4, "region_prev");
    }

    // The file is read even when nothing turns out to be damaged. The values chosen by sex follow
    // the current team_sex.
    career_block fresh = {};
    read_career_values(fresh);
    // A length below 1 is refused along with NaN and infinity, because the clock divides by it;
    // the same holds for checkup_days below.
    if (bad(career.day_length) || career.day_length < 1.0f) {
        debug_log("Carrera cargada: TIEMPO %g no valido", static_cast<double>(career.day_length));
        career.day_length = fresh.day_length;
    }
    if (bad(career.checkup_days) || career.checkup_days < 1.0f) {
        debug_log("Carrera cargada: CHEQUEO %g no valido", static_cast<double>(career.checkup_days));
        career.checkup_days = fresh.checkup_days;
    }
    check_float(career.strength, 10, 100, fresh.strength, "strength");
    check_float(career.speed, 10, 100, fresh.speed, "speed");
    check_float(career.acceleration, 10, 100, fresh.acceleration, "acceleration");
    check_float(career.jump, 10, 100, fresh.jump, "jump");
    check_float(career.endurance, 10, 100, fresh.endurance, "endurance");
    check_float(career.reflexes, 10, 100, fresh.reflexes, "reflexes");
    check_float(career.fatigue, 5, 100, fresh.fatigue, "fatigue");
    for (int i = 0; i < kPlanRows; ++i) {
        // The fallback is 0 and not a file value, since planned training is the player's own
        // choice; the limits are 0 and 20.
        check_float(career.plan[i], 0, 20, 0, "plan");
        check_finite(career.plan_factor[i], fresh.plan_factor[i], "plan_factor");
    }
    for (int r = 0; r < kRegions; ++r) {
        check_float(career.care[r], 0, 20, 0, "care");
        check_finite(career.joints[r], fresh.joints[r], "joints");
        // Joint condition has only an upper limit here; a finite value below 0 is kept.
        if (career.joints[r] > 100.0f) career.joints[r] = 100.0f;
    }
    for (int g = 0; g < 5; ++g) {
        check_finite(career.effectiveness[g], fresh.effectiveness[g], "effectiveness");
        check_finite(career.wear_ratio[g], fresh.wear_ratio[g], "wear_ratio");
    }
    for (int i = 0; i < 6; ++i) check_finite(career.points[i], fresh.points[i], "points");
    for (int i = 0; i < 4; ++i) check_finite(career.bonus[i], fresh.bonus[i], "bonus");
    if (career.checkup_countdown < 0) career.checkup_countdown = 0;
    // A loaded name may fill its array without a terminator, and reading it as a string would then
    // run past the end. At worst the last character is lost.
    career.next_name[sizeof career.next_name - 1] = 0;
    manager_name[sizeof manager_name - 1] = 0;
}
