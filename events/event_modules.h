// The event modules of the game, each putting its Inits into the event table
// (and, with the network events, its receivers). The front end calls this at
// start-up; a new event adds its module's call to the list.
#pragma once

void register_event_modules();
