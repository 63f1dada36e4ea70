/*
 * Builds the graphics screen from the stored settings and the current renderer's abilities, then
 * writes each choice back to the configuration as it is made. Most single changes first turn the
 * quality preset to Custom through ApplyQualityPreset, then store their own value. Gamma,
 * brightness and contrast reach the renderer at once, and a new view distance rebuilds a running
 * race's environment at once. The other settings are passed on by the destructor through the menu
 * host, so closing the screen is part of applying them. During a race, rows such as resolution and
 * driver are left out.
 */
#include "menus/YGraphicsPlane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "menus/YMessageBoxPlane.h"
#include "platform/PlatDisplay.h"
#include "race/YRaceSession.h"
#include "render/YDisplayMode.h"
#include "render/YRend.h"
#include "render/YRendKeys.h"
#include "scene/YLevel.h"
#include "scene/YLightManager.h"
#include "state/YAppKeys.h"
#include "state/YStateHost.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YCheckBox.h"
#include "ui2d/YDialogButton.h"
#include "ui2d/YOptionSelector.h"
#include "ui2d/YSpriteGroup.h"

namespace {

// The screen's own keys; the others are their owners' (the renderer's,
// the display start's, the effects').
constexpr YIntKey kQualityKey{"display", "quality", 2, 0, 3, "graphics preset: 0 low, 1 medium, 2 high, 3 custom"};
// Stored by WriteResolution together with the width and height, which are what Build uses to pick
// the row.
constexpr YIntKey kResKey{"display", "res", 0, 0, 4, "the graphics screen's resolution row"};
// Indexed by renderer type, 0 for OpenGL and 1 for DirectX, the same order as the Driver row and
// RendererOf.
constexpr const char* kAdapterSections[2] = {"rendGL", "rendDX"};
// The sections the screen writes. They become the player's state, saved
// into their twins at exit like the menus' own, so that the choices made
// here survive a restart.
constexpr const char* kOwnSections[] = {"display", "rend",   "rendGL", "rendDX",   "text",
                                        "shadow",  "tracks", "meteo",  "particles"};

// The row and checkbox positions below are in the group's own coordinates. BuildRows scales the
// whole group, so at 0.8 the first column's x of 350 lands at 280.
constexpr const char* kSub = "graphics plane";
constexpr int32_t kRowTop = 220;
constexpr int32_t kRowStep = 67;
constexpr int32_t kColumnStep = 310;
constexpr int32_t kRowLeft = 350;
constexpr int32_t kCheckLeft = 40;
constexpr int32_t kCheckStep = 42;
constexpr int32_t kRowStyle = 8;

const char* T(const char* english) { return menuui::Text(kSub, english); }

YConfig& Cfg() { return yc->config; }

int32_t ClampI(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

int32_t InWindow()
{
    // A negative stored value is read as 0, which FullScreen takes as full screen.
    const int32_t v = Read(Cfg(), appkeys::kDisplayInWindow);
    return v < 0 ? 0 : v;
}

const char* const kQualityNames[4] = {"Low", "Medium", "High", "Custom"};
const char* const kResolutionNames[5] = {"640 x 480", "800 x 600", "1024 x 768", "1280 x 1024", "1600 x 1200"};
// The row order is the reverse of the numeric order: index 0 is 32-bit and index 1 is 16-bit. Code
// that reads or sets this row has to translate.
const char* const kDepthNames[2] = {"32-bit", "16-bit"};
const char* const kDistanceNames[3] = {"Low", "Normal", "High"};
const char* const kParticleNames[4] = {"Disabled", "1", "2", "3"};
// The index runs against the LOD bias: index = 3 - bias, so bias 3 is "Ultra Blurred", 0 is
// "Normal" and -3 is "Ultra Sharp".
const char* const kTextureNames[7] = {"Ultra Blurred", "Very Blurred", "Blurred",    "Normal",
                                      "Sharp",         "Very Sharp",   "Ultra Sharp"};
const char* const kSizeNames[6] = {"32", "64", "128", "256", "512", "1024"};
// The index 0..20 is what gets stored, not the factor shown; index 10 is the neutral 1.00.
// Contrast uses the same list.
const char* const kGammaNames[21] = {"0.50", "0.53", "0.55", "0.59", "0.63", "0.67", "0.71",
                                     "0.77", "0.83", "0.90", "1.00", "1.10", "1.20", "1.30",
                                     "1.40", "1.50", "1.60", "1.70", "1.80", "1.90", "2.00"};
const char* const kBrightnessNames[21] = {"-0.50", "-0.45", "-0.40", "-0.35", "-0.30", "-0.25", "-0.20",
                                          "-0.15", "-0.10", "-0.05", "0.00",  "0.05",  "0.10",  "0.15",
                                          "0.20",  "0.25",  "0.30",  "0.35",  "0.40",  "0.45",  "0.50"};

/// log2(size) - 5: the texture-size row's index (not clamped).
int32_t SizeIndex(int32_t size)
{
    // Counts halvings, so sizes between powers of two round down: 256 takes 8 halvings and gives
    // 3, and 300 gives 3 too. Sizes below 32 give a negative index, which Select clamps to the
    // first row.
    int32_t log = 0;
    while (size > 1) {
        size >>= 1;
        ++log;
    }
    return log - 5;
}

}  // namespace

// Namespace-scope definitions of the class's constexpr members. Before C++17 they are required
// once a member is bound to a reference or has its address taken; from C++17 on they are
// redundant.
constexpr int32_t YGraphicsPlane::kResolutions[kResolutionCount][2];
constexpr YIntKey YGraphicsPlane::kShadowKey;
constexpr YIntKey YGraphicsPlane::kTracksKey;
constexpr YIntKey YGraphicsPlane::kMeteoKey;

// ---------------------------------------------------------------------------
// Rules without a screen

std::string YGraphicsPlane::ShortenAdapterName(std::string name)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // Each pass drops trailing blanks, the last word and the blanks before it, so the name is cut
    // between words. Were the limit 8, "Alpha Beta 200" would become "Alpha Beta" and then
    // "Alpha". A single word that is too long leaves an empty name.
    while (name.size() > kAdapterNameLength) {
        while (!name.empty() && blank(name.back()))
            name.pop_back();
        while (!name.empty() && !blank(name.back()))
            name.pop_back();
        while (!name.empty() && blank(name.back()))
            name.pop_back();
    }
    return name;
}

