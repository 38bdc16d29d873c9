/*
 * Makes up three attempt marks per computer team from athlete statistics and random draws. Jumps
 * and throws first read scaling values from the event archive through read_keys; heights scale
 * from the world record and scores from fixed constants. Each routine draws through stat_draw,
 * applies its formula and writes results[1] to results[3] in MiVPartida, so index 0 is left alone.
 * With game_mode 1 a career attribute also scales jumps, heights and throws. The heights routine
 * ranks the teams as well.
 */
#include "events/common/cpu_sim.h"

#include <cmath>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "events/common/hud.h"
#include "game/career.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "platform/random.h"

namespace {

// The -1 values stay in place for an event that has no archive.
struct sim_keys {
    float power = -1.0f, angle = -1.0f, distance = -1.0f;
};

sim_keys read_keys(int event) {
    sim_keys k;
    const char* archive = simulation_archive(event);
    if (!archive) return k;
    // The ini reader gets a raw pointer from p, so p is declared first and destroyed last.
    auto p = std::make_unique<pack>(archive);
    inifile ini("basicos.ini", p.get());
    k.power = ini.get_float("BASE", team_sex == 1 ? "MAX_FUERZA_TIAS" : "MAX_FUERZA_TIOS");
    k.angle = ini.get_float("BASE", "CPU_ANGULO");
    k.distance = ini.get_float("BASE", "CPU_MAXDIS");
    return k;
}

// Maps attribute 0 to a factor of 0.5 and 100 to 1.0; 60 gives 0.8.
float career_factor(float attribute) { return (attribute * 0.5f + 50.0f) * 0.01f; }

// A mark that is not a finite number is booked as 0 (a foul).
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

int stat_draw(float x) {
    // Turns away NaN, infinities and values outside the int range before the conversion. For x =
    // 80.6 the draw runs from 0 to 79.
    if (!std::isfinite(x) || std::fabs(x) >= 2147483647.0f) return 0;
    const int t = int_of(x);
    return t != 0 ? plat::random15() % t : 0;
}

const char* simulation_archive(int event) {
    switch (event) {
    case 5: return "longjump.dat";
    case 6: return "trilong.dat";
    case 9: return "lanzpeso.dat";
    case 10: return "jabalina.dat";
    case 11: return "disco.dat";
    case 12: return "martillo.dat";
    case 27: return "haltero.dat";
    case 28: return "arco.dat";
    case 29: return "plato.dat";
    case 30: return "precisi.dat";
    default: return nullptr;
    }
}

void simulate_cpu_jumps(int event, int first) {
    const sim_keys k = read_keys(event);
    float g = k.power;
    if (game_mode == 1) g *= career_factor(career.jump);
    const float base = event == 6 ? 16.3f : 7.9f;
    // A negative first starts at team 0.
    for (int t = first < 0 ? 0 : first; t <= 7; ++t) {
        const athlete_record& a = MiVPartida.e[t].p[2];
        for (int n = 1; n <= 3; ++n) {
            const float b = static_cast<float>(stat_draw(a.e_fuerza));
            const int c = int_of(0.2f * a.e_concentracion);
            // The draw spans a fifth of the statistic and is shifted below zero: at 80, c is 16
            // and a1 runs from -80 to -65. A c of 0 must skip the modulo, which would divide by
            // zero.
            float a1;
            if (c != 0)
                a1 = static_cast<float>(plat::random15() % c) - a.e_concentracion;
            else
                a1 = a.e_concentracion;
            const float a2 = static_cast<float>(stat_draw(a.e_concentracion));
            const float P = (b + a.b_salto + a.b_fuerza) * g * 0.01f;
            const float A = (100.0f - (a2 + a.b_salto)) * k.angle * 0.01f;
            const float r = static_cast<float>(plat::random15() % 20);
            // A is taken as radians. fmax holds reach at 0.35 or more, even for a NaN product, so
            // base 7.9 yields at least 2.765 before the deduction.
            const float reach = std::fmax(0.35f, std::sin(A) * P);
            // The deduction is in thousandths: the 330 takes off 0.33 and r gives back up to
            // 0.019.
            const float v = base * reach - ((100.0f - (a1 + a.b_reflejos)) * k.distance * 0.01f - r + 330.0f) * 0.001f;
            MiVPartida.e[t].results[n] = finite_or_zero(v);
        }
    }
}

void simulate_cpu_heights(int event, int) {
    // An event outside the tables falls back to 7, which keeps the record lookups in bounds.
    const int ev = event >= 0 && event < kEventCount ? event : 7;
    const float M = 1.01f * (team_sex == 1 ? world_records_women[ev] : world_records_men[ev]);
    debug_log("Simulacion de alturas MAXIMO %f!!!", static_cast<double>(world_records_men[ev]));
    team_record* e = MiVPartida.e;
    for (int k = 1; k <= 3; ++k) e[0].results[k] = 0.0f;
    float v[8] = {};
    for (int t = 1; t <= 7; ++t) {
        const athlete_record& a = e[t].p[3];
        float s = a.e_fuerza;
        if (game_mode == 1) s *= career_factor(career.strength);
        s = static_cast<float>(stat_draw(s));
        // With M = 2.0 and statistics adding up to 50, plus the 1, h is 100 x (1.2 + 0.408) =
        // 160.8. The next line drops the fraction and stores 1.60.
        const float h = 100.0f * (0.6f * M + (s + a.b_fuerza + a.b_salto + 1.0f) * 0.004f * M);
        v[t] = std::isfinite(h) && std::fabs(h) < 2e9f ? static_cast<float>(static_cast<int>(h)) * 0.01f : 0.0f;
        debug_log("%d)Valor %f", t, static_cast<double>(v[t]));
    }
    // Equal heights are moved apart, whole sweeps until none are equal.
    for (int sweeps = 0; sweeps < 10000; ++sweeps) {
        bool equal = false;
        for (int i = 1; i <= 7; ++i)
            for (int j = 1; j <= 7; ++j)
                if (j != i && v[i] == v[j]) {
                    // The step is 0 to 0.004, so a draw of 0 leaves the pair equal and the flag
                    // asks for another sweep. The sweep limit ends the loop in any case.
                    v[i] -= 0.001f * static_cast<float>(plat::random15() % 5);
                    equal = true;
                }
        if (!equal) break;
    }
    debug_log("Simulacion de alturas P2");
    for (int t = 1; t <= 7; ++t) {
        // The last attempt is the best one: 1.60 is booked as 1.50, 1.55 and 1.60.
        e[t].results[1] = v[t] - 0.1f;
        e[t].results[2] = v[t] - 0.05f;
        e[t].results[3] = v[t];
        debug_log("%d)Valor %f", t, static_cast<double>(v[t]));
    }
    // The local table holds eight teams, hence the cap. Team 0 is skipped below and keeps a best
    // of 0, which puts it at place n.
    const int n = n_play < 8 ? n_play : 8;
    float best[8] = {};
    for (int i = 1; i < n; ++i)
        for (int k = 1; k <= 3; ++k)
            if (e[i].results[k] > best[i]) best[i] = e[i].results[k];
    for (int i = 0; i < n; ++i) {
        int place = 0;
        // Counts the teams at least as good, itself included: a sole leader gets 1, while two
        // teams tied for the lead both get 2.
        for (int j = 0; j < n; ++j)
            if (best[i] <= best[j]) ++place;
        e[i].place = place;
    }
}

void simulate_cpu_throws(int event, int first) {
    const sim_keys k = read_keys(event);
    float g = k.power;
    if (game_mode == 1) g *= career_factor(career.strength);
    float h0 = 1.8f, d0 = 0.8f;
    if (event == 10) {
        h0 = 2.0f;
        d0 = 1.5f;
    } else if (event == 12) {
        h0 = 1.85f;
    }
    constexpr float kStep = 1.0f / 30.0f;
    constexpr int kMaxSteps = 60 * 30;  // a flight never lasts a minute
    for (int t = first < 0 ? 0 : first; t <= 7; ++t) {
        const athlete_record& a = MiVPartida.e[t].p[5];
        for (int n = 1; n <= 3; ++n) {
            const float s1 = static_cast<float>(stat_draw(a.e_fuerza));
            const float s2 = static_cast<float>(stat_draw(a.e_concentracion));
            // Works out as 5 + 0.001 x g x the statistics sum; a sum of 100 with g = 100 gives 15.
            const float V = ((s1 + a.b_lanzamiento + a.b_fuerza) * g * 0.01f * 10.0f + 500.0f) * 0.01f;
            const float A = (100.0f - (s2 + a.b_lanzamiento)) * k.angle * 0.01f * 0.5f;
            const float vx = V * std::cos(A), vy = V * std::sin(A);
            float T = 0.0f, x = 0.0f;
            // Stops at the first sample at or below the ground, so x can lie up to one step past
            // the landing. The step limit is needed because a NaN makes the landing test false
            // each time; finite_or_zero then books 0.
            for (int step = 0; step < kMaxSteps; ++step) {
                x = vx * T;
                const float y = vy * T;
                const float T0 = T;
                T += kStep;
                poll_messages();
                // 4.905 is half of 9.81. The rise is halved before the starting height h0 is
                // added.
                if ((y - 4.905f * T0 * T0) * 0.5f + h0 <= 0.0f) break;
            }
            MiVPartida.e[t].results[n] = finite_or_zero(x + d0);
            debug_log("%s) %f", MiVPartida.e[t].initials, static_cast<double>(x));
        }
    }
}

void simulate_cpu_scores(int event, int first) {
    const float K = team_sex == 1 ? 161.0f : 270.0f;
    for (int t = first < 0 ? 0 : first; t <= 7; ++t) {
        team_record& team = MiVPartida.e[t];
        const athlete_record& a = team.p[5];
        const float BF = a.b_fuerza, EF = a.e_fuerza;
        const float sum = EF + BF;
        for (int n = 1; n <= 3; ++n) {
            const float c = static_cast<float>(stat_draw(EF));
            if (event == 27) {
                // With EF = 60, BF = 40, K = 270 and a draw of 30, w is 70 x 270 / 100 = 189. The
                // two deductions below then take off 0 to 38.
                float w = sum != 0.0f ? (c + BF) * K / sum : 0.0f;
                w -= static_cast<float>(plat::random15() % 30);
                w -= static_cast<float>(plat::random15() % 10);
                // The negated test also turns a NaN into 0.
                if (!(w > 0.0f)) w = 0.0f;
                if (n >= 2) {
                    const float prev = team.results[n - 1];
                    // An attempt below the previous one becomes that mark plus 2 to 6, then K caps
                    // it.
                    if (prev > w) w = prev + 2.0f + static_cast<float>(plat::random15() % 5);
                    if (w > K) w = K;
                }
                team.results[n] = finite_or_zero(w);
            } else {
                const float scale = event == 29 ? 15.0f : 30.0f;
                const int spread = event == 29 ? 5 : 10;
                // With the same 60, 40 and draw of 30, scale 30 gives 2100 / 100 = 21, less 0 to
                // 9.
                const float whole = std::trunc((c + BF) * scale);
                float u = sum != 0.0f ? whole / sum : 0.0f;
                u -= static_cast<float>(plat::random15() % spread);
                if (!(u > 0.0f)) u = 0.0f;
                u = finite_or_zero(u);
                // Marks are running totals: rounds of 20, 15 and 18 are stored as 20, 35 and 53.
                team.results[n] = n == 1 ? u : team.results[n - 1] + u;
            }
        }
    }
}
