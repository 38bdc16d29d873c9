/*
 * Turns the program's arguments into an options record, an error text and the command line left
 * for the game. The argc/argv form only copies its arguments into strings and hands them to the
 * vector form, which walks them once from left to right. The first bad argument ends that walk
 * with the error set, while options read before it stay filled in, so a caller has to look at the
 * error first.
 */
#include "platform/options.h"

#include <cerrno>
#include <cstdlib>

namespace plat {
namespace {

// Succeeds only if the whole string is one number within lo..hi; otherwise out keeps its old
// value. Base 0 lets the prefix choose the base: "0x10" gives 16 and "010" gives 8.
bool parse_number(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    // strtoll sets errno on overflow but never clears it, so a stale value would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 0);
    // "12ab" stops at 'a' and is refused here, as is text with no digits, where end stays at the
    // start.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

// The ranges and defaults in this text are typed by hand; change them together with the checks in
// parse_command_line.
const char* options_usage() {
    return "usage: velmora [--window] [--headless] [--frames N] [--script FILE] [--seed N]\n"
           "               [--data DIR] [--user DIR] [--media DIR] [--log] [--555]\n"
           "               [--audio-frames N] [--sound-wav FILE] [--net-port N] [--help] [/setup]\n"
           "  --window       a window instead of full screen\n"
           "  --headless     no window, silent sound, a virtual clock, input from --script only\n"
           "  --frames N     stop after N iterations of the main loop\n"
           "  --script FILE  input events, one a line: <frame> <event> [arguments]\n"
           "  --seed N       a fixed random seed\n"
           "  --data DIR     the game data (default: the data set next to the program)\n"
           "  --user DIR     the writable folder (default: $XDG_DATA_HOME/velmora)\n"
           "  --media DIR    stands for the CD-ROM root (default: the data set's media folder)\n"
           "  --log          write debug.txt into the user folder\n"
           "  --555          a 15-bit display\n"
           "  --audio-frames N  the sound buffer in frames (256..8192, default 1024)\n"
           "  --sound-wav FILE  headless: write what the mixer mixed into FILE\n"
           "  --net-port N   the network game's UDP port (default 28711)\n"
           "  --help         this text\n"
           "  /setup         the setup switch of the game's own command line\n";
}

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 to skip the program name. A null entry becomes "", since a std::string cannot be
    // built from a null pointer.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return parse_command_line(args);
}

ParsedCommandLine parse_command_line(const std::vector<std::string>& args) {
    ParsedCommandLine r;
    Options& o = r.options;
    std::string rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances the loop's own index, so the value is not read again as an option. The next
        // argument is taken whatever it looks like, even with leading dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help") {
            r.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--log") {
            o.log = true;
        } else if (a == "--555") {
            o.format = PixelFormat::RGB555;
        } else if (a == "--frames") {
            if (!value(v)) break;
            // The upper bound is the largest 32-bit int, which keeps the cast below from changing
            // the value.
            if (!parse_number(v, 0, 0x7FFFFFFF, n)) {
                r.error = "--frames needs a count, not '" + v + "'";
                break;
            }
            o.frames = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(v)) break;
            if (!parse_number(v, 0, 0xFFFFFFFFLL, n)) {
                r.error = "--seed needs a number 0..4294967295, not '" + v + "'";
                break;
            }
            // Lets a given seed of 0 be told from no seed at all.
            o.seed_set = true;
            o.seed = static_cast<uint32_t>(n);
        } else if (a == "--script") {
            if (!value(o.script)) break;
        } else if (a == "--data") {
            if (!value(o.data_dir)) break;
        } else if (a == "--user") {
            if (!value(o.user_dir)) break;
        } else if (a == "--media") {
            if (!value(o.media_dir)) break;
        } else if (a == "--sound-wav") {
            if (!value(o.sound_wav)) break;
        } else if (a == "--audio-frames") {
            if (!value(v)) break;
            if (!parse_number(v, 256, 8192, n)) {
                r.error = "--audio-frames needs a count 256..8192, not '" + v + "'";
                break;
            }
            o.audio_frames = static_cast<int>(n);
        } else if (a == "--net-port") {
            if (!value(v)) break;
            if (!parse_number(v, 1, 65535, n)) {
                r.error = "--net-port needs a port 1..65535, not '" + v + "'";
                break;
            }
            // Port 0 is refused by the range above.
            o.net_port = static_cast<int>(n);
        } else if (a.rfind("--", 0) == 0) {
            // Only two leading dashes make an option; "-x" or "/setup" falls through to the game.
            r.error = "unknown option " + a;
            break;
        } else {
            // "--window /setup abc" leaves "/setup abc".
            if (!rest.empty()) rest += ' ';
            rest += a;
        }
    }
    r.game_command_line = rest;
    return r;
}

}  // namespace plat
