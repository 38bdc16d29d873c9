/*
 * Shows the tutorial page and starts the event behind the picture that is clicked. Init builds one
 * button for each row of tutorial_pictures, and Loop uses the same index to find the row's event
 * and puts it in current_event. That global is the message to End: 0 means the page is closing for
 * another screen, anything else makes End launch the event once the page is freed. The event is
 * launched with Init_Tutorial as the screen to return to.
 */
#include "frontend/tutorial.h"

#include "engine/core/debug_log.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "events/common/event_launch.h"
#include "frontend/generation.h"
#include "frontend/main_menu.h"
#include "frontend/menu_page.h"
#include "game/game_state.h"

namespace {

const char* const kPage = "manager\\tutorial.dat";

page_widgets g_widgets;
tutorial_view g_view;

}  // namespace

const tutorial_view& tutorial_widgets() { return g_view; }

int Init_Tutorial() {
    debug_log("Init_Tutorial");
    current_event = 0;  // nothing chosen
    tutorial_mode = 0;
    begin_page("musica\\menus.mp3");
    g_screen_loop = Loop_Tutorial;
    g_screen_end = End_Tutorial;
    {
        page_archive page(kPage);
        pack& a = page.archive();
        page_picture(g_widgets, a, "base.bmp", 0, 0, true);
        g_view.help = page_icon_button(g_widgets, a, "ico1.bmp", 371, 427);
        page.tooltip(g_view.help, "OPC_AYUDA");
        g_view.options = page_icon_button(g_widgets, a, "ico2.bmp", 409, 427);
        page.tooltip(g_view.options, "OPC_OPCIONES");
        g_view.exit = page_icon_button(g_widgets, a, "ico3.bmp", 461, 427);
        page.tooltip(g_view.exit, "OPC_SALIDA");
        for (int i = 0; i < TUTORIAL_PICTURES; ++i) {
            const tutorial_picture& p = tutorial_pictures[i];
            // Button i belongs to row i of the table; Loop_Tutorial depends on this pairing.
            g_view.picture[i] = page_icon_button(g_widgets, a, p.file, p.x, p.y);
            if (p.tip) page.tooltip(g_view.picture[i], p.tip);
        }
    }
    GShowScreen();
    return 1;
}

int Loop_Tutorial() {
    gloopmenu();
    for (int i = 0; i < TUTORIAL_PICTURES; ++i) {
        if (!clicked(g_view.picture[i])) continue;
        current_event = tutorial_pictures[i].event;  // the End launches it
        // No next screen is set on this path, unlike the exits below, because End_Tutorial hands
        // over through pon_prueba.
        return 0;
    }
    if (clicked(g_view.help) || key_pressed(KEY_F1)) {
        g_screen_init = Init_TutorialHelp;
        return 0;
    }
    if (clicked(g_view.options)) {
        open_options_page(Init_Tutorial);
        return 0;
    }
    if (clicked(g_view.exit) || key_pressed(KEY_ESC)) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    return 1;
}

void End_Tutorial() {
    end_page();
    g_widgets.clear();
    g_view = tutorial_view{};
    debug_log("End_Tutorial");
    // 0 can stand for no choice because no row of the table has event number 0. Init clears the
    // value, so help, options and exit all stop here.
    if (current_event == 0) return;
    // Both modes are set before the competition is generated and the event launched. Init_Tutorial
    // clears tutorial_mode again on the way back.
    tutorial_mode = 1;
    event_mode = 0;
    // The competition first: the launch takes the bar heights from its
    // minimum marks.
    Arcade_Genera_Partida();
    debug_log("Tutorial: lanza la prueba %d", static_cast<int>(current_event));
    pon_prueba(Init_Tutorial);
}

// The popup returns through Init_Tutorial, which builds the page anew.
int Init_TutorialHelp() {
    const int r = help_popup_init(kPage, Init_Tutorial);
    g_screen_loop = Loop_TutorialHelp;
    g_screen_end = End_TutorialHelp;
    return r;
}
int Loop_TutorialHelp() { return help_popup_loop(); }
void End_TutorialHelp() { help_popup_end(); }
