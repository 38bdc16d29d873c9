// The results screens after an event: field results (events 5..12, 27..30)
// and race results (the others). Stand-ins until the screens are in: they
// go straight back to the screen the event was launched from.
#pragma once

#include "frontend/results_saltos.h"  // the field results screen
int Init_ResCarreras();
