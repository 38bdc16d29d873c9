#include "platform/user_name.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace plat {

void user_name(char* out, size_t size) {
    if (!out || size == 0) return;
    // $USER first: two programs of one login (two user folders) can play
    // each other under two names.
    const char* name = std::getenv("USER");
    if (!name || !*name)
        if (const passwd* pw = getpwuid(getuid())) name = pw->pw_name;
    if (!name || !*name) name = "PLAYER";
    const size_t n = std::min(std::strlen(name), size - 1);
    std::memcpy(out, name, n);
    out[n] = 0;
}

}  // namespace plat
