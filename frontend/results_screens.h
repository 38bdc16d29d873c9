// The results screens after an event: field results (events 5..12, 27..30,
// frontend/results_saltos.h) and race results (the others,
// frontend/race_results.h).
#pragma once

#include "frontend/race_results.h"
#include "frontend/results_saltos.h"