// An unlisted size gives 0, the same as the first entry, so the row always has something to
// select.
int32_t YGraphicsPlane::ResolutionIndex(int32_t width, int32_t height)
{
    for (int32_t i = 0; i < kResolutionCount; ++i)
        if (kResolutions[i][0] == width && kResolutions[i][1] == height)
            return i;
    return 0;
}

bool YGraphicsPlane::FullScreen() { return InWindow() == 0; }

float YGraphicsPlane::StoredLodBias()
{
    YConfig& c = Cfg();
    YConfigHandle h = c.OpenSection(rendkeys::kLodBias.section, 0);
    // ReadKey leaves the value as text in the config's scratch buffer, which is converted right
    // below before another read can replace it.
    if (!h || c.ReadKey(h, rendkeys::kLodBias.key) != 0)
        return rendkeys::kLodBias.def;
    const float v = static_cast<float>(std::atof(c.Scratch()));
    // Infinity and NaN fall back to the default, because BuildRows casts this value to an integer
    // and neither has one.
    return std::isfinite(v) ? v : rendkeys::kLodBias.def;
}

bool YGraphicsPlane::CanOpen(int32_t width, int32_t height, int32_t bpp)
{
    // A window does not switch the display mode, and an empty mode list gives nothing to test
    // against; in both cases each size is offered.
    if (!FullScreen() || plat::ListDisplayModes().empty())
        return true;
    plat::DisplayMode want;
    want.width = width;
    want.height = height;
    want.bitsPerPixel = bpp;
    return plat::TestDisplayMode(want);
}

void YGraphicsPlane::NearestOpenable(int32_t* resIndex, int32_t* bpp)
{
    const int32_t r0 = ClampI(*resIndex, 0, kResolutionCount - 1);
    // Any depth other than 16 is treated as 32, so the depth handed back is one of the two that
    // the Colordepth row can show.
    const int32_t d0 = *bpp == 16 ? 16 : 32;
    if (CanOpen(kResolutions[r0][0], kResolutions[r0][1], d0)) {
        *resIndex = r0;
        *bpp = d0;
        return;
    }
    // Nearer sizes first; at one distance the smaller size, then the
    // wanted depth.
    for (int32_t dist = 0; dist < kResolutionCount; ++dist) {
        // From 1024 x 768 at 32 bits the order is: the same size at 16, 800 x 600 at 32 and 16,
        // 1280 x 1024 at 32 and 16, then 640 x 480 and 1600 x 1200. When nothing opens, the
        // clamped request is returned.
        for (int32_t sign : {-1, 1}) {
            const int32_t r = r0 + sign * dist;
            // At distance 0 both signs mean the same size, so the second one is skipped.
            if (r < 0 || r >= kResolutionCount || (dist == 0 && sign > 0))
                continue;
            for (int32_t d : {d0, d0 == 16 ? 32 : 16}) {
                if (CanOpen(kResolutions[r][0], kResolutions[r][1], d)) {
                    *resIndex = r;
                    *bpp = d;
                    return;
                }
            }
        }
    }
    *resIndex = r0;
    *bpp = d0;
}

