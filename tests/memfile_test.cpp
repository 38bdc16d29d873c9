// Memory files and the debug log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/memfile.h"
#include "engine/files/pack.h"
#include "tools/kit/pack_writer.h"
#include "engine_fixture.h"
#include "platform/files.h"

namespace {

// Checks how memfile turns whole-file reads and writes into operations on a buffer in memory, and
// what the debug log leaves on disk. Files are planted with put and read back with slurp, which
// use plain streams on user_dir, so a result is compared with bytes memfile did not supply itself.
// Writing memfiles sit in inner scopes, because the data reaches its final name only when the
// memfile is destroyed.
class MemFile : public test::HeadlessPlatform {
protected:
    std::string slurp(const std::string& name) {
        std::ifstream in(user_dir + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(user_dir + "/" + name, std::ios::binary) << bytes;
        // The stream above is a temporary, so it is closed by now; the index of file names is
        // dropped so that the new file can be found.
        plat::invalidate_file_index();
    }
};

TEST_F(MemFile, RoundTrip) {
    {
        memfile w("sav\\Manag000.sav", 1);
        const int32_t v = 0x01020304;
        // The result is bytes, not items: 4 x 1 gives 4 here, and the 7 x 1 read below gives 7,
        // not 1.
        EXPECT_EQ(w.write(&v, 4, 1), 4);
        EXPECT_EQ(w.write("abc", 1, 3), 3);
        EXPECT_EQ(w.seek(0, 0), 0);
        EXPECT_EQ(w.write("Z", 1, 1), 1);  // overwrite in place
        // 4 + 3 bytes; going back to overwrite the first one neither grows nor cuts the data.
        EXPECT_EQ(w.size, 7u);
    }
    // Case and slashes differ from the name written, and the same file must still be found.
    memfile r("SAV/manag000.SAV", 0);
    EXPECT_EQ(r.size, 7u);
    EXPECT_EQ(r.end, 0);
    char buf[7];
    EXPECT_EQ(r.read(buf, 7, 1), 7);
    // The integer lies in memory as 04 03 02 01 and Z replaced the 04. The literal is split
    // because "\x01abc" would read on as a longer hex escape.
    EXPECT_EQ(std::string(buf, 7), std::string("Z\x03\x02\x01" "abc", 7));
    EXPECT_EQ(r.end, 0) << "reading exactly to the end is a full read";
    EXPECT_EQ(r.get_char(), 0);
    EXPECT_EQ(r.end, 1);
}

TEST_F(MemFile, ReadEdges) {
    put("f.bin", std::string("\xF0" "123456789", 10));
    memfile m("f.bin", 0);
    // 0xF0 is 240, which as a signed char is 240 - 256 = -16.
    EXPECT_EQ(m.get_char(), -16) << "bytes come back as signed chars";
    ASSERT_EQ(m.seek(6, 0), 0);
    char buf[10] = {};
    // Four bytes are left from offset 6 of 10. They are copied, yet the result is 0, so a caller
    // can't learn the partial count from it.
    EXPECT_EQ(m.read(buf, 10, 1), 0) << "short read";
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(m.end, 1);
    EXPECT_EQ(m.position, 10);
    memfile fifty("f.bin", 0);
    // A seek past the end is cut to the size and still succeeds.
    EXPECT_EQ(fifty.seek(100, 0), 0);
    EXPECT_EQ(fifty.position, 10);
    EXPECT_EQ(fifty.end, 1);
    // Origin 2 counts from the end, 10 - 2 = 8; origin 1 counts from the current position, and a
    // refused seek leaves that alone.
    EXPECT_EQ(fifty.seek(-2, 2), 0);
    EXPECT_EQ(fifty.position, 8);
    EXPECT_EQ(fifty.seek(-20, 1), -1) << "before the start";
    EXPECT_EQ(fifty.position, 8);
    EXPECT_EQ(fifty.read(buf, -1, 4), 0);
}

TEST_F(MemFile, ArchiveMembers) {
    const kit::Bytes text{'h', 'e', 'l', 'l', 'o'};
    const kit::Bytes archive = kit::write_pack({{"GREETING.TXT", text, true}, {"EMPTY.BIN", {}, false}});
    put("arch.dat", std::string(archive.begin(), archive.end()));
    std::filesystem::create_directories(user_dir + "/loose");
    put("loose/only.bin", "xyz");
    pack arch("arch.dat");
    memfile m("greeting.txt", &arch);
    EXPECT_EQ(m.size, 5u);
    EXPECT_EQ(m.mode, 0);
    char buf[5];
    ASSERT_EQ(m.read(buf, 1, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    memfile e("EMPTY.BIN", &arch);
    EXPECT_EQ(e.size, 0u);
    EXPECT_EQ(e.get_char(), 0);
    // For an empty member the end flag is checked after a read has failed, while a missing file
    // has it set from the moment of opening.
    EXPECT_EQ(e.end, 1);
    // The archive's name without its extension is the directory searched, again without regard to
    // case.
    pack missing("loose.dat");  // no archive: members are loose files
    memfile l("ONLY.BIN", &missing);
    EXPECT_EQ(l.size, 3u);
    EXPECT_EQ(l.get_char(), 'x');
}

TEST_F(MemFile, MissingFileReadsEmptyAtItsEnd) {
    memfile m("nothere.dat", 0);
    EXPECT_EQ(m.size, 0u);
    EXPECT_EQ(m.end, 1);
    char c;
    EXPECT_EQ(m.read(&c, 1, 1), 0);
    EXPECT_EQ(m.get_char(), 0);
}

TEST_F(MemFile, SaveGoesThroughATemporaryName) {
    put("setup.ini", "old contents");
    {
        memfile w("setup.ini", 1);
        w.write("new", 1, 3);
        // Until the memfile is closed, the old file is untouched and no
        // truncated copy exists.
        EXPECT_EQ(slurp("setup.ini"), "old contents");
    }
    EXPECT_EQ(slurp("setup.ini"), "new");
    EXPECT_FALSE(std::filesystem::exists(user_dir + "/setup.ini.tmp"));
    { memfile empty("empty.sav", 1); }
    // Existence is checked on its own because slurp gives an empty string for a missing file too.
    EXPECT_TRUE(std::filesystem::exists(user_dir + "/empty.sav"));
    EXPECT_EQ(slurp("empty.sav"), "");
    // A name that leaves the user directory is refused, nothing written.
    memfile bad("..\\escape.sav", 1);
    bad.write("x", 1, 1);
    EXPECT_EQ(bad.save(bad.path.c_str()), 0);
}

TEST_F(MemFile, DebugLog) {
    g_log_on = 0;
    // Makes the next logged line count as the first of a run.
    debug_log_restart();
    EXPECT_EQ(debug_log("nothing %d", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(user_dir + "/debug.txt")) << "with the switch off no file is made";
    put("debug.txt", "from an earlier run\r\n");
    g_log_on = 1;
    EXPECT_EQ(debug_log("LOG: %s", "Winmain"), 1);
    EXPECT_EQ(debug_log("%d", 42), 1);
    EXPECT_EQ(slurp("debug.txt"), "LOG: Winmain\r\n42\r\n") << "the first line of a run truncates";
    const std::string longer(400, 'x');
    debug_log("%s", longer.c_str());
    // The 400 characters are cut to 255, and the line end of two bytes is still added.
    EXPECT_EQ(slurp("debug.txt").size(), std::string("LOG: Winmain\r\n42\r\n").size() + 255 + 2);
    EXPECT_STREQ(display_error_text(display_error::none), "No error.");
    EXPECT_STREQ(display_error_text(display_error::mode_refused), "The display refused the mode.");
    EXPECT_STREQ(display_error_text(static_cast<display_error>(12345)), "Unknown failure.");
}

}  // namespace
