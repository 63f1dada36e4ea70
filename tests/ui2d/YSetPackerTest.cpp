/*
 * Checks that frames added to a packer end up as pieces placed soundly on pages. Each packing test
 * adds frames and calls Pack; where that succeeds, the pieces and pages go to one shared checker
 * together with the original sizes. The checker finds a frame's pieces by key, so the keys have to
 * be the indices into the size list. Other cases cover input that Pack refuses and the order in
 * which rectangles are compared.
 */
#include "ui2d/YSetPacker.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

struct Box {
    int x0, y0, x1, y1;
};

// Boxes are half-open, so ones that merely touch do not overlap: with a ending at x = 10 and b
// starting at 10, the test 10 < 10 fails.
bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

/// Every piece lies on its page; pieces widened by their 1-pixel border
/// never overlap; each frame's pieces tile its image exactly.
void ExpectSoundPacking(const YSetPacker& p, const std::vector<std::pair<int, int>>& sizes)
{
    const auto& pieces = p.Pieces();
    const auto& pages = p.Pages();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto& a = pieces[i];
        // These two must be assertions that leave the function, because the page number indexes
        // the page list just below.
        ASSERT_GE(a.page, 0);
        ASSERT_LT(size_t(a.page), pages.size());
        EXPECT_GE(a.px, 0);
        EXPECT_GE(a.py, 0);
        EXPECT_LE(a.px + a.PageWidth(), pages[size_t(a.page)].width);
        EXPECT_LE(a.py + a.PageHeight(), pages[size_t(a.page)].height);
        // Both boxes are widened, so neighbours need two free pixels between them. If a ends at
        // 10, a piece starting at 11 fails (10 < 11), and one starting at 12 passes.
        const Box wa{a.px - 1, a.py - 1, a.px + a.PageWidth() + 1, a.py + a.PageHeight() + 1};
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const auto& b = pieces[j];
            if (b.page != a.page)
                continue;
            const Box pb{b.px, b.py, b.px + b.PageWidth(), b.py + b.PageHeight()};
            const Box wb{pb.x0 - 1, pb.y0 - 1, pb.x1 + 1, pb.y1 + 1};
            EXPECT_FALSE(Overlap(wa, wb)) << "pieces " << i << " and " << j << " or their borders overlap";
        }
    }
    // Exact tiling follows from three checks together: the pieces stay inside the frame, do not
    // overlap, and their areas add up to the frame's. Dropping one of them would let a gap or a
    // double cover through.
    for (size_t k = 0; k < sizes.size(); ++k) {
        int64_t area = 0;
        std::vector<Box> own;
        for (const auto& a : pieces)
            if (a.key == int(k)) {
                EXPECT_GE(a.x0, 0);
                EXPECT_GE(a.y0, 0);
                EXPECT_LE(a.x1, sizes[k].first);
                EXPECT_LE(a.y1, sizes[k].second);
                area += int64_t(a.Width()) * a.Height();
                const Box b{a.x0, a.y0, a.x1, a.y1};
                for (const Box& o : own)
                    EXPECT_FALSE(Overlap(o, b)) << "frame " << k << " is cut into overlapping pieces";
                own.push_back(b);
            }
        EXPECT_EQ(area, int64_t(sizes[k].first) * sizes[k].second) << "frame " << k;
    }
}

}  // namespace

TEST(YSetPacker, FramesThatFitOnePageGiveOnePageWithGapsAndBorders)
{
    // The frames cover 13638 pixels in total, far below the 65536 of a 256 x 256 page. Equal sizes
    // are included on purpose as ties.
    const std::vector<std::pair<int, int>> sizes = {{50, 60}, {50, 60}, {21, 21}, {21, 21}, {100, 40},
                                                    {12, 12}, {60, 20}, {8, 64},  {30, 30}};
    YSetPacker p;
    for (size_t k = 0; k < sizes.size(); ++k)
        p.AddFrame(int(k), sizes[k].first, sizes[k].second);
    ASSERT_TRUE(p.Pack(256));
    EXPECT_EQ(p.Pages().size(), 1u);  // a page that overflows is packed again twice as tall
    ExpectSoundPacking(p, sizes);
}

TEST(YSetPacker, ALargeFrameIsCutOverPages)
{
    YSetPacker p;
    p.AddFrame(0, 640, 480);
    ASSERT_TRUE(p.Pack(256));
    // The frame has 307200 pixels and a 512 x 512 page holds 262144, so one page cannot be enough.
    EXPECT_GT(p.Pages().size(), 1u);
    for (const auto& page : p.Pages()) {
        // Pages may grow to 512 a side even though 256 was passed to Pack.
        EXPECT_LE(page.width, 512);
        EXPECT_LE(page.height, 512);
    }
    ExpectSoundPacking(p, {{640, 480}});

    YSetPacker big;  // the device allows 512: the first page is 512 x 512
    big.AddFrame(0, 640, 480);
    ASSERT_TRUE(big.Pack(512));
    EXPECT_EQ(big.Pages()[0].width, 512);
    EXPECT_EQ(big.Pages()[0].height, 512);
    ExpectSoundPacking(big, {{640, 480}});
}

TEST(YSetPacker, ManyMixedFramesStaySound)
{
    std::vector<std::pair<int, int>> sizes;
    uint32_t seed = 12345;
    for (int i = 0; i < 120; ++i) {
        // A fixed seed with wrapping unsigned arithmetic gives the same sizes on every run. Widths
        // are 1 to 90 and heights 1 to 70; the added 1 rules out empty frames.
        seed = seed * 214013u + 2531011u;
        sizes.push_back({int((seed >> 16) % 90) + 1, int((seed >> 8) % 70) + 1});
    }
    for (int maxSide : {64, 256, 2048}) {
        YSetPacker p;
        for (size_t k = 0; k < sizes.size(); ++k)
            p.AddFrame(int(k), sizes[k].first, sizes[k].second);
        ASSERT_TRUE(p.Pack(maxSide)) << maxSide;
        ExpectSoundPacking(p, sizes);
    }
}

TEST(YSetPacker, ASetBeyondTheLimitsIsRefused)
{
    YSetPacker many;
    // At one pixel each the frames have hardly any area, so it is their number that gets the set
    // refused.
    for (int k = 0; k < 2001; ++k)
        many.AddFrame(k, 1, 1);
    EXPECT_FALSE(many.Pack(256));

    YSetPacker wide;
    wide.AddFrame(0, 40000, 1);
    EXPECT_FALSE(wide.Pack(256));
}

TEST(YSetPacker, ComparePackRectsOrdersByLongThenShortSide)
{
    EXPECT_TRUE(YSetPacker::ComparePackRects(10, 50, 40, 40));  // 50 > 40
    EXPECT_TRUE(YSetPacker::ComparePackRects(50, 20, 10, 50));  // equal long sides, 20 > 10
    // Equal rectangles must compare false both ways, as a strict ordering for sorting requires.
    EXPECT_FALSE(YSetPacker::ComparePackRects(30, 30, 30, 30));
}