// ---------------------------------------------------------------------------
// Construction

YGraphicsPlane::YGraphicsPlane(YMenuHost* h) : YPlane(h ? h->StateHost() : nullptr), menuHost(h)
{
    // Fixed for the life of the screen. It decides which rows Build creates and whether a change
    // has to reach a running level.
    inRace = h && host && host->IsRaceRunning() && !h->MenuState();
    // Bound before any row exists, so the handlers' writes go to sections that are already tied to
    // the file.
    for (const char* section : kOwnSections)
        Cfg().BindSectionToFile(section);
    Build();
}

YRend* YGraphicsPlane::Current() const { return menuHost ? menuHost->Renderer() : nullptr; }

// When this holds, both RendererOf(0) and RendererOf(1) are non-null, which BuildRows relies on
// when it compares their adapter counts.
bool YGraphicsPlane::BothRenderersHaveAdapters() const
{
    if (!menuHost)
        return false;
    for (int t = 0; t < 2; ++t) {
        YRend* r = menuHost->RendererOf(t);
        if (!r || r->GetAdapterCount() == 0)
            return false;
    }
    return true;
}

// Returns a reference so that callers can assign through it. The level lives in the session's
// roster, not in the configuration; without a menu host a member stands in.
int32_t& YGraphicsPlane::ViewDistanceLevel()
{
    return menuHost ? menuHost->Session().roster.envDetail : viewDistanceWithoutHost;
}

void YGraphicsPlane::Select(YOptionSelector* row, int32_t index)
{
    // A null row is ignored, so a preset can set rows that this screen did not create. The index
    // is clamped to the row's current count, so new options must be set before selecting.
    if (!row || row->count == 0)
        return;
    row->SetSelection(ClampI(index, 0, row->count - 1));
    row->Invalidate();
}

void YGraphicsPlane::SetCheck(YCheckBox* box, int32_t value)
{
    if (!box)
        return;
    box->checked = value != 0;
    box->Invalidate();
}

void YGraphicsPlane::Build()
{
    YWidgetHost* w = WidgetHost();
    YConfig& c = Cfg();
    const YRend* rend = Current();
    const YRendSettings none{};
    const YRendSettings& caps = rend ? rend->Settings() : none;

    // The quality row and the Optimize button above the group.
    const char* qualityNames[4] = {T(kQualityNames[0]), T(kQualityNames[1]), T(kQualityNames[2]), T(kQualityNames[3])};
    quality = new YOptionSelector(w, T("Quality"), kRowStyle, kQuality, 0, 0);
    quality->SetOptions(0, 0, 4, qualityNames, nullptr);
    Select(quality, Read(c, kQualityKey));
    YAnimSpriteItem* qualityItem = AddSpriteItem(quality, 0);
    qualityItem->SetKeyframes(1, 0.0f, 1, YAnimSprite::kLinear);
    YKeyframe* qk = qualityItem->GetKeyframe(0);
    qk->x = 350.0f;
    qk->y = 115.0f;
    qk->scaleX = qk->scaleY = 0.8f;
    qualityItem->Evaluate();
    if (!inRace) {
        YDialogButton* optimize =
            new YDialogButton(w, YRect{0, 0, 200, 30}, menuui::Text("controls plane", "Optimize"), kOptimize, 1);
        optimizeButton = optimize;
        YAnimSpriteItem* item = AddSpriteItem(optimize, 0);
        item->SetKeyframes(1, 0.0f, 1, YAnimSprite::kLinear);
        YKeyframe* k = item->GetKeyframe(0);
        k->x = 560.0f;
        k->y = 115.0f;
        item->Evaluate();
    }

    group = new YSpriteGroup(w);
    // Ties each checkbox member to its caption, stored value and command. Entries that are not
    // present are skipped without advancing y, so the boxes shown stay evenly spaced at 220, 262,
    // 304 and so on.
    const struct {
        YCheckBox** box;
        const char* caption;
        int32_t value;
        uint32_t command;
        bool present;
    } checks[] = {
        {&shadows, "Shadows", Read(c, kShadowKey), kShadows, true},
        {&envMapping, "Env. Mapping", Read(c, rendkeys::kEnv), kEnvMapping, true},
        {&treadmarks, "Treadmark Effects", Read(c, kTracksKey), kTreadmarks, true},
        {&weather, "Weather Effects", Read(c, kMeteoKey), kWeather, true},
        {&dxt, "Use DXT", Read(c, rendkeys::kUseDxt), kDxt, !inRace && caps.compressedTextures},
        {&micro, "Microtexturing", Read(c, rendkeys::kAutoMicro), kMicro, !inRace && caps.multitexture},
        {&specialEffects, "Special Effects", Read(c, rendkeys::kSpecialEffects), kSpecialEffects, true},
    };
    int32_t y = kRowTop;
    for (const auto& k : checks) {
        if (!k.present)
            continue;
        *k.box = new YCheckBox(w, kCheckLeft, y, T(k.caption), static_cast<int32_t>(k.command), k.value != 0);
        group->AddChild(*k.box, 0);
        y += kCheckStep;
    }
    BuildRows();
    AddWidget(group, 1);
    // Runs after BuildRows because it replaces the adapter row's placeholder with real names and
    // depends on the Driver row's selection.
    FillAdapters();
}

