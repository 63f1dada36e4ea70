// The level's glows, lens flares and name tags through the frame render and
// a recording renderer: which flare requests survive a frame, where their
// elements are drawn and in what colour, the sun's request, the two glow
// passes, and the name tags of a stand-in race of five cars.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "scene/YLevel.h"
#include "scene/YNameTags.h"
#include "tests/scene/FrameTestKit.h"
#include "tests/scene/SceneTestKit.h"

namespace {

// Tolerance for drawn positions; FlareQuads also uses it to recognise the flare depth.
constexpr float kEps = 1e-4f;

/// The tests' camera: at the origin looking along -z, so view space is
/// world space.
YMatrix34 Identity()
{
    YMatrix34 m;
    m.SetIdentity();
    return m;
}

/// A stand-in race: its cars and the tags drawn, with the text measured as
/// 10 units a character by 12.
class TagStandIn : public YNameTagSource {
public:
    // One tag as it reached the source; the text is copied, and the order in the list is the draw
    // order.
    struct Drawn {
        std::string text;
        float x, y;
        uint8_t colour[4];
    };
    bool NetworkRace() override { return network; }
    int TagCars(YView*, YNameTagCar* out, int max) override
    {
        int n = 0;
        // Fills at most max places and keeps the order of cars, so a car's index here is also its
        // index in the view's tag arrays and in the choice of colour.
        for (; n < max && n < static_cast<int>(cars.size()); ++n)
            out[n] = cars[static_cast<size_t>(n)];
        return n;
    }
    // Counted separately so that a test can check that each begin was matched by an end, even when
    // no tag was drawn between them.
    void BeginTags() override { ++begun; }
    void EndTags() override { ++ended; }
    void MeasureTag(const char* text, int32_t* w, int32_t* h) override
    {
        *w = 10 * static_cast<int32_t>(std::strlen(text));
        *h = 12;
    }
    void DrawTag(const char* text, float x, float y, const uint8_t c[4]) override
    {
        drawn.push_back({text, x, y, {c[0], c[1], c[2], c[3]}});
    }

    bool network = true;
    std::vector<YNameTagCar> cars;
    std::vector<Drawn> drawn;
    int begun = 0, ended = 0;
};

// Adds to the frame host what flares and tags ask for: the sun, the fog density and the tag
// source, which is null unless a test sets one.
class FlareHost : public FrameHost {
public:
    bool SunDirection(float out[3]) override
    {
        // The direction is written even when there is no sun, so in that case the return value
        // alone must hold the request back.
        for (int k = 0; k < 3; ++k)
            out[k] = sun[k];
        return sunOn;
    }
    float FogDensityParam() override { return fogDensity; }
    YNameTagSource* NameTags() override { return tags; }

    bool sunOn = false;
    float sun[3] = {0.0f, 0.0f, 1.0f};
    float fogDensity = 1.0f;
    YNameTagSource* tags = nullptr;
};

/// A light that requests its flares and glows while it is drawn; view space
/// is world space for the tests' camera.
class LightsVisual : public YObject {
public:
    // The member order matters: MakeFlare fills this by position.
    struct Flare {
        int key;
        int kind;
        float pos[3];
        float intensity;
        float colour[3];
        float scale;
    };
    explicit LightsVisual(YSceneHost* host) : YObject(host) { SetCube(1.0f); }
    int Draw(YView* view, YSceneNode*) override
    {
        // Being drawn without asking for anything is how a test lets a flare go without its
        // refresh.
        if (!on)
            return 1;
        // The position is passed twice, once for each space AddFlare takes, which is right only
        // while the camera matrix is the identity.
        for (const Flare& f : flares)
            view->AddFlare(f.pos[0], f.pos[1], f.pos[2], f.pos[0], f.pos[1], f.pos[2], f.key, f.kind, f.intensity,
                           f.colour[0], f.colour[1], f.colour[2], f.scale, skip);
        for (const YViewGlow& g : glows)
            view->AddGlow(g.position, g.red, g.green, g.blue, g.size, g.pass, g.alpha);
        return 1;
    }
    void SetCube(float h)
    {
        box.min[0] = box.min[1] = box.min[2] = -h;
        box.max[0] = box.max[1] = box.max[2] = h;
    }

