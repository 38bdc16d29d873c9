#include "frontend/career.h"

career_block career = {};
