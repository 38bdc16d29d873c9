// Whole menu pages: a test page with every widget in each state and a
// curtain caught midway, compared with golden pictures; and a headless
// scripted run that clicks through two pages and leaves the menus.
// VELMORA_UPDATE_GOLDEN=1 rewrites the pictures after a deliberate change.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/draw2d/font_tables.h"
#include "engine_fixture.h"
#include "golden.h"
#include "menu_fixture.h"
#include "tools/kit/bmp_writer.h"

namespace {

using test::MenuSession;

// A full-page background: a dark blue ramp with a faint grid.
struct Backdrop : widget {
    // The tint is the colour the ramp moves towards, which lets two pages be told apart in a
    // picture.
    explicit Backdrop(uint32_t tint) {
        style = WS_OPAQUE;
        set_size(640, 480);
        for (int py = 0; py < 480; ++py)
            for (int px = 0; px < 640; ++px) {
                // The weight runs from 0 in the top row to 255 in the bottom one; row 240 gives
                // 240 * 255 / 479 = 127.
                uint32_t c = kit::mix(0x101830, tint, py * 255 / 479);
                if (px % 40 == 0 || py % 40 == 0) c = kit::mix(c, 0x7080A0, 60);
                pix[static_cast<size_t>(py) * 640 + px] = menu_pixel(c);
            }
    }
};

// Leaves a picture in the output directory for a person to look at. Nothing is compared here;
// matches_golden does that separately.
void save_bmp(const plat::Surface& s, const std::string& file) {
    test::GoldenPicture p = test::golden_picture(s);
    const kit::Bytes bytes = kit::write_bmp(test::golden_detail::to_image(p));
    std::ofstream out(test::test_output_dir() + "/" + file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Owns the widgets, the font and the pack of a page, while g_window holds only plain pointers to
// the widgets. They must therefore outlive their time in the window.
class MenuPage : public MenuSession {
protected:
    void SetUp() override {
        MenuSession::SetUp();
        // Opened after the base SetUp, which starts the platform with the data directory.
        base = std::make_unique<pack>("manager\\base.dat");
        small = std::make_unique<font>("fnt.bmp", base.get(), k_font_table_tooltip, 1);
    }
    void TearDown() override {
        // The window lets go of its pointers before the widgets are freed; then the font and the
        // pack go, and the session last. The window can be null if the start failed.
        if (g_window) g_window->clear();
        widgets.clear();
        small.reset();
        base.reset();
        MenuSession::TearDown();
    }
    template <class W, class... A>
    W* add(A&&... args) {
        // The widget lives on the heap, so the pointer returned stays good when the vector grows.
        auto w = std::make_unique<W>(std::forward<A>(args)...);
        W* raw = w.get();
        widgets.push_back(std::move(w));
        g_window->add(raw);
        return raw;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) gloopmenu();
    }

    // Every widget in each of its looks.
    void build_test_page() {
        // Each page is built in this order: begin_transition, GBeginScreen, the widgets, then
        // GShowScreen.
        g_window->begin_transition();
        GBeginScreen();
        add<Backdrop>(0x284878);
        static const char* const captions[4] = {"Normal", "Encima", "Pulsado", "Elegido"};
        for (int n = 0; n < 4; ++n) {
            char file[16];
            std::snprintf(file, sizeof file, "wbtn%d.bmp", n);
            // WS_NO_MOUSE keeps the cursor from changing the look that set_state picks. The four
            // buttons stand at y = 40, 90, 140 and 190.
            button* b = add<button>(WS_NO_MOUSE, 40, 40 + 50 * n, n, file, base.get());
            b->set_state(n);
            // Added after its button and with the same rectangle, so the caption lies centred over
            // the picture.
            add<label>(0, 40, 40 + 50 * n, 160, 36, captions[n], small.get(), ANCHOR_CENTER,
                       n == 3 ? 0x202020 : 0xFFFFFF);
        }
        add<button>(WS_NO_MOUSE, 40, 250, 0, "wcheck0.bmp", base.get());
        button* on = add<button>(WS_NO_MOUSE, 80, 250, 0, "wcheck0.bmp", base.get());
        on->set_toggle(&flag_on);
        // A ticked box is two buttons in one place tied to the same flag: the empty box, and this
        // one, drawn only while its state is set.
        add<button>(WS_DRAW_ONLY_SET, 80, 250, ST_PRESSED, "wcheck1.bmp", base.get())->set_toggle(&flag_on);

        // The frame is 208 x 20 and the bar 200 x 12, so the frame starts 4 pixels further left
        // and up: 40 - 4 = 36 and 300 - 4 = 296. The gauge below is framed in the same way.
        add<button>(WS_NO_MOUSE, 36, 296, 0, "wbarbk.bmp", base.get());
        add<bar>(WS_NO_MOUSE, 40, 300, "wbar.bmp", base.get())->set_value(60);
        add<button>(WS_NO_MOUSE, 36, 336, 0, "wgauge.bmp", base.get());
        gauge* g = add<gauge>(WS_DRAW_ONLY_SET, 40, 340, 200, 12);
        g->set_colors(0x40C040, 0xD04040);
        g->set_values(40, 30);

        // The label gets the size of the text buffer along with it; the three buffers are members,
        // so they last as long as the widgets do.
        add<label>(0, 40, 380, 200, 16, text_plain, sizeof text_plain, small.get(), 0, 0xFFFFFF);
        add<label>(0, 40, 400, 200, 16, text_dim, sizeof text_dim, small.get(), 0, 0xFFFFFF)->set_dimmed(1);
        // Kept, because the test starts the editing later.
        edit = add<label>(WS_EDITABLE, 40, 420, 200, 16, text_edit, sizeof text_edit, small.get(), 0, 0xFFE080);

        add<button>(WS_NO_MOUSE, 300, 40, 0, "wpanel.bmp", base.get());
        add<help>(0, 316, 56, 268, 0,
                  "Cada pagina del menu se dibuja con estos controles: botones, casillas, barras, "
                  "indicadores, rotulos y paneles de ayuda justificados.@Una arroba termina la linea "
                  "y deja otra en blanco.",
                  small.get());
        // Made without WS_NO_MOUSE, as the tooltip in the golden picture needs a button that
        // reacts to the cursor.
        button* hint = add<button>(0, 300, 260, 0, "wbtn0.bmp", base.get());
        hint->set_help("Un consejo para el jugador");
        add<label>(0, 300, 260, 160, 36, "Ayuda", small.get(), ANCHOR_CENTER, 0xFFFFFF);
        GShowScreen();
    }

    std::vector<std::unique_ptr<widget>> widgets;
    std::unique_ptr<pack> base;
    std::unique_ptr<font> small;
    label* edit = nullptr;
    int32_t flag_on = 1;
    char text_plain[32] = "Rotulo normal";
    char text_dim[32] = "Rotulo atenuado";
    char text_edit[32] = "Nombre";
};

TEST_F(MenuPage, TestPageWithEveryWidgetAndACurtainMidway) {
    // Without the curtain the page is complete at once, so the first picture does not depend on a
    // transition.
    cfg_curtains = 0;
    build_test_page();
    // The point (360, 275) lies in the hint button, which covers x 300 to 459 and y 260 to 295.
    g_mouse_x = 360;
    g_mouse_y = 275;
    frames(2);
    ASSERT_EQ(g_screen_ready, 1);
    edit->start_edit();
    g_screen_ready = 1;  // the editing label holds the page; let the tooltip show
    frames(35);  // the tooltip shows after 30, the edit cursor blinks on after 32
    ASSERT_TRUE(g_tooltip->shown());
    // Makes sure the blinking cursor is in its visible phase; otherwise the picture would differ
    // for no other reason.
    ASSERT_NE(std::strchr(edit->edit_buffer(), '_'), nullptr);
    save_bmp(g_window->page(), "menu_test_page.bmp");
    EXPECT_TRUE(test::matches_golden("menu/test_page", g_window->page()));

    // The next page comes in with the curtain: caught after 12 of 24 steps.
    g_mouse_x = 600;  // the tooltip hides and leaves the page
    frames(1);
    ASSERT_FALSE(g_tooltip->shown());
    cfg_curtains = 1;
    GEndScreen();
    // The old widgets leave the window before they are destroyed, and only then is the next page
    // begun.
    g_window->clear();
    widgets.clear();
    g_window->begin_transition();
    GBeginScreen();
    add<Backdrop>(0x783828);
    add<button>(WS_NO_MOUSE, 300, 40, 0, "wpanel.bmp", base.get());
    add<button>(WS_NO_MOUSE, 240, 400, 0, "wbtn3.bmp", base.get());
    GShowScreen();
    frames(12);
    // The picture is only meaningful at this exact step, so the position is asserted before the
    // comparison.
    ASSERT_EQ(g_window->curtain_x, 256);
    save_bmp(g_window->page(), "menu_curtain_midway.bmp");
    EXPECT_TRUE(test::matches_golden("menu/curtain_midway", g_window->page()));
    frames(12);
    // The other 12 steps finish the curtain, which the window shows by its idle value.
    EXPECT_EQ(g_window->curtain_x, window::PAGE_IDLE);
    // What reached the display is the page.
    EXPECT_EQ(sys->primary->row(470)[630], g_window->page().row(470)[630]);
    GEndScreen();
}

// ---- a scripted run through two pages --------------------------------------------------

struct RunState {
    std::unique_ptr<pack> base;
    std::unique_ptr<font> small;
    std::vector<std::unique_ptr<widget>> widgets;
    button* go = nullptr;
    button* leave = nullptr;
    button* check = nullptr;
    label* name = nullptr;
    int32_t checked = 0;
    // Edited in place by the name label, which is given the size of 16 bytes.
    char name_text[16] = "";
    int clicks_a = 0, frames_b = 0;
    bool left = false;
};
// Points to a local of the test and is set only while the screens run.
RunState* g_run = nullptr;

template <class W, class... A>
W* run_add(A&&... args) {
    auto w = std::make_unique<W>(std::forward<A>(args)...);
    W* raw = w.get();
    g_run->widgets.push_back(std::move(w));
    g_window->add(raw);
    return raw;
}

// True only in the update in which the state turns to pressed, so a button held down over several
// frames counts as one click.
bool clicked(const widget* w) { return w->get_state() == ST_PRESSED && w->get_prev_state() != ST_PRESSED; }

// Init_A has to name Loop_A and End_A, and Loop_A has to name Init_B, before they are defined.
int Loop_B();
void End_B();
int Init_B();
int Loop_A();
void End_A();

// Opens the menu session itself, as the test starts the engine without one, and loads the pack and
// the font that both pages use.
int Init_A() {
    g_screen_loop = Loop_A;
    g_screen_end = End_A;
    GOpenMenu();
    g_run->base = std::make_unique<pack>("manager\\base.dat");
    g_run->small = std::make_unique<font>("fnt.bmp", g_run->base.get(), k_font_table_tooltip, 1);
    g_window->begin_transition();
    g_window->set_music("musica\\menus.mp3");
    GBeginScreen();
    run_add<Backdrop>(0x284878);
    run_add<button>(0, 60, 400, 0, "wbtn0.bmp", g_run->base.get());
    // The highlighted look lies over the plain button at the same place and is drawn only when its
    // state is set. This is the widget whose clicks are read.
    g_run->go = run_add<button>(WS_DRAW_ONLY_SET, 60, 400, ST_HOVER, "wbtn1.bmp", g_run->base.get());
    // The pressed state borrows the hover picture, so the button does not vanish while it is held
    // down.
    g_run->go->share_image(ST_PRESSED, ST_HOVER);
    g_run->go->set_help("Adelante");
    GShowScreen();
    return 1;
}

int Loop_A() {
    gloopmenu();
    if (clicked(g_run->go)) {
        ++g_run->clicks_a;
        // Returning 0 ends this page, and the Init named here is the one that runs next.
        g_screen_init = Init_B;
        return 0;
    }
    return 1;
}

// Frees only the widgets. The pack and the font stay, because page B draws with them.
void End_A() {
    GEndScreen();
    g_run->widgets.clear();
}

int Init_B() {
    g_screen_loop = Loop_B;
    g_screen_end = End_B;
    g_window->begin_transition();
    GBeginScreen();
    pack* base = g_run->base.get();
    run_add<Backdrop>(0x783828);
    g_run->name = run_add<label>(WS_EDITABLE | WS_OPAQUE, 200, 100, 240, 16, g_run->name_text, sizeof g_run->name_text,
                                 g_run->small.get(), 0, 0xFFFFFF);
    g_run->check = run_add<button>(0, 200, 200, 0, "wcheck0.bmp", base);
    // The box writes its state to the run's flag, which the test reads at the end.
    g_run->check->set_toggle(&g_run->checked);
    // The ticked look: shown while the flag is set, the mouse is the other's.
    run_add<button>(WS_DRAW_ONLY_SET | WS_NO_MOUSE, 200, 200, ST_PRESSED, "wcheck1.bmp", base)->set_toggle(&g_run->checked);
    g_run->leave = run_add<button>(0, 400, 400, 0, "wbtn0.bmp", base);
    GShowScreen();
    return 1;
}

int Loop_B() {
    gloopmenu();
    ++g_run->frames_b;
    if (clicked(g_run->leave)) {
        g_screen_init = nullptr;  // the end of the run
        g_run->left = true;
        return 0;
    }
    return 1;
}

// The last page also releases what page A loaded, the font before the pack it came from, and then
// closes the menu session.
void End_B() {
    GEndScreen();
    g_run->widgets.clear();
    g_run->small.reset();
    g_run->base.reset();
    GEndMenu();
}

class MenuScriptedRun : public MenuSession {
protected:
    // Left empty because the script file must exist before the engine starts; the test calls start
    // itself.
    void SetUp() override {}
    void TearDown() override { MenuSession::TearDown(); }
};

TEST_F(MenuScriptedRun, ClicksThroughTwoPagesTypesANameAndLeaves) {
    const std::string dir = plat::make_temp_dir("menu_script");
    const std::string script = dir + "/script.txt";
    {
        std::ofstream s(script);
        // The number in front is the frame. Moves are relative and fit a cursor that starts at
        // (320, 240): it goes to (80, 410) on the first button, (210, 105) on the name, (210, 205)
        // on the box and (410, 410) on the leave button. The first click waits until frame 45,
        // well after the 24 steps of the curtain. The characters 72, 111, 108 and 97 spell Hola,
        // and 13 is Enter.
        s << "# page A: over the button after the curtain, click\n"
             "40 mouse_move -240 170\n45 mouse_down 0\n47 mouse_up 0\n"
             "# page B: click the name, type it, Enter\n"
             "90 mouse_move 130 -305\n95 mouse_down 0\n96 mouse_up 0\n"
             "100 char 72\n102 char 111\n104 char 108\n106 char 97\n108 char 13\n"
             "# the check box, F12, then the leave button\n"
             "112 mouse_move 0 100\n114 mouse_down 0\n115 mouse_up 0\n"
             "118 key_down 88\n119 key_up 88\n"
             "125 mouse_move 200 205\n130 mouse_down 0\n131 mouse_up 0\n";
    }
    // The second argument leaves the menu closed, since Init_A opens it.
    start(script, false);
    cfg_curtains = 1;
    RunState run;
    g_run = &run;
    const int budget = 400;
    // The budget ends the run if a click misses its button and the pages never finish.
    test::run_screens(Init_A, budget);
    g_run = nullptr;
    ASSERT_TRUE(g_quit) << "the run did not finish within " << budget << " frames";
    EXPECT_TRUE(run.left);
    EXPECT_EQ(run.clicks_a, 1);
    EXPECT_STREQ(run.name_text, "Hola");
    EXPECT_EQ(run.checked, 1);
    EXPECT_EQ(g_menu_open, 0);
    // Counted once over both pages: only page A names the music.
    EXPECT_EQ(audio.count("music musica\\menus.mp3"), 1);
    EXPECT_EQ(audio.count("sample pasapan.wav"), 2);
    // Counted here, before TearDown calls GEndMenu again.
    EXPECT_EQ(audio.count("stop"), 1);

    // F12 wrote the page as the screenshot.
    const std::string shot = user_dir + "/SHOOT0.BMP";
    std::ifstream in(shot, std::ios::binary);
    ASSERT_TRUE(in) << "no screenshot";
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // A BMP has 14 + 40 bytes of headers. A row of 640 * 3 = 1920 bytes is a multiple of 4 and
    // needs no padding, so the file has 54 + 921,600 = 921,654 bytes.
    ASSERT_EQ(bytes.size(), 54u + 640u * 480u * 3u);
    std::ofstream(test::test_output_dir() + "/menu_scripted_run.bmp", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Bottom-up rows: the pixel at (5, 479 - 5) is the page's backdrop, not black.
    const size_t at = 54 + (5u * 640u + 5u) * 3u;
    // The offset is 54 + 3205 * 3 = 9669, and the three bytes joined are 0 only if the pixel is
    // pure black.
    EXPECT_NE(bytes[at] | bytes[at + 1] | bytes[at + 2], 0);
    std::error_code ec;
    // Only the script's directory is removed here; user_dir is still needed and goes in TearDown.
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