    bool on = true;
    std::vector<Flare> flares;
    std::vector<YViewGlow> glows;
    // Node whose subtree the sight test passes over; null skips nothing.
    YSceneNode* skip = nullptr;
};

/// Stops every segment that reaches its node's sphere; a one-sided blocker
/// (as mesh faces are) only those running toward +z.
class Blocker : public YObject {
public:
    explicit Blocker(YSceneHost* host, bool oneSided = false) : YObject(host), m_oneSided(oneSided)
    {
        box.min[0] = box.min[1] = box.min[2] = -1.0f;
        box.max[0] = box.max[1] = box.max[2] = 1.0f;
    }
    // True lets the segment through. A one-sided blocker lets a segment from the camera to a flare
    // at z = -10 pass, as it runs toward -z, but stops the one coming back.
    bool QuerySegment(YSceneNode*, YSegment& q) override { return m_oneSided && !(q.end[2] > q.start[2]); }

private:
    bool m_oneSided;
};

// A level with one view at the origin and one light node in front of it. Tests fill the light's
// requests, render a frame, and read the view's flare list and the recorded primitives.
class LevelFlaresTest : public ::testing::Test {
protected:
    LevelFlaresTest() : rend(&rendHost), pool(&host, &registry), level(&host)
    {
        host.renderer = &rend;
        host.Attach(pool);
        level.SetPool(&pool);
        // The host and the level must share the same visible and hidden lists.
        host.links.visible = &level.VisibleList();
        host.links.hidden = &level.HiddenList();
        // With this setting at 0 neither flares nor glows are drawn, so nearly all tests here
        // depend on it.
        host.settings.lens = 1;
        host.clock = 1.0f;
        rendHost.hasEnvironment = false;
        level.LoadLensFlares();
        view = level.CreateView(nullptr);
        view->SetViewport(0, 0, 100, 100);
        view->SetCameraMatrix(Identity());
        lights = new LightsVisual(&host);
        // The light sits in view at z = -3, since its requests are made only when the walk draws
        // it.
        lightsNode = Place(lights, 0.0f, 0.0f, -3.0f, 0.5f);
    }
    // Closes the level in the destructor's body, while the pool, registry and host it works with
    // still exist.
    ~LevelFlaresTest() override { level.Close(); }

    YSceneNode* Place(YObject* visual, float x, float y, float z, float radius)
    {
        YSceneNode* n = pool.Alloc(false);
        n->SetVisual(visual);
        // Position and radius are set before the node enters the level.
        PlaceNode(*n, x, y, z, radius);
        level.AddNode(n, false);
        return n;
    }
    /// One frame at the clock's time.
    void Frame(float clock)
    {
        // The clock must be set before rendering because a kept flare is stamped with it; the log
        // is emptied so that it holds this frame alone.
        host.clock = clock;
        rend.Forget();
        level.Render();
    }
    int ActiveFlares() const
    {
        int n = 0;
        for (YFlareRequest* r = view->flareHead; r; r = r->next)
            ++n;
        return n;
    }
    /// The flare pass's quads: the primitives drawn at the flare depth.
    std::vector<const RecPrimitive*> FlareQuads() const
    {
        // Flare quads are told from other primitives by their four corners at z = -2.2. The
        // pointers lead into the recorder's list and hold only until the next frame.
        std::vector<const RecPrimitive*> out;
        for (const RecPrimitive& p : rend.prims)
            if (p.vertices.size() == 4 && std::fabs(p.vertices[0].z + 2.2f) < kEps)
                out.push_back(&p);
        return out;
    }
    /// Centre and half size of a square quad drawn by DrawPassQuadA.
    static void Square(const RecPrimitive& p, float& cx, float& cy, float& half)
    {
        // Corners 0 and 2 are diagonal, with corner 0 at the larger x, so half comes out positive.
        cx = 0.5f * (p.vertices[0].x + p.vertices[2].x);
        cy = 0.5f * (p.vertices[0].y + p.vertices[2].y);
        half = 0.5f * (p.vertices[0].x - p.vertices[2].x);
    }

