// The setup dialog: what it selects from the stored values and the lists,
// what OK writes and Cancel does not, and its picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/settings.h"
#include "engine_fixture.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/input_scancodes.h"
#include "platform/registry.h"
#include "platform/video_adapters.h"
#include "golden.h"

namespace {

using Modes = std::vector<plat::VideoMode>;

// The tag goes into the first id byte, which is what a fake mode list can use to tell one card
// from another.
plat::VideoAdapter adapter(const char* name, uint8_t tag, bool has_3d = true) {
    plat::VideoAdapter a;
    a.description = name;
    a.id.bytes[0] = tag;
    a.has_3d = has_3d;
    return a;
}

// Three of the four are 16-bit, and those are what the dialog lists, so RES counts 800x600,
// 640x480, 1024x768 as 0, 1, 2.
const Modes kUsual = {{800, 600, 16}, {640, 480, 16}, {1024, 768, 16}, {640, 480, 32}};
// Here 640x480 has index 2 instead of 1, so the same index means different modes on the two cards.
const Modes kSecondCard = {{320, 240, 16}, {512, 384, 16}, {640, 480, 16}};

plat::Event key(int code) {
    plat::Event e{plat::EventType::KeyDown};
    e.code = code;
    return e;
}
// Motion is relative: dx and dy move the pointer on from where the previous event left it.
plat::Event mouse(plat::EventType t, int dx = 0, int dy = 0) {
    plat::Event e{t};
    e.dx = dx;
    e.dy = dy;
    return e;
}
const std::vector<plat::Event> kOk = {key(plat::KEY_ENTER)};
const std::vector<plat::Event> kCancel = {key(plat::KEY_ESCAPE)};

class SetupDialog : public test::HeadlessPlatform {
protected:
    void SetUp() override {
        HeadlessPlatform::SetUp();
        reset_globals();
    }
    void TearDown() override {
        // The fake lists are set for the whole process, so they are taken out before the next test
        // can meet them.
        plat::set_video_adapters_for_test(nullptr, nullptr);
        reset_globals();
        HeadlessPlatform::TearDown();
    }
    // No row of the table expects adapter -1, so a matching cfg_adapter shows that the dialog set
    // it.
    static void reset_globals() {
        cfg_soft = 0;
        cfg_adapter = -1;
        cfg_resolution = -1;
        cfg_joy = 0;
        g_force_rgb = 0;
    }
    // An absent value is nullopt, distinct from a stored 0. The cast brings back negatives: -1 is
    // stored as 0xFFFFFFFF and reads as -1 again.
    static std::optional<int32_t> stored(const char* name) {
        auto v = plat::reg_get_dword(kRegistryKey, name);
        if (!v) return std::nullopt;
        return static_cast<int32_t>(*v);
    }
};

struct Stored {
    const char* name;
    int32_t value;
};

// The rows fix the fallbacks. A missing or out-of-range GUID selects adapter 1 of the two, while
// the list without a 3D card selects 0 and sets g_force_rgb. A missing or negative RES selects
// 640x480, or index 1 where the two-mode list lacks it; a RES past the end selects 0; a list with
// no 16-bit mode gives -1.
TEST_F(SetupDialog, ChoicesFromTheStoreAndTheLists) {
    const std::vector<plat::VideoAdapter> two = {adapter("Primera", 0), adapter("Segunda", 1)};
    const std::vector<plat::VideoAdapter> no_3d = {adapter("Sin 3D", 0, false)};
    struct Case {
        const char* what;
        bool key_exists;
        std::vector<Stored> before;  // values in the store before the start
        int setup_switch;
        std::vector<plat::VideoAdapter> adapters;
        Modes modes;
        std::vector<plat::Event> answer;
        int result;  // 1 OK, 2 Cancel, 0 closed by itself
        int adapter, resolution, force_rgb, listed_modes;
        int width, height;           // the mode the display will use
        // After OK, a name left out here must merely exist with some value; after Cancel or a
        // self-closed dialog it must be absent.
        std::vector<Stored> after;   // values in the store after the dialog
    } cases[] = {
        {"first start", false, {}, 0, two, kUsual, kOk, 1, 1, 1, 0, 3, 640, 480,
         {{"SOFT", 0}, {"GUID", 1}, {"RES", 1}, {"JOY", 0}, {"CHECK", 0}}},
        {"first start, cancelled", false, {}, 0, two, kUsual, kCancel, 2, 1, 1, 0, 3, 640, 480, {}},
        {"CHECK set: closes by itself", true, {{"SOFT", 1}, {"GUID", 0}, {"RES", 2}, {"CHECK", 1}}, 0, two, kUsual,
         {}, 0, 0, 2, 0, 3, 1024, 768, {{"SOFT", 1}, {"GUID", 0}, {"RES", 2}, {"CHECK", 1}}},
        {"CHECK set and /setup: shown unticked", true, {{"SOFT", 1}, {"GUID", 0}, {"RES", 2}, {"CHECK", 1}}, 1, two,
         kUsual, kOk, 1, 0, 2, 0, 3, 1024, 768, {{"SOFT", 0}, {"GUID", 0}, {"RES", 2}, {"JOY", 0}, {"CHECK", 0}}},
        {"stale adapter index", true, {{"GUID", 5}, {"RES", 0}}, 0, two, kUsual, kCancel, 2, 1, 0, 0, 3, 800, 600,
         {{"GUID", 5}, {"RES", 0}}},
        {"negative adapter index", true, {{"GUID", -7}, {"RES", 0}}, 0, two, kUsual, kOk, 1, 1, 0, 0, 3, 800, 600,
         {{"GUID", 1}, {"RES", 0}}},
        {"RES beyond the list", true, {{"GUID", 0}, {"RES", 40}}, 0, two, kUsual, kOk, 1, 0, 0, 0, 3, 800, 600,
         {{"RES", 0}}},
        {"negative RES", true, {{"GUID", 0}, {"RES", -3}}, 0, two, kUsual, kOk, 1, 0, 1, 0, 3, 640, 480,
         {{"RES", 1}}},
        {"no 640x480", true, {{"GUID", 0}}, 0, two, {{800, 600, 16}, {1024, 768, 16}}, kOk, 1, 0, 1, 0, 2, 1024, 768,
         {{"RES", 1}}},
        {"no 16-bit mode", true, {{"GUID", 0}, {"RES", 3}}, 0, two, {{640, 480, 32}, {800, 600, 24}}, kOk, 1, 0, -1,
         0, 0, 640, 480, {{"RES", -1}}},
        {"no 3D adapter", false, {}, 0, no_3d, kUsual, kOk, 1, 0, 1, 1, 3, 640, 480, {{"GUID", 0}, {"RES", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::reg_reload();
        // Each case starts from an emptied registry file, so values written by the previous row's
        // OK cannot leak into it.
        ASSERT_TRUE(plat::write_file_atomic(plat::kRegistryFile, "", 0));
        if (c.key_exists) {
            ASSERT_TRUE(plat::reg_create_key(kRegistryKey));
        }
        for (const Stored& s : c.before) plat::reg_set_dword(kRegistryKey, s.name, static_cast<uint32_t>(s.value));
        // The lambdas below capture these copies by value and so own the lists they return.
        const auto adapters = c.adapters;
        const auto modes = c.modes;
        plat::set_video_adapters_for_test([adapters] { return adapters; },
                                          [modes](const plat::VideoAdapterId&) { return modes; });
        reset_globals();
        plat::clear_events();
        // The whole answer is queued beforehand because run_setup_dialog does not return until the
        // dialog is over. The self-closing row queues nothing, so its result 0 cannot come from a
        // key.
        for (const plat::Event& e : c.answer) plat::push_event(e);

        EXPECT_EQ(run_setup_dialog(c.setup_switch), c.result);
        EXPECT_EQ(cfg_adapter, c.adapter);
        EXPECT_EQ(cfg_resolution, c.resolution);
        EXPECT_EQ(g_force_rgb, c.force_rgb);
        EXPECT_EQ(nadap, c.force_rgb ? 1 : static_cast<int>(c.adapters.size()));
        EXPECT_EQ(nmodes, c.listed_modes);
        int w = 0, h = 0;
        // The resolution may be -1, and the display still needs a size: the row without 16-bit
        // modes expects 640 x 480 here.
        chosen_mode(w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);

        // Exactly the expected values are in the store: OK writes all five,
        // Cancel and the self-closing dialog none.
        plat::reg_reload();
        for (const char* name : {"SOFT", "GUID", "RES", "JOY", "CHECK"}) {
            std::optional<int32_t> want;
            for (const Stored& s : c.after)
                if (std::string(s.name) == name) want = s.value;
            // Three outcomes: absent when nothing was written, the exact value when the row lists
            // it, or just present after OK. "RES beyond the list", for example, pins RES to 0 and
            // asks of the other four names that they exist.
            if (c.result != 1 && !want) {
                EXPECT_EQ(stored(name), std::nullopt) << name;
            } else if (want) {
                EXPECT_EQ(stored(name), want) << name;
            } else {
                EXPECT_TRUE(stored(name).has_value()) << name << " is written on OK";
            }
        }
    }
}

// RES 2 means 1024x768 on the first card and 640x480 on the second. Index and mode count come out
// the same for both cards, so it is the name of mode 0 that proves the list was refilled.
TEST_F(SetupDialog, ChangingTheCardRelistsTheModesAndTicksFromTheMouse) {
    const std::vector<plat::VideoAdapter> two = {adapter("Primera", 0), adapter("Segunda", 1)};
    plat::set_video_adapters_for_test([two] { return two; }, [](const plat::VideoAdapterId& id) {
        return id.bytes[0] == 1 ? kSecondCard : kUsual;
    });
    plat::reg_set_dword(kRegistryKey, "GUID", 0);
    plat::reg_set_dword(kRegistryKey, "RES", 2);
    // Tab to the card list, the next card; then the mouse ticks the box and
    // presses OK.
    const plat::Rect box = {plat::dialog_units_to_px_x(7), plat::dialog_units_to_px_y(44), 0, 0};
    // Dialog units are converted to pixels, as the dialog does not lay itself out in pixels.
    // Adding 25 and 7 moves the point from the button's corner to its inside; width and height go
    // unused.
    const plat::Rect ok = {plat::dialog_units_to_px_x(148 + 25), plat::dialog_units_to_px_y(40 + 7), 0, 0};
    // The second motion subtracts the first: box.left + 6 + (ok.left - box.left - 6) = ok.left,
    // and likewise for top. Changing the click point in the box means changing both motions.
    for (const plat::Event& e :
         {key(plat::KEY_TAB), key(plat::KEY_DOWN), mouse(plat::EventType::MouseMotion, box.left + 6, box.top + 8),
          mouse(plat::EventType::MouseDown), mouse(plat::EventType::MouseUp),
          mouse(plat::EventType::MouseMotion, ok.left - box.left - 6, ok.top - box.top - 8),
          mouse(plat::EventType::MouseDown), mouse(plat::EventType::MouseUp), key(plat::KEY_ESCAPE)})
        plat::push_event(e);
    EXPECT_EQ(run_setup_dialog(0), 1);
    EXPECT_EQ(cfg_adapter, 1);
    EXPECT_EQ(nmodes, 3);
    EXPECT_EQ(cfg_resolution, 2) << "640 x 480 of the second card";
    EXPECT_STREQ(g_mode_names[0], "320x240");
    EXPECT_EQ(stored("GUID"), 1);
    EXPECT_EQ(stored("RES"), 2);
    EXPECT_EQ(stored("CHECK"), 1);
    plat::Event left;
    // The dialog must stop reading at the event that closes it, so that later input reaches the
    // game.
    ASSERT_TRUE(plat::poll_event(left)) << "Esc after OK is left for the game";
    EXPECT_EQ(left.code, plat::KEY_ESCAPE);
}

TEST_F(SetupDialog, HeadlessPictures) {
    // The dialog as the display lists it, and with the resolution list open.
    EXPECT_EQ(run_setup_dialog(0), 1);
    // That run had no events queued and no CHECK stored, yet it ended as OK: a headless dialog
    // does not wait for an answer.
    ASSERT_NE(plat::last_dialog_picture(), nullptr);
    EXPECT_EQ(plat::last_dialog_picture()->width(), 308);
    EXPECT_EQ(plat::last_dialog_picture()->height(), 98);
    EXPECT_TRUE(test::matches_golden("dialog/setup_dialog", *plat::last_dialog_picture()));

    // With CHECK set the dialog would close by itself and return 0, so it is cleared before the
    // second picture.
    plat::reg_set_dword(kRegistryKey, "CHECK", 0);
    // One Tab reaches the card list, as in the test above, and the second goes on to the
    // resolutions. No Enter follows; the unanswered dialog again ends as OK.
    for (const plat::Event& e : {key(plat::KEY_TAB), key(plat::KEY_TAB), key(plat::KEY_DOWN), key(62)})
        plat::push_event(e);
    EXPECT_EQ(run_setup_dialog(0), 1);
    EXPECT_TRUE(test::matches_golden("dialog/setup_dialog_list", *plat::last_dialog_picture()));
}

}  // namespace

namespace {

// The input script's frame 0 is the dialog's: its events answer the dialog,
// the later frames' events stay for the game.
TEST_F(SetupDialog, TheScriptsFrameZeroAnswersTheDialog) {
    const std::string script = user_dir + "/script.txt";
    {
        // The inner scope closes the stream, so the script is completely on disk before
        // plat::start is given its path.
        std::ofstream o(script);
        o << "0 key_down 0xCF   # End: the last resolution\n"
             "0 key_down 15\n0 key_down 15\n0 key_down 0xCF\n0 key_down 1   # Esc: cancel\n"
             "1 key_down 57\n";
    }
    plat::Options o;
    o.headless = true;
    o.user_dir = user_dir;
    o.data_dir = user_dir + "/nodata";
    o.script = script;
    std::string error;
    ASSERT_TRUE(plat::start(o, error)) << error;
    EXPECT_EQ(run_setup_dialog(0), 2);
    // Cancel keeps the store untouched but not the globals: cfg_resolution still holds the last
    // entry, which End selected.
    EXPECT_EQ(cfg_resolution, nmodes - 1);
    EXPECT_EQ(stored("RES"), std::nullopt) << "cancelled";
    plat::Event e;
    EXPECT_FALSE(plat::poll_event(e)) << "frame 1 has not come yet";
    // Script events are released by frame number, so the key of frame 1 stays out of the queue
    // until this call.
    plat::set_next_frame_number(1);
    ASSERT_TRUE(plat::poll_event(e));
    EXPECT_EQ(e.code, plat::KEY_SPACE);
}

}  // namespace
