// The menu session of the menu kit, as the event framework calls it.
#pragma once

#include "engine/menu/menu.h"
