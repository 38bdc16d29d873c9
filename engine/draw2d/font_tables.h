// Character tables of the game's bitmap fonts, in Windows-1252. The data
// kit draws each font with one glyph per character of its table.
#pragma once

// The HUD fonts of the events: digits, 26 signs, a-z, A-Z and the Spanish
// accented letters (100 characters).
#define FONT_TABLE_SIGNS "\xB4\xA1,.-;:_!@$%&/()=?\xBF+`\xE7\xBA\xAA<>"
#define FONT_TABLE_LETTERS "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
inline constexpr const char* k_font_table_a =
    "0123456789" FONT_TABLE_SIGNS FONT_TABLE_LETTERS "\xE1\xE9\xED\xF3\xFA\xC1\xC9\xCD\xD3\xDA\xF1\xD1";
// The menu pages' fonts: digits, the 26 signs, a-z, A-Z and the accented
// letters, umlauts and the capital cedilla (111 characters).
inline constexpr const char* k_font_table_menu =
    "0123456789" FONT_TABLE_SIGNS FONT_TABLE_LETTERS
    "\xE1\xE9\xED\xF3\xFA\xC1\xC9\xCD\xD3\xDA\xF1\xD1\xE4\xEB\xEF\xF6\xFC\xC4\xCB\xCF\xD6\xDC\xC7";
// Table A without its last twelve letters (88 characters).
inline constexpr const char* k_font_table_b = "0123456789" FONT_TABLE_SIGNS FONT_TABLE_LETTERS;
inline constexpr const char* k_font_table_digits = "0123456789";

// The menu kit's small font "fnt.bmp" of "manager\base.dat": the tooltip's
// table (104 characters); the tutorial box uses it without the last five.
inline constexpr const char* k_font_table_tooltip =
    "!'\xB7$%&/()=?\xBF,.-;:_+*0123456789ABCDEFGHIJKLMN\xD1OPQRSTUVWXYZabcdefghijklmn\xF1opqrstuvwxyz"
    "\xE1\xE9\xED\xF3\xFA\xE4\xEB\xEF\xF6\xFC\xC4\xCB\xCF\xD6\xDC\xE0\xE8\xEC\xF2\xF9";
inline constexpr const char* k_font_table_tutorial =
    "!'\xB7$%&/()=?\xBF,.-;:_+*0123456789ABCDEFGHIJKLMN\xD1OPQRSTUVWXYZabcdefghijklmn\xF1opqrstuvwxyz"
    "\xE1\xE9\xED\xF3\xFA\xE4\xEB\xEF\xF6\xFC\xC4\xCB\xCF\xD6\xDC";
#undef FONT_TABLE_SIGNS
#undef FONT_TABLE_LETTERS
