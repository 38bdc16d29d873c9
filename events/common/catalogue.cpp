/*
 * Answers which events belong to which group and what each event is called for men and women.
 * Group queries read fixed tables; names are copied into two global arrays by set_event_name and
 * read back by event_name, with bad indices giving 0, -1 or an empty name.
 */
#include "events/common/catalogue.h"

#include <cstring>

namespace {

// Sprints, hurdles and relays; jumps; throws; distance; swimming; archery and
// shooting; weightlifting.
const int k_group_0[] = {0, 1, 2, 3, 4, 17, 18};
const int k_group_1[] = {5, 6, 7, 8};
const int k_group_2[] = {9, 10, 11, 12};
const int k_group_3[] = {13, 14, 15, 16};
const int k_group_4[] = {19, 20, 21, 22, 23, 24, 25, 26};
const int k_group_5[] = {28, 29, 30};
const int k_group_6[] = {27};

struct group {
    const int* members;
    int size;
};
// Takes the size from the array itself, so it works on arrays only, not on pointers.
#define GROUP(g) {g, static_cast<int>(sizeof g / sizeof g[0])}
const group k_groups[] = {GROUP(k_group_0), GROUP(k_group_1), GROUP(k_group_2), GROUP(k_group_3),
                          GROUP(k_group_4), GROUP(k_group_5), GROUP(k_group_6)};
#undef GROUP
constexpr int k_group_count = static_cast<int>(sizeof k_groups / sizeof k_groups[0]);

void store_name(char (&dst)[32], const char* text) {
    // strncpy adds no terminator when the text fills all 31 characters, hence the explicit one.
    std::strncpy(dst, text ? text : "", sizeof dst - 1);
    dst[sizeof dst - 1] = '\0';
}

}  // namespace

char event_names_men[31][32] = {};
char event_names_women[31][32] = {};

int event_group_count() { return k_group_count; }

int event_group_size(int group) { return group >= 0 && group < k_group_count ? k_groups[group].size : 0; }

int event_group_member(int group, int index) {
    // An unknown group has size 0, so this test also keeps k_groups from being read out of range.
    if (index < 0 || index >= event_group_size(group)) return -1;
    return k_groups[group].members[index];
}

int event_name_count() { return 33; }

void set_event_name(const char* text, int entry) {
    // These entries write both tables, so 31 and 32 must be set after 3 and 15 or the women's
    // names are overwritten.
    if (entry >= 0 && entry <= 30) {
        store_name(event_names_men[entry], text);
        store_name(event_names_women[entry], text);
    } else if (entry == 31) {
        store_name(event_names_women[3], text);
    } else if (entry == 32) {
        store_name(event_names_women[15], text);
    }
}

const char* event_name(int event, int sex) {
    if (event < 0 || event > 30) return "";
    if (sex == 0) return event_names_men[event];
    if (sex == 1) return event_names_women[event];
    return "";
}
