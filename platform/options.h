// The platform's own command-line options. They are taken out of the command
// line first; what is left, joined with blanks, is the game's command line
// (words such as "/setup"). A word starting with "--" that is no option here
// is an error, so a mistyped option does not pass as the game's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace plat {

struct Options {
    bool headless = false;       // --headless: no window, no sound device, virtual clock
    int frames = -1;             // --frames N: stop after N main-loop iterations (-1: no limit)
    std::string script;          // --script FILE: headless input events
    bool seed_set = false;       // --seed N: fixed random seed
    uint32_t seed = 0;
    std::string data_dir;        // --data DIR: the game directory (read-only data)
    std::string user_dir;        // --user DIR: the writable directory
    std::string media_dir;       // --media DIR: stands for the CD-ROM root
    bool window = false;         // --window: a window instead of full screen
    bool log = false;            // --log: switch the debug log on
    PixelFormat format = PixelFormat::RGB565;  // --555: a 15-bit display
    int audio_frames = 1024;     // --audio-frames N: frames per SDL audio buffer
    std::string sound_wav;       // --sound-wav FILE: headless, write the mix to a WAV file
    int net_port = 0;            // --net-port N: the session port (0: the default)
};

struct ParsedCommandLine {
    Options options;
    std::string game_command_line;  // what is left, joined with blanks
    std::string error;              // non-empty when an option was malformed or unknown
    bool help = false;              // --help
};

// argv[0] is the program and is skipped.
ParsedCommandLine parse_command_line(int argc, const char* const* argv);
ParsedCommandLine parse_command_line(const std::vector<std::string>& args);

// The text that lists the options (for --help and errors).
const char* options_usage();

}  // namespace plat
