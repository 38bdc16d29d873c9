// The shared sound bank "sonidos\varios.dat" and the menu sounds of
// "manager\sonidos.dat", as short procedural samples.
#include "tools/kit/registry.h"
#include "tools/kit/sound_maker.h"

namespace {

using kit::Sound;

// Builds every sample from code, so no recorded audio is needed. Each row pairs an archive and a
// member name with a lambda, and nothing is synthesised until that lambda runs. A lambda creates a
// Sound of a given length, chains tone, noise and crowd layers onto it, and ends with wav(), which
// yields the finished bytes. The rows share no state, so one can be changed without touching the
// others. Each noise and crowd call ends in an integer used nowhere else in the table; give a new
// layer its own.
const kit::Table sounds_table({
    // Shared event samples.
    {"sonidos\\varios.dat", "bip.wav", [] { return Sound(0.25).tone(0, 0.2, 1000, 1000, 1).wav(); }},
    {"sonidos\\varios.dat", "pistola.wav",
     [] { return Sound(0.8).noise(0, 0.8, 1, 0.2, 0.12, 11).tone(0, 0.1, 120, 60, 0.5).wav(0.95); }},
    {"sonidos\\varios.dat", "carena.wav", [] { return Sound(3.0).crowd(1, 21).wav(0.6); }},
    {"sonidos\\varios.dat", "publico1.wav", [] { return Sound(4.0).crowd(1, 31).wav(0.6); }},
    {"sonidos\\varios.dat", "publico2.wav",
     [] { return Sound(3.0).crowd(1, 41).noise(0.3, 2.2, 0.6, 0.5, 1.5, 42).wav(0.7); }},
    {"sonidos\\varios.dat", "choque.wav",
     [] { return Sound(0.5).noise(0, 0.5, 1, 0.85, 0.08, 51).tone(0, 0.3, 90, 50, 0.8).wav(0.9); }},
    {"sonidos\\varios.dat", "esfuer1.wav",
     [] { return Sound(0.5).tone(0, 0.45, 180, 140, 1, 0.03, 0.15).noise(0, 0.45, 0.3, 0.6, 0.3, 61).wav(); }},
    {"sonidos\\varios.dat", "esfuer2.wav",
     [] { return Sound(0.6).tone(0, 0.55, 160, 120, 1, 0.03, 0.2).noise(0, 0.55, 0.3, 0.6, 0.3, 62).wav(); }},
    {"sonidos\\varios.dat", "esfuer3.wav",
     [] { return Sound(0.7).tone(0, 0.65, 200, 130, 1, 0.02, 0.25).noise(0, 0.65, 0.35, 0.6, 0.4, 63).wav(); }},
    {"sonidos\\varios.dat", "arco.wav",
     [] { return Sound(0.4).tone(0, 0.35, 220, 180, 1, 0.002, 0.3).noise(0, 0.05, 0.5, 0.3, 0.02, 71).wav(); }},
    {"sonidos\\varios.dat", "flecha.wav", [] { return Sound(0.6).noise(0, 0.6, 1, 0.5, 0.4, 81).wav(0.6); }},
    {"sonidos\\varios.dat", "tiro.wav",
     [] { return Sound(0.7).noise(0, 0.7, 1, 0.3, 0.1, 91).tone(0, 0.15, 150, 70, 0.6).wav(0.95); }},
    {"sonidos\\varios.dat", "recarga.wav",
     [] { return Sound(0.5).noise(0, 0.04, 1, 0.1, 0.01, 101).noise(0.25, 0.05, 1, 0.1, 0.012, 102).wav(); }},
    {"sonidos\\varios.dat", "plato1.wav",
     // the shotgun's report (a sharp crack and a short low boom), then the clay shattering
     [] {
         // Two events share one sample, so their spacing is fixed here: the report starts at 0 and
         // the shatter at 0.12. The boom lasts until 0.3 and so runs on under the breaking clay.
         // Both shatter layers must keep the same start to be heard as one break; the later one
         // ends at 0.12 + 0.25 = 0.37, well inside the 0.8 length.
         return Sound(0.8)
             .noise(0, 0.05, 1, 0.002, 0.04, 111)
             .tone(0, 0.3, 110, 55, 0.8, 0.002, 0.25)
             .noise(0.12, 0.25, 0.5, 0.01, 0.15, 112)
             .tone(0.12, 0.15, 3200, 2200, 0.25, 0.005, 0.1)
             .wav();
     }},
    // Menu interface sounds.
    {"manager\\sonidos.dat", "pasapan.wav", [] { return Sound(0.45).noise(0, 0.45, 1, 0.9, 0.2, 201).wav(0.5); }},
    {"manager\\sonidos.dat", "boton.wav", [] { return Sound(0.12).tone(0, 0.1, 800, 600, 1, 0.002, 0.05).wav(); }},
    {"manager\\sonidos.dat", "beep.wav", [] { return Sound(0.15).tone(0, 0.12, 1500, 1500, 1).wav(0.5); }},
    {"manager\\sonidos.dat", "bsimple.wav", [] { return Sound(0.08).tone(0, 0.06, 1200, 1000, 1, 0.002, 0.03).wav(); }},
    {"manager\\sonidos.dat", "bdoble.wav",
     [] { return Sound(0.2).tone(0, 0.06, 1200, 1000, 1, 0.002, 0.03).tone(0.1, 0.06, 1200, 1000, 1, 0.002, 0.03).wav(); }},
});

}  // namespace
