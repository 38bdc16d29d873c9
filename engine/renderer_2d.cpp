// The renderer's 2D side: bitmaps, fonts, text and screen capture.
// Placeholder bodies: each operation reports failure and draws nothing.
#include "engine/renderer.h"

void renderer::text_to_bmp(const char*, int, int, int) {}
int renderer::load_font(const char*, pack*, const char*, int) { return -1; }
int renderer::load_font_unscaled(const char*, pack*, const char*, int) { return -1; }
void renderer::unload_font(int) {}
int renderer::text_width(const char*, int) { return 0; }
void renderer::draw_text(int, int, const char*, int) {}
std::unique_ptr<uint8_t[]> renderer::capture_screen() { return nullptr; }
int renderer::load_bmp(const char*, pack*, uint16_t) { return -1; }
void renderer::unload_bmp(int) {}
void renderer::unload_all_bmp() {}
uint16_t* renderer::lock_bmp(int, int*, int*, int*) { return nullptr; }
void renderer::unlock_bmp(int) {}
void renderer::blit_bmp(int, int) {}
void renderer::say_2_txt(const char*, int, int, const char*, int) {}
