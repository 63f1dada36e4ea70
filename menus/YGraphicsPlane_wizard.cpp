// The Optimize wizard: a chain of boxes, each proposing one setting that
// costs speed, in the order of its importance. A step whose condition does
// not hold passes on to the next at once; Apply changes the setting (the
// preset becoming Custom) and goes on, Continue goes on, Exit stops.

#include "menus/YGraphicsPlane.h"

#include <cstdio>
#include <string>

#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "menus/YMessageBoxPlane.h"
#include "race/YRaceSession.h"
#include "render/YRend.h"
#include "render/YRendKeys.h"
#include "state/YAppKeys.h"
#include "state/YStateHost.h"
#include "ui2d/YCheckBox.h"
#include "ui2d/YOptionSelector.h"

namespace {

constexpr uint32_t kBoxKindOne = 0;    // one button
constexpr uint32_t kBoxKindTwo = 6;    // Continue, Exit
constexpr uint32_t kBoxKindThree = 7;  // Apply, Continue, Exit

/// One step: the event that shows it, the event its Apply posts and the
/// step after it.
struct Step {
    uint32_t event;
    uint32_t apply;
    uint32_t next;
    const char* text;
};

// The chain follows next, not the numbers: view distance (3470) goes on to special effects (3475),
// which goes back to 3471. The last row's next is 3474, which no row has as its event, so the
// chain ends there. The first row has apply 0 because it only gives advice. When inserting a step,
// relink the next of the row before it and keep its numbers within the ranges WizardHandles tests.
const Step kSteps[] = {
    {3463, 0, 3464,
     "You should try to start the game both in OpenGL and DirectX. On different videocards performance (and "
     "quality) of these two solution can differ."},
    {3464, 3476, 3465, "You should switch to fullscreen mode"},
    {3465, 3477, 3466, "You should switch off antialiasing"},
    {3466, 3478, 3467, "You should switch to 16 BPP mode"},
    {3467, 3479, 3468, "You should switch to 640x480 game resolution"},
    {3468, 3480, 3469,
     "You should decrease the size of textures. We propose to use very small textures (eg 32x32). Later you can "
     "try to use larger textures."},
    {3469, 3481, 3470, "You should decrease sharpness of textures"},
    {3470, 3482, 3475,
     "You can decrease view distance - shorter view distance means lower number of triangles that have to be "
     "drawn."},
    {3475, 3486, 3471, "You should disable special effects"},
    {3471, 3483, 3472, "You should disable enviroment mapping"},
    {3472, 3484, 3473, "You should disable particles"},
    {3473, 3485, 3474, "You should disable weather effects"},
};

// Matches either number of a step, so one table serves both the step events and the Apply
// commands; a caller that needs one kind has to check which it got. Do not pass 0, as it would
// match the first row through its empty apply.
const Step* FindStep(uint32_t event)
{
    for (const Step& s : kSteps)
        if (s.event == event || s.apply == event)
            return &s;
    return nullptr;
}

YConfig& Cfg() { return yc->config; }

/// The resolution index and depth now stored.
void StoredMode(int32_t* res, int32_t* bpp)
{
    YConfig& c = Cfg();
    const int32_t w = Read(c, appkeys::kDisplayWidth), h = Read(c, appkeys::kDisplayHeight);
    *res = YGraphicsPlane::ResolutionIndex(w, h);
    // ResolutionIndex also answers 0 for a size it does not know, so the size is compared again. A
    // stored 1152x864 gives index 0, differs from 640x480 and becomes -1, while a real 640x480
    // stays 0.
    if (YGraphicsPlane::kResolutions[*res][0] != w || YGraphicsPlane::kResolutions[*res][1] != h)
        *res = -1;
    *bpp = Read(c, appkeys::kDisplayDepth) == 16 ? 16 : 32;
}

/// The depth step's goal: 16 bits, when the stored size opens in it.
bool DepthStepDue()
{
    int32_t res = 0, bpp = 0;
    StoredMode(&res, &bpp);
    if (bpp == 16)
        return false;
    // A size outside the list has no index, so 640x480 is tested in its place.
    const int32_t r = res < 0 ? 0 : res;
    return YGraphicsPlane::CanOpen(YGraphicsPlane::kResolutions[r][0], YGraphicsPlane::kResolutions[r][1], 16);
}

/// The size step's goal: 640 x 480, or the nearest size that opens.
int32_t SizeGoal()
{
    int32_t res = 0, bpp = 0;
    StoredMode(&res, &bpp);
    int32_t goal = 0, depth = bpp;
    YGraphicsPlane::NearestOpenable(&goal, &depth);
    return depth == bpp ? goal : 0;
}

bool SizeStepDue()
{
    int32_t res = 0, bpp = 0;
    StoredMode(&res, &bpp);
    // An unlisted size is -1 and equals no goal, so for it the step is due.
    return res != SizeGoal();
}

}  // namespace

