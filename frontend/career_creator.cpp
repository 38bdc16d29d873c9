/*
 * Builds and runs the page on which a new athlete is put together. Init_Creador sets up the
 * career, unless creator_keep or bCargado tells it to keep the present one, and builds the
 * widgets. Loop_Creador moves points and choices and has refresh_creator_page show them. Spent
 * points and bonus reach the attributes only in End_Creador, and only when the next screen is
 * Init_Atletas, so a visit to help or options leaves the attributes as they were. Leaving means
 * setting g_screen_init and returning 0 from the loop.
 */
#include "frontend/career_creator.h"

#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "engine/scene/complex2.h"
#include "events/common/event_launch.h"
#include "frontend/career.h"
#include "frontend/career_pages.h"
#include "frontend/generation.h"
#include "frontend/main_menu.h"
#include "frontend/menu_page.h"
#include "frontend/save_slots.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "platform/random.h"
#include "platform/user_name.h"

// Whole steps of one, although the type is float. What leaves this pool enters a creator_spent
// row, so their sum stays constant between resets: from 10, with 3 spent on speed, 7 are left and
// creator_spent[1] is 3.
float creator_points_left = 0.0f;
float creator_spent[kCreatorRows] = {};
// Recomputed by refresh_creator_page and added to the attributes by End_Creador, so a change of
// specialty must be followed by a refresh before the page ends.
float creator_bonus[kCreatorRows] = {};

namespace {

const char* const kArchive = "manager\\mcreador.dat";
constexpr int kCountries = 10;
constexpr int kBarY[kCreatorRows] = {297, 320, 345, 369, 395, 419, 444};
constexpr int kButtonY[kCreatorRows] = {291, 315, 340, 364, 389, 414, 439};
constexpr const char* k_row_tips[kCreatorRows] = {"OPC_FUERZA",      "OPC_VELOCIDAD",  "OPC_ACELERACION", "OPC_SALTO",
                                                  "OPC_RESITENCIA", "OPC_REFLEJOS",   "OPC_FATIGA"};
// Indexed by career.specialty. The same index picks the row in k_specialty_row and the amount in
// career.bonus, so all three must keep one order.
constexpr const char* k_specialty_keys[4] = {"VELOCIDAD", "FONDO", "LANZAMIENTO", "SALTO"};
// The row each specialty raises: acceleration, endurance, strength, jump.
constexpr int k_specialty_row[4] = {PLAN_ACCELERATION, PLAN_ENDURANCE, PLAN_STRENGTH, PLAN_JUMP};
constexpr int kAnchorLeft = 4, kAnchorCentre = 8;

page_widgets g_widgets;
creator_view g_view;
font* g_font_points = nullptr;
font* g_font_text = nullptr;
font* g_font_sex = nullptr;
font* g_font_unused[2] = {};

// Two digits and the terminator: snprintf would cut 100 down to 10. refresh_creator_page rewrites
// this buffer and the two below it without calling the labels, which were given the arrays in
// Init_Creador.
char g_points_text[3] = "";
char g_specialty_text[32] = "";
char g_sex_text[32] = "";
char g_specialty_names[4][32] = {};
char g_sex_names[2][32] = {};

// Returns a pointer so that End_Creador can add to the value that refresh_creator_page only reads.
// Row 6 and anything out of range end at fatigue, so a wrong row would change fatigue without
// notice.
float* attribute_of_row(int row) {
    switch (row) {
        case 0: return &career.strength;
        case 1: return &career.speed;
        case 2: return &career.acceleration;
        case 3: return &career.jump;
        case 4: return &career.endurance;
        case 5: return &career.reflexes;
        default: return &career.fatigue;
    }
}

// Makes team_country fit for indexing: a value outside 0..9 counts as 0, but team_country itself
// keeps it until an arrow button stores a new one.
int country() { return team_country >= 0 && team_country < kCountries ? team_country : 0; }

void read_texts(inifile& texts) {
    for (int s = 0; s < 4; ++s) {
        const char* t = texts.get_string("TEXTOS", k_specialty_keys[s]);
        std::snprintf(g_specialty_names[s], sizeof g_specialty_names[s], "%s", t ? t : "");
    }
    const char* men = texts.get_string("TEXTOS", "HOMBRE");
    const char* women = texts.get_string("TEXTOS", "MUJER");
    std::snprintf(g_sex_names[0], sizeof g_sex_names[0], "%s", men ? men : "");
    std::snprintf(g_sex_names[1], sizeof g_sex_names[1], "%s", women ? women : "");
}

void read_month_names() {
    pack a(kArchive);
    inifile ini("meses.ini", &a);
    for (int m = 0; m < kMonths; ++m) {
        char key[8];
        std::snprintf(key, sizeof key, "M%d", m + 1);
        const char* name = ini.get_string("MESES", key);
        std::snprintf(career.month_names[m], sizeof career.month_names[m], "%s", name ? name : "");
    }
    std::memcpy(career.month_name, career.month_names[0], sizeof career.month_name);
}

void reset_page_values() {
    creator_points_left = career.points[POOL_CREATOR];
    for (float& s : creator_spent) s = 0.0f;
}

bool leaving_to(screen_init_fn next) {
    g_screen_init = next;
    return false;
}

}  // namespace

