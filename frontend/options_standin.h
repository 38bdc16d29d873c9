// The options page's entry, used by the pages that offer it.
#pragma once
#include "engine/core/shell.h"

// Opens the options page, which comes back to `back`.
void open_options_page(screen_init_fn back);
