// The car-control bindings: the key-name table, the default bindings, loading
// from section "car controls" and the evaluation of an action.
#include "input/YBindings.h"

#include <cmath>
#include <cstring>

#include "core/YClass.h"
#include "input/YInput.h"
#include "input/YKeyState.h"

namespace {

// Input code, configuration name, menu name (null: the configuration name).
// Searched linearly in this order.
struct KeyNameRow {
    int32_t code;
    const char* configName;
    const char* menuName;
};

// Configuration names are stored text: FindKeyCode matches them exactly, so renaming one leaves
// saved bindings without a match and unbound. They also need to be unique, since the first match
// wins and a later duplicate could not be reached by name. Menu names can change freely, because
// FindKeyCode does not compare them.
constexpr KeyNameRow kKeyNames[] = {
    {1, "Esc", nullptr},
    {2, "1", nullptr},
    {3, "2", nullptr},
    {4, "3", nullptr},
    {5, "4", nullptr},
    {6, "5", nullptr},
    {7, "6", nullptr},
    {8, "7", nullptr},
    {9, "8", nullptr},
    {10, "9", nullptr},
    {11, "0", nullptr},
    {12, "-", nullptr},
    {13, "=", nullptr},
    {14, "Back", nullptr},
    {15, "Tab", nullptr},
    {16, "Q", nullptr},
    {17, "W", nullptr},
    {18, "E", nullptr},
    {19, "R", nullptr},
    {20, "T", nullptr},
    {21, "Y", nullptr},
    {22, "U", nullptr},
    {23, "I", nullptr},
    {24, "O", nullptr},
    {25, "P", nullptr},
    {30, "A", nullptr},
    {31, "S", nullptr},
    {32, "D", nullptr},
    {33, "F", nullptr},
    {34, "G", nullptr},
    {35, "H", nullptr},
    {36, "J", nullptr},
    {37, "K", nullptr},
    {38, "L", nullptr},
    {44, "Z", nullptr},
    {45, "X", nullptr},
    {46, "C", nullptr},
    {47, "V", nullptr},
    {48, "B", nullptr},
    {49, "N", nullptr},
    {50, "M", nullptr},
    {26, "[", nullptr},
    {27, "]", nullptr},
    {28, "Enter", nullptr},
    {29, "LControl", "Left Control"},
    {39, ";", nullptr},
    {40, "'", nullptr},
    {41, "`", nullptr},
    {42, "LShift", "Left Shift"},
    {43, "\\", nullptr},
    {51, ",", nullptr},
    {52, ".", nullptr},
    {53, "/", nullptr},
    {54, "RShift", "Right Shift"},
    {55, "Num*", nullptr},
    {56, "LAlt", "Left Alt"},
    {57, "Space", nullptr},
    {58, "CapsLock", nullptr},
    {59, "F1", nullptr},
    {60, "F2", nullptr},
    {61, "F3", nullptr},
    {62, "F4", nullptr},
    {63, "F5", nullptr},
    {64, "F6", nullptr},
    {65, "F7", nullptr},
    {66, "F8", nullptr},
    {67, "F9", nullptr},
    {68, "F10", nullptr},
    {69, "NumLock", nullptr},
    {70, "ScrollLock", nullptr},
    {71, "Num7", nullptr},
    {72, "Num8", nullptr},
    {73, "Num9", nullptr},
    {74, "Num-", nullptr},
    {75, "Num4", nullptr},
    {76, "Num5", nullptr},
    {77, "Num6", nullptr},
    {78, "Num+", nullptr},
    {79, "Num1", nullptr},
    {80, "Num2", nullptr},
    {81, "Num3", nullptr},
    {82, "Num0", nullptr},
    {83, "Num.", nullptr},
    {87, "F11", nullptr},
    {88, "F12", nullptr},
    {100, "F13", nullptr},
    {101, "F14", nullptr},
    {102, "F15", nullptr},
    {112, "Kana", nullptr},
    {121, "Convert", nullptr},
    {123, "NoConvert", nullptr},
    {125, "Yen", nullptr},
    {141, "Num=", nullptr},
    {144, "Circumflex", nullptr},
    {145, "At", nullptr},
    {146, "(", nullptr},
    {147, "_", nullptr},
    {148, "Kanji", nullptr},
    {149, "Stop", nullptr},
    {150, "Ax", nullptr},
    {151, " ", nullptr},
    {156, "Num Enter", nullptr},
    {157, "RControl", "Right Control"},
    {179, "Num,", nullptr},
    {181, "Num/", nullptr},
    {183, "SysRq", nullptr},
    {184, "RAlt", "Right Alt"},
    {199, "Home", nullptr},
    {200, "Up", "Up Arrow"},
    {201, "PgUp", nullptr},
    {203, "Left", "Left Arrow"},
    {205, "Right", "Right Arrow"},
    {207, "End", nullptr},
    {208, "Down", "Down Arrow"},
    {209, "PgDn", nullptr},
    {210, "Insert", nullptr},
    {211, "Delete", nullptr},
    {219, "LWin", "Left Win"},
    {220, "RWin", "Right Win"},
    {221, "AppMenu", nullptr},
    {128, "LMouse", "Left Mouse"},
    {129, "RMouse", "Right Mouse"},
    {130, "PauseG", nullptr},
    {256, "Joy Axis X +", nullptr},
    {257, "Joy Axis X -", nullptr},
    {258, "Joy Axis Y -", nullptr},
    {259, "Joy Axis Y +", nullptr},
    {260, "Joy Axis Z -", nullptr},
    {261, "Joy Axis Z +", nullptr},
    {262, "Joy Axis X Rot -", nullptr},
    {263, "Joy Axis X Rot +", nullptr},
    {264, "Joy Axis Y Rot -", nullptr},
    {265, "Joy Axis Y Rot +", nullptr},
    {266, "Joy Axis Z Rot -", nullptr},
    {267, "Joy Axis Z Rot +", nullptr},
    {268, "Joy Slider 0 -", nullptr},
    {269, "Joy Slider 0 +", nullptr},
    {270, "Joy Slider 1 -", nullptr},
    {271, "Joy Slider 1 +", nullptr},
    {272, "Button 1", nullptr},
    {273, "Button 2", nullptr},
    {274, "Button 3", nullptr},
    {275, "Button 4", nullptr},
    {276, "Button 5", nullptr},
    {277, "Button 6", nullptr},
    {278, "Button 7", nullptr},
    {279, "Button 8", nullptr},
    {280, "Button 9", nullptr},
    {281, "Button 10", nullptr},
    {282, "Button 11", nullptr},
    {283, "Button 12", nullptr},
    {284, "Button 13", nullptr},
    {285, "Button 14", nullptr},
    {286, "Button 15", nullptr},
    {287, "Button 16", nullptr},
    {288, "Button 17", nullptr},
    {289, "Button 18", nullptr},
    {290, "Button 19", nullptr},
    {291, "Button 20", nullptr},
    {292, "Button 21", nullptr},
    {293, "Button 22", nullptr},
    {294, "Button 23", nullptr},
    {295, "Button 24", nullptr},
    {296, "Button 25", nullptr},
    {297, "Button 26", nullptr},
    {298, "Button 27", nullptr},
    {299, "Button 28", nullptr},
    {300, "Button 29", nullptr},
    {301, "Button 30", nullptr},
    {302, "Button 31", nullptr},
    {303, "Button 32", nullptr},
};
// Stops the build when a row is lost or added by accident; change the count together with the
// table.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == 171, "key-name table rows");

// Part of the configuration key in Load as well as the display name. The order matches the rows of
// kDefaults and the first index of codes.
constexpr const char* kSetNames[YBindings::kControlSets] = {"Keyboard 1", "Keyboard 2", "Keyboard 3",
                                                            "Wheel",      "Gamepad 1",  "Gamepad 2"};

// The position is the action number. GetActionState and GetActionAxis rely on it: 0 to 3 are the
// analog actions and 0 and 1 get the steering curve, so new actions belong at the end, with
// kActions and each kDefaults row extended too.
constexpr const char* kActionNames[YBindings::kActions] = {
    "Left",      "Right",     "Accelerate",  "Brake",       "HandBrake",  "Rescue A",       "Rescue B",
    "Turbo",     "Fire",      "Weapon Next", "Weapon Prev", "HUD Toggle", "Reverse camera", "Gear UP",
    "Gear Down", "Back Left", "Back Right",  "Prev Camera", "Next Camera"};

// Default code of each action, set by set (0 unbound).
constexpr int32_t kDefaults[YBindings::kControlSets][YBindings::kActions] = {
    // Keyboard 1
    {203, 205, 200, 208, 57, 30, 0, 56, 2, 3, 4, 15, 16, 0, 0, 0, 0, 0, 46},
    // Keyboard 2
    {75, 77, 72, 80, 82, 211, 0, 200, 208, 205, 203, 15, 16, 0, 0, 0, 0, 0, 207},
    // Keyboard 3
    {37, 39, 24, 51, 57, 30, 0, 56, 2, 3, 4, 15, 16, 0, 0, 0, 0, 0, 46},
    // Wheel
    {257, 256, 269, 268, 273, 30, 0, 272, 274, 275, 277, 15, 276, 0, 0, 0, 0, 46, 0},
    // Gamepad 1 (Left on the negative half of X, as the wheel: positive X is right)
    {257, 256, 276, 277, 279, 281, 0, 278, 274, 275, 273, 15, 272, 0, 0, 0, 0, 0, 46},
    // Gamepad 2
    {257, 256, 276, 277, 279, 281, 0, 278, 274, 275, 273, 15, 272, 0, 0, 0, 0, 0, 46},
};

// Covers 256 to 271; subtracting kInputCodeAxisFirst gives the half's index, so 257 is half 1.
bool IsAxisHalf(int32_t code) { return code >= kInputCodeAxisFirst && code < kInputCodeButtonFirst; }
bool IsButton(int32_t code) { return code >= kInputCodeButtonFirst && code <= kInputCodeLast; }

}  // namespace

