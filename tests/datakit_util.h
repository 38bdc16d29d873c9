// Helpers of the archive, ini and data kit tests: a scratch game directory
// that the file layer points at for one test.
#pragma once
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace testutil {

class ScratchDirs {
public:
    ScratchDirs() {
        // Test cases run as parallel processes: a random name each.
        static std::atomic<int> counter{0};
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() /
                ("velmora_test_" + std::to_string(rd()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "game");
        std::filesystem::create_directories(root_ / "user");
        saved_ = plat::directories();
        plat::set_directories({game(), user(), game()});
    }
    ~ScratchDirs() {
        plat::set_directories(saved_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string game() const { return (root_ / "game").string(); }
    std::string user() const { return (root_ / "user").string(); }
    std::string root() const { return root_.string(); }

    // Writes a file under the game directory (a host-relative path with '/').
    void put(const std::string& rel, const std::vector<uint8_t>& data) const {
        std::filesystem::path p = root_ / "game" / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream o(p, std::ios::binary);
        o.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        plat::invalidate_file_index();
    }
    void put(const std::string& rel, const std::string& text) const {
        put(rel, std::vector<uint8_t>(text.begin(), text.end()));
    }

private:
    std::filesystem::path root_;
    plat::Directories saved_;
};

inline std::vector<uint8_t> read_host(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Points the file layer at the data set built with the program (and at a user
// directory that does not exist, so nothing a player wrote is read) for one
// test; the member named must be there.
class BuiltDataSet : public ::testing::Test {
protected:
    explicit BuiltDataSet(const char* must_exist) : must_exist_(must_exist) {}
    void SetUp() override {
        saved_ = plat::directories();
        plat::Directories d;
        d.game = VELMORA_DATA_DIR;
        d.user = VELMORA_DATA_DIR "/no-user-dir";
        plat::set_directories(d);
        ASSERT_FALSE(plat::resolve_read(must_exist_).empty()) << "the data set is built with the program";
    }
    void TearDown() override { plat::set_directories(saved_); }

private:
    const char* must_exist_;
    plat::Directories saved_;
};

}  // namespace testutil