    // The declaration order counts: the renderer is built from rendHost, the pool from the host
    // and registry, and the level from the host.
    TestHost rendHost;
    FrameRend rend;
    FlareHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YLevel level;
    YView* view = nullptr;
    LightsVisual* lights = nullptr;
    YSceneNode* lightsNode = nullptr;
};

const float kWhite[3] = {1.0f, 1.0f, 1.0f};

LightsVisual::Flare MakeFlare(int key, int kind, float x, float y, float z, float intensity = 1.0f,
                              const float colour[3] = kWhite, float scale = 1.0f)
{
    return {key, kind, {x, y, z}, intensity, {colour[0], colour[1], colour[2]}, scale};
}

}  // namespace

// Puts one request through one frame for each reason to keep or drop it. The strength limit lies
// between 0.03 and 0.032. A kept flare must be in the view's list and also leave its single quad.
TEST_F(LevelFlaresTest, AFlareStaysOnlyWhileStrongInFrontInSightAndRefreshed)
{
    struct Case {
        const char* name;
        LightsVisual::Flare flare;
        bool blocked;       ///< a blocker between the camera and the flare
        bool skipsBlocker;  ///< the request passes over the blocker's subtree
        bool kept;
        bool oneSided = false;
    };
    const Case cases[] = {
        {"clear", MakeFlare(1, 2, 0, 0, -10), false, false, true},
        {"weak", MakeFlare(1, 2, 0, 0, -10, 0.03f), false, false, false},
        {"strong enough", MakeFlare(1, 2, 0, 0, -10, 0.032f), false, false, true},
        {"behind the camera", MakeFlare(1, 2, 0, 0, 10), false, false, false},
        {"hidden", MakeFlare(1, 2, 0, 0, -10), true, false, false},
        {"passes over its own node", MakeFlare(1, 2, 0, 0, -10), true, true, true},
        {"a kind without a table", MakeFlare(1, 9, 0, 0, -10), false, false, false},
        {"beside the blocker", MakeFlare(1, 2, 5, 0, -10), true, false, true},
        {"hidden on the way back only", MakeFlare(1, 2, 0, 0, -10), true, false, false, true},
    };
    // Each case builds its own host, pool and level, so no request or blocker carries over to the
    // next.
    for (const Case& c : cases) {
        TestHost rh;
        rh.hasEnvironment = false;
        FrameRend r(&rh);
        FlareHost h;
        h.renderer = &r;
        h.settings.lens = 1;
        h.clock = 4.0f;
        YNodeRegistry reg;
        YNodePool p(&h, &reg);
        h.Attach(p);
        YLevel lv(&h);
        lv.SetPool(&p);
        h.links.visible = &lv.VisibleList();
        h.links.hidden = &lv.HiddenList();
        lv.LoadLensFlares();
        YView* v = lv.CreateView(nullptr);
        v->SetViewport(0, 0, 100, 100);
        v->SetCameraMatrix(Identity());
        auto* l = new LightsVisual(&h);
        l->flares.push_back(c.flare);
        YSceneNode* ln = p.Alloc(false);
        ln->SetVisual(l);
        PlaceNode(*ln, 0.0f, 0.0f, -3.0f, 0.5f);
        lv.AddNode(ln, false);
        if (c.blocked) {
            YSceneNode* b = p.Alloc(false);
            b->SetVisual(new Blocker(&h, c.oneSided));
            // The blocker stands between the light at -3 and the flare at -10. The line to the
            // flare at x = 5 passes depth -6 at x = 3, well clear of the radius of 1.
            PlaceNode(*b, 0.0f, 0.0f, -6.0f, 1.0f);
            lv.AddNode(b, false);
            if (c.skipsBlocker)
                l->skip = b;
        }
        lv.Render();
        int n = 0;
        for (YFlareRequest* f = v->flareHead; f; f = f->next)
            ++n;
        EXPECT_EQ(n, c.kept ? 1 : 0) << c.name;
        if (c.kept && v->flareHead) {
            // The request carries the time of the frame in which it was last shown.
            EXPECT_EQ(v->flareHead->shown, 4.0f) << c.name;
        }
        int quads = 0;
        for (const RecPrimitive& q : r.prims)
            quads += q.vertices.size() == 4 && std::fabs(q.vertices[0].z + 2.2f) < kEps;
        EXPECT_EQ(quads, c.kept ? 1 : 0) << c.name << ": table 2 has one element";
        lv.Close();
    }
}

