// The event catalogue: the seven event groups that drive the opening of
// events, and the display names of the events by sex.
#pragma once

int event_group_count();
int event_group_size(int group);             // 0 for a group that does not exist
int event_group_member(int group, int index); // -1 outside the group

// Display names: entries 0..30 name event i for both sexes; 31 is the
// women's event 3 and 32 the women's event 15. Cut to 31 characters.
int event_name_count();
void set_event_name(const char* text, int entry);
const char* event_name(int event, int sex);  // "" for another sex or event

extern char event_names_men[31][32];
extern char event_names_women[31][32];
