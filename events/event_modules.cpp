/*
 * Connects the event modules to the game by calling the register function of each one in turn,
 * with no state of its own.
 */
#include "events/event_modules.h"

#include "events/attempts/archery.h"
#include "events/attempts/discus.h"
#include "events/attempts/hammer.h"
#include "events/attempts/high_jump.h"
#include "events/attempts/javelin.h"
#include "events/attempts/long_jump.h"
#include "events/attempts/precision.h"
#include "events/attempts/pole_vault.h"
#include "events/attempts/shot_put.h"
#include "events/attempts/triple_jump.h"
#include "events/races/fondo.h"
#include "events/attempts/weightlifting.h"
#include "events/attempts/skeet.h"
#include "events/races/hurdles.h"
#include "events/races/relays.h"
#include "events/races/sprint.h"
#include "events/races/swimming.h"

void register_event_modules() {
    register_sprint_module();
    register_hurdles_module();
    // Covers several events with one call: it puts Initfondo into entries 13 to 16 of event_inits
    // and registers one network receiver for the same four numbers. Without the call those entries
    // would keep whatever they held before.
    register_distance_module();
    saltol::register_long_jump_module();
    tripsaltol::register_triple_jump_module();
    altura::register_high_jump_module();
    lpeso::register_shot_put_module();
    disco::register_discus_module();
    tiroarco::register_archery_module();
    tiroprecision::register_precision_module();
    martillo::register_hammer_module();
    jabalina::register_javelin_module();
    pertiga::register_pole_vault_module();
    register_swimming_module();
    halterofilia::register_weightlifting_module();
    register_relays_module();
    tiroplato::register_skeet_module();
}
