// The tutorial page (main-menu mode 4): ten pictures, one per family of
// events; a picture runs its family's event in tutorial mode on a fresh
// competition and the event comes straight back here.
#pragma once

int Init_Tutorial();
int Loop_Tutorial();
void End_Tutorial();
int Init_TutorialHelp();
int Loop_TutorialHelp();
void End_TutorialHelp();

enum : int { TUTORIAL_PICTURES = 10 };

// The pictures in the order the page tests them: member, place, event.
struct tutorial_picture {
    const char* file;
    int x, y;
    int event;
    const char* tip;  // null: none
};
inline constexpr tutorial_picture tutorial_pictures[TUTORIAL_PICTURES] = {
    {"lanza2.bmp", 6, 250, 11, "OPC_LANZAR"},     // throws: the discus
    {"salta1.bmp", 55, 321, 6, "OPC_LONGITUD"},   // horizontal jumps: the triple jump
    {"salta2.bmp", 55, 367, 7, "OPC_ALTURA"},     // vertical jumps: the high jump
    {"fondo.bmp", 203, 384, 13, "OPC_FONDO"},     // distance races: the 800 m
    {"veloz.bmp", 136, 150, 1, "OPC_VELOZ"},      // sprints: the 200 m
    {"relevos.bmp", 203, 110, 17, "OPC_RELEVOS"}, // relays: the 4 x 100 m
    {"haltero.bmp", 345, 202, 27, nullptr},       // weightlifting
    {"natacion.bmp", 514, 367, 19, nullptr},      // swimming: the 50 m freestyle
    {"tiro.bmp", 483, 129, 28, nullptr},          // shooting: archery
    {"plato.bmp", 323, 346, 29, nullptr},         // skeet
};

// For tests: the open page.
class button;
struct tutorial_view {
    button* help = nullptr;
    button* options = nullptr;
    button* exit = nullptr;
    button* picture[TUTORIAL_PICTURES] = {};
};
const tutorial_view& tutorial_widgets();
