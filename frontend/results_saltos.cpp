#include "frontend/results_saltos.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "events/attempts/attempt_event.h"
#include "events/common/competition.h"
#include "events/common/game_state.h"
#include "events/common/net_events.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "frontend/startup.h"

res_row res_rows[8];
int res_table_filled = 0;
float res_player_one_marks[3] = {};

namespace {

constexpr int kEsc = 0x01, kEnter = 0x1C, kF1 = 0x3B;
std::unique_ptr<pack> g_page;
std::unique_ptr<inifile> g_texts;
int g_font = -1, g_background = -1;
int g_items[8 * 6];
int g_item_count = 0;
char g_nulo[16] = "NULO";

int rows() { return n_play < 1 ? 1 : n_play > 8 ? 8 : n_play; }

void put_row(int i, int j, const float* marks, bool network) {
    res_row& r = res_rows[i];
    r.used = 1;
    r.competitor = j;
    r.green = j == 0 && !network ? 1 : 0;
    std::snprintf(r.place, sizeof r.place, "%d", i + 1);
    const int g = event_kit_group(current_event);
    const athlete_record& a = MiVPartida.e[j].p[g < 0 || g >= kTeamAthletes ? 0 : g];
    std::snprintf(r.name, sizeof r.name, "%.31s", a.name);
    std::snprintf(r.country, sizeof r.country, "%.3s", a.initials);
    for (int k = 0; k < 3; ++k) res_mark_text(r.marks[k], sizeof r.marks[k], current_event, marks[k], network, g_nulo);
}

void fill_local() {
    for (int i = 0; i < rows(); ++i)
        for (int j = 0; j < rows(); ++j)
            if (MiVPartida.e[j].place == i + 1) {
                put_row(i, j, &MiVPartida.e[j].results[1], false);
                break;
            }
}

void show_rows() {
    if (!sys || g_font < 0) return;
    const int xs[6] = {45, 100, 310, 378, 463, 548};
    for (int i = 0; i < 8; ++i) {
        res_row& r = res_rows[i];
        if (!r.used) continue;
        const char* texts[6] = {r.place, r.name, r.country, r.marks[0], r.marks[1], r.marks[2]};
        for (int k = 0; k < 6 && g_item_count < 48; ++k) {
            const int t = sys->add_text(xs[k], 104 + 36 * i + 4, texts[k], g_font, 4);
            if (t >= 0) g_items[g_item_count++] = t;
        }
    }
}

int leave_now() {
    go_return_screen();
    return 0;
}

void close_network_table() {
    ++net_arrivals;
    net_send_signal(MSG_ARRIVED);
    net_wait_arrivals();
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
    for (res_row& r : res_rows) r = res_row{};
    for (int i = 0; i < rows(); ++i)
        for (int j = 0; j < rows(); ++j)
            if (net_player_results[j][0] != -1.0f && MiVPartida.e[j].place == i + 1) {
                put_row(i, j, net_player_results[j], true);
                break;
            }
}

int Init_ResSaltos() {
    debug_log("Init_ResSaltos");
    res_table_filled = 0;
    for (res_row& r : res_rows) r = res_row{};
    if (split_mode && bTurno == 0) {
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
    g_page = std::make_unique<pack>("manager\\resultad.dat");
    g_texts = std::make_unique<inifile>("spanish.ini", g_page.get());
    const char* nulo = g_texts->get_string("GLOBAL", "NULO");
    std::snprintf(g_nulo, sizeof g_nulo, "%s", nulo && *nulo ? nulo : "NULO");
    g_screen_loop = Loop_ResSaltos;
    g_screen_end = End_ResSaltos;
    if (split_mode) {
        ++bTurno;
        if (bTurno == 1) return 1;
    }
    if (sys) {
        g_background = sys->load_bmp("resalto.bmp", g_page.get(), 0);
        sys->set_background(g_background);
        g_font = sys->load_font("hf16mw.bmp", g_page.get(), k_font_table_b, -3);
    }
    if (!network_game) {
        fill_local();
    } else {
        for (int i = 0; i < rows(); ++i) std::snprintf(res_rows[i].place, sizeof res_rows[i].place, "%d", i + 1);
        if (g_network && g_network->host)
            for (int j = num_hum; j < rows(); ++j)
                for (int k = 0; k < 3; ++k) net_player_results[j][k] = MiVPartida.e[j].results[k + 1];
        if (pla_one >= 0 && pla_one < 8) {
            // our own marks replace what a repeated message may have put there
            for (int k = 0; k < 3; ++k) net_player_results[pla_one][k] = MiVPartida.e[pla_one].results[k + 1];
            ++net_results_received;
        }
    }
    show_rows();
    return 1;
}

int Loop_ResSaltos() {
    if (network_game && juego_abortado) return leave_now();
    if (split_mode && bTurno == 1) return leave_now();
    const bool enter = key_edge(kEnter), esc = key_edge(kEsc);
    if (!network_game) {
        if (key_edge(kF1)) debug_log("ayuda de resultados");
        if (enter || esc) return leave_now();
        return 1;
    }
    if (!res_table_filled) {
        bool all = true;
        for (int j = 0; j < num_hum && j < 8; ++j)
            if (net_player_results[j][0] == -1.0f) all = false;
        if (!all) return 1;
        coloca_tabla_res();
        for (int i = 0; i < g_item_count; ++i) sys->remove_text(g_items[i]);
        g_item_count = 0;
        show_rows();
        res_table_filled = 1;
    }
    if (g_network && g_network->host) {
        if (enter) {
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
    if (split_mode && bTurno == 1) {
        g_texts.reset();
        g_page.reset();
        return;
    }
    if (split_mode && bTurno == 2) bTurno = 0;
    if (sys) {
        for (int i = 0; i < g_item_count; ++i) sys->remove_text(g_items[i]);
        if (g_font >= 0) sys->unload_font(g_font);
        sys->clear_background();
        if (g_background >= 0) sys->unload_bmp(g_background);
    }
    g_item_count = 0;
    g_font = g_background = -1;
    g_texts.reset();
    g_page.reset();
}
