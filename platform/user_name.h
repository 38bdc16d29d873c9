// The login name of the user running the game.
#pragma once
#include <cstddef>

namespace plat {

// The login name ($USER, else the password database), never empty
// ("PLAYER"), cut to size - 1 characters and NUL-terminated. Nothing is
// written when size is 0.
void user_name(char* out, size_t size);

}  // namespace plat
