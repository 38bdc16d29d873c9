// complex2 on the generated athlete: hierarchy, levels, animation, root
// motion, blending, head scale, attachments and refused files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/scene/anim.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/pipeline.h"
#include "engine/core/sys.h"
#include "pipeline_test_util.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/athlete.h"

namespace {

// A camera and pipeline of a 640 x 480 display in the globals the objects draw with.
struct scene_fixture : ::testing::Test {
    // The order of these members matters: they are built in the order declared, and pipe's
    // initialiser uses both sink and cam.
    recording_sink sink;
    camera cam{640, 480};
    pipeline pipe{&sink, 640, 480, cam};
    void SetUp() override {
        g_camera1 = &cam;
        g_pipeline1 = &pipe;
    }
    void TearDown() override {
        // The globals point into the fixture, which is destroyed after each test, so they are
        // cleared before they can dangle.
        g_camera1 = nullptr;
        g_pipeline1 = nullptr;
        // The head scale test sets some of these flags. Left on, they would change the heads of
        // models built by later tests.
        for (int32_t& f : hidden_flags) f = 0;
    }
    void look_from(float px, float py, float pz, float tx, float ty, float tz) {
        // The camera is placed before it is aimed, since the direction to the target depends on
        // where it stands; update follows both changes.
        cam.set_pos(px, py, pz);
        cam.look_at(tx, ty, tz, 1.0f);
        cam.update();
    }
};

std::vector<uint8_t> level_bytes(int level) { return kit::write_o3d(athlete::model(level)); }

std::unique_ptr<complex2> four_levels() {
    // The constructor gives level 0 without a distance. Each added level brings the distance
    // beyond which it takes over: 1000, 3000 and 6000.
    auto c = std::make_unique<complex2>("alta.o3d", level_bytes(0), 2);
    c->add_data("media.o3d", level_bytes(1), 2, 1000);
    c->add_data("baja.o3d", level_bytes(2), 2, 3000);
    c->add_data("rebaja.o3d", level_bytes(3), 2, 6000);
    return c;
}

void add_clips(animlib& lib) {
    const auto idle = kit::write_o3d(athlete::idle());
    const auto run = kit::write_o3d(athlete::run_cycle());
    // The returned indices are checked because the tests pass them on to set_anim: 0 is standing
    // still, 1 is running. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(lib.add_anim_data("estatico.o3d", idle.data(), idle.size(), 1), 0);
    ASSERT_EQ(lib.add_anim_data("correr.o3d", run.data(), run.size(), 1), 1);
}

}  // namespace

using ModelTest = scene_fixture;

TEST_F(ModelTest, HierarchyOfTheAthlete) {
    auto c = four_levels();
    ASSERT_EQ(c->level_count(), 4);
    for (int l = 0; l < 4; ++l) {
        ASSERT_EQ(c->object_count(l), 15) << l;
        EXPECT_EQ(c->root_index(l), 0);
        // A parent comes before its children, so one pass in index order meets each parent first.
        // The check holds for the root as well, as its parent index is below 0.
        for (int i = 0; i < c->object_count(l); ++i) EXPECT_LT(c->parent_of(i, l), i);
    }
    for (const char* name : {"BASE", "CABEZA", "MANOD", "MANOI", "TALOND", "TALONI", "PANTORRILLAD", "PANTORRILLAI"})
        EXPECT_GE(c->get_subobj_index(name), 0) << name;
    // Names are found whatever their case: the lower-case name gives the same index the generator
    // has for MANOD.
    EXPECT_EQ(c->get_subobj_index("manod"), athlete::index_of("MANOD"));
    EXPECT_EQ(c->get_subobj_index("COLA"), -1);  // missing: not index 0
    float x = 1, y = 1, z = 1;
    // The -1 of a failed name lookup may be passed straight on and gives the origin. The outputs
    // start at 1, so leaving them unwritten would give a sum of 3.
    c->get_subobj_pos(-1, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0f);
    // detail falls with the level
    EXPECT_GT(c->sub_mesh(1, 0)->face_count, c->sub_mesh(1, 3)->face_count);
    // a fifth level is ignored
    c->add_data("extra.o3d", level_bytes(0), 2, 9000);
    EXPECT_EQ(c->level_count(), 4);
}

