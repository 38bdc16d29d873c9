// The game's start-up and shutdown of its data (InitSys, EndSys, called by the
// shell), which open and close the archives kept for the whole run
// (game/archives.h), and the first screen.
#pragma once

#include "engine/core/shell.h"
#include "game/archives.h"

// Puts the event modules' Inits and the screens that follow an event (the
// results screens) into the event framework. InitSys does it first.
void register_with_events();

// Installs return_screen as the next screen's Init.
void go_return_screen();

// The first screen: the intro video, then the flyover and the main menu
// (frontend/intro.cpp).
int init_animacion();

// Loads the blend table for the display depth ("shad15.dat" at 15 bits per
// pixel, else "shad16.dat"); a member of another size than the table ends
// the program with exit code 1.
void load_blend_table();
