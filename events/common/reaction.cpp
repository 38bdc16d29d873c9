/*
 * Plays a win or loss clip on an athlete while the camera circles the spot where the model stood
 * at loading. load_reaction adds the clip, picks the models, fixes the centre of the circle and
 * sets the end frame; update_reaction then turns the camera until that frame or the clip's end,
 * and free_reaction clears up. Events 28 to 30 play it on a stand pair owned here, the others on
 * the caller's body and shadow. All three calls choose between the two by current_event, so it
 * must not change between loading and freeing.
 */
#include "events/common/reaction.h"

#include <cmath>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/scene/anim.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "events/common/ceremony.h"
#include "game/competition.h"
#include "game/game_state.h"

int32_t reaction_active = 0;
int32_t reaction_end_frame = 0;
float reaction_look_height = 0;
float reaction_cam_height = 0;
complex2* reaction_stand = nullptr;
complex2* reaction_stand_twin = nullptr;
animlib* reaction_anims = nullptr;

namespace {

bool shooting(int e) { return e >= 28 && e <= 30; }
bool swimming(int e) { return e >= 19 && e <= 26; }

// Set when no reaction clip could be added: the reaction then ends at once.
bool reaction_missing = false;

void hide(complex2* m) {
    if (m) m->set_visible(0);
}

}  // namespace

// Variant 3 has a single losing clip, so outcomes 1 and 2 both give perder1d.o3d. An index outside
// the table gives null, which load_reaction turns into a reaction that ends on its first update.
const char* reaction_file(int variant, int outcome) {
    static const char* const k_files[4][3] = {{"ganar1.o3d", "perder1.o3d", "perder2.o3d"},
                                              {"ganar1b.o3d", "perder1b.o3d", "perder2b.o3d"},
                                              {"ganar1c.o3d", "perder1c.o3d", "perder2c.o3d"},
                                              {"ganar1d.o3d", "perder1d.o3d", "perder1d.o3d"}};
    if (variant < 0 || variant > 3 || outcome < 0 || outcome > 2) return nullptr;
    return k_files[variant][outcome];
}

// The result is compared with the model's animation frame, not with a count of updates. A swimming
// win ends at 74 and either loss at 157; elsewhere a win ends at 157 and the losses at 140 and
// 309.
int reaction_end_for(int e, int outcome) {
    if (swimming(e)) return outcome == 0 ? 74 : 157;
    return outcome == 0 ? 157 : outcome == 1 ? 140 : 309;
}

