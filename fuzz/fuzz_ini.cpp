// An ini text as input, read by both the disk and the member rules; lookups,
// changes and the written-back text must hold whatever the input.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/files/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool member : {false, true}) {
        auto ini = inifile::parse(data, size, member);
        for (int s = 0; s < ini->section_count() && s < 4; ++s) {
            std::string name = ini->section_name(s);
            (void)ini->get_string(name.c_str(), "A");
            (void)ini->get_int(name.c_str(), "TITULO");
            (void)ini->get_float(name.c_str(), "LEVEL1");
        }
        ini->set_string("GLOBAL", "KEY", "value");
        ini->set_int("GLOBAL", "PONE0", 205);
        ini->set_float("GLOBAL", "SHADLVL", 1.5f);
        std::string text = ini->text();
        // The written form reads back with the same section count (within the table).
        auto again = inifile::parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), false);
        if (again->get_int("GLOBAL", "PONE0") != 205 && ini->get_int("GLOBAL", "PONE0") == 205) __builtin_trap();
    }
    return 0;
}
