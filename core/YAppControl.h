#pragma once
// YAppControl: the top loop. It starts and stops the display around each
// menu session, loads each state's keyboard accelerators and keeps the
// display and window rectangles, the car-control bindings and the
// keyboard state.

#include <cstdint>

class YApp;

/// Input codes of the bindings.
constexpr int32_t kInputCodeAxisFirst = 256;    ///< 256 + 2k: positive half of axis k, + 1 the negative half
constexpr int32_t kInputCodeButtonFirst = 272;  ///< 272 + n: controller button n (shown as "Button n+1")
constexpr int32_t kInputCodeLast = 303;

class YAppControl {
public:
    static constexpr int kControlSets = 6;
    static constexpr int kActions = 19;

    explicit YAppControl(YApp* app);
    int Init();
    /// The first call destroys the main window.
    void Close();
    void LoadAccelerators(int id);
    int StopDisplay();
    int LoadGraphicsBanks();
    int StartMenuDisplay();
    int RunModes();

    // Keyboard state: one byte per DirectInput key code (bit 7 down), set
    // from the key messages while the initialised flag is set; the
    // modifier flags of the application follow Ctrl, Shift and Alt.
    void OnKeyDown(uint32_t vk, intptr_t keyData);
    void OnKeyUp(uint32_t vk, intptr_t keyData);
    /// Clears all 256 entries.
    void ClearKeys();
    /// 1 when the key is down: the six Shift, Ctrl and Alt codes are read
    /// live from the system while initialised, every other code from the
    /// key state.
    uint32_t IsKeyDown(uint32_t code) const;
    /// The DirectInput key code of a key message (virtual key and data word:
    /// extended bit 24, scan code bits 16-23); 0 when the table has none.
    static uint8_t KeyCodeOf(uint32_t vk, intptr_t keyData);

    // Car-control bindings: input codes per control set and action (codes
    // 1-255 keys, 256-271 controller axis halves, 272-303 controller buttons
    // 1-32, 0 unbound), read from section "car controls".
    /// Fills the whole table from the configuration store (missing keys get
    /// the default names).
    void LoadBindings();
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

    int32_t accelerators = 0;
    int32_t windowed = 0;
    int32_t displayRect[4] = {0, 0, 0, 0};
    int32_t displayDepth = 0;
    int32_t bindings[kControlSets][kActions] = {};
    int32_t splashProgress = 0;
    uint8_t keys[256] = {};
    int32_t initialised = 0;
    int32_t clientRect[4] = {0, 0, 0, 0};
    int32_t windowRect[4] = {0, 0, 0, 0};
    int32_t done = 0;
    int32_t closed = 0;
    YApp* app;

private:
    void SetModifier(uint32_t vk, bool down);
};

/// Key names of the input codes: the configuration name (configName
/// nonzero) or the menu name of the first row with the code; "" when none.
const char* GetKeyName(int32_t code, int32_t configName);
/// The code whose configuration name is exactly `name`; 0 when none.
int32_t FindKeyCode(const char* name);