const creator_view& creator_widgets() { return g_view; }

// read_career_values has to run before checkup_countdown is taken from checkup_days, and fields
// set after it keep the values given here. The message arrays are filled with 0xFF bytes, which is
// -1 in a signed entry; message_popup shows no text for a negative code.
void init_new_career() {
    read_slot_titles();
    std::memset(career.region_prev, 0, sizeof career.region_prev);
    std::memset(career.region_state, 0, sizeof career.region_state);
    std::memset(career.plan, 0, sizeof career.plan);
    std::memset(career.care, 0, sizeof career.care);
    std::memset(career.spare_a, 0, sizeof career.spare_a);
    std::memset(career.spare_b, 0, sizeof career.spare_b);
    std::memset(athlete_msgs, 0xFF, sizeof athlete_msgs);
    std::memset(doctor_msgs, 0xFF, sizeof doctor_msgs);
    std::memset(trainer_msgs, 0xFF, sizeof trainer_msgs);
    std::memset(manager_msgs, 0xFF, sizeof manager_msgs);
    const int32_t first[3] = {1, 1, 0};
    std::memcpy(career.today, first, sizeof first);
    std::memcpy(career.last_date, first, sizeof first);
    // Three zeros are what career_frame::speed_buttons takes for no date ahead, so it refuses the
    // two faster speeds until next_date is filled.
    std::memset(career.next_date, 0, sizeof career.next_date);
    athlete_msgs_count = doctor_msgs_top = trainer_msgs_top = manager_msgs_top = 0;
    career.specialty = 0;
    plat::user_name(manager_name, sizeof manager_name);
    read_career_values(career);
    read_month_names();
    career.days_since_checkup = 0;
    career.checkup_countdown = static_cast<int32_t>(career.checkup_days);
    career.next_name[0] = 0;
    std::memset(career.entered, 0, sizeof career.entered);
    career.peak_low = 0;
    career.peak_high = 11;
    career.shown_month = 0;
    career.athlete_class = 0;
    career.best_qualified = 0;
    career.injured = 0;
    career.doctor_status = 1;
    career.skin_number = 1 + plat::random15() % 2;
    // The previous career's points and an arcade event's pending medal must
    // not reach this one.
    for (team_record& t : MiVPartida.e) t.points = 0;
    medal_code = 0;
    fatigue_warning = 0;
}

