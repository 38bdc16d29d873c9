/*
 * Runs the network lobby and then the series of events chosen in it. Init_Multiplayer opens or
 * joins a session and builds the page; Loop_Multiplayer exchanges names, countries and the host's
 * choices until the host starts; rec_info_lobby checks incoming messages and writes them into the
 * shared lobby state. On a start, each machine hands its receiver over and goes to the events
 * loop, which launches one ticked event per visit and finally returns to the lobby page to leave
 * it. The flags lobby_to_help, lobby_to_options and lobby_start tell a detour from a real exit, so
 * End_Multiplayer knows whether to close the session.
 */
#include "frontend/multiplayer.h"

#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "engine/net/network.h"
#include "engine/scene/complex2.h"
#include "events/common/event_launch.h"
#include "events/common/net_events.h"
#include "events/common/series_boxes.h"
#include "events/common/venue.h"
#include "frontend/generation.h"
#include "frontend/main_menu.h"
#include "frontend/menu_page.h"
#include "frontend/two_players.h"
#include "game/archives.h"
#include "game/athlete_db.h"
#include "game/competition.h"
#include "game/config.h"
#include "game/game_state.h"
#include "platform/net_session.h"
#include "platform/user_name.h"

int8_t lobby_countries[LOBBY_ROWS] = {};
int32_t lobby_to_help = 0;
int32_t lobby_to_options = 0;
int32_t lobby_start = 0;

