// A replay file as input: header, competition block and frames read with a
// cap; whatever is accepted holds terminated texts, safe names, indexes in
// range and floats (records, marks, statistics) within the block's bound.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/competition.h"
#include "events/common/replay_file.h"

namespace {
// Both ends of the limit are allowed; NaN and the infinities fail the first test.
bool bounded(float v) { return std::isfinite(v) && v >= -kBlockFloatLimit && v <= kBlockFloatLimit; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    replay_header h{};
    std::vector<uint8_t> frames;
    // Frames are 36-byte records, at most 1800 of them. A refused input is a normal result, so the
    // checks below run only on accepted ones.
    if (!parse_replay(data, size, 36, 1800, &h, &frames)) return 0;
    // The sign is tested before the cast, which would turn a negative count into a huge size. An
    // accepted count of 2 must leave exactly 72 bytes.
    if (h.frames < 0 || h.frames > 1800 || frames.size() != static_cast<size_t>(h.frames) * 36) __builtin_trap();
    if (h.venue < 0 || h.venue >= kVenueCount) __builtin_trap();
    // These two are globals and not fields of the header, so they are checked as the parse left
    // them.
    if (handicap < 0 || handicap > 2 || team_sex < 0 || team_sex > 1) __builtin_trap();
    const competition_state& c = MiVPartida;
    for (int e = 0; e < kEventCount; ++e)
        if (!bounded(c.world_records[e]) || !bounded(c.olympic_records[e]) || !bounded(c.min_marks[e]) ||
            !bounded(c.best_marks[e]) || !bounded(world_records_men[e]) || !bounded(olympic_records_men[e]))
            __builtin_trap();
    for (const team_record& t : MiVPartida.e) {
        if (!std::memchr(t.name, 0, sizeof t.name)) __builtin_trap();
        for (float v : t.results)
            if (!bounded(v)) __builtin_trap();
        if (!bounded(t.start_reaction)) __builtin_trap();
        for (const athlete_record& a : t.p) {
            // A zero byte inside the field itself is required, so that reading it as a string
            // stops within its bounds.
            if (!std::memchr(a.name, 0, sizeof a.name) || !std::memchr(a.skin, 0, sizeof a.skin)) __builtin_trap();
            if (!safe_model_name(a.model) || !safe_skin_name(a.skin)) __builtin_trap();
            if (a.nPais < 1 || a.nPais > 10) __builtin_trap();
            for (int i = 0; i < kStatCount; ++i)
                if (!bounded(athlete_stat(a, i))) __builtin_trap();
        }
    }
    return 0;
}
