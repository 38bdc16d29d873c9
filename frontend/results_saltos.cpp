#include "frontend/results_saltos.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/net/network.h"
#include "events/attempts/attempt_event.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "events/common/net_events.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "frontend/menu_page.h"
#include "frontend/multiplayer.h"
#include "platform/net_session.h"
#include "frontend/results_board.h"
#include "frontend/startup.h"

float res_player_one_marks[3] = {};

namespace {

const char* const kArchive = "manager\\resultad.dat";
constexpr int kRowY = 104, kRowStep = 36, kRowH = 25;
constexpr int kPlayerColour = 0x00FF00, kOtherColour = 0xFFFFFF;
constexpr int kAnchorLeft = 4;  // the board's labels: top left, in the board font

page_widgets g_widgets;
field_results_view g_view;
font* g_board_font = nullptr;
char g_nulo[16] = "NULO";  // the language file's text of a foul

int rows() { return n_play < 1 ? 1 : n_play > 8 ? 8 : n_play; }

void put_row(int i, int j, const float* marks, bool network) {
    res_row& r = g_view.rows[i];
    r.used = 1;
    r.competitor = j;
    r.green = j == 0 && !network ? 1 : 0;
    std::snprintf(r.place, sizeof r.place, "%d", i + 1);
    const int g = event_kit_group(current_event);
    const athlete_record& a = MiVPartida.e[j].p[g < 0 || g >= kTeamAthletes ? 0 : g];
    std::snprintf(r.name, sizeof r.name, "%.31s", a.name);
    std::snprintf(r.country, sizeof r.country, "%.3s", a.initials);
    for (int k = 0; k < 3; ++k) res_mark_text(r.marks[k], sizeof r.marks[k], current_event, marks[k], network, g_nulo);
    debug_log("Resultado %s: %s %s %s %s %s", r.place, r.name, r.country, r.marks[0], r.marks[1], r.marks[2]);
}

void fill_local() {
    for (int i = 0; i < rows(); ++i)
        for (int j = 0; j < rows(); ++j)
            if (MiVPartida.e[j].place == i + 1) {
                put_row(i, j, &MiVPartida.e[j].results[1], false);
                break;
            }
}

// The six labels of row i, bound to its texts (a later fill shows at once).
// colour -1: the font's own.
void add_row_labels(page_archive& page, int i, int32_t colour) {
    if (!g_board_font) return;
    res_row& r = g_view.rows[i];
    const int y = kRowY + kRowStep * i;
    struct column {
        int x, w;
        char* text;
        size_t size;
        const char* tip;
    } cols[FIELD_RESULT_COLUMNS] = {
        {45, 30, r.place, sizeof r.place, "OPC_POSICION"},       {100, 200, r.name, sizeof r.name, "OPC_NOMBRE"},
        {310, 55, r.country, sizeof r.country, "OPC_PAIS"},      {378, 60, r.marks[0], sizeof r.marks[0], "OPC_DISTANCIA"},
        {463, 60, r.marks[1], sizeof r.marks[1], "OPC_DISTANCIA"}, {548, 60, r.marks[2], sizeof r.marks[2], "OPC_DISTANCIA"},
    };
    for (int k = 0; k < FIELD_RESULT_COLUMNS; ++k) {
        const column& c = cols[k];
        label* l = g_widgets.add(new label(0, c.x, y, c.w, kRowH, c.text, c.size, g_board_font, kAnchorLeft, colour));
        page.tooltip(l, c.tip);
        g_view.cells[i][k] = l;
    }
}

// One machine: a row for every place somebody holds, green for the
// player's team.
void show_local_rows(page_archive& page) {
    for (int i = 0; i < rows(); ++i)
        if (g_view.rows[i].used) add_row_labels(page, i, g_view.rows[i].green ? kPlayerColour : kOtherColour);
}

int leave_now() {
    go_return_screen();
    return 0;
}

// One log line per filled row: place, name, code and the three marks.
void log_rows() {
    for (const res_row& r : g_view.rows)
        if (r.used)
            debug_log("Resultado %s: %s %s %s %s %s", r.place, r.name, r.country, r.marks[0], r.marks[1], r.marks[2]);
}

void close_network_table() {
    results_meet_at_barrier();
    net_results_received = 0;
}

}  // namespace

