// The page pattern's shared parts: the help text, the help popup on a
// fixture page, and the menu pages' character table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "mainmenu_fixture.h"
#include "tools/kit/font_writer.h"

namespace {

// Tests the joining of help lines from INI text, the menu character table, and the help popup as
// opened from a page. The page is three plain functions: F1 makes page_loop name prueba_help as
// the next screen and return 0, and prueba_help passes page_init to the popup so that leaving it
// builds the page again. Two globals record how often that happened. The text comes from an INI
// file that the fixture writes before the page opens.
std::unique_ptr<inifile> ini_of(const std::string& text) {
    return inifile::parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), true);
}

TEST(HelpText, JoinedLineByLineIntoABoundedBuffer) {
    struct Case {
        const char* name;
        std::string ini;
        std::string want;
    };
    std::string long_ini = "[AYUDA]\r\nLINEAS=50\r\n";
    std::string long_want;
    for (int n = 1; n <= 50; ++n) {
        // With the joining space each line takes 240 characters, so 50 lines make 12,000. The
        // letter changes from line to line, which would show a line out of place.
        const std::string line(239, static_cast<char>('a' + n % 26));
        long_ini += "L" + std::to_string(n) + "=" + line + "\r\n";
        long_want += line + " ";
    }
    long_want.resize(HELP_TEXT_SIZE - 1);  // 12,000 characters cut at the buffer
    const Case cases[] = {
        {"a missing line adds nothing", "[AYUDA]\r\nLINEAS=3\r\nL1=L1\r\nL3=L3\r\n", "L1 L3 "},
        {"no count, no text", "[AYUDA]\r\nL1=uno\r\n", ""},
        {"no section", "[GLOBAL]\r\nOPC_X=x\r\n", ""},
        {"count 0", "[AYUDA]\r\nLINEAS=0\r\nL1=uno\r\n", ""},
        {"longer than the buffer", long_ini, long_want},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ini = ini_of(c.ini);
        ASSERT_NE(ini, nullptr);
        // Sixteen marker bytes follow the part the function may use; the loop at the end finds out
        // whether one was overwritten.
        std::vector<char> buf(HELP_TEXT_SIZE + 16, '#');
        const size_t n = join_help_text(*ini, buf.data(), HELP_TEXT_SIZE);
        // The length returned leaves out the terminator, also when the text was cut.
        EXPECT_EQ(n, c.want.size());
        EXPECT_EQ(std::string(buf.data()), c.want);
        for (size_t i = HELP_TEXT_SIZE; i < buf.size(); ++i) ASSERT_EQ(buf[i], '#') << "written past the buffer at " << i;
    }
}

TEST(MenuFontTable, TheMenuTableIsTheKits) {
    EXPECT_EQ(std::strlen(k_font_table_menu), 111u);
    EXPECT_EQ(std::string(k_font_table_menu), kit::menu_characters());
}

// ---- the help popup on a fixture page ------------------------------------------------------

int g_page_inits = 0;
int g_page_shown = 0;  // the global the page shows: set by its Init
// Declared early because the functions form a ring: page_init names page_loop, which names
// prueba_help, which names page_init.
int page_loop();
void page_end() { GEndScreen(); }
int page_init() {
    ++g_page_inits;
    // Derived from the count, so a page that was shown again without its Init would keep the old
    // value: 10 after the first, 20 after the second.
    g_page_shown = g_page_inits * 10;
    begin_page(nullptr);
    g_screen_loop = page_loop;
    g_screen_end = page_end;
    GShowScreen();
    return 1;
}
// A screen's Init takes no arguments, so this wrapper supplies the pack's name and the page to go
// back to.
int prueba_help() { return help_popup_init("manager\\prueba.dat", page_init); }
int page_loop() {
    gloopmenu();
    if (key_pressed(KEY_F1)) {
        // The next Init must be named before 0 is returned, as 0 is what ends this screen.
        g_screen_init = prueba_help;
        return 0;
    }
    return 1;
}

class HelpPopup : public test::MenuPages {
protected:
    void SetUp() override {
        MenuPages::SetUp();
        // The directory manager/prueba serves as the members of "manager\\prueba.dat". L2 is left
        // out although the count is 3.
        put_user_file("manager/prueba/spanish.ini",
                      "[GLOBAL]\r\nOPC_AYUDA=Ayuda\r\n[AYUDA]\r\nLINEAS=3\r\nL1=Primera linea.\r\nL3=Tercera linea.\r\n");
        g_page_inits = 0;
        load_menu_base_data();
        open(page_init);
    }
    void to_popup() {
        key(KEY_F1);
        ASSERT_EQ(g_screen_loop, help_popup_loop);
    }
};

TEST_F(HelpPopup, ShowsThePageTextAndKeepsTheCursorIn) {
    to_popup();
    // Each line present is followed by a space, the last one too; the missing L2 adds not even
    // that.
    EXPECT_STREQ(help_popup_text(), "Primera linea. Tercera linea. ");
    // The panel and its picture are on the page; the cursor stays in its box.
    move_to(0, 0);
    // The corners of the screen are pulled to the limits of the box, (126, 125) and (559, 384).
    EXPECT_EQ(g_mouse_x, 126);
    EXPECT_EQ(g_mouse_y, 125);
    move_to(639, 479);
    EXPECT_EQ(g_mouse_x, 559);
    EXPECT_EQ(g_mouse_y, 384);
    // Counts pure white pixels in a strip of the text area. The threshold only asks that some text
    // was drawn, whatever the shapes of the glyphs.
    int lit = 0;
    for (int y = 181; y < 200; ++y)
        for (int x = 176; x < 557; ++x) lit += test::page_px(x, y) == 0xFFFF;
    EXPECT_GT(lit, 30) << "white glyphs on the dark text area";
}

TEST_F(HelpPopup, EscOrAClickAnywhereRebuildsThePage) {
    struct Case {
        const char* how;
        int x, y;  // -1: Esc
    };
    // The point (130, 130) is outside the panel but inside the cursor's box, so the move is not
    // altered.
    const Case cases[] = {{"Esc", -1, -1}, {"click inside the panel", 300, 250}, {"click outside it", 130, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Taken before the popup opens, so the difference of 1 also shows that opening it did not
        // run the page's Init.
        const int before = g_page_inits;
        to_popup();
        if (c.x < 0)
            key(KEY_ESC);
        else
            click_at(c.x, c.y);
        EXPECT_EQ(g_screen_loop, page_loop);
        EXPECT_EQ(g_page_inits, before + 1);
        EXPECT_EQ(g_page_shown, g_page_inits * 10) << "the page's Init ran again";
        // Lets the rebuilt page run before the next case presses F1.
        step(2);
    }
}

TEST_F(HelpPopup, WithoutACountThePanelIsEmpty) {
    // Written while the page is already open: the popup reads its text when it opens, not when the
    // page does.
    put_user_file("manager/prueba/spanish.ini", "[GLOBAL]\r\nOPC_AYUDA=Ayuda\r\n[AYUDA]\r\nL1=sin cuenta\r\n");
    to_popup();
    EXPECT_STREQ(help_popup_text(), "");
    key(KEY_ESC);
    EXPECT_EQ(g_screen_loop, page_loop);
}

}  // namespace
