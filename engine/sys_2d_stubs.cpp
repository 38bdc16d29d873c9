// Empty 2D steps of sys::present until the sprites, text items and
// screenshots are in; that module replaces this file.
#include "engine/sys.h"

void sys::present_sprites() {}
void sys::present_text_items() {}
void sys::present_screenshot() {}
void sys::release_2d() {}
