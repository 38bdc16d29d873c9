// The skeet range's rules: the hold that hits, the sight's window, the
// clays' flight and relaunch, the series, the aim, the shooter's keyed
// animations and the running totals.
#include <gtest/gtest.h>

#include <cmath>

#include "events/attempts/skeet.h"
#include "platform/random.h"

namespace {

using namespace tiroplato;

// Holds the fire control for `frames` frames (after `busy` frames of a
// running sequence) and lets go: what the shot is.
shot hold_for(int frames, int busy = 0) {
    float charge = 0;
    shot s = SHOT_NONE;
    for (int i = 0; i < busy + frames && s == SHOT_NONE; ++i) s = charge_step(charge, i >= busy, true);
    for (int i = 0; i < 2 && s == SHOT_NONE; ++i) s = charge_step(charge, true, false);
    return s;
}

TEST(SkeetRules, TheHoldThatHits) {
    struct hold_case {
        int frames, busy;
        shot expect;
    };
    for (hold_case c : {hold_case{6, 0, SHOT_MISS}, hold_case{7, 0, SHOT_HIT}, hold_case{11, 0, SHOT_HIT},
                        hold_case{12, 0, SHOT_MISS}, hold_case{9, 20, SHOT_HIT}, hold_case{0, 0, SHOT_NONE},
                        hold_case{40, 0, SHOT_MISS}}) {
        EXPECT_EQ(hold_for(c.frames, c.busy), c.expect) << c.frames << " frames after " << c.busy;
    }
    // a hold begun while the shot or the reload runs counts only from its end
    float charge = 0;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(charge_step(charge, false, true), SHOT_NONE);
    EXPECT_FLOAT_EQ(charge, 0);
    // the sight's window
    for (float c : {3.0f, 6.0f, 0.0f, 8.0f}) EXPECT_FALSE(sight_hits(c)) << c;
    for (float c : {3.5f, 5.5f}) EXPECT_TRUE(sight_hits(c)) << c;
    charge = 7.9f;
    charge_step(charge, true, true);
    EXPECT_FLOAT_EQ(charge, 8) << "kept within 8";
}

TEST(SkeetRules, ClaysFlyAndAreRelaunchedInPairs) {
    plat::fix_random_seed(77);
    plato a, b;
    plato_launcher l;
    l.targets[0] = &a, l.targets[1] = &b;
    l.start_series(15);
    l.update();
    EXPECT_EQ(l.remaining, 13);
    EXPECT_EQ(a.side, 1);
    EXPECT_FLOAT_EQ(a.z, -2000) << "side 1 first";
    EXPECT_EQ(b.side, 0);
    EXPECT_FLOAT_EQ(b.z, 0);
    EXPECT_GT(a.vz, 0);
    EXPECT_LT(b.vz, 0);
    EXPECT_EQ(a.life, 200);
    // the draws: height, then lateral speed, then vx
    plat::fix_random_seed(77);
    const int h = plat::random15() % 400 + 440, lat = plat::random15() % 15 + 20, vx = plat::random15() % 15 + 5;
    EXPECT_FLOAT_EQ(a.y, static_cast<float>(h));
    EXPECT_FLOAT_EQ(a.vz, static_cast<float>(lat));
    EXPECT_FLOAT_EQ(a.vx, static_cast<float>(vx));
    // the motion: life - 1, vy - 0.15, then x, y by the new vy, z
    const plato before = a;
    a.update();
    EXPECT_EQ(a.life, 199);
    EXPECT_FLOAT_EQ(a.vy, before.vy - 0.15f);
    EXPECT_FLOAT_EQ(a.x, before.x + before.vx);
    EXPECT_FLOAT_EQ(a.y, before.y + a.vy);
    EXPECT_FLOAT_EQ(a.z, before.z + before.vz);
    // a clay leaving z, or at life 0, is free and relaunched while clays remain
    a.z = 1;
    b.life = 0;
    l.update();
    EXPECT_EQ(l.remaining, 11);
    EXPECT_EQ(a.free, 0);
    EXPECT_EQ(b.free, 0);
    // a series is done after its 15 clays have come down
    int frames = 0;
    while (!l.series_done() && frames < 5000) {
        l.update();
        ++frames;
    }
    EXPECT_TRUE(l.series_done());
    EXPECT_EQ(l.remaining, 0);
    // a hit clay flies on for 11 frames
    plato c;
    c.side = 1;
    c.launch(500, 20);
    c.update();
    c.flying = 0, c.hit = 1, c.life = 11;
    int flown = 0;
    while (!c.free && flown < 50) {
        c.update();
        flown += !c.free;
    }
    EXPECT_EQ(flown, 11);
    plat::unfix_random_seed();
}

TEST(SkeetRules, AimTurnAndTheSight) {
    plato a, b;
    a.free = b.free = 0, a.flying = b.flying = 1;
    a.life = b.life = 120;
    const plato* const both[2] = {&a, &b};
    EXPECT_EQ(aim_target(both), 0) << "equal life: the first";
    b.life = 100;
    EXPECT_EQ(aim_target(both), 1) << "the fewest life frames";
    b.flying = 0;
    EXPECT_EQ(aim_target(both), 0) << "a clay shot at is no target";
    a.free = 1;
    EXPECT_EQ(aim_target(both), -1);
    EXPECT_FLOAT_EQ(turn_towards(0, 1), k_turn_step);
    EXPECT_FLOAT_EQ(turn_towards(0, -1), -k_turn_step);
    EXPECT_FLOAT_EQ(turn_towards(0.5f, 0.55f), 0.55f);
    EXPECT_FLOAT_EQ(k_aim_offset, 0.7854f);
    plato s;
    s.x = -2000, s.y = 600, s.z = -1000, s.vx = 10, s.vy = 2, s.vz = 25;
    float x, y, z;
    sight_position(s, 4, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, -1960);
    EXPECT_FLOAT_EQ(y, 600 + 8 - 0.6f);
    EXPECT_FLOAT_EQ(z, -1000 + 100 - 32);
    s.vz = -25;
    sight_position(s, 4, &x, &y, &z);
    EXPECT_FLOAT_EQ(z, -1000 - 100 + 32);
}

TEST(SkeetRules, SequencerAndTotals) {
    EXPECT_EQ(k_apun, 0x4150554E);
    EXPECT_EQ(k_disp, 0x44495350);
    EXPECT_EQ(k_reca, 0x52454341);
    anim_sequencer q;
    q.select(k_apun);
    EXPECT_TRUE(q.is(k_apun));
    for (int i = 0; i < 50; ++i) q.step();
    q.select(k_apun);
    EXPECT_FLOAT_EQ(q.frame, 50) << "a running sequence of the same key goes on";
    for (int i = 0; i < 200; ++i) q.step();
    EXPECT_TRUE(q.ended());
    EXPECT_FLOAT_EQ(q.frame, 180);
    q.select(k_disp);
    int n = 0;
    while (!q.ended() && n < 100) q.step(), ++n;
    EXPECT_EQ(n, 10);
    q.select(k_reca);
    EXPECT_FLOAT_EQ(q.frame, 190);
    n = 0;
    while (!q.ended() && n < 100) q.step(), ++n;
    EXPECT_EQ(n, 10);
    EXPECT_FLOAT_EQ(q.frame, 180) << "the reload plays the shot backwards";
    q.select(k_reca);
    EXPECT_FLOAT_EQ(q.frame, 190) << "an ended sequence restarts";
    float results[4] = {};
    book_series(results, 0, 12);
    book_series(results, 1, 10);
    book_series(results, 2, 14);
    EXPECT_FLOAT_EQ(results[1], 12);
    EXPECT_FLOAT_EQ(results[2], 22);
    EXPECT_FLOAT_EQ(results[3], 36);
}

}  // namespace