void load_reaction(animlib* lib, complex2* body, complex2* shadow, int anim, int outcome, float look_height,
                   float cam_height, int placement, int variant) {
    const int e = current_event;
    pack finals("finales.dat");
    reaction_cam_height = cam_height;
    reaction_look_height = look_height;
    reaction_active = 1;
    reaction_missing = false;

    if (shooting(e)) {
        pack own(e == 28 ? "arco.dat" : e == 29 ? "plato.dat" : "precisi.dat");
        hide(body);
        hide(shadow);
        const char* stand = team_sex == 1 ? "podia1.o3d" : "podio1.o3d";
        // A second load without free_reaction in between would otherwise leak the earlier stand
        // pair and its library; on the first load the pointers are null and delete does nothing.
        delete reaction_stand;
        delete reaction_stand_twin;
        delete reaction_anims;
        reaction_stand = new complex2(stand, &own, 129);
        reaction_stand_twin = new complex2(stand, &own, 14);
        reaction_anims = new animlib();
        if (body) {
            reaction_stand->set_position(body->x, body->y, body->z);
            reaction_stand_twin->set_position(body->x, body->y, body->z);
        }
    }

    // Variant 3 of the ranges adds nothing either.
    const char* file = shooting(e) && variant == 3 ? nullptr : reaction_file(variant, outcome);
    int added = -1;
    if (file) {
        animlib* target = shooting(e) ? reaction_anims : lib;
        added = target ? target->add_anim(file, &finals, 1) : -1;
        if (added < 0) debug_log("Reaccion: no se pudo anadir %s", file);
        else if (!shooting(e) && added != anim)
            debug_log("Reaccion: %s es la animacion %d, no la %d", file, added, anim);
        // The second losing clip of the shooting events replaces the caller's camera heights with
        // its own, but only when a file was chosen, so variant 3 keeps the caller's values.
        if (shooting(e) && outcome == 2) {
            reaction_cam_height = 120;
            reaction_look_height = 90;
        }
    }
    // Without a reaction clip there is nothing to play: the reaction ends on
    // its first update instead of running on whatever was playing.
    reaction_missing = added < 0;

    complex2* model = shooting(e) ? reaction_stand : body;
    if (!reaction_missing) {
        if (shooting(e)) {
            for (complex2* m : {reaction_stand, reaction_stand_twin}) {
                m->set_animlib(reaction_anims);
                m->set_anim(0, 0);
                m->set_speed(1);
            }
        } else {
            for (complex2* m : {body, shadow})
                if (m) {
                    // The index that add_anim returned is played, not anim; a mismatch between the
                    // two is only logged.
                    m->set_anim(added, 0);
                    m->set_speed(1);
                }
            // Swimmers are turned half a circle from their present heading, and the shadow copies
            // the body's angles so that both face the same way.
            if (swimming(e) && body) {
                const float heading = body->angle_y + 3.1416f;
                body->set_rotation(body->angle_x, heading, body->angle_z);
                if (shadow) shadow->set_rotation(body->angle_x, heading, body->angle_z);
            }
        }
    }
    // The lowering comes before the centre is stored, so the camera's height while circling
    // follows the lowered model.
    if (model && placement == 1) model->y -= 82;
    if (model && placement == 2) model->y -= 28;
    if (model) {
        if (g_camera1) g_camera1->look_at(model->x, model->y + 100, model->z, 1.0f);
        ceremony_cx = model->x, ceremony_cy = model->y, ceremony_cz = model->z;
    }
    if (shooting(e)) {
        hide(body);
        hide(shadow);
    }
    ceremony_angle = 1.5708f;
    if (sys) {
        sys->clearing_enabled = 1;
        sys->clear_background();
        sys->remove_all_sprites();
        sys->remove_all_texts();
    }
    black_pages(true);
    reaction_end_frame = reaction_end_for(e, outcome);
}

int update_reaction(complex2* body, complex2* shadow) {
    const int e = current_event;
    complex2* model = shooting(e) ? reaction_stand : body;
    bool ended = reaction_missing || !model;
    if (!ended) {
        if (model->frame >= static_cast<float>(reaction_end_frame)) ended = true;
        // A clip of 158 frames can still reach end frame 157, so only shorter ones stop early: one
        // of 140 frames ends at 139. A count of zero skips this test.
        const float count = model->frame_count();
        if (!ended && count > 0 && count < static_cast<float>(reaction_end_frame) + 1 && model->frame >= count - 1) {
            // Frames wrap at the clip's length: a clip shorter than the end
            // frame stops on its last frame.
            debug_log("Reaccion: la animacion tiene %d frames y acaba antes del %d", static_cast<int>(count),
                      reaction_end_frame);
            ended = true;
        }
    }
    // Ending freezes the last pose by setting the speed to 0 and leaves the camera where it was.
    // reaction_active stays 1 until free_reaction.
    if (ended) {
        if (shooting(e)) {
            if (reaction_stand) reaction_stand->set_speed(0);
            if (reaction_stand_twin) reaction_stand_twin->set_speed(0);
            hide(body);
            hide(shadow);
        } else {
            if (body) body->set_speed(0);
            if (shadow) shadow->set_speed(0);
        }
        return 0;
    }
    // At this step a full circle of radius 250 takes about 596 updates.
    ceremony_angle -= 0.01055f;
    if (shooting(e)) {
        hide(body);
        hide(shadow);
    }
    if (g_camera1) {
        g_camera1->set_pos(ceremony_cx + 250 * std::cos(ceremony_angle), ceremony_cy + reaction_cam_height,
                           ceremony_cz - 250 * std::sin(ceremony_angle));
        g_camera1->look_at(ceremony_cx, reaction_look_height, ceremony_cz, 1.0f);
    }
    return 1;
}

// The stand pair is deleted only while current_event is still a shooting event and a reaction is
// active. A clip added to the caller's library stays there.
void free_reaction() {
    if (shooting(current_event) && reaction_active) {
        delete reaction_stand;
        reaction_stand = nullptr;
        delete reaction_stand_twin;
        reaction_stand_twin = nullptr;
        delete reaction_anims;
        reaction_anims = nullptr;
    }
    reaction_active = 0;
    reaction_missing = false;
}