TEST_F(ModelTest, LevelChoiceByDistance) {
    complex2 c("alta.o3d", level_bytes(0), 2);
    c.add_data("media.o3d", level_bytes(1), 2, 1000);
    c.add_data("baja.o3d", level_bytes(2), 2, 3000);
    struct Case { float distance; int level; };
    // One model goes through the cases in turn, so its level has to fall again as well as rise.
    // 2000 lies between 1000 and 3000 and gives level 1; exactly 1000 still gives level 0, so the
    // distance has to be exceeded.
    for (const Case k : {Case{2000, 1}, Case{5000, 2}, Case{1000, 0}, Case{10, 0}}) {
        look_from(0, 0, -k.distance, 0, 0, 0);
        // The level is chosen while drawing, so current_level is read after the draw.
        c.draw();
        EXPECT_EQ(c.current_level(), k.level) << k.distance;
    }
}

TEST_F(ModelTest, DrawsFacesInFrontAndNoneBehind) {
    complex2 c("alta.o3d", level_bytes(0), 2);
    c.set_rotation(0, 3.14159265f, 0);  // face the camera
    look_from(0, 100, -400, 0, 100, 0);
    c.draw();
    EXPECT_GT(sink.faces.size(), 50u);
    // The sink gathers faces from one draw to the next; without this, those of the first view
    // would still be there for the last check.
    sink.faces.clear();
    look_from(0, 100, -400, 0, 100, -1000);  // looking away
    c.draw();
    EXPECT_TRUE(sink.faces.empty());
}

TEST_F(ModelTest, RunCycleMovesByRootMotionAlongTheHeading) {
    auto c = four_levels();
    animlib lib;
    add_clips(lib);
    c->set_animlib(&lib);
    EXPECT_FLOAT_EQ(c->root_motion_scale, 1.0f);  // equal hip heights
    c->set_anim(1, 0);
    EXPECT_EQ(c->frame_count(), static_cast<float>(athlete::kRunFrames));
    c->set_rotation(0, 1.5707964f, 0);  // towards +x, as on the home straight
    c->set_position(-1000, 0, -4034);
    // move takes the step of the current frame and advance goes on to the next, so ten rounds take
    // ten steps of kRunStep along +x.
    for (int f = 0; f < 10; ++f) {
        c->move(0);
        c->advance();
    }
    EXPECT_NEAR(c->x, -1000 + 10 * athlete::kRunStep, 0.01);
    EXPECT_NEAR(c->z, -4034, 0.01);
    EXPECT_EQ(c->y, 0.0f);  // no vertical root motion
    // the same frame twice moves once
    c->move(0);
    // Read after the first move, which takes the step of the frame the loop's last advance
    // reached. Only the second call repeats a frame.
    const float before = c->x;
    c->move(0);
    EXPECT_EQ(c->x, before);
    // a nonzero distance moves along (sin h, 0, -cos h)
    c->set_rotation(0, 0, 0);
    // With heading 0 the direction is (0, 0, -1), so 50 comes off z, which had stayed at -4034
    // while the model ran along x.
    c->move(50);
    EXPECT_NEAR(c->z, -4034 - 50, 0.01);
    // played in place: the clip's root keys lose their steps (and heights)
    c->clear_root_motion();
    const float x = c->x, z = c->z;
    // A new frame is needed here: a second move in the same frame adds nothing anyway, so the
    // checks would pass without the root steps being cleared.
    c->advance();
    c->move(0);
    EXPECT_EQ(c->x, x);
    EXPECT_EQ(c->z, z);
    // The clip in the library itself has changed, so another model playing it from this library
    // gets the cleared keys too.
    EXPECT_EQ(lib.get(1)->keys[0][3].pz, 0.0f);
}

