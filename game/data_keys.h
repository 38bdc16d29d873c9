// The keys and sections of the game's athlete and record files: read by the
// game's athlete database, written by the data kit.
#pragma once

inline constexpr int kEventCount = 31;  // event numbers 0..30

// The 13 statistics of an athlete in the order of their ini keys.
inline constexpr int kStatCount = 13;
inline constexpr const char* k_stat_keys[kStatCount] = {
    "B_FUERZA", "B_VELOCIDAD", "B_REFLEJOS",  "B_SALTO",     "B_LANZAMIENTO",   "B_CORRER", "B_RESISTENCIA",
    "B_FORTALEZA", "E_FUERZA", "E_VELOCIDAD", "E_CORRER", "E_CONCENTRACION", "E_FATIGA"};

// Section of each event in the record and minimum-mark files, and whether
// the event is timed ("MIN", "SEG", "DEC") or measured ("DIS").
inline constexpr const char* k_mark_sections[kEventCount] = {
    "100M",     "200M",  "400M",   "110MV", "400MV",   "LONGITUD", "TRIPLE",       "ALTURA",   "PERTIGA",
    "PESO",     "JAVALINA", "DISCO", "MARTILLO", "800M", "1500M", "3000MO", "5000M", "REL100M", "REL400M",
    "50ML",     "100ML", "50ME",   "100ME", "50MB",    "100MB",    "50MM",  "100MM",    "HALTEROFILIA",
    "TIROARCO", "TIROPLATO", "TIROPRECISION"};
constexpr bool event_is_timed(int event) { return (event >= 0 && event <= 4) || (event >= 13 && event <= 26); }
