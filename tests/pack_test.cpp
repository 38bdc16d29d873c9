/*
 * Feeds the archive reader small archives, well-formed ones from kit::write_pack and malformed
 * ones from raw_pack, and checks what it reads back or how it fails. Each test puts its files
 * through a ScratchDirs and then opens them by the same relative name, so the ScratchDirs comes
 * first and outlives the pack. Lookups go through load or member_size, in the archive or in the
 * folder named after it. Failures are seen as exit code 1 with a message, or as an exception once
 * a handler is installed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <zlib.h>

#include "datakit_util.h"
#include "engine/files/pack.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/pack_writer.h"

using kit::Bytes;
using testutil::ScratchDirs;

namespace {

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A hand-built archive, for layouts the writer never makes.
struct RawEntry {
    std::string name;  // written as is, up to 16 bytes
    // The offset counts from the start of the file. A packed value of 0 marks a member stored as
    // is; otherwise it is the compressed length, and size is the length after unpacking.
    uint32_t offset, packed, size;
};
// The count is written as given and not taken from entries, so a header can claim a million
// entries and hold none. The header takes 8 bytes and each entry 16 + 3 * 4 = 28, so with n
// entries the tail starts at 8 + 28 * n; callers work out their offsets from that.
Bytes raw_pack(uint32_t count, const std::vector<RawEntry>& entries, const Bytes& tail) {
    Bytes b;
    kit::put_text(b, "PACK");
    kit::put32(b, count);
    for (const RawEntry& e : entries) {
        kit::put_name(b, e.name, 16);
        kit::put32(b, e.offset);
        kit::put32(b, e.packed);
        kit::put32(b, e.size);
    }
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

std::string as_string(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// The length comes from load, so the data needs no terminator. A name found nowhere ends in the
// fatal handler, so an empty result means a member of zero length.
std::string load_text(pack& p, const char* name) {
    size_t n = 0;
    buffer_ptr data(p.load(name, &n));
    return as_string(data.get(), n);
}

}  // namespace

TEST(Pack, StoredAndPackedMembersReadBack) {
    ScratchDirs dirs;
    std::string big(5000, 'x');
    // Long runs of x compress well, while the letter at each seventh place (a, h, o, v, c and so
    // on) would show up shifted or lost bytes.
    for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
    dirs.put("test.dat", kit::write_pack({{"stored.txt", text("plain bytes"), false},
                                          {"PACKED.TXT", text(big), true},
                                          {"empty.bin", {}, false}}));
    pack p("test.dat");
    ASSERT_TRUE(p.is_open());
    ASSERT_EQ(p.entry_count(), 3u);
    EXPECT_EQ(p.entry(1).packed_size != 0, true);  // the long text was worth packing
    EXPECT_EQ(p.entry(0).packed_size, 0u);
    EXPECT_EQ(load_text(p, "STORED.TXT"), "plain bytes");
    EXPECT_EQ(load_text(p, "packed.txt"), big);  // lower case finds the upper-case entry
    EXPECT_EQ(load_text(p, "Empty.Bin"), "");
    EXPECT_EQ(p.member_size("packed.txt"), big.size());
    // An absent name gives size 0 here, the same as an empty member, where load would be fatal.
    EXPECT_EQ(p.member_size("nothing.txt"), 0u);
}

TEST(Pack, FirstMatchWinsAndNamesUseTheWholeField) {
    ScratchDirs dirs;
    // Data: "first" at 8 + 28 * 3 = 92, "second" after it, then "sixteen".
    const uint32_t base = 8 + 28 * 3;
    // Lengths 5, 6 and 7 put the texts at 92, 97 and 103. The two A.TXT entries differ in text, so
    // the result tells which one was taken.
    dirs.put("dup.dat", raw_pack(3,
                                 {{"A.TXT", base, 0, 5},
                                  {"A.TXT", base + 5, 0, 6},
                                  {"SIXTEEN_CHARS.XY", base + 11, 0, 7}},
                                 text("firstsecondsixteen")));
    pack p("dup.dat");
    EXPECT_EQ(load_text(p, "a.txt"), "first");
    // A 16-character name fills its field without a terminator and still matches.
    EXPECT_EQ(load_text(p, "sixteen_chars.xy"), "sixteen");
    // A longer request is never matched against the 16-byte prefix.
    EXPECT_EQ(p.member_size("sixteen_chars.xyz"), 0u);
}

TEST(Pack, LooseFilesServeMissingArchivesAndMembers) {
    ScratchDirs dirs;
    dirs.put("present.dat", kit::write_pack({{"IN.TXT", text("inside"), false}}));
    dirs.put("present/OUT.TXT", "loose one");
    dirs.put("Manager/Base/Sub/Deep.Txt", "deep loose");
    {
        pack p("present.dat");
        EXPECT_EQ(p.loose_dir(), "present\\");
        EXPECT_EQ(load_text(p, "in.txt"), "inside");
        // The archive is open but lacks this name, so the lookup falls through to the folder.
        EXPECT_EQ(load_text(p, "out.txt"), "loose one");
        EXPECT_EQ(p.member_size("out.txt"), 9u);
    }
    {
        pack p("manager\\base.dat");  // no such archive: no error
        EXPECT_FALSE(p.is_open());
        EXPECT_EQ(p.loose_dir(), "manager\\base\\");
        EXPECT_EQ(load_text(p, "sub\\deep.txt"), "deep loose");  // case and '\' resolved
        EXPECT_EQ(load_text(p, "SUB/DEEP.TXT"), "deep loose");
        EXPECT_EQ(p.member_size("sub\\deep.txt"), 10u);
    }
}

TEST(Pack, LooseNamesNeverLeaveTheArchiveFolder) {
    ScratchDirs dirs;
    dirs.put("secret.txt", "outside");
    dirs.put("arch/inner.txt", "inside");
    pack p("arch.dat");
    for (const char* name : {"..\\secret.txt", "../secret.txt", "sub\\..\\..\\secret.txt", "\\secret.txt",
                             "/secret.txt", "c:\\secret.txt"})
        EXPECT_EQ(p.member_size(name), 0u) << name;
    // Shows that the folder does serve files, so the zeros above come from the names themselves.
    EXPECT_EQ(p.member_size("inner.txt"), 6u);
}

class PackDeath : public ::testing::Test {
protected:
    // This style runs the test again in a fresh process up to the death statement, so the setup
    // before it is repeated there.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PackDeath, MissingMemberEndsWithCodeOne) {
    ScratchDirs dirs;
    dirs.put("a.dat", kit::write_pack({{"X.TXT", text("x"), false}}));
    EXPECT_EXIT(
        {
            pack p("a.dat");
            p.load("missing.txt");
        },
        ::testing::ExitedWithCode(1), "Fichero MISSING.TXT no encontrado\\.");
    // Seen from the folder "a", this name leads to the archive itself, which exists, yet it is
    // reported as not found.
    EXPECT_EXIT(
        {
            pack p("a.dat");
            p.load("..\\a.dat");
        },
        ::testing::ExitedWithCode(1), "no encontrado");
}

TEST_F(PackDeath, DamagedArchivesEndWithCodeOne) {
    ScratchDirs dirs;
    const uint32_t base = 8 + 28;
    Bytes z = kit::deflate(text(std::string(300, 'q')));
    Bytes broken = z;
    broken[broken.size() / 2] ^= 0x55;
    broken[broken.size() - 1] ^= 0x55;  // the checksum too
    // Rows without a member must fail in the constructor; the last two have a plausible directory
    // and fail only when load inflates the data. In 32 bits 0x80000000 * 28 wraps to 0 and
    // 0xFFFFFFF0 + 0x20 to 0x10, so a wrapped sum would look in range. Size 5 at offset 36 ends at
    // 41 in a 40-byte file. Deflate expands about 1032 to 1 at best, which rules out 400000000
    // bytes from so short a stream.
    const struct {
        const char* what;
        Bytes file;
        const char* member;  // loaded after opening, or null
        const char* message;
    } cases[] = {
        {"bad magic", text("KCAP\1\0\0\0"), nullptr, "Fichero bad.dat erroneo"},
        {"short header", text("PAC"), nullptr, "erroneo"},
        {"count past the end", raw_pack(1000000, {}, {}), nullptr, "erroneo"},
        {"count wraps", raw_pack(0x80000000u, {}, {}), nullptr, "erroneo"},
        {"offset past the end", raw_pack(1, {{"A", 1u << 30, 0, 4}}, text("abcd")), nullptr, "erroneo"},
        {"size past the end", raw_pack(1, {{"A", base, 0, 5}}, text("abcd")), nullptr, "erroneo"},
        {"offset + size wraps", raw_pack(1, {{"A", 0xFFFFFFF0u, 0, 0x20}}, text("abcd")), nullptr, "erroneo"},
        {"packed past the end", raw_pack(1, {{"A", base, 500, 300}}, z), nullptr, "erroneo"},
        {"absurd ratio", raw_pack(1, {{"A", base, static_cast<uint32_t>(z.size()), 400000000}}, z), nullptr,
         "erroneo"},
        {"stream does not inflate", raw_pack(1, {{"A", base, static_cast<uint32_t>(broken.size()), 300}}, broken),
         "a", "Fichero A erroneo"},
        {"stream shorter than stated", raw_pack(1, {{"A", base, static_cast<uint32_t>(z.size()), 301}}, z), "a",
         "Fichero A erroneo"},
    };
    for (const auto& c : cases) {
        dirs.put("bad.dat", c.file);
        // An archive that is accepted reaches exit(0), so the case fails on the exit code instead
        // of running on.
        EXPECT_EXIT(
            {
                pack p("bad.dat");
                if (c.member) p.load(c.member);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.what;
    }
}

TEST(Pack, FatalHandlerCanThrowInsteadOfExiting) {
    ScratchDirs dirs;
    struct failure : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    // The exception keeps its own copy of the message, so the text can still be compared after the
    // constructor has been left.
    pack::set_fatal_handler([](const char* msg) { throw failure(msg); });
    dirs.put("bad.dat", text("nope"));
    try {
        pack p("bad.dat");
        ADD_FAILURE() << "no failure";
    } catch (const failure& e) {
        EXPECT_STREQ(e.what(), "Fichero bad.dat erroneo.");
    }
    // The handler is shared by all pack objects, so it is taken out again before other tests run.
    pack::set_fatal_handler(nullptr);
}
