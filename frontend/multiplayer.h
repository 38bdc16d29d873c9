// The network lobby: the first machine on the local network hosts the game,
// the next ones join it; one row per player (name, country code). Each
// player picks his own country; the host picks the sex and the events and
// starts. Then every machine plays the ticked events one after the other.
//
// The lobby's messages are game messages of the session, sent guaranteed:
//   1 state   (404, host)   int32 sex, int32[30] boxes, int32[8] countries,
//                           char[8][30] names
//   2 country (12, anyone)  int32 the sender's country
//   3 request (8, client)   asks the host for the state
//   4 start   (8, host)     the game starts
//   5 name    (44, client)  int32 the sender's row, char[32] its name
// They are checked against the lobby rows of the message rules first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/shell.h"

enum : int16_t {
    MSG_LOBBY_STATE = 1,
    MSG_LOBBY_COUNTRY = 2,  // msg_jugador
    MSG_LOBBY_REQUEST = 3,
    MSG_LOBBY_START = 4,
    MSG_LOBBY_NAME = 5,
};
enum : int { LOBBY_ROWS = 8, LOBBY_STATE_SIZE = 404, LOBBY_COUNTRY_SIZE = 12, LOBBY_NAME_SIZE = 44 };

extern int8_t lobby_countries[LOBBY_ROWS];
extern int32_t lobby_to_help;
extern int32_t lobby_to_options;
extern int32_t lobby_start;

int Init_Multiplayer();
int Loop_Multiplayer();
void End_Multiplayer();
int Init_MultiplayerHelp();
int Loop_MultiplayerHelp();
void End_MultiplayerHelp();
void refresh_lobby_rows();
// The session's receiver while the lobby owns the game.
void rec_info_lobby(const uint8_t* message, int32_t size, uint32_t from, uint32_t to);
// The human players into the first teams of the generated competition.
int load_lobby_skins();
// The network series: the screen every series event returns to.
int Init_MultiplayerEvents();
int Loop_MultiplayerEvents();
// A network series can no longer be played: the session is lost or one of
// its humans has left (logged once).
bool network_series_lost();

// The messages as they travel (header with slot 0, zero fill).
void lobby_encode_state(std::vector<uint8_t>& out);
void lobby_encode_country(std::vector<uint8_t>& out, int country);
void lobby_encode_signal(std::vector<uint8_t>& out, int type);
void lobby_encode_name(std::vector<uint8_t>& out, int row, const char* name);

// For tests: the open page's widgets (null while closed).
class button;
class label;
struct lobby_view {
    button* help = nullptr;
    button* options = nullptr;
    button* exit = nullptr;
    button* start = nullptr;  // the host's only
    button* country_left = nullptr;
    button* country_right = nullptr;
    button* men = nullptr;  // the host's only
    button* women = nullptr;
    button* box[30] = {};
    label* name[LOBBY_ROWS] = {};
    label* code[LOBBY_ROWS] = {};
    label* sex = nullptr;
};
const lobby_view& lobby_widgets();
// The row codes and the sex text the page shows.
const char* lobby_row_code(int row);
const char* lobby_sex_text();
