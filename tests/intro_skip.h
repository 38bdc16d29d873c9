// The scripted runs of the built program start with the intro video and
// the flyover: this prefix skips both (Space on frame 2 and again on frame
// 5), and the scripts after it are shifted by its length.
#pragma once
#include <sstream>
#include <string>

namespace test {

inline constexpr int kIntroSkipFrames = 10;

inline std::string intro_skip_prefix() {
    return "# skip the intro video, then the flyover\n2 key_down 57\n3 key_up 57\n5 key_down 57\n6 key_up 57\n";
}

// The skip prefix, then the script with every frame number moved on by
// kIntroSkipFrames (comments and blank lines kept).
inline std::string after_intro(const std::string& script) {
    std::istringstream in(script);
    std::string out = intro_skip_prefix(), line;
    while (std::getline(in, line)) {
        size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        if (digits > 0)
            out += std::to_string(std::stoi(line.substr(0, digits)) + kIntroSkipFrames) + line.substr(digits) + "\n";
        else
            out += line + "\n";
    }
    return out;
}

}  // namespace test