// Call it after changing the country, sex, specialty or points. The null tests let it run with no
// page built; creator_bonus and the texts are still updated then.
void refresh_creator_page() {
    std::snprintf(g_points_text, sizeof g_points_text, "%02d", static_cast<int>(creator_points_left));
    const int c = country();
    for (int i = 0; i < kCountries; ++i) {
        // The ten pictures of a set share one position and carry WS_DRAW_ONLY_SET, so the single
        // selected one is the one seen.
        if (g_view.picture_a[i]) g_view.picture_a[i]->set_state(i == c ? ST_SELECTED : ST_NORMAL);
        if (g_view.picture_b[i]) g_view.picture_b[i]->set_state(i == c ? ST_SELECTED : ST_NORMAL);
    }
    std::snprintf(g_sex_text, sizeof g_sex_text, "%s", g_sex_names[team_sex == 1 ? 1 : 0]);
    const int s = career.specialty >= 0 && career.specialty < 4 ? career.specialty : 0;
    std::snprintf(g_specialty_text, sizeof g_specialty_text, "%s", g_specialty_names[s]);
    // Cleared first, or the bonus of the specialty chosen before would stay on its old row.
    for (float& b : creator_bonus) b = 0.0f;
    creator_bonus[k_specialty_row[s]] = career.bonus[s];
    for (int row = 0; row < kCreatorRows; ++row) {
        // A sum of 50 fills the bar: strength 10, bonus 5 and 3 points spent make 18, shown as 36.
        // The limit of 100 applies to the bar, not to the attribute.
        int v = static_cast<int>(2.0f * (*attribute_of_row(row) + creator_bonus[row] + creator_spent[row]));
        if (v < 0) v = 0;
        if (v > 100) v = 100;
        if (g_view.bars[row]) g_view.bars[row]->set_value(v);
    }
}

// There are three ways in. With creator_keep set, on return from help or options, career and spent
// points stay. With bCargado set, the loaded career stays and only the page's counters restart.
// Otherwise a new career is set up. The archive lives in the inner block, so everything taken from
// it is read before the first refresh.
int Init_Creador() {
    debug_log("Init_Creador");
    options_slot_buttons = 1;
    save_kind = 1;
    if (bCargado) {
        if (!creator_keep) reset_page_values();
    } else if (!creator_keep) {
        init_new_career();
        reset_page_values();
    }
    begin_page("musica\\manager.mp3");
    g_screen_loop = Loop_Creador;
    g_screen_end = End_Creador;
    g_view = creator_view{};
    {
        page_archive page(kArchive);
        pack& a = page.archive();
        read_texts(page.texts());
        g_font_points = new font("swis32.bmp", &a, k_font_table_menu, 0);
        g_font_text = new font("arialb.bmp", &a, k_font_table_menu, 0);
        g_font_sex = new font("sw12b.bmp", &a, k_font_table_menu, 0);
        g_font_unused[0] = new font("arialba.bmp", &a, "0123456789.:+-", 0);
        g_font_unused[1] = new font("arialbv.bmp", &a, "0123456789.:+-", 0);
        page_picture(g_widgets, a, "base.bmp", 0, 0, true);
        const int shown_only = WS_DRAW_ONLY_SET | WS_NO_MOUSE;
        char name[16];
        for (int i = 0; i < kCountries; ++i) {
            std::snprintf(name, sizeof name, "%db.bmp", i + 1);
            g_view.picture_a[i] = g_widgets.add(new button(shown_only, 5, 68, ST_SELECTED, name, &a));
            std::snprintf(name, sizeof name, "%d.bmp", i + 1);
            g_view.picture_b[i] = g_widgets.add(new button(shown_only, 295, 57, ST_SELECTED, name, &a));
        }
        g_view.help = page_icon_button(g_widgets, a, "ico1.bmp", 372, 427);
        page.tooltip(g_view.help, "OPC_AYUDA");
        g_view.options = page_icon_button(g_widgets, a, "ico2.bmp", 409, 427);
        page.tooltip(g_view.options, "OPC_OPCIONES");
        g_view.menu = page_icon_button(g_widgets, a, "ico3.bmp", 463, 427);
        page.tooltip(g_view.menu, "OPC_MMENU");
        g_view.home = page_icon_button(g_widgets, a, "ico4.bmp", 546, 427);
        g_view.go = page_icon_button(g_widgets, a, "ico5.bmp", 580, 427);
        page.tooltip(g_view.go, "OPC_GO");
        for (int row = 0; row < kCreatorRows; ++row) {
            g_view.bars[row] = g_widgets.add(new bar(WS_NO_MOUSE, 133, kBarY[row], "barra.bmp", &a));
            g_view.minus[row] = page_icon_button(g_widgets, a, "menos.bmp", 213, kButtonY[row]);
            g_view.plus[row] = page_icon_button(g_widgets, a, "mas.bmp", 177, kButtonY[row]);
            page.tooltip(g_view.bars[row], k_row_tips[row]);
            page.tooltip(g_view.minus[row], k_row_tips[row]);
            page.tooltip(g_view.plus[row], k_row_tips[row]);
        }
        g_view.points = g_widgets.add(new label(0, 265, 280, 90, 42, g_points_text, g_font_points, kAnchorCentre, -1));
        page.tooltip(g_view.points, "OPC_PUNTOS");
        g_view.specialty = g_widgets.add(new label(0, 390, 287, 144, 14, g_specialty_text, g_font_text, kAnchorLeft, -1));
        page.tooltip(g_view.specialty, "OPC_ESPECIALIDAD");
        g_view.sex = g_widgets.add(new label(0, 480, 367, 90, 16, g_sex_text, g_font_sex, kAnchorLeft, -1));
        page.tooltip(g_view.sex, "OPC_SEXO");
        g_view.name = g_widgets.add(new label(WS_EDITABLE, 288, 364, 128, 14, manager_name, g_font_text, kAnchorLeft, -1));
        page.tooltip(g_view.name, "OPC_NOMBRE");
        g_view.country_previous = page_icon_button(g_widgets, a, "flechai.bmp", 394, 194);
        page.tooltip(g_view.country_previous, "OPC_PAIS");
        g_view.country_next = page_icon_button(g_widgets, a, "flechad.bmp", 479, 194);
        page.tooltip(g_view.country_next, "OPC_PAIS");
        g_view.specialty_next = page_icon_button(g_widgets, a, "mas.bmp", 546, 285);
        page.tooltip(g_view.specialty_next, "OPC_ESPECIALIDAD");
        g_view.specialty_previous = page_icon_button(g_widgets, a, "menos.bmp", 582, 285);
        page.tooltip(g_view.specialty_previous, "OPC_ESPECIALIDAD");
        g_view.men = page_icon_button(g_widgets, a, "izqg.bmp", 457, 330);
        page.tooltip(g_view.men, "OPC_SEXO");
        g_view.women = page_icon_button(g_widgets, a, "derg.bmp", 493, 330);
        page.tooltip(g_view.women, "OPC_SEXO");
    }
    refresh_creator_page();
    GShowScreen();
    return 1;
}