// Decides only which opening box WizardStart shows. WizardStep tests the conditions again when it
// reaches them, so a new step needs its condition there and, if it alone should open the wizard,
// here too.
bool YGraphicsPlane::SomethingLeft() const
{
    YConfig& c = Cfg();
    return BothRenderersHaveAdapters() || !FullScreen() || DepthStepDue() || SizeStepDue() ||
           Read(c, rendkeys::kMaxSize) > 32 || (menuHost && menuHost->Session().roster.envDetail != 0) ||
           Read(c, rendkeys::kEnv) != 0 || Read(c, rendkeys::kParticleLevel) != 0 ||
           Read(c, YGraphicsPlane::kMeteoKey) != 0;
}

bool YGraphicsPlane::WizardHandles(uint32_t id)
{
    if (id == kOptimize) {
        WizardStart();
        return true;
    }
    // 3474 has no row in the table, so WizardStep goes straight to the closing box for it.
    if (id == kWizardLast || (id >= 3463 && id <= 3475)) {
        WizardStep(id);
        return true;
    }
    if (id >= 3476 && id <= 3486)
        return WizardApply(id);
    return false;
}

void YGraphicsPlane::WizardBox(int32_t kind, const char* english, uint32_t apply, uint32_t next)
{
    // The text goes in as an argument of "%s", so a percent sign in a translation is printed and
    // not read as a format.
    YMessageBoxPlane* box = ShowMessageBox(menuHost, this, 1, kind, menuui::Text("graphics", "Optimize Graphics"), "%s",
                                           menuui::Text("graphics plane", english));
    if (!box)
        return;
    // Continue is button 1 in both kinds; only the three-button box has Apply, as button 0. The
    // remaining buttons keep what the box gave them, so Exit posts no wizard step from here.
    if (kind == static_cast<int32_t>(kBoxKindThree)) {
        box->SetButtonCommand(0, apply, 0);
        box->SetButtonCommand(1, next, 0);
    } else if (kind == static_cast<int32_t>(kBoxKindTwo)) {
        box->SetButtonCommand(1, next, 0);
    }
}

void YGraphicsPlane::WizardStart()
{
    if (SomethingLeft())
        WizardBox(kBoxKindTwo,
                  "That Wizard will help you to maximize speed of rendering. You can apply all changes or only some of "
                  "them (they are ordered according to importance).",
                  0, 3463);
    else
        WizardBox(kBoxKindOne,
                  "There are no other option that can be changed and that influence speed of the game in important "
                  "way.",
                  0, 0);
}

