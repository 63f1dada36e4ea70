#pragma once
// YBindings: the car-control bindings. An input code per control set and
// action (codes 1-255 keys, 256-271 controller axis halves, 272-303
// controller buttons 1-32, 0 unbound), read from section "car controls",
// and the evaluation of an action through the keyboard state and the input
// manager. The top-loop control object holds one. Main thread only.

#include <cstdint>

class YInput;
class YKeyState;

/// Input codes of the bindings.
constexpr int32_t kInputCodeAxisFirst = 256;    ///< 256 + 2k: positive half of axis k, + 1 the negative half
constexpr int32_t kInputCodeButtonFirst = 272;  ///< 272 + n: controller button n (shown as "Button n+1")
constexpr int32_t kInputCodeLast = 303;

class YBindings {
public:
    static constexpr int kControlSets = 6;
    static constexpr int kActions = 19;

    /// input and keys: read by the action evaluation; not owned, may be
    /// constructed later than the bindings, must outlive them.
    YBindings(YInput* input, const YKeyState* keys) : m_input(input), m_keys(keys) {}

    /// Fills the whole table from the configuration store (missing keys get
    /// the default names).
    void Load();
    /// Nonzero when the action is active for the set (-1: no human, 0).
    uint8_t GetActionState(int set, int device, int action) const;
    /// Analog value 0..1 of an action bound to an axis half, with the
    /// steering curve for Left and Right; 0 for other bindings.
    float GetActionAxis(int set, int device, int action) const;

    /// Names of the control sets and of the actions; "" outside the range.
    static const char* ControlSetName(int set);
    static const char* ActionName(int action);
    /// The default code of an action in a set; 0 outside the range.
    static int32_t DefaultBinding(int set, int action);

    int32_t codes[kControlSets][kActions] = {};

private:
    YInput* m_input;
    const YKeyState* m_keys;
};

/// Key names of the input codes: the configuration name (configName
/// nonzero) or the menu name of the first row with the code; "" when none.
const char* GetKeyName(int32_t code, int32_t configName);
/// The code whose configuration name is exactly `name`; 0 when none.
int32_t FindKeyCode(const char* name);
