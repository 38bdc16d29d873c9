#include "events/event_modules.h"

#include "events/attempts/discus.h"
#include "events/attempts/high_jump.h"
#include "events/attempts/long_jump.h"
#include "events/attempts/shot_put.h"
#include "events/attempts/triple_jump.h"
#include "events/attempts/weightlifting.h"
#include "events/races/hurdles.h"
#include "events/races/sprint.h"

void register_event_modules() {
    register_sprint_module();
    register_hurdles_module();
    saltol::register_long_jump_module();
    tripsaltol::register_triple_jump_module();
    altura::register_high_jump_module();
    lpeso::register_shot_put_module();
    disco::register_discus_module();
    halterofilia::register_weightlifting_module();
}
