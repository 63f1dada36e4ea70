#pragma once
// The configuration keys the application object and its states read: the
// display, the shell's switches, the loader hand-off, the screenshots and
// the volumes.

#include "core/YConfigKey.h"
#include "render/YRendKeys.h"

namespace appkeys {

// Display ("display").
constexpr YIntKey kDisplayType{"display", "type", -1, -1, 1, "renderer: 0 OpenGL, 1 Direct3D, -1 not chosen yet"};
constexpr YIntKey kDisplayWidth{"display", "width", 800, 320, 4096, "race display width, pixels"};
constexpr YIntKey kDisplayHeight{"display", "height", 600, 200, 4096, "race display height, pixels"};
constexpr YIntKey kDisplayDepth{"display", "BPP", 16, 15, 32, "colour depth: 15, 16, 24 or 32 bits"};
constexpr YIntKey kDisplayRefresh{"display", "refresh", 0, 0, 500, "refresh rate, Hz; 0 the desktop's"};
constexpr YIntKey kDisplayInWindow{"display", "inWindow", -1, -1, 1, "1 windowed, 0 full screen, -1 not chosen"};
constexpr YIntKey kInputType{"input", "type", 0, 0, 2, "input back end that started last"};

// Shell switches.
constexpr YIntKey kWriteDef{"misc", "writeDef", 0, 0, 1, "record the defaults of every key read"};
constexpr YIntKey kNoAI{"misc", "noAI", 0, 0, 1, "race without computer drivers"};
constexpr YIntKey kHighPriority{"path", "highPriority", 1, 0, 1, "raise the process priority while active"};
constexpr YIntKey kLoaderAutoClose{"Path", "LoaderAutoClose", 1, 0, 1, "start the loader program at exit"};
constexpr YStringKey kLoaderDir{"Path", "LoaderDir", "", "the loader program started at exit"};
constexpr YStringKey kCommandLine{"Path", "Command Line", "", "arguments added to the command line"};
// The intro and exit pictures ("menu"): at most six of each, so the splash
// pictures never run into the exit pictures.
constexpr YIntKey kSplashCount{"menu", "splashCount", 1, 0, 6, "splash pictures before the title"};
constexpr YFloatKey kSplashDelay{"menu", "splashDelay", 1.0f, 0.0f, 30.0f, "seconds per splash picture"};
constexpr YIntKey kAviIntroCount{"menu", "aviIntroCount", 1, 0, 6, "with splashCount 0: 0 opens on the title"};
constexpr YIntKey kSplashEndCount{"menu", "splashEndCount", 1, 0, 6, "closing pictures at the end"};
constexpr YFloatKey kSplashEndDelay{"menu", "splashEndDelay", 3.0f, 0.0f, 30.0f, "seconds per closing picture"};
constexpr YIntKey kMouseX{"mouse", "xpos", 100, -100000, 100000, "pointer start, x"};
constexpr YIntKey kMouseY{"mouse", "ypos", 100, -100000, 100000, "pointer start, y"};

// Sound ("sound").
constexpr YIntKey kHardware3D{"sound", "hardware3D", 0, 0, 1, "3D sound through the device's buffers"};
constexpr YIntKey kSwap{"sound", "swap", 0, 0, 1, "swap the left and right speakers"};
constexpr YFloatKey kVolumeEffects{"sound", "volumeEffects", 1.0f, 0.0f, 1.0f, "sound-effect volume"};
constexpr YFloatKey kVolumeCodriver{"sound", "volumeCodriver", 0.7f, 0.0f, 1.0f, "co-driver volume"};
constexpr YFloatKey kVolumeMusic{"sound", "volumeMusic", 0.4f, 0.0f, 1.0f, "music volume"};

// The menu colours ("menu"), red, green, blue: the interface colours of the
// texts and of the buttons' normal, pointer-over, pressed and selected looks.
struct MenuColorKey {
    const char* key;
    unsigned char r, g, b;
};
constexpr int kMenuColorCount = 9;
constexpr MenuColorKey kMenuColors[kMenuColorCount] = {
    {"colorWhite", 255, 255, 255},
    {"colorGrey", 128, 128, 128},
    {"colorYellow", 255, 255, 0},
    {"colorDarkYellow", 160, 120, 0},
    {"colorRed", 255, 0, 0},
    {"colorButtonNormal", 255, 255, 255},
    {"colorButtonMouseUnder", 105, 110, 118},
    {"colorButtonClicked", 255, 245, 245},
    {"colorButtonSelected", 255, 255, 255},
};

/// The stored value held to the key's range (a value that is not a number
/// gives the default).
inline int32_t ReadBounded(YConfig& c, const YIntKey& k)
{
    const int32_t v = Read(c, k);
    return v < k.min ? k.min : (v > k.max ? k.max : v);
}
inline float ReadBounded(YConfig& c, const YFloatKey& k)
{
    const float v = Read(c, k);
    if (!(v == v))
        return k.def;
    return v < k.min ? k.min : (v > k.max ? k.max : v);
}

}  // namespace appkeys
