/*
 * Runs a decathlon or heptathlon as a chain of screens and turns its results into points and
 * career rewards. Loop_Competicion launches the next available event and hands it
 * Init_ResDecathlon, which scores the event and shows the standings; from there control returns to
 * Init_Competicion until the order is used up. competition_step carries the place in the series
 * from screen to screen, and event_aborted cuts the chain short at either loop. Both ways out go
 * through end_series, which resets them and leads to the athletes page.
 */
#include "frontend/combined_events.h"

#include <cmath>
#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "events/common/event_launch.h"
#include "frontend/career.h"
#include "frontend/career_pages.h"
#include "frontend/menu_page.h"
#include "game/competition.h"
#include "game/game_state.h"

// Event numbers in running order. Each one needs a row for its sex in k_coefficients, or it scores
// nothing.
const int decathlon_order[kDecathlonEvents] = {0, 5, 9, 7, 2, 3, 11, 8, 10, 14};
const int heptathlon_order[kHeptathlonEvents] = {3, 7, 9, 1, 5, 10, 13};
// The step last launched; -1 means that none has been, since the search starts one further on.
int32_t competition_step = -1;

namespace {

const char* const kArchive = "manager\\deca.dat";
constexpr int kRowY = 104, kRowStep = 36, kRowH = 25;
constexpr int kAnchorLeft = 4;
constexpr int kPlayerColour = 0x00FF00, kOtherColour = 0xFFFFFF;

// Points are a * base^e. The base is the mark less b for jumps (in centimetres) and throws (in
// metres), and b less the time in seconds for the rest.
struct coefficients {
    int event;
    int sex;
    double a, b, e;
};
constexpr coefficients k_coefficients[] = {
    {0, 0, 25.43, 18, 1.81},   {2, 0, 1.53, 82, 1.81},   {3, 0, 5.74, 28.5, 1.92},  {5, 0, 0.14, 220, 1.4},
    {7, 0, 0.84, 75, 1.42},    {8, 0, 0.27, 100, 1.35},  {9, 0, 51.39, 1.5, 1.05},  {10, 0, 10.14, 7, 1.08},
    {11, 0, 12.91, 4, 1.1},    {14, 0, 0.03, 480, 1.85}, {1, 1, 4.99, 42.5, 1.81},  {3, 1, 9.23, 26.7, 1.83},
    {5, 1, 0.18, 210, 1.41},   {7, 1, 1.84, 75, 1.34},   {9, 1, 56.02, 1.5, 1.05},  {10, 1, 15.98, 3.8, 1.04},
    {13, 1, 0.11, 254, 1.88},
    // The pole vault and the discus are the men's only; the women's table
    // takes the same coefficients should a heptathlon ever run them.
    {8, 1, 0.27, 100, 1.35},   {11, 1, 12.91, 4, 1.1},
};

const coefficients* find_coefficients(int event, int sex) {
    for (const coefficients& c : k_coefficients)
        if (c.event == event && c.sex == sex) return &c;
    return nullptr;
}

bool is_jump(int e) { return e >= 5 && e <= 8; }
bool is_throw(int e) { return e >= 9 && e <= 12; }

page_widgets g_widgets;
standings_view g_view;
font* g_font = nullptr;

void copy_field(char* out, size_t size, const char* field, size_t field_size) {
    // The field may fill its whole size without a terminator, so its length is found within that
    // limit first.
    size_t n = 0;
    while (n < field_size && field[n]) ++n;
    std::snprintf(out, size, "%.*s", static_cast<int>(n), field);
}

int order_length() { return team_sex == 1 ? kHeptathlonEvents : kDecathlonEvents; }
int order_entry(int s) { return team_sex == 1 ? heptathlon_order[s] : decathlon_order[s]; }

// Bounded at both ends because the result counts through the team array.
int competitors() {
    int n = n_play;
    if (n > kTeamCount) n = kTeamCount;
    if (n < 0) n = 0;
    return n;
}

// Scores the event just run once: event points, totals and career points.
void score_event() {
    const int n = competitors();
    for (int i = 0; i < n; ++i) {
        team_record& t = MiVPartida.e[i];
        const int32_t p = combined_points(current_event, team_sex, t.results);
        t.event_points = p;
        // The event's points are replaced but the totals grow, so a second call for the same event
        // would count it twice.
        t.total += p;
        t.points += p;
    }
}

void end_series() {
    event_aborted = 0;
    // Without this the next competition would resume after the last step instead of at the first
    // event.
    competition_step = -1;
    debug_log("Competicion: fin");
    g_screen_init = Init_Atletas;
}

}  // namespace

