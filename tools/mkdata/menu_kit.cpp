// The menu kit's own pictures in "manager\base.dat": the mouse cursor, which
// every page shows, and the test members: a set of widget pictures (button
// faces in their four states, slider fill and track, gauge frame, panel
// frame, check box) that no page of the game loads; the menu kit's tests
// build their pages from them. The game's pages draw their own pictures
// with the same generator (tools/kit/widget_art.h) in the one palette of
// tools/kit/menu_style.h.
#include "tools/kit/bmp_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/widget_art.h"

namespace {

using kit::ButtonLook;

kit::Bytes bmp(const kit::Image24& img) { return kit::write_bmp(img); }

constexpr int kButtonW = 160, kButtonH = 36;

const kit::Table menu_kit_table({
    {"manager\\base.dat", "cursor.bmp", [] { return bmp(kit::cursor_image()); }},
    // Test members from here on.
    {"manager\\base.dat", "wbtn0.bmp", [] { return bmp(kit::button_image(kButtonW, kButtonH, ButtonLook::Normal)); }},
    {"manager\\base.dat", "wbtn1.bmp", [] { return bmp(kit::button_image(kButtonW, kButtonH, ButtonLook::Hover)); }},
    {"manager\\base.dat", "wbtn2.bmp", [] { return bmp(kit::button_image(kButtonW, kButtonH, ButtonLook::Pressed)); }},
    {"manager\\base.dat", "wbtn3.bmp", [] { return bmp(kit::button_image(kButtonW, kButtonH, ButtonLook::Selected)); }},
    {"manager\\base.dat", "wbar.bmp", [] { return bmp(kit::bar_fill_image(200, 12)); }},
    {"manager\\base.dat", "wbarbk.bmp", [] { return bmp(kit::track_image(208, 20, false)); }},
    {"manager\\base.dat", "wgauge.bmp", [] { return bmp(kit::track_image(208, 20, true)); }},
    {"manager\\base.dat", "wpanel.bmp", [] { return bmp(kit::panel_image(300, 180)); }},
    {"manager\\base.dat", "wcheck0.bmp", [] { return bmp(kit::check_image(22, false)); }},
    {"manager\\base.dat", "wcheck1.bmp", [] { return bmp(kit::check_image(22, true)); }},
});

}  // namespace
