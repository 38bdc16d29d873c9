/*
 * Merges backend input and a timed script into one queue of events, and parses the script's text.
 * parse_input_script fills a list, set_script_events sorts and stores it, and
 * set_next_frame_number moves the entries that are due into g_queue, where push_event also adds.
 * poll_event takes from the front, asks the backend when the queue is empty, and calls the
 * listeners before it returns. A wait_log entry holds the script back until script_log_line sees
 * its text. Queue, script position and hold are globals that clear_events resets together.
 */
#include "platform/events.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>

#include "platform/backend.h"

namespace plat {
namespace {

std::deque<Event> g_queue;
std::map<int, std::function<void(const Event&)>> g_listeners;
int g_next_listener = 1;

std::vector<ScriptEvent> g_script;  // sorted by frame
size_t g_script_pos = 0;
int g_frame_limit = -1;
bool g_limit_sent = false;
// A wait_log hold: its text, whether a log line met it, the frames held.
bool g_holding = false;
bool g_hold_met = false;
std::string g_hold_text;
// Added to the frame number of every entry not yet released. It survives the end of a hold, so the
// delays of several holds add up.
int g_shift = 0;

void reset_hold() {
    g_holding = g_hold_met = false;
    g_hold_text.clear();
    g_shift = 0;
}

}  // namespace

void set_script_events(std::vector<ScriptEvent> events, int frame_limit) {
    // The sort is stable, so events of one frame keep the script's order; a key_down and key_up on
    // the same frame must not change places.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    g_script = std::move(events);
    g_script_pos = 0;
    g_frame_limit = frame_limit;
    g_limit_sent = false;
    reset_hold();
}

bool script_holding() { return g_holding && !g_hold_met; }

void script_log_line(const char* line) {
    if (script_holding() && line && std::strstr(line, g_hold_text.c_str())) g_hold_met = true;
}

void set_next_frame_number(int frame) {
    // Example: the script has a wait_log at frame 5 and a key at frame 7. Calls for frames 5 and 6
    // find the hold unmet and raise g_shift to 2. If the text is logged before the call for frame
    // 7, that call ends the hold (5 + 2 <= 7), and the key comes out at frame 7 + 2 = 9.
    while (g_script_pos < g_script.size() && g_script[g_script_pos].frame + g_shift <= frame) {
        const ScriptEvent& e = g_script[g_script_pos];
        if (!e.wait_text.empty()) {
            // A new hold starts unmet and so costs at least this one frame, even when its text was
            // logged earlier.
            if (!g_holding) {
                g_holding = true;
                g_hold_met = false;
                g_hold_text = e.wait_text;
            }
            if (!g_hold_met) {
                ++g_shift;  // this frame is held: the later lines move on by one
                break;
            }
            g_holding = g_hold_met = false;
            ++g_script_pos;
            continue;
        }
        g_queue.push_back(e.event);
        ++g_script_pos;
    }
    // After the last allowed iteration the window is closed: the game shuts
    // down in order, as when the player closes it.
    if (g_frame_limit >= 0 && frame > g_frame_limit && !g_limit_sent) {
        // With a limit of 10 the Quit is queued by the call for frame 11. The flag keeps later
        // calls from queueing another, and a negative limit means none.
        g_limit_sent = true;
        g_queue.push_back(Event{EventType::Quit});
    }
}

bool poll_event(Event& e) {
    if (g_queue.empty()) {
        // The backend is pumped only once the queue has run dry, so events already queued by the
        // script or push_event are delivered before fresh ones.
        if (Backend* b = backend()) {
            std::vector<Event> fresh;
            b->pump(fresh);
            g_queue.insert(g_queue.end(), fresh.begin(), fresh.end());
        }
    }
    if (g_queue.empty()) return false;
    e = g_queue.front();
    // The event leaves the queue before the listeners run, so a listener that pushes or clears
    // events works on what remains.
    g_queue.pop_front();
    // A listener may add or remove listeners: walk a copy.
    auto listeners = g_listeners;
    // The map walks ids in ascending order, which is the order of registration. Because of the
    // copy, a listener removed during this walk still gets this event, and one added waits for the
    // next.
    for (auto& [id, fn] : listeners) fn(e);
    return true;
}

int add_event_listener(std::function<void(const Event&)> listener) {
    int id = g_next_listener++;
    g_listeners.emplace(id, std::move(listener));
    return id;
}

void remove_event_listener(int id) { g_listeners.erase(id); }

void push_event(const Event& e) { g_queue.push_back(e); }

void clear_events() {
    // Listeners are not touched here; they stay registered until remove_event_listener.
    g_queue.clear();
    g_script.clear();
    g_script_pos = 0;
    g_frame_limit = -1;
    g_limit_sent = false;
    reset_hold();
}

int cp1252_from_unicode(uint32_t c) {
    // These code points equal their byte. Those from 0x80 to 0x9F fall through to the table, which
    // lists none of them, and so give -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    static const struct { uint16_t u; uint8_t b; } table[] = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
        {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
        {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
    };
    for (const auto& t : table)
        if (t.u == c) return t.b;
    return -1;
}

// The lead byte tells how many continuation bytes follow, and each of those adds six bits.
// Example: C3 A9 starts with 0x03 and one extra byte, so c = (0x03 << 6) | 0x29 = 0xE9, which is
// pushed as the single byte 0xE9.
std::vector<uint8_t> cp1252_from_utf8(const std::string& s) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t b = static_cast<uint8_t>(s[i]);
        uint32_t c = 0;
        int extra = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F, extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F, extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07, extra = 3;
        } else {
            ++i;  // a stray continuation byte
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            // Only the lead byte of a broken sequence is skipped, so a plain character right after
            // it is still decoded.
            ++i;
            continue;
        }
        i += 1 + extra;
        const int byte = cp1252_from_unicode(c);
        if (byte >= 0) out.push_back(static_cast<uint8_t>(byte));
    }
    return out;
}

