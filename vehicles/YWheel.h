#pragma once
// The wheel records of a car and the suspension model over them. A car
// stands on four wheels in the order of its model parts "LF", "RF", "LB",
// "RB"; wheel k belongs to axle k / 2 (0 front, 1 back) and even wheels are
// left. Each wheel has a mount (filled when the model is attached, car
// frame: X lateral, Y forward, Z up) and a state (travel, contact, spin,
// slip and the values the effects and sounds read), which the wheel ground
// probe, the chassis simulation, the effects update and the visual pose
// share within one step. The state travels in the car's net state: 180
// bytes per wheel, field by field, in this order (YCar_net.cpp).
//
// The suspension functions take plain values so that they can be checked
// on their own; per-axle car parameters are read as FRONT for axle 0 and
// BACK for axle 1. No allocation. Main thread only.

#include <cstdint>

/// Ground contact of one wheel in one step (24 bytes).
struct YWheelContact {
    float normal[3] = {};  ///< ground normal (world)
    float value = 0.0f;    ///< plane distance d of the face hit: normal . x = d
    uint8_t contact = 0;   ///< 0 no ground, 1 ground, 3 ground of an entity
    uint8_t material = 0;  ///< bits 0-4 the terrain material, upper bits as the hit reports them
    uint8_t spare[2] = {};
    uint32_t spareWord = 0;

    int32_t Material() const { return material & 0x1F; }
};

/// Where a wheel sits on the car (80 bytes), car frame.
struct YWheelMount {
    float restPoint[3] = {};     ///< mount position; the suspension forces act around it
    float contactPoint[3] = {};  ///< the rest point lowered by the radius
    float restMatrix[12] = {};   ///< rows: lateral axis u, forward axis, suspension axis a, position
    float visualRadius = 0.0f;
    float radius = 0.0f;

    const float* Lateral() const { return &restMatrix[0]; }
    const float* Axis() const { return &restMatrix[6]; }
};

/// A wheel's state (180 bytes in the net state).
struct YWheelState {
    static constexpr int kReservedWords = 12;
    // Contact states.
    static constexpr int32_t kNoContact = 0;
    static constexpr int32_t kPushedToStop = 1;  ///< the ground pushed it to DISP_WHEEL_UP_MOVE
    static constexpr int32_t kTouching = 2;

    float travel = 0.0f;  ///< along the suspension axis, larger = further up
    float previousTravel = 0.0f;
    int32_t contactState = 0;
    float spinAngle = 0.0f;  ///< radians
    float spinRate = 0.0f;   ///< turns per second
    float matrix[12] = {};   ///< the wheel node's matrix in the car frame, rebuilt by the visual pose
    int32_t trackStrip = -1;
    uint32_t reserved[kReservedWords] = {};
    float longSlip = 0.0f;  ///< contact-point velocity along the rolling direction
    float latSlip = 0.0f;   ///< along the axle direction in the ground plane
    uint32_t reservedWord = 0;
    YWheelContact contact;
    float skid = 0.0f;
    float loadFactor = 0.0f;
    float rollingLevel = 0.0f;
    float brakingLevel = 0.0f;
    float verticalShake = 0.0f;
    float horizontalShake = 0.0f;
};

/// The suspension geometry and travel parameters of one axle.
struct YAxleSuspension {
    float down = -0.4f;      ///< DISP_WHEEL_DOWN
    float up = 0.1f;         ///< DISP_WHEEL_UP
    float upMove = 0.1f;     ///< DISP_WHEEL_UP_MOVE
    float soft = 0.02f;      ///< WHEEL_SOFT
    float forcePos = 0.0f;   ///< SUSP_FORCE_POS
    float forcePosC = 0.0f;  ///< SUSP_FORCE_POS_C
    float stiff = 0.6f;      ///< SUSP_STIFF
    float col = 0.2f;        ///< SUSP_COL
    float resDown = 0.3f;    ///< SUSP_RES_DOWN
    float resUp = 0.3f;      ///< SUSP_RES_UP

    /// The axle's values from a car parameter block.
    static YAxleSuspension FromBlock(const float* p, int axle);
};

namespace wheel {

constexpr int kWheels = 4;
inline int AxleOf(int k) { return k / 2; }
inline bool IsLeft(int k) { return (k & 1) == 0; }

/// How an extending wheel follows the ground (SUSP_REACT_TYPE).
enum ReactType : int32_t { kInstant = 0, kLinear = 1, kAdaptively = 2 };

/// Moves the travel down toward target: "Instant" sets it and answers
/// false; "Linear" lowers it by speed * dt; "Adaptively" by speed * dt *
/// (travel - down + 0.05) / (up - down + 0.05). Those two answer true once
/// the target is reached (the travel then equals it). Other types change
/// nothing and answer false.
bool ExtendSuspension(float& travel, float target, int32_t reactType, float speed, float dt, float down, float up);

/// The suspension point of a wheel in the car frame: rest point + a *
/// (travel - radius + soft + forcePos), shifted along u by forcePosC (out
/// for right wheels, in for left).
void SuspensionPoint(const YWheelMount& mount, const YAxleSuspension& s, float travel, bool left, float out[3]);

/// Spring plus damper of one wheel in contact: t * stiff * W with t the
/// travel's place between down and up (clamped to 0..1), plus the travel
/// change dx (each way limited to speedUp * dt) times resDown (compressing)
/// or resUp (extending) times W * 100.
float SpringDamper(const YAxleSuspension& s, float travel, float previousTravel, float W, float speedUp, float dt);

/// The normal load of a wheel from its spring force Fs, collision term
/// lambda, uprightness c = min(U . n, 1) (clamped to -1..1) and contact
/// state: a wheel pushed to its stop while closing takes at least lambda *
/// c; N = sqrt(Fs^2 + (1 - c^2) lambda^2).
float NormalLoad(float Fs, float lambda, float c, int32_t contactState, float vn);

/// The torque shares of the four wheels for TOR_DIST, TOR_DIST2 and
/// TOR_DIST3, given which wheels have contact.
void TorqueSplit(float torDist, float torDist2, float torDist3, const bool contact[4], float share[4]);

}  // namespace wheel
