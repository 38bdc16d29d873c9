/*
 * Gives the shared archive pointers their single definition, initially null.
 */
#include "game/archives.h"

pack* data_pack = nullptr;
pack* sounds_pack = nullptr;
pack* language_pack = nullptr;
inifile* language_ini = nullptr;