void res_mark_text(char* out, size_t size, int event, float mark, bool network, const char* nulo) {
    if (!std::isfinite(mark)) mark = 0;
    const bool points = event >= 27 && event <= 30;
    const long whole = static_cast<long>(std::fmax(-1e9f, std::fmin(1e9f, std::trunc(mark))));
    if (network && points) {
        std::snprintf(out, size, "%ld", whole);
    } else if (mark > 0.001f) {
        if (points)
            std::snprintf(out, size, "%ld", whole);
        else
            format_mark(out, size, "%.2f", mark);
    } else if (event >= 28 && event <= 30) {
        std::snprintf(out, size, "%ld", whole);
    } else {
        std::snprintf(out, size, "%s", nulo ? nulo : "");
    }
}

const field_results_view& field_results_widgets() { return g_view; }

void rank_results() {
    const int n = rows();
    float best[8];
    bool received[8], placed[8] = {};
    for (int j = 0; j < n; ++j) {
        received[j] = net_player_results[j][0] != -1.0f;
        best[j] = net_player_results[j][0];
        for (int k = 1; k < 3; ++k)
            if (net_player_results[j][k] > best[j]) best[j] = net_player_results[j][k];
    }
    // every competitor with marks once, however many messages came
    for (int p = 1; p <= n; ++p) {
        int pick = -1;
        float top = -1.0f;
        for (int j = 0; j < n; ++j)
            if (received[j] && !placed[j] && (pick < 0 || best[j] > top)) {
                pick = j;
                top = best[j];
            }
        if (pick < 0) break;
        placed[pick] = true;
        MiVPartida.e[pick].place = p;
    }
}

void coloca_tabla_res() {
    rank_results();
    for (res_row& r : g_view.rows) {  // the place column stays: its labels show it
        char place[sizeof r.place];
        std::memcpy(place, r.place, sizeof place);
        r = res_row{};
        std::memcpy(r.place, place, sizeof place);
    }
    for (int i = 0; i < rows(); ++i)
        for (int j = 0; j < rows(); ++j)
            if (net_player_results[j][0] != -1.0f && MiVPartida.e[j].place == i + 1) {
                put_row(i, j, net_player_results[j], true);
                break;
            }
}

int Init_ResSaltos() {
    debug_log("Init_ResSaltos");
    g_view.filled = 0;
    for (res_row& r : g_view.rows) r = res_row{};
    // Back from the help popup in split screen: the merged table again, the
    // turn count as it was.
    const bool merged_again = split_mode && bTurno == 2;
    if (merged_again) {
    } else if (split_mode && bTurno == 0) {
        for (int k = 0; k < 3; ++k) res_player_one_marks[k] = MiVPartida.e[0].results[k + 1];
    } else if (split_mode && bTurno == 1) {
        for (int k = 0; k < 3; ++k) {
            MiVPartida.e[1].results[k + 1] = MiVPartida.e[0].results[k + 1];
            MiVPartida.e[0].results[k + 1] = res_player_one_marks[k];
        }
        float best[8];
        for (int i = 0; i < rows(); ++i) best[i] = std::fmax(0.0f, best_upto(i, 3));
        for (int i = 0; i < rows(); ++i) MiVPartida.e[i].place = best_place(best, rows(), i);
    }
    {
        page_archive page(kArchive);
        const char* nulo = page.texts().get_string("GLOBAL", "NULO");
        std::snprintf(g_nulo, sizeof g_nulo, "%s", nulo && *nulo ? nulo : "NULO");
        g_screen_loop = Loop_ResSaltos;
        g_screen_end = End_ResSaltos;
        if (split_mode && !merged_again) {
            ++bTurno;
            if (bTurno == 1) return 1;  // nothing shown: back to the series
        }
        begin_page(results_music(game_mode));
        pack& a = page.archive();
        g_board_font = new font("hf16mw.bmp", &a, k_font_table_b, -3);
        page_picture(g_widgets, a, "resalto.bmp", 0, 0, true);
        if (!network_game) {
            fill_local();
            show_local_rows(page);
            log_rows();
        } else {
            for (int i = 0; i < rows(); ++i) {
                std::snprintf(g_view.rows[i].place, sizeof g_view.rows[i].place, "%d", i + 1);
                add_row_labels(page, i, -1);
            }
            if (g_network && g_network->host)
                for (int j = num_hum; j < rows(); ++j)
                    for (int k = 0; k < 3; ++k) net_player_results[j][k] = MiVPartida.e[j].results[k + 1];
            if (pla_one >= 0 && pla_one < 8) {
                // our own marks replace what a repeated message may have put there
                for (int k = 0; k < 3; ++k) net_player_results[pla_one][k] = MiVPartida.e[pla_one].results[k + 1];
                ++net_results_received;
            }
            coloca_tabla_res();
        }
        g_view.help = page_icon_button(g_widgets, a, "ico1a.bmp", 371, 423);
        page.tooltip(g_view.help, "OPC_AYUDA");
        g_view.next = page_icon_button(g_widgets, a, "ico5a.bmp", 579, 423);
        page.tooltip(g_view.next, "OPC_PSIGUIENTE");
    }
    GShowScreen();
    return 1;
}

