// What the four career page archives share: the frame painted into each
// page's background (tabs, counters, dates, speed buttons, options icon,
// the next competition's plate), the frame's lit members, the speech
// bubble, the frame's texts and the page fonts.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tools/kit/bmp_writer.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/registry.h"

namespace mkdata::career_frame {

enum : int { TAB_ATHLETES = 0, TAB_DOCTORS, TAB_TRAINER, TAB_MANAGER };

// A page background: the night gradient, a title band and the frame strip
// with the page's own tab in its active look.
kit::Image24 page_background(const std::string& title_cp1252, int own_tab);

// The frame's rows of an archive: "ico1.bmp", "btn1.bmp".."btn3.bmp",
// "brojo1.bmp".."brojo4.bmp", "bocata.bmp" (with the adviser's name),
// "swis12.bmp" and "mensajes.ini" from the messages given.
void add_frame_rows(const std::string& archive, const std::string& adviser_cp1252,
                    const std::vector<std::vector<std::string>>& messages);

// The frame's "GLOBAL" keys, then the page's own pairs, then the help.
kit::Bytes page_texts(const std::vector<std::pair<std::string, std::string>>& global,
                      const std::vector<std::string>& help_lines,
                      const std::vector<std::pair<std::string, std::vector<std::string>>>& sections = {});

// A page font: DejaVu Sans Bold at `pixels` over the table.
kit::Bytes page_font(int pixels, const char* table);

// Shared looks of the pages.
kit::Image24 gradient_bar(int w, int h);        // the green-to-gold bar
void trough(kit::Image24& img, int x, int y, int w, int h);  // a dark well
void round_button(kit::Image24& img, int x, int y, bool plus, bool lit);  // 30 x 20
kit::Image24 round_button_image(bool plus);

}  // namespace mkdata::career_frame
