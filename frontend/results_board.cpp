/*
 * Looks up a track by game mode, and runs a barrier that counts this machine in net_arrivals
 * before announcing it and waiting.
 */
#include "frontend/results_board.h"

#include "events/common/net_events.h"

const char* results_music(int mode) {
    switch (mode) {
    case 0: return "musica\\menus.mp3";
    case 1: return "musica\\manager.mp3";
    case 2: return "musica\\freeplay.mp3";
    default: return nullptr;
    }
}

void results_meet_at_barrier() {
    ++net_arrivals;
    net_send_signal(MSG_ARRIVED);
    net_wait_arrivals();
}
