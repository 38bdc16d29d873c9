/*
 * Writes athlete records as fixed-width fields, so that each has the same size, and puts them
 * behind a short header with the two counts.
 */
#include "tools/kit/players_writer.h"

namespace kit {

namespace {
// A text field that always keeps its terminating NUL.
void put_field(Bytes& b, const std::string& s, size_t field) {
    // One byte is held back for the NUL: in a field of 4, "ABCD" becomes "ABC".
    put_name(b, s.size() < field ? s : s.substr(0, field - 1), field);
}
}  // namespace

Bytes write_athlete(const Athlete& a) {
    // The sum is 1 + 64 + 4 + 32 + 35 + 13 * 4 = 188 bytes.
    Bytes b;
    put8(b, a.country);
    put_field(b, a.name, 64);
    put_field(b, a.initials, 4);
    put_field(b, a.model, 32);
    put_field(b, a.skin, 35);
    for (float f : a.stats) put_f32(b, f);
    return b;
}

Bytes write_players(const std::vector<Athlete>& men, const std::vector<Athlete>& women) {
    Bytes b;
    put_text(b, std::string_view("DAT\0", 4));
    put32(b, static_cast<uint32_t>(men.size()));
    put32(b, static_cast<uint32_t>(women.size()));
    for (const Athlete& a : men) {
        const Bytes r = write_athlete(a);
        b.insert(b.end(), r.begin(), r.end());
    }
    for (const Athlete& a : women) {
        const Bytes r = write_athlete(a);
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

}  // namespace kit