// A menu name is used only when the caller asks for it and the row has one: 203 gives Left with
// configName 1 and Left Arrow with 0, while 15 gives Tab either way. The result points to static
// text and must not be freed.
const char* GetKeyName(int32_t code, int32_t configName)
{
    for (const KeyNameRow& r : kKeyNames)
        if (r.code == code)
            return configName || !r.menuName ? r.configName : r.menuName;
    return "";
}

// Case counts and menu names are not accepted: LShift gives 42, Left Shift gives 0. Zero is also
// the unbound code, so a failed lookup and an unbound action look the same to the caller.
int32_t FindKeyCode(const char* name)
{
    if (!name)
        return 0;
    for (const KeyNameRow& r : kKeyNames)
        if (std::strcmp(r.configName, name) == 0)
            return r.code;
    return 0;
}

const char* YBindings::ControlSetName(int set) { return set >= 0 && set < kControlSets ? kSetNames[set] : ""; }

const char* YBindings::ActionName(int action) { return action >= 0 && action < kActions ? kActionNames[action] : ""; }

// The bounds are checked before the table is indexed, so a set of -1 gives 0, the unbound code.
int32_t YBindings::DefaultBinding(int set, int action)
{
    if (set < 0 || set >= kControlSets || action < 0 || action >= kActions)
        return 0;
    return kDefaults[set][action];
}

