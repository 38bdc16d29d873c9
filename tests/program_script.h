// A key and mouse script for the built program's --script option: input
// lines by frame; mouse moves are relative, from the cursor's start at the
// middle of the page.
#pragma once
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace test {

class program_script {
public:
    void move_to(int frame, int x, int y) {
        add(frame, "mouse_move " + std::to_string(x - x_) + " " + std::to_string(y - y_));
        x_ = x;
        y_ = y;
    }
    // The cursor into the top left corner, where the page stops it: a known
    // place again after a page that confined the cursor.
    void home(int frame) {
        add(frame, "mouse_move -2000 -2000");
        x_ = 0;
        y_ = 0;
    }
    void click(int frame) {
        add(frame, "mouse_down 0");
        add(frame + 2, "mouse_up 0");
    }
    void tap(int frame, int key, int held = 1) {
        add(frame, "key_down " + std::to_string(key));
        add(frame + held, "key_up " + std::to_string(key));
    }
    void character(int frame, int byte) { add(frame, "char " + std::to_string(byte)); }
    // The later lines wait until the debug log says `text` (see --script).
    void wait_log(int frame, const std::string& text) { add(frame, "wait_log " + text); }
    void write(const std::string& path) const {
        std::ofstream out(path);
        for (const auto& [frame, lines] : lines_)
            for (const std::string& l : lines) out << frame << " " << l << "\n";
    }

private:
    void add(int frame, const std::string& line) { lines_[frame].push_back(line); }
    std::map<int, std::vector<std::string>> lines_;
    int x_ = 320, y_ = 240;
};

}  // namespace test
