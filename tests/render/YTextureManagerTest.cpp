// Texture names, requests, batches and frames of the texture manager.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/YDirScanner.h"
#include "tests/render/TextureTestSupport.h"

namespace {

// Drives a texture manager against a fake host and checks it through the manager's queries and the
// host renderer's record of calls. A test registers names, opens a batch, requests textures and
// closes the batch; the outermost close is what allocates handles and creates textures. Requests
// outside a batch are refused, so the order matters. Ids, records and handles carry over from one
// batch to the next, so each test builds its own Bench. The host is declared before the manager,
// which takes its address, so it is built first and destroyed last.
struct Bench {
    TexHost host;
    YTextureManager tm{&host};

    Bench() { tm.ReadSettings(); }
    /// Source images known under these names (no database).
    void Know(std::initializer_list<const char*> names)
    {
        // The names in one bench should differ: all get time 100, and a repeated name replaces its
        // record only when it is more than 20 seconds newer.
        for (const char* n : names)
            tm.AddTextureFile("img.tga", -1, n, 100);
    }
};

TEST(TextureManager, AnimatedNameGrammar)
{
    // After the first '#' comes an optional f or F for ping-pong, then the rate; a second '#'
    // starts the phase. A missing rate gives 30, and rates are held between 0.02 and 50, so 100
    // becomes 50 while -3 and nan become 0.02. A phase that is no number counts as 0.
    struct Case {
        const char* name;
        int frames;
        float fps;
        int pingPong;
        float phase;
    } cases[] = {
        {"smoke#10", 5, 10.0f, 0, 0.0f}, {"a#f", 3, 30.0f, 1, 0.0f},     {"a#F7", 3, 7.0f, 1, 0.0f},
        {"a#100", 3, 50.0f, 0, 0.0f},    {"a#0.001", 3, 0.02f, 0, 0.0f}, {"a#nan", 3, 0.02f, 0, 0.0f},
        {"a#12#0.5", 3, 12.0f, 0, 0.5f}, {"a#12#x", 3, 12.0f, 0, 0.0f},  {"a#", 3, 30.0f, 0, 0.0f},
        {"a##0.5", 3, 30.0f, 0, 0.0f},   {"a#-3", 3, 0.02f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each case, because names with the same frames share one request: a
        // second "a#..." would get back the first one's rate and phase.
        Bench b;
        // a0003 is left out, so the "a" sequence has three frames although a0004 is known.
        b.Know({"smoke0000", "smoke0001", "smoke0002", "smoke0003", "smoke0004", "a0000", "a0001", "a0002", "a0004"});
        b.tm.BeginBatch();
        const int id = b.tm.Request(c.name, 0, 0);
        // Id 0 is both the placeholder and the answer for a failed request, so a real request must
        // be above it.
        ASSERT_GT(id, 0);
        const YTextureRequest* r = b.tm.GetRequest(id);
        EXPECT_EQ(r->frameCount, c.frames);
        EXPECT_FLOAT_EQ(r->fps, c.fps);
        EXPECT_EQ(r->pingPong, c.pingPong);
        EXPECT_FLOAT_EQ(r->phase, c.phase);
        EXPECT_EQ(r->useCount, 1);
        EXPECT_EQ(r->firstRecord, b.tm.FindTexture(c.frames == 5 ? "smoke0000" : "a0000"));
        // Every frame's record is covered by the request.
        EXPECT_EQ(b.tm.GetRecord(b.tm.FindTexture(c.frames == 5 ? "smoke0004" : "a0002"))->request, id);
    }
}

TEST(TextureManager, SequenceEndsAtFirstMissingFrameAndUnknownBaseGivesZero)
{
    Bench b;
    b.Know({"smoke0000", "smoke0001", "smoke0003", "plain"});
    b.tm.BeginBatch();
    const int id = b.tm.Request("smoke#10", 0, 0);
    EXPECT_EQ(b.tm.GetRequest(id)->frameCount, 2);
    // The frame after the gap stays unclaimed; -1 marks a record that no request covers.
    EXPECT_EQ(b.tm.GetRecord(b.tm.FindTexture("smoke0003"))->request, -1);
    EXPECT_EQ(b.tm.Request("fire#10", 0, 0), 0);
    // A full frame name must be known as it stands; the plain image "plain" does not stand in for
    // its frame 0000.
    EXPECT_EQ(b.tm.Request("plain0000", 0, 0), 0);
    EXPECT_EQ(b.tm.Request("", 0, 0), 0);
    EXPECT_EQ(b.tm.Request(nullptr, 0, 0), 0);
    EXPECT_EQ(b.tm.Request("nothing", 0, 0), 0);
    // Names are found without regard to case.
    EXPECT_EQ(b.tm.Request("SMOKE#3", 0, 0), id);
    // A name without '#' is looked up directly and gives a request with a single image.
    EXPECT_GT(b.tm.Request("PLAIN", 0, 0), 0);
}

TEST(TextureManager, RequestOutsideBatchGivesZero)
{
    Bench b;
    b.Know({"plain"});
    EXPECT_EQ(b.tm.Request("plain", 0, 0), 0);
    // Not even the placeholder exists yet, because opening a batch is what makes it.
    EXPECT_EQ(b.tm.RequestCount(), 0);
}

TEST(TextureManager, RepeatedRequestCountsUsesAndMergesKinds)
{
    // In these pairs kind 0 gives way to 6 or 7, and 4 gives way to 0, while 6 and 7 stay once
    // set. Order matters only in part: 0 then 4 and 4 then 0 both end as 0, but 4 then 6 stays 4.
    struct Case {
        int first, second, merged;
    } cases[] = {{0, 6, 6}, {0, 7, 7}, {4, 0, 0}, {6, 0, 6}, {4, 6, 4}, {0, 4, 0}, {7, 6, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        Bench b;
        b.Know({"plain"});
        b.tm.BeginBatch();
        const int id = b.tm.Request("plain", c.first, 0x4);
        EXPECT_EQ(b.tm.Request("plain", c.second, 0x8), id);
        const YTextureRequest* r = b.tm.GetRequest(id);
        EXPECT_EQ(r->kind, c.merged);
        EXPECT_EQ(r->useCount, 2);
        EXPECT_EQ(r->flags, 0x4u);  // flags are not merged
    }
}

TEST(TextureManager, FirstBatchMakesPlaceholderRequestZero)
{
    Bench b;
    b.Know({"plain"});
    b.tm.BeginBatch();
    // The placeholder takes id 0 and frame slot 0, so ids given to callers start at 1 and 0 stays
    // free to mean failure.
    ASSERT_EQ(b.tm.RequestCount(), 1);
    const YTextureRequest* r0 = b.tm.GetRequest(0);
    EXPECT_EQ(r0->frameCount, 1);
    EXPECT_EQ(r0->firstSlot, 0);
    EXPECT_EQ(b.tm.FrameSlotCount(), 1);
    EXPECT_EQ(b.tm.Request("plain", 0, 0), 1);
}

TEST(TextureManager, NestedBatchesLoadAtOutermostEnd)
{
    Bench b;
    b.Know({"a", "b", "c"});
    b.tm.BeginBatch();
    b.tm.BeginBatch();
    const int a = b.tm.Request("a", 0, 0);
    // The inner close only lowers the depth: it returns 0 and the renderer sees nothing.
    EXPECT_EQ(b.tm.EndBatch(1), 0);
    EXPECT_TRUE(b.host.rend.created.empty());
    EXPECT_EQ(b.tm.EndBatch(1), 1);
    // One allocation covers the whole batch: a handle for the placeholder and one for "a". "b" is
    // known but never requested, so it gets none.
    ASSERT_EQ(b.host.rend.allocCounts, std::vector<int>({2}));
    EXPECT_EQ(b.host.rend.Calls("AllocTexture")[0].args[0], 4000);
    EXPECT_EQ(b.host.rend.created.size(), 2u);
    EXPECT_EQ(b.tm.LoadedRequests(), 2);

    // An extra close changes nothing.
    EXPECT_EQ(b.tm.EndBatch(1), 0);
    EXPECT_EQ(b.tm.BatchDepth(), 0);
    EXPECT_EQ(b.host.rend.created.size(), 2u);

    // A later batch builds only what it adds; no second placeholder.
    b.tm.BeginBatch();
    EXPECT_EQ(b.tm.Request("a", 0, 0), a);
    const int c = b.tm.Request("c", 0, 0);
    EXPECT_EQ(b.tm.EndBatch(1), 1);
    // The second load asks for one handle only, for "c"; "a" keeps the texture it already has.
    EXPECT_EQ(b.host.rend.allocCounts, std::vector<int>({2, 1}));
    // firstHandle is an index into the manager's own handle list, not a renderer handle. Here
    // index 2 holds 1002, after 1000 for the placeholder and 1001 for "a".
    EXPECT_EQ(b.tm.GetRequest(c)->firstHandle, 2);
    EXPECT_EQ(b.tm.GetFrameHandleAt(c, 0), 1002);
    EXPECT_EQ(b.tm.GetFrameHandleAt(a, 0), 1001);
    // A batch with nothing new loads nothing.
    b.tm.BeginBatch();
    // An outermost close that has nothing to load still counts as a success.
    EXPECT_EQ(b.tm.EndBatch(1), 1);
    EXPECT_EQ(b.host.rend.allocCounts.size(), 2u);
}

TEST(TextureManager, DiscardedBatchForgetsItsRequests)
{
    Bench b;
    b.Know({"a", "b0000", "b0001"});
    b.tm.BeginBatch();
    const int a = b.tm.Request("a", 0, 0);
    EXPECT_EQ(b.tm.EndBatch(1), 1);
    b.tm.BeginBatch();
    const int seq = b.tm.Request("b#5", 0, 0);
    // Closing with 0 drops what this batch added and cuts the lists back to their state at its
    // start: two requests and two frame slots.
    EXPECT_EQ(b.tm.EndBatch(0), 0);
    EXPECT_EQ(b.tm.RequestCount(), 2);
    EXPECT_EQ(b.tm.FrameSlotCount(), 2);
    // The records must let go of the dropped id too, or they would point past the end of the list,
    // or at whatever request takes that id next.
    EXPECT_EQ(b.tm.GetRecord(b.tm.FindTexture("b0001"))->request, -1);
    EXPECT_EQ(b.host.rend.allocCounts.size(), 1u);
    // The id is handed out again.
    b.tm.BeginBatch();
    EXPECT_EQ(b.tm.Request("b#5", 0, 0), seq);
    EXPECT_EQ(b.tm.Request("a", 0, 0), a);
    EXPECT_EQ(b.tm.EndBatch(1), 1);
    // The second allocation is for the two frames of "b"; the discarded batch never reached the
    // renderer.
    EXPECT_EQ(b.host.rend.allocCounts, std::vector<int>({2, 2}));
}

TEST(TextureManager, UnknownNamesAndSourceImagesDrawTheCheckerboard)
{
    Bench b;
    b.Know({"img"});
    b.tm.BeginBatch();
    const int img = b.tm.Request("img", 0, 0x5);
    EXPECT_EQ(b.tm.Request("unknown", 0, 0), 0);
    ASSERT_EQ(b.tm.EndBatch(1), 1);
    ASSERT_EQ(b.host.rend.created.size(), 2u);
    // Request 0 is what an unknown name draws, and a record that has only a source image is given
    // the same picture.
    for (int id : {0, img}) {
        const CreatedTexture* t = b.host.rend.Find(b.tm.GetFrameHandleAt(id, 0));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->info.width, 32);
        EXPECT_EQ(t->info.height2, 32);
        EXPECT_EQ(t->info.format, 4);
        EXPECT_EQ(t->info.compressed, 0);
        EXPECT_EQ(t->flags, 0u);  // the request's flags are dropped
        EXPECT_EQ(t->levels, 6);
        // Four bytes a pixel over the six levels 32, 16, 8, 4, 2 and 1: 1365 pixels, 5460 bytes.
        ASSERT_EQ(t->pixels.size(), 4u * (1024 + 256 + 64 + 16 + 4 + 1));
        // Reads the first byte of a pixel in the top level, stored row by row. Squares are 8
        // pixels wide and are 255 where x/8 + y/8 is odd: (31, 0) gives 3 + 0, so 255, and (8, 8)
        // gives 1 + 1, so 0.
        auto px = [&](int x, int y) { return t->pixels[size_t(y * 32 + x) * 4]; };
        EXPECT_EQ(px(0, 0), 0);
        EXPECT_EQ(px(7, 7), 0);
        EXPECT_EQ(px(8, 0), 255);
        EXPECT_EQ(px(0, 8), 255);
        EXPECT_EQ(px(8, 8), 0);
        EXPECT_EQ(px(31, 0), 255);
        EXPECT_EQ(t->pixels[3], 255);  // opaque
    }
    // The source image counts as a database texture from now on.
    EXPECT_TRUE(b.tm.GetRecord(b.tm.FindTexture("img"))->sourcePath.empty());
}

TEST(TextureManager, FrameHandlesFollowTheClock)
{
    Bench b;
    b.Know({"s0000", "s0001", "s0002", "p0000", "p0001", "p0002", "one"});
    b.tm.BeginBatch();
    const int s = b.tm.Request("s#1", 0, 0);
    const int p = b.tm.Request("p#f1", 0, 0);
    const int h = b.tm.Request("s#1#0.5", 0, 0);  // same frames: the first request's rate and phase
    const int one = b.tm.Request("one", 0, 0);
    ASSERT_EQ(b.tm.EndBatch(1), 1);
    EXPECT_EQ(h, s);
    // The frames of a sequence have consecutive handles, so subtracting the first handle turns a
    // result into a frame number.
    const int s0 = b.tm.GetFrameHandleAt(s, 0), p0 = b.tm.GetFrameHandleAt(p, 0);

    std::vector<int> forward, pingPong;
    for (int t = 0; t < 8; ++t) {
        // Half a second past each whole one keeps the sample in the middle of a frame, where
        // rounding cannot tip it into the next.
        b.host.clock = t + 0.5f;
        forward.push_back(b.tm.GetFrameHandle(s, 0.0f, 1.0f) - s0);
        pingPong.push_back(b.tm.GetFrameHandle(p, 0.0f, 1.0f) - p0);
    }
    EXPECT_EQ(forward, std::vector<int>({0, 1, 2, 0, 1, 2, 0, 1}));
    // Ping-pong over three frames repeats every six steps and holds both end frames for two steps:
    // 0 1 2 2 1 0, then from the start again.
    EXPECT_EQ(pingPong, std::vector<int>({0, 1, 2, 2, 1, 0, 0, 1}));

    // Speed, the caller's phase and times before the start.
    b.host.clock = 1.5f;
    EXPECT_EQ(b.tm.GetFrameHandle(s, 0.0f, 2.0f) - s0, 0);  // trunc(3.0) = 3 -> 0
    // The phase is a fraction of the whole sequence: 1/3 of three frames adds one frame, so 1.5 +
    // 1 = 2.5 gives frame 2.
    EXPECT_EQ(b.tm.GetFrameHandle(s, 1.0f / 3, 1.0f) - s0, 2);
    b.host.clock = -0.5f;
    // Truncation goes toward zero, so -0.5 is still frame 0; -1.5 below becomes -1 and wraps round
    // to frame 2.
    EXPECT_EQ(b.tm.GetFrameHandle(s, 0.0f, 1.0f) - s0, 0);
    b.host.clock = -1.5f;
    EXPECT_EQ(b.tm.GetFrameHandle(s, 0.0f, 1.0f) - s0, 2);
    b.host.clock = std::numeric_limits<float>::infinity();
    // An infinite time has no frame number and must fall back to the first frame rather than index
    // outside the sequence.
    EXPECT_EQ(b.tm.GetFrameHandle(s, 0.0f, 1.0f) - s0, 0);

    // Explicit frame indexes are clamped, not wrapped: 7 gives the last frame and -3 the first.
    EXPECT_EQ(b.tm.GetFrameHandleAt(s, 7) - s0, 2);
    EXPECT_EQ(b.tm.GetFrameHandleAt(s, -3) - s0, 0);
    EXPECT_EQ(b.tm.GetFrameCount(s), 3);
    EXPECT_EQ(b.tm.GetFrameHandle(one, 0.3f, 5.0f), b.tm.GetFrameHandleAt(one, 0));
    // Ids outside the list.
    EXPECT_EQ(b.tm.GetFrameHandle(99, 0, 1), -1);
    EXPECT_EQ(b.tm.GetFrameHandleAt(-1, 0), -1);
    EXPECT_EQ(b.tm.GetFrameCount(99), 0);
}

TEST(TextureManager, BlendAndPositionPairs)
{
    Bench b;
    b.Know({"s0000", "s0001", "s0002", "p0000", "p0001", "p0002", "one"});
    b.tm.BeginBatch();
    const int s = b.tm.Request("s#2", 0, 0);
    const int p = b.tm.Request("p#f2#0.5", 0, 0);
    const int one = b.tm.Request("one", 0, 0);
    ASSERT_EQ(b.tm.EndBatch(1), 1);
    const int s0 = b.tm.GetFrameHandleAt(s, 0), p0 = b.tm.GetFrameHandleAt(p, 0);
    int h0 = 0, h1 = 0;
    float f = -1.0f;

    b.host.clock = 1.25f;  // t = 2.5 frames
    // 1.25 s at 2 frames a second is position 2.5: frame 2, blending halfway into its successor,
    // which wraps round to frame 0.
    EXPECT_EQ(b.tm.GetFrameBlend(s, &h0, &h1, &f), s0 + 2);
    EXPECT_EQ(h0 - s0, 2);
    EXPECT_EQ(h1 - s0, 0);
    EXPECT_FLOAT_EQ(f, 0.5f);
    // Phase and ping-pong do not apply to the blend.
    b.tm.GetFrameBlend(p, &h0, &h1, &f);
    EXPECT_EQ(h0 - p0, 2);
    EXPECT_EQ(h1 - p0, 0);
    b.tm.GetFrameBlend(one, &h0, &h1, &f);
    EXPECT_EQ(h0, b.tm.GetFrameHandleAt(one, 0));
    EXPECT_EQ(h1, h0);
    EXPECT_EQ(f, 0.0f);

    // Here t runs over the whole sequence, so the position is t * 3, and the ends clamp instead of
    // wrapping. 0.9 gives 2.7: frame 2 on both sides, with 0.7 left over. -0.5 gives -1.5, which
    // truncates to -1: the frame is clamped to 0, but the fraction stays -0.5.
    struct At {
        float t;
        int i0, i1;
        float fraction;
    } cases[] = {{0.0f, 0, 1, 0.0f}, {0.5f, 1, 2, 0.5f}, {0.9f, 2, 2, 0.7f}, {1.0f, 2, 2, 0.0f}, {-0.5f, 0, 1, -0.5f}};
    for (const At& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(b.tm.GetFrameAt(s, c.t, &h0, &h1, &f) - s0, c.i0);
        EXPECT_EQ(h1 - s0, c.i1);
        // A tolerance is needed because 0.9 is not exact as a float and taking off the whole part
        // enlarges the relative error.
        EXPECT_NEAR(f, c.fraction, 1e-5);
    }
    b.tm.GetFrameAt(one, 0.75f, &h0, &h1, &f);
    EXPECT_EQ(h0, b.tm.GetFrameHandleAt(one, 0));
    EXPECT_EQ(h1, h0);
}

struct ProgressLog : YLoadProgress {
    std::vector<std::pair<std::string, float>> reports;
    // Zero-based number of the report that answers 0 and so stops the load; -1 matches no report.
    int abortAt = -1;
    int Report(const char* text, float fraction) override
    {
        // The report is stored before the comparison, so the one that aborts is in the log too.
        reports.push_back({text, fraction});
        return int(reports.size()) - 1 == abortAt ? 0 : 1;
    }
};

TEST(TextureManager, ProgressIsReportedEveryFourthRequestOrAlwaysOnAScreen)
{
    for (bool screen : {false, true}) {
        SCOPED_TRACE(screen);
        Bench b;
        b.Know({"t0", "t1", "t2", "t3", "t4"});
        ProgressLog log;
        b.tm.SetProgressCallback(&log);
        b.host.screen = screen;
        b.tm.BeginBatch();
        for (const char* n : {"t0", "t1", "t2", "t3", "t4"})
            b.tm.Request(n, 0, 0);
        EXPECT_EQ(b.tm.EndBatch(1), 1);
        // Request 0 (the placeholder) has no name and reports nothing; k counts from it.
        std::vector<std::pair<std::string, float>> want;
        // The fraction is k / 5 for the six requests 0 to 5. Without a screen only each k
        // divisible by 4 is reported, which leaves k = 4, "t3", at 0.8.
        if (screen)
            want = {{"texture: t0", 0.2f},
                    {"texture: t1", 0.4f},
                    {"texture: t2", 0.6f},
                    {"texture: t3", 0.8f},
                    {"texture: t4", 1.0f}};
        else
            want = {{"texture: t3", 0.8f}};
        // A load that runs to its end closes with one more report, whose fraction of -1 lies
        // outside the normal 0 to 1 range.
        want.push_back({"Everyting loaded", -1.0f});
        ASSERT_EQ(log.reports.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(log.reports[i].first, want[i].first);
            EXPECT_FLOAT_EQ(log.reports[i].second, want[i].second);
        }
    }
}

TEST(TextureManager, AbortStopsTheLoadAndKeepsTheIds)
{
    Bench b;
    b.Know({"t0", "t1", "t2"});
    ProgressLog log;
    log.abortAt = 1;
    b.host.screen = true;
    b.tm.SetProgressCallback(&log);
    b.tm.BeginBatch();
    const int t0 = b.tm.Request("t0", 0, 0);
    // The comma operator requests "t1" first and keeps only the id of "t2", so the load order is
    // t0, t1, t2.
    const int t2 = (b.tm.Request("t1", 0, 0), b.tm.Request("t2", 0, 0));
    EXPECT_EQ(b.tm.EndBatch(1), 0);
    ASSERT_EQ(log.reports.size(), 2u);          // no final report
    // Progress is reported before a texture is built, so refusing the report for "t1" leaves both
    // "t1" and "t2" without one.
    EXPECT_EQ(b.host.rend.created.size(), 2u);  // the placeholder and t0
    EXPECT_NE(b.host.rend.Find(b.tm.GetFrameHandleAt(t0, 0)), nullptr);
    EXPECT_EQ(b.host.rend.Find(b.tm.GetFrameHandleAt(t2, 0)), nullptr);
    // Handles are allocated for the whole batch before any texture is built, and an aborted load
    // still counts all four requests as loaded. "t2" therefore has a handle with no texture behind
    // it.
    EXPECT_EQ(b.tm.LoadedRequests(), 4);
    EXPECT_EQ(b.tm.AllocatedHandles(), 4);
}

TEST(TextureManager, SingleRequestBatchReportsAFraction)
{
    Bench b;
    b.Know({"t0"});
    ProgressLog log;
    b.tm.SetProgressCallback(&log);
    b.tm.BeginBatch();
    EXPECT_EQ(b.tm.EndBatch(1), 1);  // the placeholder alone: nothing named
    b.tm.BeginBatch();
    b.tm.Request("t0", 0, 0);
    EXPECT_EQ(b.tm.EndBatch(1), 1);
    // The first batch adds only its closing report; the second adds "t0" and another closing
    // report.
    ASSERT_EQ(log.reports.size(), 3u);
    EXPECT_EQ(log.reports[1].first, "texture: t0");
    // The range of a single request is the smallest the fraction can be computed over. Comparisons
    // with NaN fail, so these two checks also catch a 0 / 0.
    EXPECT_GE(log.reports[1].second, 0.0f);
    EXPECT_LE(log.reports[1].second, 1.0f);
}

TEST(TextureManager, ReleaseAllDeletesEveryTextureAndStartsOver)
{
    Bench b;
    b.Know({"a", "s0000", "s0001"});
    b.tm.BeginBatch();
    b.tm.Request("a", 0, 0);
    b.tm.Request("s#3", 0, 0);
    ASSERT_EQ(b.tm.EndBatch(1), 1);
    b.tm.BeginBatch();  // left open: ReleaseAll resets the depth too
    b.tm.ReleaseAll();
    // Deleted in handle order: the placeholder, "a", then both frames of "s".
    EXPECT_EQ(b.host.rend.deleted, std::vector<int>({1000, 1001, 1002, 1003}));
    EXPECT_EQ(b.tm.RequestCount(), 0);
    EXPECT_EQ(b.tm.FrameSlotCount(), 0);
    EXPECT_EQ(b.tm.BatchDepth(), 0);
    EXPECT_EQ(b.tm.AllocatedHandles(), 0);
    // The known names survive a release; only their link to a request is cleared, so they can be
    // requested again without a new scan.
    EXPECT_EQ(b.tm.GetRecord(b.tm.FindTexture("s0001"))->request, -1);
    b.tm.BeginBatch();
    EXPECT_EQ(b.tm.RequestCount(), 1);  // a new placeholder request 0
    EXPECT_EQ(b.tm.Request("s#3", 0, 0), 1);
}

TEST(TextureManager, ReadSettingsRebuildsEveryRequestAtTheNextLoad)
{
    Bench b;
    b.Know({"a"});
    b.tm.BeginBatch();
    const int a = b.tm.Request("a", 0, 0);
    ASSERT_EQ(b.tm.EndBatch(1), 1);
    b.tm.ReadSettings();
    b.tm.BeginBatch();
    EXPECT_EQ(b.tm.RequestCount(), 3);  // a further placeholder at the end
    EXPECT_EQ(b.tm.Request("a", 0, 0), a);
    ASSERT_EQ(b.tm.EndBatch(1), 1);
    // The second load covers all three requests: the old placeholder, "a" and the further
    // placeholder.
    EXPECT_EQ(b.host.rend.allocCounts, std::vector<int>({2, 3}));
    // "a" keeps its id but gets a new handle: 1000 and 1001 went to the first load, so the second
    // hands out 1002 to 1004.
    EXPECT_EQ(b.tm.GetFrameHandleAt(a, 0), 1003);
}

TEST(TextureManager, BatchWithoutRendererCreatesNothing)
{
    Bench b;
    b.Know({"a"});
    b.host.hasRenderer = false;
    b.tm.BeginBatch();
    const int a = b.tm.Request("a", 0, 0);
    // The load reports success without a renderer; callers notice only by the handle, which is -1.
    EXPECT_EQ(b.tm.EndBatch(1), 1);
    EXPECT_EQ(b.tm.GetFrameHandleAt(a, 0), -1);
    b.tm.ReleaseAll();
    EXPECT_TRUE(b.host.rend.deleted.empty());
}

TEST(TextureManager, SourceImageReplacesOnlyWhenMoreThan20SecondsNewer)
{
    Bench b;
    b.tm.AddTextureFile("a.tga", -1, "wall", 1000);
    // Exactly 20 seconds newer is not enough, so the first file stays and the 3 passed here is not
    // taken over either. At 1021 the difference is 21, and path, time and request are all
    // replaced.
    b.tm.AddTextureFile("b.tga", 3, "WALL", 1020);
    EXPECT_EQ(b.tm.GetRecord(0)->sourcePath, "a.tga");
    EXPECT_EQ(b.tm.GetRecord(0)->time, 1000u);
    b.tm.AddTextureFile("c.tga", 3, "wall", 1021);
    EXPECT_EQ(b.tm.RecordCount(), 1);
    EXPECT_EQ(b.tm.GetRecord(0)->sourcePath, "c.tga");
    EXPECT_EQ(b.tm.GetRecord(0)->time, 1021u);
    EXPECT_EQ(b.tm.GetRecord(0)->request, 3);
    EXPECT_EQ(b.tm.GetRecord(0)->dbEntry, -1);
    // No overflow near the end of the clock.
    b.tm.AddTextureFile("d.tga", -1, "late", 0xFFFFFFF0u);
    // Only 15 seconds newer. In 32 bits 0xFFFFFFF0 + 20 wraps to 4, so a comparison against that
    // sum would replace the record wrongly.
    b.tm.AddTextureFile("e.tga", -1, "late", 0xFFFFFFFFu);
    EXPECT_EQ(b.tm.GetRecord(1)->sourcePath, "d.tga");
}

TEST(TextureManager, DetailSizeLines)
{
    Bench b;
    // A leading '*' sets noCompression. One number sets both width and height, missing numbers
    // stay -1, and a later line for the same name wins. Blank lines and a lone '*' add no entry,
    // and a carriage return at the end is ignored.
    b.host.dir.Write("list.ds1", "*ground 256\n"
                                 "track\n"
                                 "wide 64 32\n"
                                 "full 1 2 3\n"
                                 "\n"
                                 "   \n"
                                 "twice 10\n"
                                 "twice 20 30\r\n"
                                 "*\n");
    b.tm.ReadDetailSizeFile(1, b.host.dir.File("list.ds1").c_str());
    // A list that is not there must be passed over without disturbing the entries already read for
    // level 1.
    b.tm.ReadDetailSizeFile(2, b.host.dir.File("missing.ds2").c_str());
    struct Case {
        const char* name;
        int w, h, third, noCompression;
    } cases[] = {{"ground", 256, 256, -1, 1},
                 {"TRACK", -1, -1, -1, 0},
                 {"wide", 64, 32, -1, 0},
                 {"full", 1, 2, 3, 0},
                 {"twice", 20, 30, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const YDetailSize* d = b.tm.FindDetailSize(1, c.name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->maxWidth, c.w);
        EXPECT_EQ(d->maxHeight, c.h);
        EXPECT_EQ(d->third, c.third);
        EXPECT_EQ(d->noCompression, c.noCompression);
    }
    EXPECT_EQ(b.tm.FindDetailSize(0, "ground"), nullptr);
    EXPECT_EQ(b.tm.FindDetailSize(1, "*"), nullptr);
    EXPECT_EQ(b.tm.FindDetailSize(3, "ground"), nullptr);
}

TEST(TextureManager, ScanRegistersImagesAndDetailListsOfTheFolder)
{
    Bench b;
    TempDir& d = b.host.dir;
    // "/text" comes first because the other folders are made inside it.
    for (const char* sub : {"/text", "/text/cars", "/text/Temp", "/text/.svn"})
        plat::MakeDir(d.Path() + sub);
    // The files hold a single letter, so registration has to go by name and extension, not by the
    // image data.
    d.Write("text/wall.tga", "x");
    d.Write("text/cars/paint.BMP", "x");
    d.Write("text/logo.jpeg", "x");
    d.Write("text/notes.txt", "x");
    // Folders named Temp and .svn are skipped, so these two must not turn up although their
    // extension is a known one.
    d.Write("text/Temp/old.tga", "x");
    d.Write("text/.svn/base.tga", "x");
    // The digit of the extension is the level the sizes are stored under, here 0; the case of the
    // extension does not matter.
    d.Write("text/low.DS0", "wall 16\n");
    d.Write("text/high.ds2x", "x");  // an image name to the scanner, not a list
    b.tm.ScanTextureFolder();
    for (const char* n : {"wall", "paint", "logo", "high"})
        EXPECT_GE(b.tm.FindTexture(n), 0) << n;
    for (const char* n : {"notes", "old", "base", "low"})
        EXPECT_LT(b.tm.FindTexture(n), 0) << n;
    const YTextureRecord* wall = b.tm.GetRecord(b.tm.FindTexture("wall"));
    EXPECT_NE(wall->sourcePath.find("wall.tga"), std::string::npos);
    EXPECT_GT(wall->time, 0u);
    ASSERT_NE(b.tm.FindDetailSize(0, "wall"), nullptr);
    EXPECT_EQ(b.tm.FindDetailSize(0, "wall")->maxWidth, 16);

    // A second scan starts from nothing.
    d.Write("text/wall.tga", "y");
    std::remove(d.File("text/logo.jpeg").c_str());
    b.tm.ScanTextureFolder();
    EXPECT_LT(b.tm.FindTexture("logo"), 0);
    // wall, paint and high remain; a scan that only added to the old records would still hold
    // logo.
    EXPECT_EQ(b.tm.RecordCount(), 3);
}

TEST(TextureManager, ScanUsesTheConfiguredFolder)
{
    Bench b;
    plat::MakeDir(b.host.dir.Path() + "/art");
    b.host.dir.Write("art/rock.pcx", "x");
    // The setting differs from the folder made above in case, separators and a trailing backslash,
    // and $(dir) has to resolve to the bench's folder for "rock" to be found.
    b.host.rendHost.config.SetString("path", "Textures", "$(dir)\\ART\\");
    b.tm.ScanTextureFolder();
    EXPECT_GE(b.tm.FindTexture("rock"), 0);
}

}  // namespace
