// The 3D scene's members: the athlete's body archive (four levels of detail
// and its two pictures), the first animations of the races, and the
// athletics venue (sky dome, scenery, shadow layer, TV cameras, pictures).
#include <string>
#include <vector>

#include "tools/kit/athlete.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/map_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/stadium.h"

namespace {

// The athlete's body: the archive named by the athlete records' model field.
const kit::Table athlete_table({
    {"models\\atleta1.dat", "alta.o3d", [] { return kit::write_o3d(athlete::model(0)); }},
    {"models\\atleta1.dat", "media.o3d", [] { return kit::write_o3d(athlete::model(1)); }},
    {"models\\atleta1.dat", "baja.o3d", [] { return kit::write_o3d(athlete::model(2)); }},
    {"models\\atleta1.dat", "rebaja.o3d", [] { return kit::write_o3d(athlete::model(3)); }},
    {"models\\atleta1.dat", "skin1.bmp", [] { return kit::write_bmp(athlete::skin_texture()); }},
    {"models\\atleta1.dat", "dorsal.bmp", [] { return kit::write_bmp(athlete::bib_texture(1)); }},
    // the sprint's first clips: standing and the run cycle
    {"100m.dat", "estatico.o3d", [] { return kit::write_o3d(athlete::idle()); }},
    {"100m.dat", "correr.o3d", [] { return kit::write_o3d(athlete::run_cycle()); }},
});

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
