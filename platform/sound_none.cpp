// No sound device yet: the game runs silent.
#include "platform/sound.h"

namespace plat {
SoundDevice* sound_device() { return nullptr; }
}  // namespace plat
