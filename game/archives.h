// The archives kept open for the whole run: opened by the start-up, read by
// the pages and the events, closed at shutdown. Null while not open.
#pragma once

class pack;
class inifile;

extern pack* data_pack;      // "data.dat"
extern pack* sounds_pack;    // "sonidos\varios.dat"
extern pack* language_pack;  // "language.dat": pictures that carry text
extern inifile* language_ini;  // "spanish.ini" of data_pack