int Loop_Creador() {
    gloopmenu();
    SuperManagerLoop();
    // A loaded career needs no creating: the page leaves on its first pass, and End_Creador still
    // does the hand-over to Init_Atletas.
    if (bCargado) return leaving_to(Init_Atletas);
    bool changed = false;
    for (int row = 0; row < kCreatorRows; ++row) {
        if (clicked(g_view.plus[row]) && creator_spent[row] < 20.0f && creator_points_left > 0.0f) {
            creator_spent[row] += 1.0f;
            creator_points_left -= 1.0f;
            changed = true;
        }
        // Only points placed in this row can be taken back, so the value the career began with is
        // the floor. No point returns once the pool has reached career.points[CAP_CREATOR].
        if (clicked(g_view.minus[row]) && creator_spent[row] > 0.0f &&
            creator_points_left < career.points[CAP_CREATOR]) {
            creator_spent[row] -= 1.0f;
            creator_points_left += 1.0f;
            changed = true;
        }
    }
    if (clicked(g_view.men)) team_sex = 0, changed = true;
    if (clicked(g_view.women)) team_sex = 1, changed = true;
    if (clicked(g_view.specialty_next) && career.specialty < 3) ++career.specialty, changed = true;
    if (clicked(g_view.specialty_previous) && career.specialty > 0) --career.specialty, changed = true;
    int step = 0;
    if (clicked(g_view.country_previous)) step = -1;
    if (clicked(g_view.country_next)) step = +1;
    // Either branch refreshes before the exits below are tested, so creator_bonus matches the
    // specialty even if go is clicked in the same pass.
    if (step != 0) {
        // kCountries is added because % keeps a negative sign: back from 0 gives (0 - 1 + 10) % 10
        // = 9, and on from 9 gives 20 % 10 = 0.
        team_country = (country() + step + kCountries) % kCountries;
        refresh_creator_page();
        if (g_window) g_window->start_fade();
        GShowScreen();
    } else if (changed) {
        refresh_creator_page();
    }

    const bool keys = g_screen_ready != 0;  // not while the name is typed
    if (clicked(g_view.help) || (keys && key_pressed(KEY_F1))) {
        // Without this the return to Init_Creador would start the career over and lose the points
        // already placed.
        creator_keep = 1;
        return leaving_to(Init_CreadorHelp);
    }
    if (clicked(g_view.options)) {
        creator_keep = 1;
        const screen_init_fn before = g_screen_init;
        open_options_page(Init_Creador);
        if (g_screen_init != before) return 0;
    }
    if (clicked(g_view.menu) || clicked(g_view.home) || (keys && key_pressed(KEY_ESC))) {
        creator_keep = 0;
        return leaving_to(Init_MainMenu);
    }
    if (clicked(g_view.go)) {
        creator_keep = 0;
        return leaving_to(Init_Atletas);
    }
    return 1;
}

