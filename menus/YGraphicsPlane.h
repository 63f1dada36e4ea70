#pragma once
// YGraphicsPlane: the graphics options screen (plane id 16). A quality
// preset row (Low, Medium, High, Custom), check boxes for the optional
// effects and option rows for the renderer, adapter, resolution, colour
// depth, view distance, particles, texture sharpness, antialiasing, texture
// size and the gamma ramp, each present by the current renderer's
// capabilities; and the Optimize wizard. Every change is written to the
// configuration at once (the view distance to the roster); the screen's
// destruction applies them. Opened from the in-game menu it leaves out
// what needs a new display, and its view distance and closing change the
// running race. Main thread only.

#include <cstdint>
#include <string>

#include "core/YConfigKey.h"
#include "state/YPlane.h"

class YCheckBox;
class YMenuHost;
class YOptionSelector;
class YRend;
class YSpriteGroup;
class YWidget;

class YGraphicsPlane : public YPlane {
public:
    static constexpr int32_t kPlaneId = 16;
    static constexpr int32_t kResolutionCount = 5;
    static constexpr int32_t kResolutions[kResolutionCount][2] = {
        {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    /// Adapter names longer than this lose whole words from their end.
    static constexpr size_t kAdapterNameLength = 30;

    // Commands.
    static constexpr uint32_t kQuality = 3437;
    static constexpr uint32_t kDriver = 3438;
    static constexpr uint32_t kAdapter = 3439;
    static constexpr uint32_t kResolutionPrev = 3440;
    static constexpr uint32_t kResolutionNext = 3441;
    static constexpr uint32_t kColorDepth = 3442;
    static constexpr uint32_t kViewDistancePrev = 3443;
    static constexpr uint32_t kViewDistanceNext = 3444;
    static constexpr uint32_t kShadows = 3445;
    static constexpr uint32_t kEnvMapping = 3446;
    static constexpr uint32_t kParticles = 3447;
    static constexpr uint32_t kTreadmarks = 3448;
    static constexpr uint32_t kWeather = 3449;
    static constexpr uint32_t kAntialias = 3450;
    static constexpr uint32_t kMaxTextureSize = 3451;
    static constexpr uint32_t kDxt = 3452;
    static constexpr uint32_t kMicro = 3453;
    static constexpr uint32_t kTexturePrev = 3454;
    static constexpr uint32_t kTextureNext = 3455;
    static constexpr uint32_t kSpecialEffects = 3456;
    static constexpr uint32_t kGamma = 3458;
    static constexpr uint32_t kBrightness = 3459;
    static constexpr uint32_t kContrast = 3460;
    static constexpr uint32_t kOptimize = 3462;
    static constexpr uint32_t kWizardLast = 3474;

    explicit YGraphicsPlane(YMenuHost* host);
    /// Applies the settings (and, in a race, to the running race).
    ~YGraphicsPlane() override;
    int32_t HandleEvent(const YEvent& event) override;

    /// Level 0..3 (clamped): Low, Medium, High, Custom.
    void ApplyQualityPreset(int32_t level);
    /// Fills the adapter row for the renderer the renderer row shows.
    void FillAdapters();

    /// The name with its last word (and the blanks around it) removed while
    /// it is longer than kAdapterNameLength.
    static std::string ShortenAdapterName(std::string name);
    /// The index of width x height among the resolutions, 0 when none.
    static int32_t ResolutionIndex(int32_t width, int32_t height);
    /// Whether the game runs full screen ("display"/"inWindow" -1 counts as 0).
    static bool FullScreen();
    /// Whether a full-screen game can open the mode (always in a window, and
    /// when the display lists no modes at all).
    static bool CanOpen(int32_t width, int32_t height, int32_t bpp);
    /// The openable resolution index and depth nearest to the wanted ones
    /// (the wanted ones when none opens).
    static void NearestOpenable(int32_t* resIndex, int32_t* bpp);
    /// "text"/"LODBias" as stored, without creating it (the menus never do).
    static float StoredLodBias();

    // The keys of the effects the screen switches, with their owners'
    // defaults (the shadow manager, the tyre marks, the weather).
    static constexpr YIntKey kShadowKey{"shadow", "active", 1, 0, 1, "soft shadows under cars and objects"};
    static constexpr YIntKey kTracksKey{"tracks", "active", 1, 0, 1, "skid marks behind the wheels"};
    static constexpr YIntKey kMeteoKey{"meteo", "active", 1, 0, 1, "rain and snow"};

    // The widgets; absent ones are null.
    YSpriteGroup* group = nullptr;
    YCheckBox* shadows = nullptr;
    YCheckBox* envMapping = nullptr;
    YCheckBox* treadmarks = nullptr;
    YCheckBox* weather = nullptr;
    YCheckBox* dxt = nullptr;
    YCheckBox* micro = nullptr;
    YCheckBox* specialEffects = nullptr;
    YOptionSelector* resolution = nullptr;
    YOptionSelector* colorDepth = nullptr;
    YOptionSelector* viewDistance = nullptr;
    YOptionSelector* gamma = nullptr;
    YOptionSelector* brightness = nullptr;
    YOptionSelector* contrast = nullptr;
    YOptionSelector* texture = nullptr;
    YOptionSelector* renderer = nullptr;
    YOptionSelector* adapter = nullptr;
    YOptionSelector* antialias = nullptr;
    YOptionSelector* particles = nullptr;
    YOptionSelector* maxTextureSize = nullptr;
    YOptionSelector* quality = nullptr;
    YWidget* optimizeButton = nullptr;
    int32_t sharpnessChanged = 0;
    /// Opened during a race.
    bool inRace = false;
    /// The antialiasing row lists the quincunx values.
    bool quincunxList = false;

private:
    void Build();
    void BuildRows();
    YRend* Current() const;
    bool BothRenderersHaveAdapters() const;
    /// The view distance of the roster (0..2).
    int32_t& ViewDistanceLevel();
    void SetCheck(YCheckBox* box, int32_t value);
    static void Select(YOptionSelector* row, int32_t index);
    void RefreshResolutionFlags();
    void Warning(const char* english);
    /// Writes a resolution index and its size.
    void WriteResolution(int32_t index);

    // The wizard (YGraphicsPlane_wizard.cpp).
    bool WizardHandles(uint32_t id);
    void WizardStart();
    void WizardStep(uint32_t step);
    bool WizardApply(uint32_t id);
    void WizardBox(int32_t kind, const char* english, uint32_t apply, uint32_t next);
    bool SomethingLeft() const;

    void RebuildEnvironment();

    YMenuHost* menuHost;
    int32_t viewDistanceWithoutHost = 1;
};
