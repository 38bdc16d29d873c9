// Video playback: one video file at a time, decoded into a surface that the
// caller copies to the screen, its sound track played through the sound
// device. The file is read from the root of the CD-ROM drive (the media
// folder). Pictures follow the game clock: mm_Update shows each one when its
// time has come.
#pragma once
#include <cstdint>

#include "platform/surface.h"

class sys;

// Results, in the style of the media-stream interfaces the game was written for.
enum : int32_t {
    MM_OK = 0,                                               // a new picture is in the surface
    MM_NOT_OPEN = -1,                                        // no video open / the file cannot be opened
    MM_S_PENDING = 0x00040001,                               // the next picture's time has not come
    MM_S_ENDOFSTREAM = 0x00040003,                           // the video is over; the last picture stays
    MM_E_NOTRUNNING = static_cast<int32_t>(0x80040005u),     // stopped (mm_Play goes on)
    MM_E_UNSUPPORTED = static_cast<int32_t>(0x80040265u),    // the file holds no playable video
};

// Opens "video\intro.mpeg"-style names under the CD-ROM root and starts the
// video. *surface receives the picture surface (video size, the display's
// pixel format; valid until mm_Close or the next mm_Open). Returns MM_OK,
// MM_NOT_OPEN when the file cannot be opened, or MM_E_UNSUPPORTED.
int32_t mm_Open(const char* file, class sys* display, plat::Surface** surface);
int32_t mm_Update();  // MM_NOT_OPEN before a successful mm_Open
int32_t mm_Play();    // restarts a stopped video where it stood
int32_t mm_Stop();    // stops it; the video stays open
void mm_Close();      // releases the video and its surface

extern int32_t g_media_from_cd;  // 1: the file is looked for on the CD-ROM drive