namespace {

const char* const kTrack = "musica\\menus.mp3";
const char* const kPage = "manager\\multip.dat";
const char* const kSessionName = "VELMORA";
constexpr int kAnchorLeft = 4, kAnchorCentre = 8;
constexpr int kCountries = 10;
// The state message has the sex at byte 8, the boxes from 12, the countries from 132 and the names
// from 164. In four-byte values that leaves room for 30 boxes and 8 countries, so a change to
// either count moves every later offset, in the encoder and in the receiver.
constexpr int kStateNames = 164, kNameField = 30, kSentName = 32;

page_widgets g_widgets;
lobby_view g_view;
bool g_page_up = false;
int32_t g_passes = 0;  // the periodic messages' pass counter
// The three kept values are taken when the lobby is entered afresh. The participants and the
// hidden flag are put back on leaving for good, and the figure count is used and restored by the
// events loop.
int32_t g_kept_participants = 4;
int32_t g_kept_figures = 0;
int32_t g_kept_hidden = 0;
// This machine's row, equal to its network slot, or -1 without a session. The country arrows and
// the name messages depend on it being 0 or more.
int g_own_row = -1;
char g_codes[LOBBY_ROWS][4] = {};
char g_sex_text[32] = "Hombres";
font* g_font_rows = nullptr;
font* g_font_sex = nullptr;
// What the log last said about the players and the rows.
int g_logged_players = -1;
char g_logged_rows[LOBBY_ROWS][72] = {};

void no_end() {}

bool in_session() { return g_network && g_network->in_session; }
bool is_host() { return in_session() && g_network->host; }

const char* initials_of(int country) {
    const char* c = country >= 0 && country < kMaxCountries ? country_initials[country] : nullptr;
    return c ? c : "";
}

// Writes the low byte first whatever the machine's own order: 258 becomes 2, 1, 0, 0. The shift is
// done on an unsigned copy so that negative values are well defined. The caller must have sized m
// to hold at + 4 bytes.
void put_i32(std::vector<uint8_t>& m, size_t at, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

void header(std::vector<uint8_t>& m, int type, size_t size) {
    // Zeroes the whole message, which also leaves bytes 2 to 7 zero and ends the text fields that
    // are later filled one character short.
    m.assign(size, 0);
    m[0] = static_cast<uint8_t>(type & 0xFF);
    m[1] = static_cast<uint8_t>((type >> 8) & 0xFF);
}

// A text field of `size` bytes is good when it ends within the field.
bool terminated(const uint8_t* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

void send(const std::vector<uint8_t>& m) {
    if (in_session()) g_network->send(NET_GUARANTEED, m.data(), static_cast<int32_t>(m.size()));
}

void send_state() {
    std::vector<uint8_t> m;
    lobby_encode_state(m);
    send(m);
}

// Called every frame and on every refresh, so it compares with what was last written and logs
// nothing but changes in the player count or in a row's name and code.
void log_rows() {
    if (TotPlayers != g_logged_players) {
        g_logged_players = TotPlayers;
        debug_log("lobby: %d jugadores", TotPlayers);
    }
    for (int i = 0; i < LOBBY_ROWS && i < TotPlayers; ++i) {
        char line[72];
        std::snprintf(line, sizeof line, "%.40s %s", g_players[i].name, g_codes[i]);
        if (std::strcmp(line, g_logged_rows[i]) == 0) continue;
        std::memcpy(g_logged_rows[i], line, sizeof line);
        debug_log("lobby: fila %d %s", i, line);
    }
}

// The session: search, host when nothing answers, else join the first game
// found; then this machine's player. Anything that fails leaves no session,
// and the page's first frame goes back to the two-player page.
void open_session() {
    if (!g_network) {
        debug_log("lobby: no hay red");
        return;
    }
    if (cfg_connection == 0) g_network->connect_ipx();
    else g_network->connect_tcpip(nullptr);
    if (!g_network->connected) {
        debug_log("lobby: no se pudo conectar (elige TCP/IP)");
        return;
    }
    // Sessions already found by the connection decide the role: none makes this machine the host
    // of a new one, otherwise it joins entry 0 of the list.
    if (g_nsessions <= 0) g_network->create_session(kSessionName, LOBBY_ROWS, 0);
    else g_network->join_session(0);
    if (!g_network->in_session) {
        debug_log("lobby: no se pudo abrir ni unirse a una partida");
        return;
    }
    char name[32];
    plat::user_name(name, sizeof name);
    g_network->create_player(name);
    // The slot is used as an index into the rows, the countries and the widgets, so one outside
    // the rows cannot be kept. Closing the session makes the page's loop see none and leave.
    if (g_network->my_slot < 0 || g_network->my_slot >= LOBBY_ROWS) {
        debug_log("lobby: no se pudo crear el jugador");
        g_network->close_session();
        return;
    }
    // Installed last, once the slot is known to be a valid row. Going to the help or the options
    // and back does not pass here again, because End_Multiplayer leaves the session and the
    // receiver in place for those.
    g_network->receiver = rec_info_lobby;
    if (g_network->host) debug_log("lobby: anfitrion");
    else debug_log("lobby: cliente, fila %d", g_network->my_slot);
}

// The start on this machine: the lobby's receiver gives way to the menus'
// (in the same drain on a client, so nothing the host sends next is lost),
// and the series' counts start afresh.
void hand_over() {
    net_reset_state();
    net_select_menu_receiver();
}

int start_game() {
    // The teams are generated first and the lobby's names, codes and skins are written into
    // MiVPartida afterwards, so nothing the generation puts there can replace them.
    Arcade_Genera_Partida();
    load_lobby_skins();
    if (sys) sys->set_fps(24);
    event_mode = 1;
    g_screen_init = Init_MultiplayerEvents;
    juego_abortado = 0;
    debug_log("lobby: empieza la partida con %d jugadores", TotPlayers);
    return 0;
}

void leave_to(screen_init_fn next) { g_screen_init = next; }

}  // namespace

const lobby_view& lobby_widgets() { return g_view; }
const char* lobby_row_code(int row) { return row >= 0 && row < LOBBY_ROWS ? g_codes[row] : ""; }
const char* lobby_sex_text() { return g_sex_text; }

// ---- messages -------------------------------------------------------------------------------

void lobby_encode_state(std::vector<uint8_t>& m) {
    header(m, MSG_LOBBY_STATE, LOBBY_STATE_SIZE);
    // The sex and the boxes are reduced to 0 or 1 because the receiver refuses the whole message
    // for any other value.
    put_i32(m, 8, team_sex == 1 ? 1 : 0);
    for (int i = 0; i < SERIES_BOXES; ++i) put_i32(m, 12 + 4 * i, series_events[i] ? 1 : 0);
    for (int i = 0; i < LOBBY_ROWS; ++i) put_i32(m, 132 + 4 * i, lobby_countries[i]);
    // Copies at most 29 characters into a 30-byte field already zeroed by header(), so the last
    // byte stays 0 and the receiver's check for a terminator passes. Longer names are cut.
    for (int i = 0; i < LOBBY_ROWS; ++i) std::strncpy(reinterpret_cast<char*>(&m[kStateNames + kNameField * i]), g_players[i].name, kNameField - 1);
}

void lobby_encode_country(std::vector<uint8_t>& m, int country) {
    header(m, MSG_LOBBY_COUNTRY, LOBBY_COUNTRY_SIZE);
    put_i32(m, 8, country);
}

void lobby_encode_signal(std::vector<uint8_t>& m, int type) { header(m, type, 8); }

void lobby_encode_name(std::vector<uint8_t>& m, int row, const char* name) {
    header(m, MSG_LOBBY_NAME, LOBBY_NAME_SIZE);
    put_i32(m, 8, row);
    // The same rule with a 32-byte field: at most 31 characters, and a null name is sent as an
    // empty one.
    if (name) std::strncpy(reinterpret_cast<char*>(&m[12]), name, kSentName - 1);
}

// net_accept picks the rule for the message and gives the slot; without a rule the message is
// dropped. Refused messages return at once, while accepted ones reach the refresh at the end so
// the page shows the new values.
void rec_info_lobby(const uint8_t* message, int32_t size, uint32_t, uint32_t) {
    // A negative size would turn into a huge one in the cast to size_t below, so it is turned away
    // first.
    if (size < 0) return;
    const size_t n = static_cast<size_t>(size);
    int slot = -1;
    const net_rule* r = net_accept(message, n, NET_LOBBY, &slot);
    if (!r) return;
    const int own = g_network ? g_network->my_slot : -1;
    switch (r->type) {
    case MSG_LOBBY_STATE: {
        // Checked whole before anything is taken.
        const int32_t sex = net_read_i32(message, n, 8);
        if (sex != 0 && sex != 1) return net_refuse(message, n, "sexo fuera de 0..1");
        // The numbers are decoded into local arrays so that a bad value halfway through leaves the
        // current lobby state as it was.
        int32_t boxes[SERIES_BOXES], countries[LOBBY_ROWS];
        for (int i = 0; i < SERIES_BOXES; ++i) {
            boxes[i] = net_read_i32(message, n, 12 + 4 * i);
            if (boxes[i] != 0 && boxes[i] != 1) return net_refuse(message, n, "casilla fuera de 0..1");
        }
        for (int i = 0; i < LOBBY_ROWS; ++i) {
            countries[i] = net_read_i32(message, n, 132 + 4 * i);
            if (countries[i] < 0 || countries[i] >= kCountries) return net_refuse(message, n, "pais fuera de 0..9");
        }
        for (int i = 0; i < LOBBY_ROWS; ++i)
            if (!terminated(message + kStateNames + kNameField * i, kNameField))
                return net_refuse(message, n, "nombre sin terminar");
        team_sex = sex;
        for (int i = 0; i < LOBBY_ROWS; ++i) lobby_countries[i] = static_cast<int8_t>(countries[i]);
        for (int i = 0; i < LOBBY_ROWS; ++i) {
            // The name on this machine's own row is typed here and sent out from here, so the copy
            // coming back in the state, which may be older, must not replace it.
            if (i == own) continue;
            std::memset(g_players[i].name, 0, sizeof g_players[i].name);
            std::memcpy(g_players[i].name, message + kStateNames + kNameField * i, kNameField);
        }
        // The host's boxes are toggles tied directly to series_events, so its own ticks are the
        // source and are not overwritten from a message.
        if (!is_host())
            for (int i = 0; i < SERIES_BOXES; ++i) series_events[i] = boxes[i];
        break;
    }
    case MSG_LOBBY_COUNTRY: {
        const int32_t c = net_read_i32(message, n, 8);
        if (c < 0 || c >= kCountries) return net_refuse(message, n, "pais fuera de 0..9");
        lobby_countries[slot] = static_cast<int8_t>(c);
        break;
    }
    case MSG_LOBBY_REQUEST:
        if (is_host()) send_state();
        break;
    case MSG_LOBBY_START:
        if (is_host()) return net_refuse(message, n, "solo el anfitrion empieza");
        debug_log("a empezar la partida!!!");
        debug_log("<<RED>>");
        debug_log("Mi slot es %d y TotPlayers %d", own, TotPlayers);
        // Raises the flag without changing page. Loop_Multiplayer sees it and starts the game, and
        // if the help is open its loop goes back to the lobby first.
        lobby_start = 1;
        hand_over();
        break;
    case MSG_LOBBY_NAME: {
        // The row in the message must match the slot from net_accept, so a machine can rename its
        // own row and no other.
        if (net_read_i32(message, n, 8) != slot) return net_refuse(message, n, "fila distinta del remitente");
        if (!terminated(message + 12, kSentName)) return net_refuse(message, n, "nombre sin terminar");
        std::memset(g_players[slot].name, 0, sizeof g_players[slot].name);
        std::memcpy(g_players[slot].name, message + 12, kSentName);
        break;
    }
    default:
        break;
    }
    refresh_lobby_rows();
    debug_log("final de recibir");
}

// Rebuilds the short codes and the sex text from the shared state; a country outside 0..9 is shown
// as country 0. On a client it also sets the boxes to match series_events, while the host's
// toggles follow that array by themselves. Call it after any change to the countries, the sex or
// the boxes.
void refresh_lobby_rows() {
    for (int i = 0; i < LOBBY_ROWS; ++i) {
        const int c = lobby_countries[i] >= 0 && lobby_countries[i] < kCountries ? lobby_countries[i] : 0;
        std::snprintf(g_codes[i], sizeof g_codes[i], "%s", initials_of(c));
    }
    std::snprintf(g_sex_text, sizeof g_sex_text, "%s", team_sex == 1 ? "Mujeres" : "Hombres");
    // The widgets exist only while the page is up.
    if (g_page_up && !is_host())
        for (int i = 0; i < SERIES_BOXES; ++i)
            if (g_view.box[i]) g_view.box[i]->set_state(series_events[i] ? ST_SELECTED : ST_NORMAL);
    log_rows();
}

// ---- the page -------------------------------------------------------------------------------

int Init_Multiplayer() {
    debug_log("Init_Multiplayer");
    // With none of the three flags set, the lobby is being entered afresh: the choices are
    // cleared, the outside values saved and a session opened. Otherwise it is a return from the
    // help, the options or a series, and saving again would store the lobby's own values over the
    // ones to restore.
    const bool from_mode_page = !lobby_to_help && !lobby_to_options && !lobby_start;
    // A start that came while the help was up: the lobby goes on to it.
    const bool start_pending = lobby_start && lobby_to_help && in_session();
    if (from_mode_page) {
        for (int32_t& b : series_events) b = 0;
        g_kept_participants = participants;
        g_kept_figures = iFigurantes;
        g_kept_hidden = hidden_flags[7];
        for (int8_t& c : lobby_countries) c = 0;
    }
    hidden_flags[7] = 1;
    network_game = 1;
    participants = 8;
    if (from_mode_page) open_session();
    // The flags have served their purpose and are cleared, so that End_Multiplayer judges the next
    // exit by what happens from now on. A start that arrived under the help is put back, and the
    // first pass of the loop acts on it.
    lobby_to_help = lobby_to_options = lobby_start = 0;
    if (start_pending) lobby_start = 1;

    g_own_row = in_session() ? g_network->my_slot : -1;
    const bool host = is_host();
    begin_page(kTrack);
    g_screen_loop = Loop_Multiplayer;
    g_screen_end = End_Multiplayer;
    {
        page_archive page(kPage);
        pack& a = page.archive();
        g_font_rows = new font("arialb.bmp", &a, k_font_table_menu, 0);
        g_font_sex = new font("swis11.bmp", &a, k_font_table_menu, 0);
        page_picture(g_widgets, a, "base.bmp", 0, 0, true);
        g_view.help = page_icon_button(g_widgets, a, "ico1.bmp", 370, 426);
        page.tooltip(g_view.help, "OPC_AYUDA");
        g_view.options = page_icon_button(g_widgets, a, "ico2.bmp", 409, 426);
        page.tooltip(g_view.options, "OPC_OPCIONES");
        g_view.exit = page_icon_button(g_widgets, a, "ico3.bmp", 461, 426);
        page.tooltip(g_view.exit, "OPC_SALIDA");
        if (host) {
            g_view.start = page_icon_button(g_widgets, a, "ico5.bmp", 580, 426);
            page.tooltip(g_view.start, "OPC_PSIGUIENTE");
        }
        if (g_own_row >= 0) {
            // Rows are 25 pixels apart: row 2 has its arrows at y 200 and its labels, which start
            // 3 pixels lower, at 203.
            const int y = 150 + 25 * g_own_row;
            g_view.country_left = page_icon_button(g_widgets, a, "izqp.bmp", 561, y);
            page.tooltip(g_view.country_left, "OPC_PAIS");
            g_view.country_right = page_icon_button(g_widgets, a, "derp.bmp", 597, y);
            page.tooltip(g_view.country_right, "OPC_PAIS");
        }
        if (host) {
            g_view.men = page_icon_button(g_widgets, a, "izqp.bmp", 28, 178);
            page.tooltip(g_view.men, "OPC_INTEGRANTES");
            g_view.women = page_icon_button(g_widgets, a, "derp.bmp", 64, 178);
            page.tooltip(g_view.women, "OPC_INTEGRANTES");
        }
        for (int i = 0; i < SERIES_BOXES; ++i) {
            button* b;
            // The host's boxes take the mouse and flip series_events through set_toggle. A
            // client's boxes ignore the mouse and use the selected state, which refresh_lobby_rows
            // sets from the host's messages.
            if (host) {
                b = g_widgets.add(
                    new button(WS_DRAW_ONLY_SET, series_box_x(i), series_box_y(i), ST_PRESSED, "v.bmp", &a));
                b->set_toggle(&series_events[i]);
            } else {
                b = g_widgets.add(new button(WS_DRAW_ONLY_SET | WS_NO_MOUSE, series_box_x(i), series_box_y(i),
                                             ST_SELECTED, "v.bmp", &a));
            }
            if (i < 18) page.tooltip(b, "OPC_PRESENTAR");
            g_view.box[i] = b;
        }
        for (int i = 0; i < LOBBY_ROWS; ++i) {
            const int y = 153 + 25 * i;
            // Just this machine's own row can be edited; the other names arrive over the network.
            g_view.name[i] = g_widgets.add(new label(i == g_own_row ? WS_EDITABLE : 0, 365, y, 133, 20,
                                                     g_players[i].name, g_font_rows, kAnchorLeft, -1));
            page.tooltip(g_view.name[i], "OPC_NOMBRE");
            g_view.code[i] =
                g_widgets.add(new label(0, 513, y, 42, 20, g_codes[i], g_font_rows, kAnchorCentre, -1));
            page.tooltip(g_view.code[i], "OPC_PAIS");
        }
        g_view.sex = g_widgets.add(new label(0, 115, 181, 97, 13, g_sex_text, g_font_sex, kAnchorCentre, -1));
        page.tooltip(g_view.sex, "OPC_INTEGRANTES");
    }
    // Must be set before the refresh below, which touches the box widgets only while this is true.
    g_page_up = true;
    // A client asks for the state at once, so that it need not wait for the host's next periodic
    // message.
    if (in_session() && !host) {
        std::vector<uint8_t> m;
        lobby_encode_signal(m, MSG_LOBBY_REQUEST);
        send(m);
    }
    refresh_lobby_rows();
    GShowScreen();
    return 1;
}

int Loop_Multiplayer() {
    const bool host = is_host();
    if (in_session()) {
        // From a counter of 0, five passes bring it to 5 and the sixth sends; it then restarts at
        // 0 and counts that same pass, so later messages go out every fifth pass. The host repeats
        // the full state and a client repeats its name.
        if (g_passes >= 5) {
            if (host) {
                send_state();
            } else if (g_own_row >= 0) {
                std::vector<uint8_t> m;
                lobby_encode_name(m, g_own_row, g_players[g_own_row].name);
                send(m);
            }
            g_passes = 0;
        }
        ++g_passes;
    }
    gloopmenu();
    // The lobby waits on the other machines: no need to spin.
    if (in_session()) plat::net_sleep_ms(1);
    if (g_own_row >= 0) {
        for (int dir = -1; dir <= 1; dir += 2) {
            if (!clicked(dir < 0 ? g_view.country_left : g_view.country_right)) continue;
            int8_t& c = lobby_countries[g_own_row];
            // Adding the count before the remainder keeps the result in 0..9 in both directions:
            // from 0 going left, (0 - 1 + 10) % 10 is 9, and from 9 going right, (9 + 1 + 10) % 10
            // is 0.
            c = static_cast<int8_t>((c + dir + kCountries) % kCountries);
            std::vector<uint8_t> m;
            lobby_encode_country(m, c);
            send(m);
            refresh_lobby_rows();
        }
    }
    if (host && (clicked(g_view.men) || clicked(g_view.women))) {
        team_sex = clicked(g_view.women) ? 1 : 0;
        refresh_lobby_rows();
        // Sent straight away, so that the clients do not wait for the periodic message to see the
        // new sex.
        send_state();
    }
    log_rows();
    if (clicked(g_view.help) || key_pressed(KEY_F1)) {
        lobby_to_help = 1;
        leave_to(Init_MultiplayerHelp);
        return 0;
    }
    if (clicked(g_view.options)) {
        lobby_to_options = 1;
        open_options_page(Init_Multiplayer);
        return 0;
    }
    if (clicked(g_view.exit)) {
        leave_to(Init_MainMenu);
        return 0;
    }
    if (host && clicked(g_view.start)) {
        bool any = false;
        for (int32_t b : series_events) any = any || b;
        // A start with no box ticked is ignored. The final state goes out before the start signal
        // because a client drops its lobby receiver on that signal, and by then it must hold the
        // same boxes, countries and sex as the host.
        if (any) {
            juego_abortado = 0;
            send_state();
            lobby_start = 1;
            std::vector<uint8_t> m;
            lobby_encode_signal(m, MSG_LOBBY_START);
            send(m);
            g_network->close_to_newcomers();
            hand_over();
        }
    }
    // Both roles pass here: the host has just set the flag above, and a client had it set by the
    // receiver.
    if (lobby_start && in_session()) return start_game();
    // Three cases end here: the session could not be opened, it was lost while waiting, or a
    // series has finished and closed it.
    if (!in_session()) {
        debug_log("lobby: sin sesion, vuelta a la pagina de dos jugadores");
        leave_to(Init_ModoJuego);
        return 0;
    }
    if (key_pressed(KEY_ESC)) {
        leave_to(Init_ModoJuego);
        return 0;
    }
    return 1;
}

void End_Multiplayer() {
    juego_abortado = 0;
    // Cleared before the widgets are freed, so that a message handled from now on refreshes the
    // texts without touching deleted buttons.
    g_page_up = false;
    end_page();
    g_widgets.clear();
    g_view = lobby_view{};
    // The labels were given these fonts, so the fonts are deleted after the widgets.
    delete g_font_rows;
    delete g_font_sex;
    g_font_rows = g_font_sex = nullptr;
    if (!lobby_start && !lobby_to_help && !lobby_to_options) {
        // Left for good.
        participants = g_kept_participants;
        if (g_network) {
            if (g_network->in_session) g_network->close_session();
            // Removed only if it is still the lobby's, so that a receiver installed by someone
            // else stays.
            if (g_network->receiver == rec_info_lobby) g_network->receiver = nullptr;
        }
        hidden_flags[7] = g_kept_hidden;
        network_game = 0;
        // Forgets what was logged, so that the next lobby writes its players and rows again even
        // if they are the same.
        g_logged_players = -1;
        for (auto& r : g_logged_rows) r[0] = '\0';
        debug_log("lobby: fuera, network_game %d", network_game);
    }
    debug_log("End_Multiplayer");
}

int Init_MultiplayerHelp() {
    const int r = help_popup_init(kPage, Init_Multiplayer);
    // Replaces the loop and end that help_popup_init installed, because the lobby's help must also
    // watch for a start from the host while it is open.
    g_screen_loop = Loop_MultiplayerHelp;
    g_screen_end = End_MultiplayerHelp;
    return r;
}
int Loop_MultiplayerHelp() {
    // The host started meanwhile: back to the lobby, which goes on to it.
    if (lobby_start) {
        g_screen_init = Init_Multiplayer;
        return 0;
    }
    return help_popup_loop();
}
void End_MultiplayerHelp() { help_popup_end(); }

// ---- the series -----------------------------------------------------------------------------

int load_lobby_skins() {
    // Turns the lobby rows into teams, with women's skins for sex 1 and men's otherwise. Each
    // connected player gets one team, and all its athletes carry that player's name, country code
    // and skin. The player count is held within 0 and the number of rows before it indexes
    // anything.
    inifile skins(team_sex == 1 ? "mskins.ini" : "hskins.ini", data_pack);
    const int players = TotPlayers < 0 ? 0 : (TotPlayers > LOBBY_ROWS ? LOBBY_ROWS : TotPlayers);
    participants = players;
    for (int i = 0; i < players; ++i) {
        const int c = lobby_countries[i] >= 0 && lobby_countries[i] < kCountries ? lobby_countries[i] : 0;
        team_record& t = MiVPartida.e[i];
        copy_text(t.name, sizeof t.name, country_names[c] ? country_names[c] : "");
        copy_text(t.initials, sizeof t.initials, initials_of(c));
        // Sections and nPais count countries from 1, while the lobby counts from 0: country 0
        // reads section "1" and is stored as 1. A missing skin is stored as empty text.
        const std::string section = std::to_string(c + 1);
        const char* skin = skins.get_string(section.c_str(), "PIEL1");
        for (athlete_record& a : t.p) {
            a.nPais = static_cast<uint8_t>(c + 1);
            copy_text(a.name, sizeof a.name, g_players[i].name);
            copy_text(a.initials, sizeof a.initials, initials_of(c));
            copy_text(a.skin, sizeof a.skin, skin ? skin : "");
        }
    }
    // The participant count has a floor of 4: two players give 4, six stay 6. The return value is
    // 4 in either case.
    if (participants < 4) participants = 4;
    return 4;
}

int Init_MultiplayerEvents() {
    // Builds no page of its own, so its End has nothing to free. It serves both as the start of
    // the series and as the screen each event returns to.
    g_screen_loop = Loop_MultiplayerEvents;
    g_screen_end = no_end;
    return 1;
}

bool network_series_lost() {
    if (!net_game_lost()) return false;
    // The caller sets juego_abortado after the first true result, so the loss is logged once.
    if (!juego_abortado)
        debug_log("red: la partida se abandona (sesion %d, jugadores %d de %d)", in_session() ? 1 : 0, TotPlayers,
                  num_hum);
    return true;
}

int Loop_MultiplayerEvents() {
    // A machine that left ends the game here; so does a lost session.
    if (network_series_lost()) juego_abortado = 1;
    for (int i = 0; i < SERIES_BOXES && !juego_abortado; ++i) {
        if (!series_events[i]) continue;
        // The tick is cleared before the event runs, so the next visit moves on to the following
        // box. With boxes 0 and 3 ticked, the first visit launches 0, the second launches 3 and
        // the third finds none and ends the series. An event that is not available loses its tick
        // too and is skipped in the same visit.
        series_events[i] = 0;
        const int event = series_box_events[i].event;
        if (!event_available(event)) {
            debug_log("Red: la casilla %d (prueba %d) se salta", i, event);
            continue;
        }
        current_event = event;
        // Events 5 to 12 and 27 to 30 run with the figure count saved on entering the lobby. The
        // others run with none, and with the first athlete of the first team as the first
        // competitor.
        if ((event >= 5 && event <= 12) || (event >= 27 && event <= 30)) {
            iFigurantes = g_kept_figures;
        } else {
            competitor_athletes[0] = &MiVPartida.e[0].p[0];
            iFigurantes = 0;
        }
        debug_log("Red: casilla %d prueba %d", i, event);
        event_mode = 1;
        pon_prueba(Init_MultiplayerEvents);
        // Three heights ending at the event's minimum mark times 100, 10 apart: a mark of 2.0
        // gives 180, 190 and 200.
        const float m = MiVPartida.min_marks[event] * 100.0f;
        bar_heights[0] = m - 20.0f;
        bar_heights[1] = m - 10.0f;
        bar_heights[2] = m;
        return 0;
    }
    iFigurantes = g_kept_figures;
    debug_log("Red: fin de la serie (abandonada %d)", juego_abortado);
    // lobby_start is still set from the start, so Init_Multiplayer treats this as a return and
    // opens no new session. With the session closed below, its first pass goes on to the
    // two-player page, and End_Multiplayer then restores the saved values.
    g_screen_init = Init_Multiplayer;
    if (g_network && g_network->in_session) g_network->close_session();
    hidden_flags[7] = 0;
    return 0;
}