void YGraphicsPlane::BuildRows()
{
    YConfig& c = Cfg();
    const YRend* rend = Current();
    const YRendSettings none{};
    const YRendSettings& caps = rend ? rend->Settings() : none;
    const bool both = BothRenderersHaveAdapters();
    const bool gammaRamp = caps.fullscreenGamma != 0;
    struct Row {
        YOptionSelector** slot;
        const char* caption;
        uint32_t prev, next;
        const char* const* names;
        int32_t count;
        int32_t selection;
    };
    // The rows are collected first and created afterwards, since the split into two columns needs
    // their total number.
    std::vector<Row> rows;
    auto add = [&](YOptionSelector** slot, const char* caption, uint32_t prev, uint32_t next, const char* const* names,
                   int32_t count, int32_t selection) {
        rows.push_back(Row{slot, caption, prev, next, names, count, selection});
    };

    static const char* const kNone[1] = {""};
    // The driver choice appears when both renderers have an adapter, and the adapter row when at
    // least one of them has several. The adapter row starts with a single placeholder value.
    if (!inRace && both) {
        static const char* const kDrivers[2] = {"OpenGL", "DirectX"};
        add(&renderer, "Driver", kDriver, 0, kDrivers, 2, Read(c, appkeys::kDisplayType));
        if (menuHost->RendererOf(0)->GetAdapterCount() > 1 || menuHost->RendererOf(1)->GetAdapterCount() > 1)
            add(&adapter, "Adapter", kAdapter, 0, kNone, 1, 0);
    }
    if (!inRace) {
        add(&resolution, "Resolution", kResolutionPrev, kResolutionNext, kResolutionNames, 5,
            ResolutionIndex(Read(c, appkeys::kDisplayWidth), Read(c, appkeys::kDisplayHeight)));
        add(&colorDepth, "Colordepth", kColorDepth, 0, kDepthNames, 2, Read(c, appkeys::kDisplayDepth) == 16 ? 1 : 0);
    }
    add(&viewDistance, "View distance", kViewDistancePrev, kViewDistanceNext, kDistanceNames, 3, ViewDistanceLevel());
    add(&particles, "Particles", kParticles, 0, kParticleNames, 4, Read(c, rendkeys::kParticleLevel));
    // "Normal" is index 3, so a stored bias of -1 selects 4, "Sharp". The cast drops any fraction,
    // and Select clamps what lies outside the list.
    if (caps.lodBiasSupported)
        add(&texture, "Texture", kTexturePrev, kTextureNext, kTextureNames, 7,
            3 - static_cast<int32_t>(StoredLodBias()));
    if (!inRace && caps.antialiasAvailable) {
        const bool gl = menuHost && rend == menuHost->RendererOf(0);
        // Remembered because the antialiasing handler must decode the row's index by the same list
        // that was shown here.
        quincunxList = gl && caps.quincunx;
        const int32_t aa = Read(c, rendkeys::kAntialias);
        if (quincunxList) {
            static const char* const kQ[5] = {"Disabled", "2 Samples", "2 Samples Quinc", "4 Samples",
                                              "4 Samples Quinc"};
            // Two stored values fold into one index: 1 without quincunx is 2 * 1 - 1 = 1, 1 with
            // it is 2, 2 without is 3 and 2 with it is 4. Level 0 stays 0 whatever the quincunx
            // value is.
            const int32_t q = Read(c, rendkeys::kAntialiasQuincunx);
            add(&antialias, "Antialiasing", kAntialias, 0, kQ, caps.antialias4 ? 5 : 3,
                2 * aa - (q == 0 && aa != 0 ? 1 : 0));
        } else {
            static const char* const kA[3] = {"Disabled", "2 Samples", "4 Samples"};
            add(&antialias, "Antialiasing", kAntialias, 0, kA, caps.antialias4 ? 3 : 2, aa);
        }
    }
    if (!inRace)
        add(&maxTextureSize, "Max. Text. Size", kMaxTextureSize, 0, kSizeNames, 6,
            SizeIndex(Read(c, rendkeys::kMaxSize)));
    if (gammaRamp && rend) {
        // The three picture rows start from the renderer's live settings, not from the
        // configuration.
        add(&gamma, "Gamma", kGamma, 0, kGammaNames, 21, ClampI(rend->Settings().gamma, 0, 20));
        add(&brightness, "Brightness", kBrightness, 0, kBrightnessNames, 21,
            ClampI(rend->Settings().brightness, 0, 20));
        add(&contrast, "Contrast", kContrast, 0, kGammaNames, 21, ClampI(rend->Settings().contrast, 0, 20));
    }

    // Columns 310 apart from (350, 220), rows 67 apart; a column ends at
    // 220 + 67 x ceil(n / 2) - 5.
    const int32_t n = static_cast<int32_t>(rows.size());
    // For 7 rows this is 220 + 67 * 4 - 5 = 483: rows at 220, 287, 354 and 421 fit, and the fifth,
    // at 488, starts the next column. The 5 makes the comparison below trip exactly there.
    const int32_t columnEnd = kRowTop + kRowStep * ((n + 1) / 2) - 5;
    int32_t x = kRowLeft, y = kRowTop;
    for (const Row& r : rows) {
        if (y > columnEnd) {
            x += kColumnStep;
            y = kRowTop;
        }
        // Has room for 21 entries, the length of the gamma and brightness lists; a longer list
        // needs a larger array.
        const char* texts[21] = {};
        for (int32_t i = 0; i < r.count; ++i)
            texts[i] = T(r.names[i]);
        YOptionSelector* row = new YOptionSelector(WidgetHost(), T(r.caption), kRowStyle, static_cast<int32_t>(r.prev),
                                                   static_cast<int32_t>(r.next), 0);
        row->SetOptions(x, y, r.count, texts, nullptr);
        Select(row, r.selection);
        *r.slot = row;
        group->AddChild(row, 0);
        y += kRowStep;
    }
    RefreshResolutionFlags();
    // The whole group at 0.8 from the origin; more than ten rows at 0.7
    // from (40, 20).
    group->SetKeyframes(1, 0.0f, 1, YAnimSprite::kLinear);
    YKeyframe* k = group->GetKeyframe(0);
    const bool many = n > 10;
    k->x = many ? 40.0f : 0.0f;
    k->y = many ? 20.0f : 0.0f;
    k->scaleX = k->scaleY = many ? 0.7f : 0.8f;
    group->Evaluate();
}