int Loop_ResSaltos() {
    // A machine that left while the table waits: the game is over.
    if (network_game && !juego_abortado && network_series_lost()) juego_abortado = 1;
    if (network_game && juego_abortado) return leave_now();
    if (split_mode && bTurno == 1) return leave_now();
    gloopmenu();
    const bool enter = key_pressed(KEY_ENTER), next = clicked(g_view.next);
    if (!network_game) {
        if (key_pressed(KEY_F1) || clicked(g_view.help)) {
            g_screen_init = Init_ResSaltosHelp;
            return 0;
        }
        if (enter || next || key_pressed(KEY_ESC)) return leave_now();
        return 1;
    }
    if (!g_view.filled) {
        for (int j = 0; j < num_hum && j < 8; ++j)
            if (net_player_results[j][0] == -1.0f) {
                plat::net_sleep_ms(1);  // the other machines are still jumping
                return 1;
            }
        coloca_tabla_res();
        g_view.filled = 1;
        log_rows();
    }
    // While the full table waits for the host's close, a line now and then
    // (real time), for the logs and the scripts that wait on them.
    static uint32_t next_note = 0;
    plat::net_sleep_ms(1);  // waiting on the other machines: no need to spin
    const uint32_t now = plat::net_clock_ms();
    if (int32_t(now - next_note) >= 0) {
        next_note = now + 250;
        debug_log("Resultados: tabla completa");
    }
    if (g_network && g_network->host) {
        if (enter || next) {
            net_send_signal(MSG_RESULTS_CLOSED);
            close_network_table();
            return leave_now();
        }
    } else if (net_results_closed) {
        close_network_table();
        net_results_closed = 0;
        return leave_now();
    }
    return 1;
}

void End_ResSaltos() {
    if (split_mode && bTurno == 1) return;  // nothing was built
    // Left for the series: the next event starts with player one again.
    if (split_mode && bTurno == 2 && g_screen_init != Init_ResSaltosHelp) bTurno = 0;
    end_page();
    g_widgets.clear();
    delete g_board_font;
    g_board_font = nullptr;
    // The rows stay: the table last shown.
    g_view.help = g_view.next = nullptr;
    for (auto& row : g_view.cells)
        for (label*& l : row) l = nullptr;
}

// The help popup goes back to the screen, which rebuilds itself from the
// booked places.
int Init_ResSaltosHelp() { return help_popup_init(kArchive, Init_ResSaltos); }
int Loop_ResSaltosHelp() { return help_popup_loop(); }
void End_ResSaltosHelp() { help_popup_end(); }