TEST_F(LevelFlaresTest, AFlareNotRefreshedOrHiddenGoesAtOnceAndReturnsOnlyWhenRequestedAgain)
{
    lights->flares.push_back(MakeFlare(7, 2, 0, 0, -10));
    Frame(1.0f);
    ASSERT_EQ(ActiveFlares(), 1);
    // The light is still drawn but asks for nothing, so the flare of the previous frame has to go
    // within this one.
    lights->on = false;  // not requested in this frame
    Frame(1.1f);
    EXPECT_EQ(ActiveFlares(), 0);
    EXPECT_TRUE(FlareQuads().empty());

    lights->on = true;
    YSceneNode* wall = Place(new Blocker(&host), 0.0f, 0.0f, -6.0f, 1.0f);
    Frame(1.2f);
    EXPECT_EQ(ActiveFlares(), 0) << "hidden";
    // Now the way is clear but nobody asks: a request dropped for being hidden must not come back
    // by itself. It returns at 1.4, when the light asks again.
    wall->flags |= YSceneNode::kHidden;  // the view clears; the request is gone
    lights->on = false;
    Frame(1.3f);
    EXPECT_EQ(ActiveFlares(), 0);
    lights->on = true;
    Frame(1.4f);
    EXPECT_EQ(ActiveFlares(), 1);
    EXPECT_EQ(FlareQuads().size(), 1u);
}

TEST_F(LevelFlaresTest, TheSunsElementsLieOnTheLineThroughTheScreenCentre)
{
    // Table 0, the sun's: ten elements, each as strong as the request.
    lights->flares.push_back(MakeFlare(3, 0, 2.0f, 1.0f, -10.0f, 0.5f, kWhite, 2.0f));
    Frame(1.0f);
    const auto quads = FlareQuads();
    const YFlareTable& table = *level.LensFlares().Table(0);
    ASSERT_EQ(quads.size(), static_cast<size_t>(table.count));
    // The flare's centre projected to depth 2.2: (2, 1, -10) becomes (0.44, 0.22). An element at
    // position 0 sits at the screen centre, one at 1 on the flare itself, and a negative one
    // beyond the centre.
    const float line[2] = {2.0f * 0.22f, 1.0f * 0.22f};  // (x, y) x -2.2 / z
    // q is 2 x the root of 0.75, about 1.732, so an element of size 0.1 gets a half side of about
    // 0.346.
    const float q = 2.0f * std::sqrt(75.0f * 0.01f);
    for (int i = 0; i < table.count; ++i) {
        const YFlareElement& e = table.elements[static_cast<size_t>(i)];
        float cx, cy, half;
        Square(*quads[static_cast<size_t>(i)], cx, cy, half);
        EXPECT_NEAR(cx, e.position * line[0], kEps) << i;
        EXPECT_NEAR(cy, e.position * line[1], kEps) << i;
        EXPECT_NEAR(half, 2.0f * e.size * q, kEps) << i;
        // Colour x strength, opacity = strength (0.5).
        const uint32_t c = quads[static_cast<size_t>(i)]->vertices[0].color;
        // Alpha is the top byte: 0.5 x 255 = 127.5, rounded to 128. Rounding to a byte shifts a
        // channel by at most 0.002, which the 0.003 below allows for.
        EXPECT_EQ(c >> 24, 128u) << i;
        EXPECT_NEAR(((c >> 16) & 0xFF) / 255.0f, e.color[0] * 0.5f, 0.003f) << i;
        EXPECT_NEAR((c & 0xFF) / 255.0f, e.color[2] * 0.5f, 0.003f) << i;
    }
}