TEST_F(ModelTest, BlendGoesFromTheOldPoseToTheNew) {
    auto c = std::make_unique<complex2>("alta.o3d", level_bytes(0), 2);
    animlib lib;
    add_clips(lib);
    c->set_animlib(&lib);
    c->set_anim(0, 0);
    look_from(0, 100, -400, 0, 100, 0);
    const int hand = c->get_subobj_index("MANOD");
    // Gives the hand as the last draw placed it, so it is called after a draw.
    auto hand_pos = [&] {
        float p[3];
        c->get_subobj_pos(hand, &p[0], &p[1], &p[2]);
        return std::array<float, 3>{p[0], p[1], p[2]};
    };
    c->draw();  // idle frame 0, then advances to 1
    // The draw moved the animation on by one frame; going back to 0 makes the next draw show the
    // pose that is then recorded.
    c->set_frame(0);
    c->draw();
    const auto idle0 = hand_pos();
    c->set_frame(0);
    c->set_anim(1, 4);
    c->set_anim(1, 4);  // the current animation again does nothing
    // With speed 0 the run stays at frame 0 while the blend goes on, so the final pose can be
    // compared with that one frame.
    c->set_speed(0);
    c->draw();
    const auto first = hand_pos();
    // The first draw of a blend still shows the old pose, without a jump.
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(first[a], idle0[a], 1e-3) << a;
    // Four more draws use up the blend of 4 and leave the run pose alone.
    for (int i = 0; i < 4; ++i) c->draw();
    EXPECT_EQ(c->blend_counter, 0);
    float wx, wy, wz;
    // Works out the hand for frame 0 of the current clip, apart from what was drawn, as the
    // reference for the finished blend.
    c->get_subobj_world(hand, 0, &wx, &wy, &wz);
    const auto last = hand_pos();
    EXPECT_NEAR(last[0], wx, 1e-3);
    EXPECT_NEAR(last[1], wy, 1e-3);
    EXPECT_NEAR(last[2], wz, 1e-3);
    // Makes sure the two poses really differ; if they were alike, the comparisons above would hold
    // with no blending at all.
    EXPECT_GT(std::fabs(last[2] - idle0[2]), 5.0f);  // the running arm is bent forward
}

TEST_F(ModelTest, RunLooksLikeRunning) {
    complex2 c("alta.o3d", level_bytes(0), 2);
    animlib lib;
    add_clips(lib);
    c.set_animlib(&lib);
    c.set_anim(1, 0);
    const int foot_r = c.get_subobj_index("TALOND"), foot_l = c.get_subobj_index("TALONI");
    const int head = c.get_subobj_index("CABEZA"), hand_r = c.get_subobj_index("MANOD");
    float min_d = 1e9f, max_d = -1e9f, min_hand = 1e9f, max_hand = -1e9f;
    for (int f = 0; f < athlete::kRunFrames; ++f) {
        float rx, ry, rz, lx, ly, lz, hx, hy, hz, ax, ay, az;
        // The positions are asked for by frame number, so this loop needs neither a draw nor a
        // camera.
        c.get_subobj_world(foot_r, static_cast<float>(f), &rx, &ry, &rz);
        c.get_subobj_world(foot_l, static_cast<float>(f), &lx, &ly, &lz);
        c.get_subobj_world(head, static_cast<float>(f), &hx, &hy, &hz);
        c.get_subobj_world(hand_r, static_cast<float>(f), &ax, &ay, &az);
        // Positive while the right foot has the larger z, negative while the left has; the two
        // extremes are kept over the whole cycle.
        min_d = std::min(min_d, rz - lz);
        max_d = std::max(max_d, rz - lz);
        min_hand = std::min(min_hand, az);
        max_hand = std::max(max_hand, az);
        EXPECT_GT(hy, 130.0f) << f;  // upright: the head stays high
        EXPECT_LT(ry, 60.0f) << f;
        EXPECT_GT(ry, -5.0f) << f;
        EXPECT_LT(rx, 0.0f);  // right foot on the right (-x) side
        EXPECT_GT(lx, 0.0f);
    }
    // the feet take turns in front, by a stride
    EXPECT_LT(min_d, -40.0f);
    // The two limits have opposite signs, so a run with the same foot in front throughout fails
    // one of them.
    EXPECT_GT(max_d, 40.0f);
    EXPECT_GT(max_hand - min_hand, 20.0f);  // the arm swings
}