// Size and depth limit each other: sizes are tested at the stored depth, and depths at the size
// shown in the row. It therefore has to run again after either changes, and after the new depth
// has been written.
void YGraphicsPlane::RefreshResolutionFlags()
{
    if (!resolution || !colorDepth)
        return;
    YConfig& c = Cfg();
    const int32_t bpp = Read(c, appkeys::kDisplayDepth) == 16 ? 16 : 32;
    const int32_t r = ClampI(resolution->GetSelection(), 0, kResolutionCount - 1);
    for (int32_t i = 0; i < kResolutionCount; ++i)
        resolution->valueEnabled[i] = CanOpen(kResolutions[i][0], kResolutions[i][1], bpp) ? 1 : 0;
    colorDepth->valueEnabled[0] = CanOpen(kResolutions[r][0], kResolutions[r][1], 32) ? 1 : 0;
    colorDepth->valueEnabled[1] = CanOpen(kResolutions[r][0], kResolutions[r][1], 16) ? 1 : 0;
    resolution->Invalidate();
    colorDepth->Invalidate();
}

void YGraphicsPlane::FillAdapters()
{
    if (!adapter || !menuHost)
        return;
    // Without a Driver row the list is taken from renderer 0.
    const int32_t type = renderer ? ClampI(renderer->GetSelection(), 0, 1) : 0;
    YRend* r = menuHost->RendererOf(type);
    const int32_t count = r ? std::min(r->GetAdapterCount(), YOptionSelector::kMaxValues) : 0;
    // One adapter leaves nothing to choose, so the row is hidden; it comes back when the other
    // driver has several.
    if (count < 2) {
        adapter->Hide();
        return;
    }
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        const YRendAdapter* a = r->GetAdapter(i);
        names.push_back(ShortenAdapterName(a && a->name ? a->name : ""));
    }
    // The pointers are taken after the string list is complete, because a growing vector moves its
    // strings and could leave earlier c_str() pointers dangling.
    std::vector<const char*> texts;
    for (const std::string& s : names)
        texts.push_back(s.c_str());
    adapter->SetOptionsHere(count, texts.data(), nullptr);
    // Each renderer keeps its adapter number in its own section, so switching the driver back and
    // forth brings back each one's choice.
    Select(adapter, Cfg().GetInt(kAdapterSections[type], "adapter", 0));
    adapter->Show();
}