TEST_F(LevelFlaresTest, AColourBrighterThanOneKeepsItsHueAtOne)
{
    // Table 4's third element has opacity 1000.
    const float amber[3] = {1.0f, 0.5f, 0.25f};
    lights->flares.push_back(MakeFlare(3, 4, 0.0f, 0.0f, -10.0f, 1.0f, amber));
    Frame(1.0f);
    const auto quads = FlareQuads();
    ASSERT_EQ(quads.size(), 5u);
    // Amber times 1000 is divided by its largest channel, which gives amber again; cutting each
    // channel at 1 would have made it white.
    EXPECT_EQ(quads[2]->vertices[0].color, YRend::PackColor(1.0f, 0.5f, 0.25f, 1.0f));
    // The first (opacity 1, colour at most 1) is not scaled up.
    EXPECT_EQ(quads[0]->vertices[0].color, YRend::PackColor(1.0f, 0.5f, 0.25f, 1.0f));
    // 2.5 x amber is (2.5, 1.25, 0.625); scaled by its largest channel it becomes (1, 0.5, 0.25).
    EXPECT_EQ(quads[4]->vertices[0].color, YRend::PackColor(1.0f, 0.5f, 0.25f, 1.0f)) << "2.5 x amber, cut at 1";
}

TEST_F(LevelFlaresTest, RequestsOfOneTableShareEachElementsTexture)
{
    // Table 3: three elements with textures 11, 12, 13 (frame handles x 100).
    YFlareTable& t3 = *level.LensFlares().MutableTable(3);
    for (int i = 0; i < t3.count; ++i)
        t3.elements[static_cast<size_t>(i)].texture = 11 + i;
    lights->flares.push_back(MakeFlare(1, 3, -1.0f, 0.0f, -10.0f));
    lights->flares.push_back(MakeFlare(2, 3, 1.0f, 0.0f, -10.0f));
    Frame(1.0f);
    const auto quads = FlareQuads();
    ASSERT_EQ(quads.size(), 6u);
    for (size_t i = 0; i < quads.size(); ++i) {
        // Quads come element by element, with both requests inside each: quads 0 and 1 use 1100, 2
        // and 3 use 1200, 4 and 5 use 1300.
        EXPECT_EQ(quads[i]->texture, static_cast<int>(1100 + 100 * (i / 2))) << i;
        float cx, cy, half;
        Square(*quads[i], cx, cy, half);
        // Newest request first: key 2 on the right.
        EXPECT_EQ(cx > 0.0f, i % 2 == 0) << i;
    }
    int binds = 0;
    // One bind for each element rather than for each quad: three, not six. The range leaves out
    // textures bound by other parts of the frame.
    for (const RecCall& c : rend.Calls("BindTexture"))
        binds += c.args[0] >= 1100 && c.args[0] <= 1300;
    EXPECT_EQ(binds, 3);
}