TEST_F(ModelTest, AdvanceWrapsOnceAndSetFrameRange) {
    complex2 c("alta.o3d", level_bytes(0), 2);
    animlib lib;
    add_clips(lib);
    c.set_animlib(&lib);
    c.set_anim(1, 0);
    c.set_frame(19.75f);
    c.set_speed(0.5f);
    // 19.75 + 0.5 = 20.25 passes the end of the 20-frame clip, and taking off one length leaves
    // 0.25. The fraction is kept, not reset to 0.
    c.advance();
    EXPECT_FLOAT_EQ(c.frame, 0.25f);
    // The frame count itself is already out of range. A refused value leaves the frame as it was,
    // and so does the negative one below.
    c.set_frame(20);
    EXPECT_FLOAT_EQ(c.frame, 0.25f);
    c.set_frame(-1);
    EXPECT_FLOAT_EQ(c.frame, 0.25f);
    // While this global is set advance does nothing. It is cleared again at once because later
    // tests share it.
    event_paused = 1;
    c.advance();
    event_paused = 0;
    EXPECT_FLOAT_EQ(c.frame, 0.25f);
}

TEST_F(ModelTest, HeadScaleByTheHiddenFlags) {
    struct Case { int small, large; float factor; };
    // Built before the loop, while the flags are still 0, so its vertices serve as the unscaled
    // reference.
    complex2 plain("alta.o3d", level_bytes(0), 2);
    const int head = plain.get_subobj_index("CABEZA");
    const float top = plain.sub_mesh(head)->vertices[5].y;
    // With both flags set the large head wins: the factor is 2, not 0.5 * 2 = 1.
    for (const Case k : {Case{1, 0, 0.5f}, Case{0, 1, 2.0f}, Case{1, 1, 2.0f}}) {
        hidden_flags[2] = k.small;
        hidden_flags[3] = k.large;
        // The flags have to be set before this line, as the vertices are checked straight after
        // loading with no draw in between.
        complex2 c("alta.o3d", level_bytes(0), 2);
        EXPECT_FLOAT_EQ(c.sub_mesh(head)->vertices[5].y, top * k.factor);
        EXPECT_FLOAT_EQ(c.sub_mesh(0)->vertices[0].y, plain.sub_mesh(0)->vertices[0].y);  // only the head
    }
}

TEST_F(ModelTest, DetachKeepsTheOthersFollowingTheirSubObjects) {
    complex2 body("alta.o3d", level_bytes(0), 2);
    body.add_data("baja.o3d", level_bytes(2), 2, 2000);
    complex2 a("a", level_bytes(3), 2), b("b", level_bytes(3), 2), d("d", level_bytes(3), 2);
    body.attach(&a, "MANOD");
    body.attach(&b, "MANOI");
    body.attach(&d, "CABEZA");
    // The first of three attachments is removed, so the two behind it must keep their own
    // sub-objects and not take over a neighbour's.
    body.detach(&a);
    body.detach(&a);  // not attached any more: ignored
    // 500 draws level 0 and 5000 draws level 1, which starts at 2000; the attachments have to
    // follow in both.
    for (float distance : {500.0f, 5000.0f}) {
        look_from(0, 100, -distance, 0, 100, 0);
        body.draw();
        float x, y, z;
        body.get_subobj_pos(body.get_subobj_index("MANOI"), &x, &y, &z);
        EXPECT_EQ(b.x, x);
        EXPECT_EQ(b.y, y);
        body.get_subobj_pos(body.get_subobj_index("CABEZA"), &x, &y, &z);
        EXPECT_EQ(d.y, y);
        // Once detached, a is no longer placed by the body's draw and stays at its starting
        // position.
        EXPECT_EQ(a.x, 0.0f);
    }
}

