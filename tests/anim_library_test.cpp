// The animation library: base, animations, root preparation, refusals.
#include <gtest/gtest.h>

#include "engine/scene/anim.h"
#include "tools/kit/o3d_writer.h"

namespace {

// BASE (root) and a child; root heights and steps per frame.
std::vector<uint8_t> clip(const std::vector<float>& heights, float step_z, int objects = 2) {
    // The resize below cuts these to the first `objects` entries, so a clip has at most three
    // named objects, each the child of the one before it.
    std::vector<std::string> names = {"base", "torso", "cabeza"};
    std::vector<int32_t> parents = {-1, 0, 1};
    names.resize(static_cast<size_t>(objects));
    parents.resize(static_cast<size_t>(objects));
    std::vector<std::vector<o3d::Key>> keys(static_cast<size_t>(objects));
    // One key per object for each height, so the number of heights is the clip's frame count.
    for (float h : heights) {
        o3d::Key root;
        root.py = h;
        root.pz = step_z;
        root.px = 1;
        keys[0].push_back(root);
        for (int i = 1; i < objects; ++i) {
            o3d::Key k;
            k.py = 40;
            keys[static_cast<size_t>(i)].push_back(k);
        }
    }
    return kit::write_o3d(kit::make_animation(names, parents, keys));
}

}  // namespace

TEST(AnimLib, FirstAnimationAlsoFillsTheBase) {
    animlib lib;
    const auto b = clip({100, 103, 101}, -12);
    EXPECT_FALSE(lib.base_loaded());
    EXPECT_EQ(lib.add_anim_data("run.o3d", b.data(), b.size(), 1), 0);
    EXPECT_TRUE(lib.base_loaded());
    EXPECT_EQ(lib.object_count(), 2);
    // clip() wrote "base" and "torso" in lower case; the library gives and finds them in upper
    // case.
    EXPECT_EQ(lib.object_name(0), "BASE");
    EXPECT_EQ(lib.find_object("TORSO"), 1);
    EXPECT_EQ(lib.find_object("MISSING"), -1);
    EXPECT_EQ(lib.base_root_height(), 100.0f);
    EXPECT_EQ(lib.root_index(), 0);
    EXPECT_EQ(lib.parent(1), 0);
    ASSERT_NE(lib.get(0), nullptr);
    EXPECT_EQ(lib.get(0)->frame_count, 3.0f);
    // keep-root: the last key keeps its steps
    EXPECT_EQ(lib.get(0)->keys[0][2].pz, -12.0f);
}

TEST(AnimLib, RootToDeltasRunsOnce) {
    animlib lib;
    const auto b = clip({100, 103, 101}, -12);
    ASSERT_EQ(lib.add_anim_data("run.o3d", b.data(), b.size(), 0), 0);
    // The second call must change nothing. The heights 100, 103, 101 become 100, 3, -2; taking
    // differences again would give 100, -97, -5.
    lib.root_to_deltas(0);
    lib.root_to_deltas(0);
    const auto& k = lib.get(0)->keys[0];
    EXPECT_EQ(k[0].py, 100.0f);
    EXPECT_EQ(k[1].py, 3.0f);
    EXPECT_EQ(k[2].py, -2.0f);
    EXPECT_EQ(lib.relative(0), 1);
    // Without keep-root the root's last key ends at x = 0, z = 0.
    EXPECT_EQ(k[2].px, 0.0f);
    EXPECT_EQ(k[2].pz, 0.0f);
    // Only the last key loses its step; the one before it keeps -12.
    EXPECT_EQ(k[1].pz, -12.0f);
    // Clears x and z of the first key, which root_to_deltas left as they were. `k` refers to the
    // library's own keys, so it shows the change.
    lib.zero_root(0);
    EXPECT_EQ(k[0].px, 0.0f);
    EXPECT_EQ(k[0].pz, 0.0f);
}

TEST(AnimLib, RefusesBadFilesShortSkeletonsAndOverflow) {
    animlib lib;
    // Too short to hold an animation: both ways of loading refuse it, and the count stays 0.
    const uint8_t junk[8] = {'O', '3', 'D', 0, 1, 0, 0, 0};
    EXPECT_EQ(lib.add_anim_data("junk.o3d", junk, sizeof junk, 0), -1);
    EXPECT_EQ(lib.load_base_data("junk.o3d", junk, sizeof junk), -1);
    EXPECT_EQ(lib.anim_count(), 0);

    // The first clip accepted also becomes the base, so from here on three objects are the least a
    // clip may have.
    const auto three = clip({90, 90}, 0, 3);
    ASSERT_EQ(lib.add_anim_data("idle.o3d", three.data(), three.size(), 0), 0);
    // fewer objects than the base: the models' mapping would read past it
    const auto two = clip({90, 90}, 0, 2);
    EXPECT_EQ(lib.add_anim_data("short.o3d", two.data(), two.size(), 0), -1);
    // Starts at 1 because "idle.o3d" took index 0 and the refused clip used none. The same name
    // may be added again, each time under the next index, until the library is full.
    for (int i = 1; i < animlib::kMaxAnims; ++i)
        ASSERT_EQ(lib.add_anim_data("idle.o3d", three.data(), three.size(), 0), i);
    EXPECT_EQ(lib.add_anim_data("idle.o3d", three.data(), three.size(), 0), -1);
    EXPECT_EQ(lib.get(animlib::kMaxAnims), nullptr);
    EXPECT_EQ(lib.get(-1), nullptr);
    // Freeing empties the slot, so get() gives null for an index that was valid before.
    lib.free_anim(3);
    EXPECT_EQ(lib.get(3), nullptr);
    lib.root_to_deltas(3);  // a freed animation is left alone
    lib.root_to_deltas(500);
}