const standings_view& standings_widgets() { return g_view; }

// Field events read the attempts in results[1] to results[3], and the others the time in
// milliseconds in results[0]. For men, a time of 11000 in event 0 gives 25.43 * 7^1.81, cut to 860
// points; a mark of 7.00 in event 5 gives 0.14 * 480^1.4, cut to 794.
int32_t combined_points(int event, int sex, const float results[4]) {
    const coefficients* c = find_coefficients(event, sex == 1 ? 1 : 0);
    if (!c || !results) return 0;
    double base;
    if (is_jump(event) || is_throw(event)) {
        double m = 0.0;
        for (int i = 1; i <= 3; ++i)
            if (std::isfinite(results[i]) && results[i] > m) m = results[i];
        if (m <= 0.0) return 0;
        base = is_jump(event) ? 100.0 * m - c->b : m - c->b;
    } else {
        const double t = static_cast<double>(results[0]) * 0.001;
        if (!std::isfinite(t) || t <= 0.0) return 0;  // no time: no points
        base = c->b - t;
    }
    // A negative base with a fractional exponent has no real power. A time of 18.5 s in event 0
    // gives -0.5 and ends here with zero points.
    if (!(base > 0.0)) return 0;
    const double p = c->a * std::pow(base, c->e);
    // Keeps the conversion below inside the range of a 32-bit integer.
    if (!std::isfinite(p) || p > 2.0e9) return 0;
    return static_cast<int32_t>(p);
}

// Returns the weight that raise_effectiveness uses: 2 for codes 1 and 5, 1 for codes 2 to 4, and 0
// when there is nothing to pay.
int pay_medal_code(bool capped) {
    float reward = 0.0f;
    int k = 0;
    if (medal_code == 1 || medal_code == 5) {
        reward = career.bonus[BONUS_MEDALLAORO];
        k = 2;
    } else if (medal_code >= 2 && medal_code <= 4) {
        reward = career.bonus[BONUS_MEDALLAOTRAS];
        k = 1;
    } else {
        return 0;
    }
    for (int pool : {POOL_CARE, POOL_PLAN}) {
        float& v = career.points[pool];
        v += reward;
        // Each pool's cap has to be the entry right after it in the points array; reordering those
        // indices would break this.
        if (capped && v > career.points[pool + 1]) v = career.points[pool + 1];
    }
    // Cleared so that the same medal is not paid again on the next pass.
    medal_code = 0;
    return k;
}

void raise_effectiveness(int event, int k) {
    if (k == 0) return;
    auto raise = [k](int group, int plan_row) {
        // The gain multiplies what is there: with k = 2 and a plan factor of 0.05 the value grows
        // by a tenth.
        career.effectiveness[group] *= k * career.plan_factor[plan_row] + 1.0f;
    };
    if (is_jump(event)) {
        raise(GROUP_SALTO, PLAN_JUMP);
    } else if (is_throw(event)) {
        raise(GROUP_FUERZA, PLAN_STRENGTH);
    } else if ((event >= 13 && event <= 16) || event == 32) {
        raise(GROUP_VELOCIDAD, PLAN_SPEED);
        raise(GROUP_RESISTENCIA, PLAN_ENDURANCE);
    } else {
        raise(GROUP_ACELERACION, PLAN_ACCELERATION);
    }
}

int Init_Competicion() {
    debug_log("Init_Competicion");
    // Runs before each event of the series, while current_event still names the one before. With
    // no medal waiting, k is 0 and nothing changes.
    raise_effectiveness(current_event, pay_medal_code(true));
    g_screen_loop = Loop_Competicion;
    g_screen_end = no_op;
    return 1;
}

// Never stays on screen: each call either launches an event or ends the series, and returns 0.
int Loop_Competicion() {
    if (event_aborted) {
        end_series();
        return 0;
    }
    // The next event in the game; those not in it yet are stepped over.
    for (int s = competition_step + 1; s < order_length(); ++s) {
        const int e = order_entry(s);
        if (!event_available(e)) {
            debug_log("Competicion: la prueba %d no esta en el juego", e);
            continue;
        }
        // Stored before the launch, because the way back from the standings starts its search from
        // this value.
        competition_step = s;
        event_mode = 1;
        current_event = e;
        career.fatigue += career.fatigue_step[FATIGUE_COMPETITION];
        debug_log("Competicion: paso %d prueba %d", s, e);
        pon_prueba(Init_ResDecathlon);
        return 0;
    }
    end_series();
    return 0;
}