// ---------------------------------------------------------------------------
// Presets and handlers

void YGraphicsPlane::WriteResolution(int32_t index)
{
    YConfig& c = Cfg();
    const int32_t r = ClampI(index, 0, kResolutionCount - 1);
    Write(c, kResKey, r);
    Write(c, appkeys::kDisplayWidth, kResolutions[r][0]);
    Write(c, appkeys::kDisplayHeight, kResolutions[r][1]);
    Select(resolution, r);
}

void YGraphicsPlane::ApplyQualityPreset(int32_t level)
{
    YConfig& c = Cfg();
    level = ClampI(level, 0, 3);
    Write(c, kQualityKey, level);
    Select(quality, level);
    // Custom records the level and leaves the individual settings alone. HandleEvent relies on
    // this when it calls with 3 before storing a single change.
    if (level == 3)
        return;
    const YRend* rend = Current();
    const bool hasDxt = rend && rend->Settings().compressedTextures;
    struct Preset {
        int32_t bpp, res, maxSize, view, env, particles, meteo, shadow, tracks, special;
    };
    // Low, Medium and High, with the columns in the order of Preset's members. High, for example,
    // asks for 32 bits, row 2 (1024 x 768) and textures up to 1024. A tracks value of -1 means the
    // treadmark setting is kept.
    static const Preset kPresets[3] = {
        {16, 0, 64, 0, 0, 0, 0, 0, -1, 0},
        {32, 1, 256, 1, 1, 1, 1, 1, 1, 0},
        {32, 2, 1024, 2, 1, 3, 1, 1, 1, 1},
    };
    const Preset& p = kPresets[level];
    // Low switches antialiasing off; Medium and High keep the player's choice.
    if (level == 0) {
        Write(c, rendkeys::kAntialias, 0);
        Select(antialias, 0);
    }
    int32_t res = p.res, bpp = p.bpp;
    // The preset's mode is a wish: it is replaced by the nearest one that opens before anything is
    // written, so the stored mode and the rows agree.
    NearestOpenable(&res, &bpp);
    Write(c, appkeys::kDisplayDepth, bpp);
    Select(colorDepth, bpp == 16 ? 1 : 0);
    WriteResolution(res);
    Write(c, rendkeys::kMaxSize, p.maxSize);
    Select(maxTextureSize, SizeIndex(p.maxSize));
    // Low and Medium reset the texture sharpness to "Normal"; High keeps the stored bias. The flag
    // is set just when the value really differs, so that the destructor reapplies the bias only
    // then.
    if (level != 2) {
        if (StoredLodBias() != 0.0f)
            sharpnessChanged = 1;
        Write(c, rendkeys::kLodBias, 0.0f);
        Select(texture, 3);
    }
    // Only the level is stored here; in a race the environment is rebuilt with it when the screen
    // closes.
    ViewDistanceLevel() = p.view;
    Select(viewDistance, p.view);
    Write(c, rendkeys::kEnv, p.env);
    SetCheck(envMapping, p.env);
    Write(c, rendkeys::kParticleLevel, p.particles);
    Select(particles, p.particles);
    Write(c, kMeteoKey, p.meteo);
    SetCheck(weather, p.meteo);
    // Compression is turned on at each of the three levels, provided the current renderer supports
    // it.
    if (hasDxt) {
        Write(c, rendkeys::kUseDxt, 1);
        SetCheck(dxt, 1);
    }
    Write(c, kShadowKey, p.shadow);
    SetCheck(shadows, p.shadow);
    if (p.tracks >= 0) {
        Write(c, kTracksKey, p.tracks);
        SetCheck(treadmarks, p.tracks);
    }
    Write(c, rendkeys::kSpecialEffects, p.special);
    SetCheck(specialEffects, p.special);
    // Last, since it needs both the depth and the resolution row to hold their new values.
    RefreshResolutionFlags();
}