void YBindings::Load()
{
    // Replaces each entry of codes, which is all zeros and therefore unbound until the first call.
    for (int s = 0; s < kControlSets; ++s)
        for (int a = 0; a < kActions; ++a) {
            // Defaults travel as names, so they pass through the same lookup as configured text.
            // Left in Keyboard 1 goes from 203 to its name and back to 203.
            const char* def = GetKeyName(kDefaults[s][a], 1);
            const char* text = yc ? yc->config.GetString2("car controls", kSetNames[s], kActionNames[a], def) : def;
            // A configured name that matches no row leaves the action unbound; it does not fall
            // back to the default.
            codes[s][a] = FindKeyCode(text);
        }
}

// Sends the code to one of three sources by its range. Keys ignore device, which selects a
// controller only. Both constructor pointers have to be valid by the first call.
uint8_t YBindings::GetActionState(int set, int device, int action) const
{
    if (set < 0 || set >= kControlSets || action < 0 || action >= kActions)
        return 0;
    const int32_t code = codes[set][action];
    if (IsAxisHalf(code)) {
        // The analog actions of the keyboard and wheel sets are read as axes.
        if (set <= 3 && action <= 3)
            return 0;
        // An axis half counts as pressed beyond 0.5; exactly 0.5 is still off. Gamepad sets get
        // here for the first four actions too, so those can be read as on or off here and as a
        // value through GetActionAxis.
        return m_input->GetAxis(device, code - kInputCodeAxisFirst) > 0.5f ? 1 : 0;
    }
    if (IsButton(code))
        return m_input->GetButton(device, code - kInputCodeButtonFirst);
    // The remaining codes reach the keyboard state, including 0 for unbound and 128 to 130 for the
    // mouse and PauseG rows.
    return m_keys->IsKeyDown(static_cast<uint32_t>(code)) ? 1 : 0;
}

float YBindings::GetActionAxis(int set, int device, int action) const
{
    if (set < 0 || set >= kControlSets || action < 0 || action >= kActions)
        return 0.0f;
    const int32_t code = codes[set][action];
    // Keys and buttons have no analog value here; their state comes from GetActionState.
    if (!IsAxisHalf(code))
        return 0.0f;
    float v = m_input->GetAxis(device, code - kInputCodeAxisFirst);
    // Steering is bent by a power: a sensitivity of 0 gives exponent 1 and a straight line, 0.5
    // gives exponent 3, where half deflection drops from 0.5 to 0.125. Full deflection stays 1.
    // The base must not be negative, because a fractional exponent would then give NaN.
    if (action == 0 || action == 1)
        v = std::pow(v, 4.0f * m_input->steeringSensitivity + 1.0f);
    return v;
}
