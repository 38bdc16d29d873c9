// The dirty rectangles of a menu frame: clipped, merged on insertion into
// the first rectangle touched, and never more than 64.
#include <gtest/gtest.h>

#include <vector>

#include "engine/menu/menu.h"

namespace {

// Feeds rectangles to GAddDirtyRect and compares the resulting global list, g_dirty with its count
// g_ndirty, with the one expected, entry by entry and in order. A table supplies the small cases,
// and a separate test fills the list to its limit. The list outlives a test, so each test sets the
// count to 0 before it adds anything, which is enough to empty it.
struct R {
    int x0, y0, x1, y1;
};
bool operator==(const dirty_rect& a, const R& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

struct DirtyCase {
    const char* name;
    std::vector<R> added;
    std::vector<R> listed;
};

std::vector<R> many_disjoint(int n) {
    std::vector<R> v;
    // Squares of 10 pixels on a grid of 40, 16 to a row, so none touch and none are clipped.
    // Number 17 is (40, 40, 50, 50) and number 64 is (0, 160, 10, 170).
    for (int i = 0; i < n; ++i) v.push_back({(i % 16) * 40, (i / 16) * 40, (i % 16) * 40 + 10, (i / 16) * 40 + 10});
    return v;
}

// The right and bottom edges are exclusive, as the limits 640 and 480 show; an x1 of 20 therefore
// touches an x0 of 20, but not one of 21.
const DirtyCase k_cases[] = {
    {"disjoint", {{10, 10, 20, 20}, {40, 40, 50, 50}}, {{10, 10, 20, 20}, {40, 40, 50, 50}}},
    {"touching edges merge", {{10, 10, 20, 20}, {20, 10, 30, 20}}, {{10, 10, 30, 20}}},
    {"one pixel apart stays apart", {{10, 10, 20, 20}, {21, 10, 30, 20}}, {{10, 10, 20, 20}, {21, 10, 30, 20}}},
    {"overlapping", {{10, 10, 30, 30}, {20, 20, 40, 40}}, {{10, 10, 40, 40}}},
    {"contained", {{10, 10, 50, 50}, {20, 20, 30, 30}}, {{10, 10, 50, 50}}},
    // The third touches the first only; the grown first is not compared
    // with the second again, although it now overlaps it.
    {"a third merging into the first",
     {{0, 0, 10, 10}, {30, 0, 40, 10}, {5, 5, 35, 8}},
     {{0, 0, 35, 10}, {30, 0, 40, 10}}},
    {"clipped to the page", {{-20, -5, 30, 500}, {600, 400, 700, 900}}, {{0, 0, 30, 480}, {600, 400, 640, 480}}},
    {"wholly off the page is dropped", {{-50, -50, -10, -10}, {700, 10, 800, 20}}, {}},
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const DirtyCase& c, std::ostream* os) { *os << c.name; }

class DirtyRects : public ::testing::TestWithParam<DirtyCase> {};

TEST_P(DirtyRects, ListAfterInsertion) {
    g_ndirty = 0;
    for (const R& r : GetParam().added) GAddDirtyRect(r.x0, r.y0, r.x1, r.y1);
    const std::vector<R>& want = GetParam().listed;
    // Must stop on a mismatch, or the loop would read entries that are not in the list.
    ASSERT_EQ(g_ndirty, static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(g_dirty[i] == want[i]) << "rectangle " << i;
    g_ndirty = 0;
}

// GoogleTest accepts only letters, digits and underscores in these names, so "touching edges
// merge" becomes touching_edges_merge. Two cases must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(Menu, DirtyRects, ::testing::ValuesIn(k_cases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

TEST(DirtyRectsOverflow, SixtyFourFitThe65thMakesOneWholePage) {
    g_ndirty = 0;
    const std::vector<R> v = many_disjoint(65);
    for (int i = 0; i < 64; ++i) GAddDirtyRect(v[i].x0, v[i].y0, v[i].x1, v[i].y1);
    EXPECT_EQ(g_ndirty, 64);
    GAddDirtyRect(v[64].x0, v[64].y0, v[64].x1, v[64].y1);
    // The list does not grow to 65: all entries give way to one that covers the page.
    ASSERT_EQ(g_ndirty, 1);
    EXPECT_TRUE(g_dirty[0] == (R{0, 0, 640, 480}));
    // Later rectangles merge into the whole page.
    GAddDirtyRect(5, 5, 6, 6);
    EXPECT_EQ(g_ndirty, 1);
    EXPECT_TRUE(g_dirty[0] == (R{0, 0, 640, 480}));
    g_ndirty = 0;
}

}  // namespace