TEST_F(LevelFlaresTest, TheSunsRequestOnlyInFrontAndWithoutTint)
{
    struct Case {
        const char* name;
        bool on;
        float sun[3];
        float tint;
        bool requested;
    };
    // The slanted directions have length 1: 0.5 + 0.5.
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {"ahead and up", true, {0.0f, s, -s}, 0.0f, true},
        {"straight ahead", true, {0.0f, 0.0f, -1.0f}, 0.0f, true},
        {"behind", true, {0.0f, s, s}, 0.0f, false},
        {"in the eye's plane", true, {1.0f, 0.0f, 0.0f}, 0.0f, false},
        {"tinted by a flash", true, {0.0f, 0.0f, -1.0f}, 0.3f, false},
        {"no sun", false, {0.0f, 0.0f, -1.0f}, 0.0f, false},
    };
    // With the light silent, a flare found in the list can only be the sun's.
    lights->on = false;
    level.ownId = 77;
    for (const Case& c : cases) {
        // Empties the view's list, so that a request from the case before cannot be taken for this
        // one's.
        view->InitFlares();
        host.sunOn = c.on;
        for (int k = 0; k < 3; ++k)
            host.sun[k] = c.sun[k];
        host.settings.tint = c.tint;
        Frame(2.0f);
        ASSERT_EQ(ActiveFlares(), c.requested ? 1 : 0) << c.name;
        if (!c.requested)
            continue;
        const YFlareRequest& r = *view->flareHead;
        EXPECT_EQ(r.key, 77) << c.name;
        EXPECT_EQ(r.kind, 0) << c.name;
        // The square root by the bits estimate: within 1 %.
        EXPECT_NEAR(r.intensity, std::sqrt(-c.sun[2]), 0.01f) << c.name;
        // The sun is placed 10000 units out along its direction, so 45 degrees up puts it at y =
        // 7071.
        EXPECT_NEAR(r.position[1], c.sun[1] * 10000.0f, 0.01f) << c.name;
        EXPECT_NEAR(r.position[2], c.sun[2] * 10000.0f, 0.01f) << c.name;
        EXPECT_EQ(r.scale, 1.0f) << c.name;
        EXPECT_EQ(r.skip, nullptr) << c.name;
        EXPECT_FALSE(FlareQuads().empty()) << c.name;
    }
}

TEST_F(LevelFlaresTest, GlowsOfTheFirstPassAddTheSecondBlendAndAllSitBeforeTheirPoint)
{
    YViewGlow a;
    a.size = 0.5f;
    a.position[0] = 1.0f;
    a.position[1] = 2.0f;
    a.position[2] = -10.0f;
    a.red = a.green = a.blue = a.alpha = 1.0f;
    YViewGlow b = a;
    b.pass = 1;
    b.position[0] = -1.0f;
    // The pass-1 glow is requested first, so the order seen below must come from the passes and
    // not from the requests.
    lights->glows = {b, a, a};
    Frame(1.0f);
    // The trace from the glow pass's blend: two pass-0 squares, blend 3, the
    // pass-1 square.
    std::vector<std::string> t;
    bool inGlows = false;
    for (const std::string& s : rend.Trace()) {
        if (s == "SetBlend 2")
            inGlows = true;
        // Keeps blend changes and finished primitives from the first "SetBlend 2" on, and stops
        // after five so that later state calls do not matter.
        if (inGlows && (s == "EndPrimitive" || s.rfind("SetBlend", 0) == 0))
            t.push_back(s);
        if (t.size() == 5)
            break;
    }
    EXPECT_EQ(t,
              (std::vector<std::string>{"SetBlend 2", "EndPrimitive", "EndPrimitive", "SetBlend 3", "EndPrimitive"}));
    ASSERT_GE(rend.prims.size(), 3u);
    // The three glows are the last primitives of the frame, so the first of them is third from the
    // end.
    const RecPrimitive& first = rend.prims[rend.prims.size() - 3];
    // Pulled toward the eye by its size: depth 9.5, the point's ray scaled.
    EXPECT_NEAR(first.vertices[0].z, -9.5f, kEps);
    // Moving from depth 10 to 9.5 scales the point by 0.95: x 1 becomes 0.95 and y 2 becomes 1.9.
    // The corner lies one size, 0.5, further out.
    EXPECT_NEAR(first.vertices[0].x, 0.95f + 0.5f, kEps);
    EXPECT_NEAR(first.vertices[0].y, 1.9f + 0.5f, kEps);
    EXPECT_NEAR(rend.prims.back().vertices[0].x, -0.95f + 0.5f, kEps) << "the pass-1 glow last";

    host.settings.lens = 0;
    lights->flares.push_back(MakeFlare(1, 2, 0, 0, -10));
    Frame(2.0f);
    EXPECT_TRUE(rend.prims.empty()) << "lens flares off: neither glows nor flares";
}

// ---- Name tags ----------------------------------------------------------------------