// Serves every exit, but hands the athlete over only on the way to Init_Atletas. Widgets are
// cleared first, since the labels were built with the fonts deleted here.
void End_Creador() {
    end_page();
    g_widgets.clear();
    g_view = creator_view{};
    delete g_font_points;
    delete g_font_text;
    delete g_font_sex;
    delete g_font_unused[0];
    delete g_font_unused[1];
    g_font_points = g_font_text = g_font_sex = g_font_unused[0] = g_font_unused[1] = nullptr;
    debug_log("End_Creador");
    if (g_screen_init == Init_Atletas) {
        const bool loaded = bCargado != 0;
        // Points and bonus are added once, at this exit: strength 10 with 3 spent and a bonus of 5
        // becomes 18. A loaded career keeps the attributes it came with.
        if (!loaded) {
            for (int row = 0; row < kCreatorRows; ++row)
                *attribute_of_row(row) += creator_spent[row] + creator_bonus[row];
        }
        // The thresholds of the sex finally chosen (the Init read them
        // before the sex buttons).
        read_class_points();
        static competition_state kept;
        // The generating calls and the clearing of points below run for a loaded career too, so
        // its MiVPartida is set aside and put back after them.
        if (loaded) kept = MiVPartida;
        Arcade_Genera_Partida();
        PonCompeticiones();
        for (team_record& t : MiVPartida.e) t.points = 0;
        if (loaded) MiVPartida = kept;
        std::snprintf(MiVPartida.e[0].p[0].name, sizeof MiVPartida.e[0].p[0].name, "%s", manager_name);
        if (!loaded)
            debug_log("Carrera nueva: sexo %d pais %d especialidad %d: %g %g %g %g %g %g %g",
                      static_cast<int>(team_sex), static_cast<int>(team_country), static_cast<int>(career.specialty),
                      static_cast<double>(career.strength), static_cast<double>(career.speed),
                      static_cast<double>(career.acceleration), static_cast<double>(career.jump),
                      static_cast<double>(career.endurance), static_cast<double>(career.reflexes),
                      static_cast<double>(career.fatigue));
    }
    // Stands outside the Init_Atletas test, so it applies at each exit, and comes last, so it
    // overrides the sums above. Fatigue is left alone.
    if (hidden_flags[5]) {
        for (team_record& t : MiVPartida.e) t.points = 90000;
        career.strength = career.speed = career.acceleration = 100.0f;
        career.jump = career.endurance = career.reflexes = 100.0f;
    }
    // Left set, the flag would make the next Init_Creador skip init_new_career and its first loop
    // pass jump to Init_Atletas.
    bCargado = 0;
    career.to_doctors = 0;
}

// Loop and End are assigned after help_popup_init, so they hold whatever that call sets.
// Init_Creador is passed as the page to go back to.
int Init_CreadorHelp() {
    debug_log("Init_CreadorHelp");
    const int r = help_popup_init(kArchive, Init_Creador);
    g_screen_loop = Loop_CreadorHelp;
    g_screen_end = End_CreadorHelp;
    return r;
}
int Loop_CreadorHelp() { return help_popup_loop(); }
void End_CreadorHelp() { help_popup_end(); }