// Walks the chain from the given step to the first one that is due, shows its box and returns. The
// box's buttons post the next number, which comes back through WizardHandles, so the wizard keeps
// no position of its own. Conditions are read from the current settings: in full screen without
// antialiasing, event 3464 passes 3464 and 3465 and stops at 3466 if 16 bits is due.
void YGraphicsPlane::WizardStep(uint32_t step)
{
    YConfig& c = Cfg();
    const YRend* rend = Current();
    const YRendSettings none{};
    const YRendSettings& caps = rend ? rend->Settings() : none;
    const int32_t detail = menuHost ? menuHost->Session().roster.envDetail : 0;
    for (const Step* s = FindStep(step); s; s = FindStep(s->next)) {
        bool due = false;
        switch (s->event) {
        case 3463:
            due = BothRenderersHaveAdapters();
            break;
        case 3464:
            due = !FullScreen();
            break;
        case 3465:
            due = caps.antialiasAvailable && Read(c, rendkeys::kAntialias) != 0;
            break;
        case 3466:
            due = DepthStepDue();
            break;
        case 3467:
            due = SizeStepDue();
            break;
        case 3468:
            due = Read(c, rendkeys::kMaxSize) > 32;
            break;
        case 3469:
            due = caps.lodBiasSupported && YGraphicsPlane::StoredLodBias() < 0.0f;
            break;
        case 3470:
            due = detail != 0;
            break;
        case 3475:
            due = Read(c, rendkeys::kSpecialEffects) != 0;
            break;
        case 3471:
            due = Read(c, rendkeys::kEnv) != 0;
            break;
        case 3472:
            due = Read(c, rendkeys::kParticleLevel) != 0;
            break;
        case 3473:
            due = Read(c, YGraphicsPlane::kMeteoKey) != 0;
            break;
        default:
            break;
        }
        if (due) {
            // The size step names the size it goes to: the nearest that
            // opens when 640 x 480 does not.
            std::string text = s->text;
            // Goal 0 is 640x480, which the table text already names; goal 1 makes the text say
            // 800x600.
            const int32_t goal = s->event == 3467 ? SizeGoal() : 0;
            if (goal != 0) {
                char sized[64];
                std::snprintf(sized, sizeof sized, "You should switch to %dx%d game resolution",
                              YGraphicsPlane::kResolutions[goal][0], YGraphicsPlane::kResolutions[goal][1]);
                text = sized;
            }
            WizardBox(s->apply ? kBoxKindThree : kBoxKindTwo, text.c_str(), s->apply, s->next);
            return;
        }
        if (s->next == kWizardLast)
            break;
    }
    WizardBox(kBoxKindOne,
              "After all changes you should now test how the game behave. When the framerate is OK you can try to "
              "switch step by step just disabled options and observe how it influence performance.",
              0, 0);
}

// Carries out the Apply button: stores the setting, brings the screen's row or check box in line
// with it, then posts the following step. Apply on the depth box sends 3478, which finds step
// 3466, writes 16 and posts 3467.
bool YGraphicsPlane::WizardApply(uint32_t id)
{
    const Step* s = FindStep(id);
    // FindStep also matches step events, so an id that is not the row's apply is refused.
    if (!s || s->apply != id)
        return false;
    YConfig& c = Cfg();
    // Level 3 is Custom. Switching to full screen is the one change here that leaves the preset
    // alone.
    if (id != 3476)
        ApplyQualityPreset(3);
    switch (id) {
    case 3476:
        Write(c, appkeys::kDisplayInWindow, 0);
        // The refresh follows the write because which modes open depends on running full screen.
        RefreshResolutionFlags();
        break;
    case 3477:
        Write(c, rendkeys::kAntialias, 0);
        Select(antialias, 0);
        break;
    case 3478:
        Write(c, appkeys::kDisplayDepth, 16);
        Select(colorDepth, 1);
        RefreshResolutionFlags();
        break;
    case 3479:
        // The goal is worked out afresh, by the same function that chose the size named in the
        // box, so the text and the stored size agree while the settings stay unchanged in between.
        WriteResolution(SizeGoal());
        RefreshResolutionFlags();
        break;
    case 3480:
        Write(c, rendkeys::kMaxSize, 32);
        Select(maxTextureSize, 0);
        break;
    case 3481:
        // The step is due only for a negative bias, so 0 raises it; entry 3 of the sharpness row
        // is selected to match.
        Write(c, rendkeys::kLodBias, 0.0f);
        Select(texture, 3);
        sharpnessChanged = 1;
        break;
    case 3482:
        // ViewDistanceLevel returns a reference, so this assignment changes the roster itself and
        // not the configuration. It has to come before the environment is rebuilt.
        ViewDistanceLevel() = 0;
        Select(viewDistance, 0);
        RebuildEnvironment();
        break;
    case 3483:
        Write(c, rendkeys::kEnv, 0);
        SetCheck(envMapping, 0);
        break;
    case 3484:
        Write(c, rendkeys::kParticleLevel, 0);
        Select(particles, 0);
        break;
    case 3485:
        Write(c, kMeteoKey, 0);
        SetCheck(weather, 0);
        break;
    case 3486:
        Write(c, rendkeys::kSpecialEffects, 0);
        SetCheck(specialEffects, 0);
        break;
    default:
        break;
    }
    // Posted and not called, so the next box opens from a later event, after this command has been
    // handled.
    if (host)
        host->Events()->Post(s->next);
    return true;
}
