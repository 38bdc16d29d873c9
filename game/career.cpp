#include "game/career.h"

career_block career = {};
