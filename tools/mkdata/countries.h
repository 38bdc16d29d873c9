// The ten countries of the data set, in the order of the country list
// (country number 1..10): code, display name, kit colours and flag design.
// The athletes' tables, the skins and (when they come) the flags read it.
#pragma once
#include <cstdint>

namespace mkdata {

inline constexpr int kCountries = 10;

enum class FlagLayout { Horizontal, Vertical, Disc };

struct Country {
    const char* code;     // the events' tuning files and skin codes use it
    const char* name;     // UTF-8 here, Windows-1252 in the files; at most 15 characters
    uint32_t vest, shorts, trim;  // the athletes' kit
    FlagLayout flag;      // bands across or down, or a disc on a field
    uint32_t bands[3];    // band colours (disc: field, disc, unused)
};

inline constexpr Country kCountryTable[kCountries] = {
    {"ESP", "ESPAÑA", 0xC41E24, 0x1A1A5A, 0xF5C400, FlagLayout::Horizontal, {0xC41E24, 0xF5C400, 0xC41E24}},
    {"ALE", "ALEMANIA", 0xF0F0F0, 0x181818, 0xD01818, FlagLayout::Horizontal, {0x101010, 0xD01818, 0xF5C400}},
    {"BRA", "BRASIL", 0xF5D000, 0x1A40A0, 0x109040, FlagLayout::Disc, {0x109040, 0x1A40A0, 0}},
    {"CUB", "CUBA", 0xC01818, 0x18306A, 0xF0F0F0, FlagLayout::Horizontal, {0x18306A, 0xF0F0F0, 0x18306A}},
    {"USA", "USA", 0x1A2A80, 0xF0F0F0, 0xC01828, FlagLayout::Horizontal, {0xC01828, 0xF0F0F0, 0x1A2A80}},
    {"FRA", "FRANCIA", 0x2050C0, 0xF0F0F0, 0xD01828, FlagLayout::Vertical, {0x2050C0, 0xF0F0F0, 0xD01828}},
    {"GBR", "REINO UNIDO", 0x1A2A70, 0xF0F0F0, 0xC01828, FlagLayout::Horizontal, {0x1A2A70, 0xC01828, 0x1A2A70}},
    {"KEN", "KENIA", 0xC01818, 0x101010, 0x108030, FlagLayout::Horizontal, {0x101010, 0xC01818, 0x108030}},
    {"ITA", "ITALIA", 0x2060C0, 0xF0F0F0, 0x109040, FlagLayout::Vertical, {0x109040, 0xF0F0F0, 0xD01828}},
    {"JAP", "JAPON", 0xF0F0F0, 0x1A2A70, 0xC01828, FlagLayout::Disc, {0xF0F0F0, 0xC01828, 0}},
};

inline constexpr int kSkinsPerCountry = 8;  // four skin tones in two vest designs

}  // namespace mkdata