TEST_F(ModelTest, TruncatedAndCorruptFilesGiveAnEmptyLevel) {
    const o3d::File source = athlete::model(3);
    const std::vector<uint8_t> bytes = kit::write_o3d(source);
    std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    // the first face's first corner points past the object's vertices
    std::vector<uint8_t> corrupt = bytes;
    // The header of 24 bytes, the fixed 68 of the first object and its vertices of 44 bytes come
    // before the first face.
    const size_t first_face = 24 + 68 + source.objects[0].vertices.size() * 44;
    // The vertex count is the smallest index that is out of range.
    const int32_t past = static_cast<int32_t>(source.objects[0].vertices.size());
    std::memcpy(corrupt.data() + first_face, &past, 4);
    std::vector<uint8_t> no_keys = bytes;
    const int32_t zero_keys = 0;
    // The key count is the last field of the 24-byte header, at offset 20.
    std::memcpy(no_keys.data() + 20, &zero_keys, 4);
    for (const auto* b : {&truncated, &corrupt, &no_keys}) {
        complex2 c("bad.o3d", *b, 2);
        // The refused file still counts as a level, only one without objects, so drawing and
        // lookups have to cope with an object count of 0.
        EXPECT_EQ(c.level_count(), 1);
        EXPECT_EQ(c.object_count(), 0);
        look_from(0, 100, -400, 0, 100, 0);
        c.draw();
        EXPECT_TRUE(sink.faces.empty());
        EXPECT_EQ(c.get_subobj_index("BASE"), -1);
        float x = 1, y = 1, z = 1;
        // Even index 0 is out of range here, and the outputs are set to zero, not left at 1.
        c.get_subobj_world(0, 0, &x, &y, &z);
        EXPECT_EQ(x + y + z, 0.0f);
    }
}

TEST_F(ModelTest, HeadingOfASubObjectWithoutDivisionByZero) {
    complex2 c("alta.o3d", level_bytes(0), 2);
    float x, z;
    // rest pose: identity rotation, m00 = 1, m20 = 0
    const float h = c.get_subobj_heading(c.get_subobj_index("CABEZA"), 0, &x, &z);
    // These are the two parts the heading is made from. Dividing x by z would be 1 / 0 in this
    // pose; the heading has to come out as half pi.
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(z, 0.0f);
    EXPECT_TRUE(std::isfinite(h));
    EXPECT_NEAR(h, 1.5707964f, 1e-6);
    c.set_position(0, 0, 0);
    c.look_at(100, 0, 0, 1.0f);  // ez = 0
    EXPECT_TRUE(std::isfinite(c.angle_y));
}

// A model drawn again in the same frame after it moved, or after the frame
// counter went back (a new run), is projected anew each time, never left as
// an earlier pass projected it; in later frames it follows as well.
TEST_F(ModelTest, EveryPassProjectsTheModelWhereItIs) {
    complex2 c("alta.o3d", level_bytes(0), 2);
    c.set_rotation(0, 3.14159265f, 0);
    look_from(0, 100, -400, 0, 100, 0);
    auto leftmost = [&] {
        // If nothing was drawn this value is returned unchanged, and the comparison after the loop
        // then fails.
        float m = 1e9f;
        for (const seen_face& f : sink.faces)
            for (const vertex& v : f.v) m = std::min(m, v.sx);
        // Emptied so that each call covers one draw only.
        sink.faces.clear();
        return m;
    };
    const int32_t keep = g_frame_count;
    struct step {
        int32_t frame;
        float x;
    };
    // same frame twice, the next frames, then back to frame 5 and on
    const step steps[] = {{5, 0}, {5, 60}, {6, 0}, {7, 60}, {5, 0}, {6, 60}, {7, 0}, {7, 60}};
    float at0 = 0, at60 = 0;
    for (const step& s : steps) {
        g_frame_count = s.frame;
        c.set_position(s.x, 0, 0);
        // Keeps the pose still, so the position alone can shift the leftmost point.
        c.set_speed(0);
        c.draw();
        const float l = leftmost();
        // The first two steps, both in frame 5, supply the references; the later ones are compared
        // with them.
        if (&s == &steps[0]) at0 = l;
        if (&s == &steps[1]) at60 = l;
        EXPECT_FLOAT_EQ(l, s.x == 0 ? at0 : at60) << "frame " << s.frame << " x " << s.x;
    }
    // Moving 60 units must shift the left edge by more than 20 pixels. Without this, a projection
    // that did not change would pass each comparison in the loop.
    EXPECT_GT(at60, at0 + 20);
    g_frame_count = keep;
}
