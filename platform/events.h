// The event pump: what the window and the devices report, in the order they
// happened. The SDL backend translates its events; the headless backend plays
// the input script. Keys are PC set-1 scan codes, extended keys with 0x80
// set; typed characters are single Windows-1252 bytes. Joystick events come
// only from the script (a real pad is polled, see backend.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

enum class EventType {
    Quit,            // the window was closed
    FocusGained,     // the window became active
    FocusLost,       // the window lost the focus (Alt+Tab, minimised)
    KeyDown,         // code: scan code
    KeyUp,           // code: scan code
    Char,            // code: Windows-1252 byte (8 Backspace, 9 Tab, 13 Enter, 27 Esc included)
    MouseMotion,     // dx, dy: relative motion; x, y: position in frame pixels
    MouseDown,       // code: 0 left, 1 right, 2 middle
    MouseUp,
    JoyAxis,         // code: axis 0 X, 1 Y, 2 Z; value 0..0xFFFF, centre 0x8000
    JoyButtonDown,   // code: button
    JoyButtonUp,
    JoyAttached,     // the scripted pad is plugged in
    JoyRemoved,      // the scripted pad is pulled out
};

struct Event {
    EventType type = EventType::Quit;
    int code = 0;
    int x = 0, y = 0;
    int dx = 0, dy = 0;
    int value = 0;
};

// Takes the next event; false when none is pending. Every event taken is
// also passed to the listeners first (the input devices keep their state
// from them).
bool poll_event(Event& e);

// Listeners see every event taken by poll_event. Returns an id for removal.
int add_event_listener(std::function<void(const Event&)> listener);
void remove_event_listener(int id);

// Queues an event as if the backend had reported it (tests, scripts).
void push_event(const Event& e);
void clear_events();

// The main loop says which iteration comes next. The headless backend then
// releases the script's events up to that frame, and a Quit once the frame
// limit (--frames) has been run.
void set_next_frame_number(int frame);

// The input script of headless runs: one event per line,
//   <frame> <event> [arguments]   ('#' starts a comment)
// See the README for the events. Returns false with a message naming the line.
struct ScriptEvent {
    int frame = 0;
    Event event;
    // "<frame> wait_log <text>": the later lines wait until a debug-log line
    // written after the hold began contains the text; frames go on, and the
    // later lines shift by the frames held.
    std::string wait_text;
};
// The debug log hands each line it writes to the script's hold.
bool script_holding();
void script_log_line(const char* line);
bool parse_input_script(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);

// Windows-1252 byte for a Unicode code point, or -1 when it has none.
int cp1252_from_unicode(uint32_t code_point);
// Decodes UTF-8 text into Windows-1252 bytes, dropping what has no byte.
std::vector<uint8_t> cp1252_from_utf8(const std::string& utf8);

}  // namespace plat
