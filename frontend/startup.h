// The game's start-up and shutdown of its data (InitSys, EndSys, called by the
// shell), the archives kept open for the whole run, and the first screen.
#pragma once

#include "engine/core/shell.h"

class pack;
class inifile;

extern pack* data_pack;      // "data.dat"
extern pack* sounds_pack;    // "sonidos\varios.dat"
extern pack* language_pack;  // "language.dat": pictures that carry text
extern inifile* language_ini;  // "spanish.ini" of data_pack

// Installs return_screen as the next screen's Init.
void go_return_screen();

// The first screen: the intro video, then the flyover and the main menu
// (frontend/intro.cpp).
int init_animacion();

// Loads the blend table for the display depth ("shad15.dat" at 15 bits per
// pixel, else "shad16.dat"); a member of another size than the table ends
// the program with exit code 1.
void load_blend_table();
