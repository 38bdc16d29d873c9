// The network session. For now only what the main loop calls: receiving the
// messages that arrived (none until the session code is in).
#pragma once

class network {
public:
    network() = default;
    // Hands every message that arrived to the installed receiver.
    void receive() {}
};