namespace {

// Adds a tag source and car nodes to the level. Most tests call DrawNameTags directly, without a
// frame around it, to see the tags by themselves.
class NameTagsTest : public LevelFlaresTest {
protected:
    NameTagsTest()
    {
        host.tags = &tags;
        lights->on = false;
        // Draw does not go through Render, so the view is set up here.
        view->Setup(0);
    }
    YSceneNode* CarNode(float x, float y, float z)
    {
        YSceneNode* n = pool.Alloc(false);
        PlaceNode(*n, x, y, z, 1.0f);
        // Car nodes are not added to the level, so closing it does not reach them. This list frees
        // them, in a destructor that runs while the base fixture's pool still exists.
        owned.push_back(n);
        return n;
    }
    ~NameTagsTest() override
    {
        for (YSceneNode* n : owned)
            pool.Free(n);
    }
    YNameTagCar Car(const char* name, float x, float y, float z)
    {
        YNameTagCar c;
        c.name = name;
        c.node = CarNode(x, y, z);
        return c;
    }
    void Draw(float clock)
    {
        host.clock = clock;
        // Only the drawn tags and the log are reset. The view keeps its seen and unseen times from
        // call to call, which the fading depends on.
        tags.drawn.clear();
        rend.Forget();
        level.DrawNameTags(view);
    }

    TagStandIn tags;
    std::vector<YSceneNode*> owned;
};

}  // namespace

TEST_F(NameTagsTest, OnlyOtherCarsInFrontWithinTheDrawDistanceAndInPlayGetATag)
{
    struct Case {
        const char* name;
        YNameTagCar car;
        bool tagged;
    };
    YNameTagCar own = Car("own", 0, 0, -10);
    own.viewPlayer = true;
    YNameTagCar out = Car("out", 0, 0, -10);
    out.outOfPlay = true;
    YNameTagCar noName = Car("", 0, 0, -10);
    YNameTagCar noNode;
    noNode.name = "nonode";
    // The draw distance is the host's 900, hence the pair at 899 and 901. All cases use car index
    // 0 at the same clock, so the test looks at whether a tag is drawn and not at its opacity.
    const Case cases[] = {
        {"in front", Car("front", 0, 0, -10), true},
        {"at z = 0", Car("eye", 5, 0, 0), false},
        {"behind", Car("back", 0, 0, 5), false},
        {"beyond the draw distance", Car("far", 0, 0, -901), false},
        {"just within it", Car("near far", 0, 0, -899), true},
        {"the view's own car", own, false},
        {"out of play", out, false},
        {"without a name", noName, false},
        {"without a node", noNode, false},
    };
    for (const Case& c : cases) {
        tags.cars = {c.car};
        Draw(5.0f);
        EXPECT_EQ(tags.drawn.size(), c.tagged ? 1u : 0u) << c.name;
        EXPECT_EQ(tags.begun, tags.ended) << c.name;
    }
}