namespace {

// Base 0 lets scripts write numbers in C style: 28 and 0x1C are the same, and a leading 0 means
// octal, so 010 is 8. Trailing characters, as in 12x, are refused, and out is left alone on
// failure.
bool to_int(const std::string& s, long lo, long hi, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 0);
    if (*end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

bool parse_input_script(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    int line_no = 0;
    // A single bad line rejects the whole script: the entries gathered so far are dropped, so the
    // caller gets a complete list or an empty one.
    auto fail = [&](const std::string& why) {
        error = "script line " + std::to_string(line_no) + ": " + why;
        out.clear();
        return false;
    };
    while (std::getline(in, line)) {
        ++line_no;
        // getline stops at the line feed, so a script with CRLF line ends leaves a carriage return
        // that would otherwise become part of a text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Taken from the whole line but applied only after the wait_log and text branches, since
        // both may contain '#'.
        const size_t hash = line.find('#');
        std::istringstream words(line);
        std::string frame_s, kind;
        if (!(words >> frame_s)) continue;
        if (frame_s[0] == '#') continue;
        if (!(words >> kind)) return fail("an event is missing after the frame number");
        int frame = 0;
        if (!to_int(frame_s, 0, 0x7FFFFFFF, frame)) return fail("bad frame number '" + frame_s + "'");
        if (kind == "wait_log") {
            std::string rest;
            std::getline(words, rest);
            while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            // All leading spaces have been stripped, so an empty text is caught here. It would
            // otherwise look like an ordinary event, because set_next_frame_number knows a hold by
            // its non-empty wait_text.
            if (rest.empty()) return fail("wait_log needs a text");
            ScriptEvent hold;
            hold.frame = frame;
            hold.wait_text = rest;
            out.push_back(hold);
            continue;
        }
        // "text" keeps everything after the keyword, '#' included.
        if (kind == "text") {
            std::string rest;
            std::getline(words, rest);
            // Only the separating space goes; further spaces are typed. With two spaces after the
            // keyword, the first character sent is a space.
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            // One Char event per byte, all on the same frame: "3 text ab" gives codes 97 and 98 at
            // frame 3.
            for (uint8_t b : cp1252_from_utf8(rest)) {
                Event e{EventType::Char};
                e.code = b;
                out.push_back({frame, e});
            }
            continue;
        }
        std::string rest_line = hash == std::string::npos ? line : line.substr(0, hash);
        std::istringstream args(rest_line);
        std::string skip;
        // Reads past the frame number and the keyword, leaving the arguments for the loop below.
        args >> skip >> skip;
        std::vector<std::string> a;
        for (std::string w; args >> w;) a.push_back(w);
        // The count must match exactly, so surplus arguments are an error too. It is tested before
        // a[0] or a[1] is read.
        auto need = [&](size_t n) { return a.size() == n; };
        Event e;
        int v0 = 0, v1 = 0;
        if (kind == "key_down" || kind == "key_up") {
            if (!need(1) || !to_int(a[0], 0, 255, v0)) return fail(kind + " needs a scan code 0..255");
            e.type = kind == "key_down" ? EventType::KeyDown : EventType::KeyUp;
            e.code = v0;
        } else if (kind == "char") {
            if (!need(1) || !to_int(a[0], 0, 255, v0)) return fail("char needs a byte 0..255");
            e.type = EventType::Char;
            e.code = v0;
        } else if (kind == "mouse_move") {
            if (!need(2) || !to_int(a[0], -100000, 100000, v0) || !to_int(a[1], -100000, 100000, v1))
                return fail("mouse_move needs dx dy");
            e.type = EventType::MouseMotion;
            e.dx = v0;
            e.dy = v1;
        } else if (kind == "mouse_down" || kind == "mouse_up") {
            if (!need(1) || !to_int(a[0], 0, 2, v0)) return fail(kind + " needs a button 0..2");
            e.type = kind == "mouse_down" ? EventType::MouseDown : EventType::MouseUp;
            e.code = v0;
        } else if (kind == "joy_axis") {
            if (!need(2) || !to_int(a[0], 0, 2, v0) || !to_int(a[1], 0, 0xFFFF, v1))
                return fail("joy_axis needs an axis 0..2 and a value 0..65535");
            e.type = EventType::JoyAxis;
            e.code = v0;
            e.value = v1;
        } else if (kind == "joy_down" || kind == "joy_up") {
            if (!need(1) || !to_int(a[0], 0, 31, v0)) return fail(kind + " needs a button 0..31");
            e.type = kind == "joy_down" ? EventType::JoyButtonDown : EventType::JoyButtonUp;
            e.code = v0;
        } else if (kind == "focus_lost" || kind == "focus_gained" || kind == "close" || kind == "joy_attach" ||
                   kind == "joy_remove") {
            if (!need(0)) return fail(kind + " takes no arguments");
            e.type = kind == "focus_lost"     ? EventType::FocusLost
                     : kind == "focus_gained" ? EventType::FocusGained
                     : kind == "joy_attach"   ? EventType::JoyAttached
                     : kind == "joy_remove"   ? EventType::JoyRemoved
                                              : EventType::Quit;
        } else {
            return fail("unknown event '" + kind + "'");
        }
        out.push_back({frame, e});
    }
    return true;
}

}  // namespace plat
