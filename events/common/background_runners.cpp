/*
 * Keeps up to eight joggers running behind an event. Creation loads one shared animation library,
 * then a path and a model for each runner, placed on a random key of its path. Each update asks
 * the path for the key to head for, turns the model towards it and moves it. The global arrays
 * hold one runner per index, so free them before creating again.
 */
#include "events/common/background_runners.h"

#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/files/pack.h"
#include "engine/scene/anim.h"
#include "engine/scene/complex2.h"
#include "engine/scene/path.h"
#include "game/competition.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "platform/random.h"

int32_t background_runner_count = 0;
animlib* background_runner_anims = nullptr;
complex2* background_runner_models[kMaxBackgroundRunners] = {};
path* background_runner_paths[kMaxBackgroundRunners] = {};

void create_background_runners(int count) {
    if (count < 0 || count > kMaxBackgroundRunners) {
        debug_log("Figurantes: %d corredores, se toman %d", count, count < 0 ? 0 : kMaxBackgroundRunners);
        count = count < 0 ? 0 : kMaxBackgroundRunners;
    }
    background_runner_count = count;
    pack track("400m.dat");
    background_runner_anims = new animlib();
    // The order of these two calls fixes the numbers: standing is 0 and running is 1, which
    // set_anim gets below.
    background_runner_anims->add_anim("estatico.o3d", &track, 1);
    background_runner_anims->add_anim("correr.o3d", &track, 1);
    // Sanitizing a copy leaves competitor 0's own record alone; all the runners take their model
    // from this copy.
    athlete_record a{};
    if (competitor_athletes[0]) a = *competitor_athletes[0];
    sanitize_athlete(a, team_sex);
    for (int i = 0; i < count; ++i) {
        char name[20];
        std::snprintf(name, sizeof name, "cam400-%d.o3d", i + 1);
        path* p = new path(name, &track);
        background_runner_paths[i] = p;
        pack models(a.model);
        complex2* m = new complex2("rebaja.o3d", &models, 138);
        background_runner_models[i] = m;
        const int k = runner_start_key(plat::random15() % 490, p->key_count());
        p->set_key(k);
        float x, y, z;
        p->get_point(k, &x, &y, &z);
        m->set_position(x, y, z);
        m->set_animlib(background_runner_anims);
        m->set_anim(1, 0);
    }
}

// The check also avoids a modulo by zero. A draw of 489 on a path of 200 keys gives key 89.
int runner_start_key(int draw, int key_count) { return key_count > 0 ? draw % key_count : 0; }

void scatter_background_runners() {
    const int k = plat::random15() % 299;
    for (int i = 0; i < background_runner_count; ++i)
        if (background_runner_paths[i])
            background_runner_paths[i]->set_key(runner_start_key(k, background_runner_paths[i]->key_count()));
}

void update_background_runners() {
    for (int i = 0; i < background_runner_count; ++i) {
        complex2* m = background_runner_models[i];
        path* p = background_runner_paths[i];
        if (!m || !p) continue;
        // Turn first, then move, so that this step already heads for the new key.
        const int key = p->follow(m->x, m->y, m->z);
        float x, y, z;
        p->get_point(key, &x, &y, &z);
        m->look_at(x, y, z, 1.0f);
        m->move(0);
    }
}

void free_background_runners() {
    delete background_runner_anims;
    background_runner_anims = nullptr;
    // Goes over all slots, not just the count, so a second call finds only null pointers.
    for (int i = 0; i < kMaxBackgroundRunners; ++i) {
        delete background_runner_models[i];
        background_runner_models[i] = nullptr;
        delete background_runner_paths[i];
        background_runner_paths[i] = nullptr;
    }
    background_runner_count = 0;
}
