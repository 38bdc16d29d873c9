// The two ceremonies after a competition: the podium (the three medallists on
// the venue's podium, the camera circling down, the winner's anthem) and the
// record ceremony (the player's athlete among four photographers). Each is a
// screen triple; both go on to the results screen with the menu reopened.
#pragma once
#include <cstdint>

class animlib;
class complex2;

// The ceremony camera: orbit centre and angle. The reactions orbit the same.
extern float ceremony_cx, ceremony_cy, ceremony_cz;
extern float ceremony_angle;

// What the screens own from Init to End (null when not loaded).
extern complex2* ceremony_bodies[3];
extern complex2* ceremony_shadows[3];
extern complex2* ceremony_podium;
extern animlib* ceremony_anims;            // podium: one library, three clips
extern animlib* record_photo_anims[4];     // record: one library per photographer
extern animlib* record_anims;              // record: "record.o3d"
extern complex2* record_photographers[4];
extern int32_t ceremony_crowd_sample;      // "02_2.wav"
extern int32_t ceremony_tune_sample;       // the anthem or "08_1.wav"

int Initpodium();
int Looppodium();
void Endpodium();
int Init_Record();
int Loop_Record();
void End_Record();

// The anthem member of a team name (exact, case-sensitive); "espa.wav" for
// any name not in the list.
const char* anthem_file(const char* team_name);

// The frame at which a ceremony clip stops: `wanted`, or the clip's last frame
// when it is shorter.
float ceremony_stop_frame(const complex2* body, float wanted);

// Both pages black, then the first pipeline's clip window: the letterbox
// (full width, 10 % to 90 % of the height) or the whole display.
void black_pages(bool letterbox);
