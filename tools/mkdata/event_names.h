// The events' display names as "pruebas.ini" writes them, by entry: events 0
// to 30, then the women's 100 m hurdles and the women's 3000 m. UTF-8 here,
// Windows-1252 in the files. The free-play pictures carry them too.
#pragma once

namespace mkdata {

inline constexpr int kEventNameCount = 33;

inline constexpr const char* kEventNames[kEventNameCount] = {
    "100 m lisos", "200 m lisos", "400 m lisos", "110 m vallas", "400 m vallas",
    "Salto de longitud", "Triple salto", "Salto de altura", "Salto con pértiga",
    "Lanzamiento de peso", "Lanzamiento de jabalina", "Lanzamiento de disco",
    "Lanzamiento de martillo", "800 m", "1500 m", "3000 m obstáculos", "5000 m",
    "Relevos 4x100 m", "Relevos 4x400 m", "50 m libres", "100 m libres",
    "50 m espalda", "100 m espalda", "50 m braza", "100 m braza", "50 m mariposa",
    "100 m mariposa", "Halterofilia", "Tiro con arco", "Tiro al plato",
    "Tiro de precisión", "100 m vallas", "3000 m",
};

}  // namespace mkdata