int Init_ResDecathlon() {
    debug_log("Init_ResDecathlon");
    g_screen_loop = Loop_ResDecathlon;
    g_screen_end = End_ResDecathlon;
    g_view = standings_view{};
    // An aborted event is neither scored nor given a page; Loop_ResDecathlon leaves at once.
    if (event_aborted) return 1;
    score_event();
    begin_page(nullptr);
    {
        page_archive page(kArchive);
        pack& a = page.archive();
        g_font = new font("hf16mw.bmp", &a, k_font_table_menu, -3);
        page_picture(g_widgets, a, "base.bmp", 0, 0, true);
        const int n = competitors() > STANDINGS_ROWS ? STANDINGS_ROWS : competitors();
        int order[kTeamCount];
        for (int i = 0; i < n; ++i) order[i] = i;
        // Sorts indices and leaves the records in place, since index 0 marks the player further
        // down. Only a strictly higher total moves up, so ties keep team order: 800, 900, 900
        // gives 1, 2, 0.
        for (int pass = 0; pass < n - 1; ++pass)
            for (int r = 0; r < n - 1; ++r)
                if (MiVPartida.e[order[r + 1]].total > MiVPartida.e[order[r]].total) {
                    const int t = order[r];
                    order[r] = order[r + 1];
                    order[r + 1] = t;
                }
        g_view.row_count = n;
        for (int row = 0; row < n; ++row) {
            const team_record& t = MiVPartida.e[order[row]];
            const athlete_record& ath = t.p[0];
            standings_row& r = g_view.rows[row];
            std::snprintf(r.place, sizeof r.place, "%d", row + 1);
            copy_field(r.name, sizeof r.name, ath.name, sizeof ath.name);
            copy_field(r.country, sizeof r.country, ath.initials, sizeof ath.initials);
            std::snprintf(r.points, sizeof r.points, "%d", static_cast<int>(t.event_points));
            std::snprintf(r.total, sizeof r.total, "%d", static_cast<int>(t.total));
            debug_log("Decathlon %d: %s %s %d %d", row + 1, r.name, r.country, static_cast<int>(t.event_points),
                      static_cast<int>(t.total));
            // Rows beyond the eighth still have their texts filled and logged, but get no labels.
            if (row >= 8) continue;  // the board has eight bands
            const int y = kRowY + kRowStep * row;
            const int colour = order[row] == 0 ? kPlayerColour : kOtherColour;
            struct cell {
                int x, w;
                char* text;
                size_t size;
                const char* tip;
            } cells[5] = {{45, 30, r.place, sizeof r.place, "OPC_POSICION"},
                          {94, 200, r.name, sizeof r.name, "OPC_NOMBRE"},
                          {300, 55, r.country, sizeof r.country, "OPC_PAIS"},
                          {384, 90, r.points, sizeof r.points, "OPC_TIEMPO"},
                          {515, 90, r.total, sizeof r.total, "OPC_TIEMPO"}};
            for (const cell& c : cells) {
                label* l = g_widgets.add(new label(0, c.x, y, c.w, kRowH, c.text, c.size, g_font, kAnchorLeft, colour));
                page.tooltip(l, c.tip);
            }
        }
        g_view.next = page_icon_button(g_widgets, a, "ico5.bmp", 581, 427);
        page.tooltip(g_view.next, "OPC_PSIGUIENTE");
    }
    GShowScreen();
    return 1;
}

int Loop_ResDecathlon() {
    // Comes before the menu is run, because no page was built in this case.
    if (event_aborted) {
        g_screen_init = Init_Competicion;
        return 0;
    }
    gloopmenu();
    if (clicked(g_view.next) || key_pressed(KEY_ESC) || key_pressed(KEY_ENTER)) {
        // Mode 1 marks an event of the series and goes on to the next one; otherwise the career's
        // athletes page follows.
        g_screen_init = event_mode == 1 ? Init_Competicion : Init_Atletas;
        return 0;
    }
    return 1;
}

void End_ResDecathlon() {
    // After an aborted event begin_page was not called, so end_page must not be either. The row
    // texts stay in the view after the widgets are gone.
    if (!g_widgets.empty() || g_font) {
        end_page();
        g_widgets.clear();
        delete g_font;
        g_font = nullptr;
    }
    g_view.next = nullptr;
    debug_log("End_ResDecathlon");
}
