// A save slot body as input, through both kinds' readers and the old
// layout's: whatever is accepted holds terminated texts and values in range;
// whatever is refused changes nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "events/common/replay_file.h"
#include "frontend/save_slots.h"
#include "game/career.h"
#include "game/competition.h"
#include "platform/files.h"

// A loaded career is checked against the data set's own values, so the
// target reads the generated data set named by VELMORA_FUZZ_DATA.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* data = std::getenv("VELMORA_FUZZ_DATA");
    if (!data || !*data) {
        std::fprintf(stderr, "fuzz_save_slot: set VELMORA_FUZZ_DATA to a generated data set\n");
        std::exit(2);
    }
    plat::Directories d = plat::directories();
    d.game = data;
    d.user = std::string(data) + "-user";  // nothing is written during a read, but keep it apart
    plat::set_directories(d);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const career_block before = career;
    if (!read_career_body(data, size) && std::memcmp(&before, &career, sizeof career) != 0) __builtin_trap();
    if (!std::memchr(manager_name, 0, sizeof manager_name)) __builtin_trap();
    if (!std::memchr(career.next_name, 0, sizeof career.next_name)) __builtin_trap();
    if (athlete_msgs_count < 0 || athlete_msgs_count > kStackLast) __builtin_trap();
    if (career.athlete_class < 0 || career.athlete_class > 2) __builtin_trap();
    read_career_body_old(data, size);
    if (manager_msgs_top < 0 || manager_msgs_top > kStackLast) __builtin_trap();
    read_competition_state(data, size);
    if (handicap < 0 || handicap > 2 || team_sex < 0 || team_sex > 1) __builtin_trap();
    for (const team_record& t : MiVPartida.e)
        if (!std::memchr(t.name, 0, sizeof t.name)) __builtin_trap();
    return 0;
}
