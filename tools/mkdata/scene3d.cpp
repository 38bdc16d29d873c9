// The 3D scene's members: the athlete's body archive (four levels of detail
// and its two pictures), the first animations of the races, and the
// athletics venue (sky dome, scenery, shadow layer, TV cameras, pictures).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kit/athlete.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/map_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/stadium.h"
#include "tools/mkdata/countries.h"

namespace {

// The bodies, by the archive names of the model lists: four levels of detail
// and the two pictures that the events replace (skin and bib).
struct body {
    const char* archive;
    athlete::build shape;
};
const body kBodies[] = {
    {"models\\hombre1.dat", athlete::build::normal}, {"models\\hombre2.dat", athlete::build::slim},
    {"models\\mujer1.dat", athlete::build::slim},    {"models\\mujer2.dat", athlete::build::normal},
    {"models\\hgordo.dat", athlete::build::heavy},   {"models\\mgorda.dat", athlete::build::heavy},
};

const uint32_t kSkinTones[4] = {0xE0B090, 0xC08A68, 0x8A5A3C, 0x5A3A28};

// Skin k (1..8) of a country: tone (k - 1) % 4; the first four vests carry a
// stripe across, the others a band down the side in the trim colour.
kit::Image24 country_skin(const mkdata::Country& c, int k) {
    kit::Image24 img = athlete::skin_texture(c.vest, c.shorts, kSkinTones[(k - 1) % 4]);
    if (k > 4) {
        img.fill_rect(32, 12, 32, 3, c.vest);
        img.fill_rect(54, 0, 6, 32, c.trim);
    }
    return img;
}

const bool bodies_registered = [] {
    for (const body& b : kBodies) {
        const athlete::build shape = b.shape;
        for (int level = 0; level < 4; ++level)
            kit::add_row({b.archive, athlete::model_member(level), [shape, level] {
                              return kit::write_o3d(athlete::model(level, shape));
                          }});
        kit::add_row({b.archive, "skin1.bmp", [] { return kit::write_bmp(athlete::skin_texture()); }});
        kit::add_row({b.archive, "dorsal.bmp", [] { return kit::write_bmp(athlete::bib_texture(1)); }});
    }
    // the countries' skins: "h%02d_%d.bmp" (men) and "m%02d_%d.bmp" (women)
    for (int women = 0; women < 2; ++women)
        for (int c = 1; c <= mkdata::kCountries; ++c)
            for (int k = 1; k <= mkdata::kSkinsPerCountry; ++k) {
                char name[16];
                std::snprintf(name, sizeof name, "%c%02d_%d.bmp", women ? 'm' : 'h', c, k);
                kit::add_row({"models\\skins.dat", name,
                              [c, k] { return kit::write_bmp(country_skin(mkdata::kCountryTable[c - 1], k)); }});
            }
    // the bibs that replace "dorsal.bmp"
    for (int n = 0; n < 32; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "d%d.bmp", n);
        kit::add_row({"data.dat", name, [n] { return kit::write_bmp(athlete::bib_texture(n)); }});
    }
    return true;
}();

// The sprints' clips ("estatico.o3d", "correr.o3d" ...) are made with the
// races' members (races.cpp).

// One athletics venue, under the training ground's archive and the first
// stadium's.
std::vector<kit::Row> venue_rows(const char* archive) {
    std::vector<kit::Row> rows = {
        {archive, "cupula.o3d", [] { return kit::write_o3d(stadium::dome()); }},
        {archive, "interior.map", [] { return kit::write_map_from_scene(stadium::interior(), 100); }},
        {archive, "sombras.map", [] { return kit::write_map_from_scene(stadium::shadows(), 100); }},
        {archive, "camaras.ini", [] { return stadium::cameras_ini(); }},
    };
    for (const stadium::texture& t : stadium::textures()) {
        auto make = t.make;
        rows.push_back({archive, t.name, [make] { return kit::write_bmp(make()); }});
    }
    return rows;
}

const bool venues_registered = [] {
    for (const char* archive : {"eentrena.dat", "estadio.dat"})
        for (kit::Row& r : venue_rows(archive)) kit::add_row(std::move(r));
    return true;
}();

}  // namespace