TEST_F(NameTagsTest, TagsAreDrawnFarthestFirstAboveTheCarsInTheirColoursAndTheFifthCarHasNone)
{
    // Eve is the farthest and would be drawn first if the fifth car had a tag. The others are
    // listed out of depth order, so the sort has to do some work.
    tags.cars = {Car("Ann", 4, 1, -60), Car("Bob", -2, 0, -20), Car("Cy", 0, 0, -100), Car("Dee", 1, 1, -45),
                 Car("Eve", 0, 0, -200)};
    // Fog is switched on first, so that finding it off afterwards shows that drawing the tags did
    // it.
    rend.SetRenderState(kStateFog, 1);
    Draw(3.0f);
    ASSERT_EQ(tags.drawn.size(), 4u);
    EXPECT_EQ(tags.drawn[0].text, "Cy");
    EXPECT_EQ(tags.drawn[1].text, "Ann");
    EXPECT_EQ(tags.drawn[2].text, "Dee");
    EXPECT_EQ(tags.drawn[3].text, "Bob");
    EXPECT_EQ(rend.RenderState(kStateFog), 0) << "fog off while tags draw";

    // Ann: beyond 30 units the scale is k; 3 units above the car, centred.
    const float k = 230.8f / std::tan(3.14159265f * 75.0f / 360.0f);
    const float f = k / -60.0f * -2.1f;
    EXPECT_NEAR(view->tagPoint[0][0], 4.0f * f, 1e-3f);
    EXPECT_NEAR(view->tagPoint[0][1], -4.0f * f, 1e-3f);
    EXPECT_NEAR(tags.drawn[1].x, 4.0f * f - 15.0f, 1e-3f);
    EXPECT_NEAR(tags.drawn[1].y, -4.0f * f - 12.0f, 1e-3f);
    // Bob, nearer than 30: scale k / (z / 30 + 2); text one unit wide at
    // depth 2.1 per 1/s.
    const float sb = k / (-20.0f / 30.0f + 2.0f);
    EXPECT_NEAR(view->tagPoint[1][0], -2.0f * (sb / -20.0f * -2.1f), 1e-3f);
    ASSERT_FALSE(rend.loadedMatrices.empty());
    // Bob is drawn last, so the last matrix loaded is his. Its y scale is negative because text
    // coordinates run downward.
    const std::vector<float>& m = rend.loadedMatrices.back();
    EXPECT_NEAR(m[0], 1.0f / sb, 1e-7f);
    EXPECT_NEAR(m[5], -1.0f / sb, 1e-7f);
    EXPECT_NEAR(m[10], 1.0f / sb, 1e-7f);
    EXPECT_NEAR(m[11], -2.1f, 1e-6f);

    // Colours by car index (Cy is index 2, Bob 1), opaque after a second
    // unseen since the start of the clock.
    const uint8_t cy[4] = {0x00, 0xA5, 0xFF, 0xFF};
    const uint8_t bob[4] = {0x00, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(tags.drawn[0].colour, cy, 4), 0);
    EXPECT_EQ(std::memcmp(tags.drawn[3].colour, bob, 4), 0);
}

TEST_F(NameTagsTest, ATagFadesInOverASecondAndOutTowardTheDrawDistance)
{
    YNameTagCar ann = Car("Ann", 0, 0, 10);  // behind the camera first
    tags.cars = {ann};
    Draw(10.0f);
    EXPECT_TRUE(tags.drawn.empty());
    // While a car has no tag, the time is noted for its index; the fade-in counts from there.
    EXPECT_EQ(view->tagUnseen[0], 10.0f);
    PlaceNode(*ann.node, 0, 0, -50, 1.0f);
    struct Step {
        float clock;
        int alpha;
    };
    // Opacity is the seconds since then x 255, truncated and capped: 0.25 gives 63, 0.5 gives 127,
    // and 2 seconds give 255.
    for (const Step s : {Step{10.25f, 63}, Step{10.5f, 127}, Step{12.0f, 255}}) {
        Draw(s.clock);
        ASSERT_EQ(tags.drawn.size(), 1u) << s.clock;
        EXPECT_EQ(tags.drawn[0].colour[3], s.alpha) << s.clock;
        EXPECT_EQ(view->tagSeen[0], s.clock);
    }
    // Past min(ALPHA_DISTANCE, FOG_DENSITY) x the draw distance the tag
    // fades out linearly to the draw distance.
    host.alphaDistance = 0.5f;
    host.fogDensity = 0.8f;
    PlaceNode(*ann.node, 0, 0, -600, 1.0f);
    Draw(13.0f);
    ASSERT_EQ(tags.drawn.size(), 1u);
    EXPECT_EQ(tags.drawn[0].colour[3], static_cast<int>(300.0f / 450.0f * 255.0f));
}

TEST_F(NameTagsTest, TheFrameDrawsTagsOnlyInANetworkRace)
{
    tags.cars = {Car("Ann", 0, 0, -10)};
    // This test goes through a whole frame. Outside a network race the source must not even be
    // asked to begin; in one, the single view begins once.
    tags.network = false;
    Frame(1.0f);
    EXPECT_EQ(tags.begun, 0);
    tags.network = true;
    Frame(2.0f);
    EXPECT_EQ(tags.begun, 1);
    EXPECT_EQ(tags.drawn.size(), 1u);
}