void YGraphicsPlane::Warning(const char* english)
{
    ShowMessageBox(menuHost, this, 1, 0, menuui::Text("message box", "Warning"), "%s", T(english));
}

void YGraphicsPlane::RebuildEnvironment()
{
    // Outside a race there is no level environment to replace. The old node is dropped first, then
    // a new one is created from the roster's current envDetail.
    if (!inRace || !menuHost)
        return;
    YRaceSession& s = menuHost->Session();
    s.levelEnv.DropEnvironmentNode();
    s.levelEnv.Create(nullptr, nullptr, s.roster.envDetail);
    s.levelEnv.Update();
}

int32_t YGraphicsPlane::HandleEvent(const YEvent& e)
{
    YConfig& c = Cfg();
    YEventQueue* q = host ? host->Events() : nullptr;
    // Both helpers accept a null widget and return 0 for it, because which rows and boxes exist
    // depends on the renderer and on being in a race.
    auto sel = [](YOptionSelector* row, int32_t hi) { return row ? ClampI(row->GetSelection(), 0, hi) : 0; };
    auto check = [](YCheckBox* box) { return box && box->checked ? 1 : 0; };
    switch (e.id) {
    case kEventEscape:
        menuui::Click(menuHost);
        [[fallthrough]];
    case 3340:
        if (q)
            q->Post(3519);
        return 1;
    case kQuality:
        ApplyQualityPreset(sel(quality, 3));
        return 1;
    case kDriver:
        Write(c, appkeys::kDisplayType, sel(renderer, 1));
        // The other renderer has its own adapters, so the list is refilled, shown or hidden to
        // match the new choice.
        FillAdapters();
        Warning("The driver will be changed when the level will be started or when all the game will be restarted.");
        return 1;
    case kAdapter:
        if (adapter)
            c.SetInt(kAdapterSections[sel(renderer, 1)], "adapter", sel(adapter, adapter->count - 1));
        Warning("The adapter will be changed when the level will be started or when all the game will be "
                "restarted.");
        return 1;
    default:
        break;
    }
    // Asked after closing, quality, driver and adapter have been dealt with, and before anything
    // can turn the preset to Custom. The Optimize button's command has no case in either switch
    // here.
    if (WizardHandles(e.id))
        return 1;
    switch (e.id) {
    case kGamma:
    case kBrightness:
    case kContrast: {
        YRend* r = menuHost ? menuHost->Renderer() : nullptr;
        YOptionSelector* row = e.id == kGamma ? gamma : (e.id == kBrightness ? brightness : contrast);
        const int32_t v = sel(row, 20);
        // These three are stored, copied into the live settings and shown through the gamma ramp
        // at once. They return before the Custom step because no preset contains them.
        const YIntKey& key =
            e.id == kGamma ? rendkeys::kGamma : (e.id == kBrightness ? rendkeys::kBrightness : rendkeys::kContrast);
        Write(c, key, v);
        if (r) {
            int32_t& field = e.id == kGamma ? r->Settings().gamma
                                            : (e.id == kBrightness ? r->Settings().brightness : r->Settings().contrast);
            field = v;
            r->SetGammaRamp();
        }
        return 1;
    }
    // This list is a filter: an event that is not in it returns 0 before the preset is touched. A
    // new setting needs its command both here and in the switch below.
    case kResolutionPrev:
    case kResolutionNext:
    case kColorDepth:
    case kViewDistancePrev:
    case kViewDistanceNext:
    case kShadows:
    case kEnvMapping:
    case kTreadmarks:
    case kWeather:
    case kDxt:
    case kMicro:
    case kSpecialEffects:
    case kParticles:
    case kAntialias:
    case kMaxTextureSize:
    case kTexturePrev:
    case kTextureNext:
        break;
    default:
        return 0;
    }
    // Any single change makes the preset Custom.
    ApplyQualityPreset(3);
    switch (e.id) {
    case kResolutionPrev:
    case kResolutionNext:
        WriteResolution(sel(resolution, kResolutionCount - 1));
        RefreshResolutionFlags();
        break;
    case kColorDepth:
        // Row index 0 means 32 bits and 1 means 16. The write comes first because the flags are
        // worked out from the stored depth.
        Write(c, appkeys::kDisplayDepth, sel(colorDepth, 1) == 0 ? 32 : 16);
        RefreshResolutionFlags();
        break;
    case kViewDistancePrev:
    case kViewDistanceNext:
        ViewDistanceLevel() = sel(viewDistance, 2);
        RebuildEnvironment();
        break;
    case kShadows:
        Write(c, kShadowKey, check(shadows));
        break;
    case kEnvMapping:
        Write(c, rendkeys::kEnv, check(envMapping));
        break;
    case kTreadmarks:
        Write(c, kTracksKey, check(treadmarks));
        break;
    case kWeather:
        Write(c, kMeteoKey, check(weather));
        break;
    case kDxt:
        Write(c, rendkeys::kUseDxt, check(dxt));
        break;
    case kMicro:
        Write(c, rendkeys::kAutoMicro, check(micro));
        break;
    case kSpecialEffects:
        Write(c, rendkeys::kSpecialEffects, check(specialEffects));
        break;
    case kParticles:
        Write(c, rendkeys::kParticleLevel, sel(particles, 3));
        break;
    case kAntialias: {
        const int32_t s = antialias ? sel(antialias, antialias->count - 1) : 0;
        // Undoes the folding from BuildRows: index 3 gives no quincunx and (3 + 1) / 2 = 2, while
        // index 4 gives quincunx and 5 / 2 = 2. Index 0 gives 0 for both.
        if (quincunxList) {
            Write(c, rendkeys::kAntialiasQuincunx, s == 2 || s == 4 ? 1 : 0);
            Write(c, rendkeys::kAntialias, (s + 1) / 2);
        } else {
            Write(c, rendkeys::kAntialias, s);
        }
        Warning("The antialiasing will be changed when the level will be started or when all the game will be "
                "restarted.");
        break;
    }
    case kMaxTextureSize:
        // The inverse of SizeIndex: row 3 becomes 1 << 8 = 256, and the rows span 32 to 1024.
        Write(c, rendkeys::kMaxSize, 1 << (sel(maxTextureSize, 5) + 5));
        break;
    case kTexturePrev:
    case kTextureNext:
        // "Very Sharp", index 5, is stored as a bias of -2. The renderer is told when the screen
        // closes, which is what the flag is for.
        Write(c, rendkeys::kLodBias, static_cast<float>(3 - sel(texture, 6)));
        sharpnessChanged = 1;
        break;
    default:
        break;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Closing

YGraphicsPlane::~YGraphicsPlane()
{
    if (!menuHost)
        return;
    YRend* rend = menuHost->Renderer();
    // Read before the settings are applied, so that the comparison below can tell whether
    // environment mapping changed.
    const int32_t optionBefore = rend ? rend->Settings().env : 0;
    menuHost->ApplyGraphicsSettings(1);
    // The race is checked again because it may have ended while the screen was open; inRace
    // describes the moment of opening.
    if (inRace && host && host->IsRaceRunning()) {
        // The level's visuals are refreshed only when the environment mapping value differs from
        // the one saved above.
        if (rend && rend->Settings().env != optionBefore)
            menuHost->Level().RefreshNodeVisuals();
        RebuildEnvironment();
        if (YLightManager* lights = menuHost->LightManager()) {
            // Relighting happens only when the cache for the current envDetail reports success.
            if (lights->LoadLightCache(nullptr, nullptr, menuHost->Session().roster.envDetail))
                lights->Relight();
        }
    }
    // Reapplied only after a sharpness change, and after ApplyGraphicsSettings has run.
    if (sharpnessChanged && rend)
        rend->ApplyLodBias();
}
