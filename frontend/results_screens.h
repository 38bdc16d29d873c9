// The results screens after an event: field results (events 5..12, 27..30)
// and race results (the others, frontend/race_results.h). The field results
// are a stand-in until their screen is in: it goes straight back to the
// screen the event was launched from.
#pragma once

#include "frontend/race_results.h"

int Init_ResSaltos();
