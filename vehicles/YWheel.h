#pragma once
// The records of a car's four wheels, in wheel order LF, RF, LB, RB (wheel
// k on axle k / 2, even k left). YWheelMount is filled when the car's model
// is attached and holds the wheel's geometry in the car frame; YWheelState
// is the wheel's per-step state, which the contact pass, the chassis
// simulation, the effects and the visual pose share, and which travels in
// the car's net state (180 bytes a wheel, fields in this order).

#include <cstdint>

/// Ground contact of one wheel in one step (24 bytes in a net state).
struct YWheelContact {
    float normal[3] = {};  ///< ground normal, world
    float value = 0.0f;    ///< plane distance d of the face hit: n . x = d
    uint8_t contact = 0;   ///< 0 no ground, 1 on the ground, 3 on a hit with its extra flag
    uint8_t material = 0;  ///< bits 0-4 terrain material 0-25; readers take & 0x1F
    uint8_t spare[2] = {};
    uint32_t spareWord = 0;
};

/// Geometry of one wheel in the car frame.
struct YWheelMount {
    float restPoint[3] = {};     ///< mount position; the suspension forces act around it
    float contactPoint[3] = {};  ///< rest point lowered by the radius along Z
    float restMatrix[12] = {};   ///< rows: lateral axis, longitudinal axis, suspension axis, mount position
    float visualRadius = 0.0f;
    float radius = 0.0f;
};

struct YWheelState {
    static constexpr int kReservedWords = 12;

    float travel = 0.0f;          ///< along the suspension axis; larger is further up
    float previousTravel = 0.0f;  ///< travel at the start of the step
    int32_t contactState = 0;     ///< 0 none, 1 pushed to DISP_WHEEL_UP_MOVE, 2 other contact
    float spinAngle = 0.0f;       ///< radians about the axle
    float spinRate = 0.0f;        ///< turns per second
    float matrix[12] = {};        ///< wheel node matrix in the car frame, rebuilt each frame
    int32_t trackStrip = -1;      ///< tyre-track strip handle, -1 none
    uint32_t reserved[kReservedWords] = {};
    float longSlip = 0.0f;        ///< contact-point speed along the rolling direction
    float latSlip = 0.0f;         ///< contact-point speed along the axle in the ground plane
    uint32_t reservedWord = 0;
    YWheelContact contact;
    float skid = 0.0f;            ///< 0..1
    float loadFactor = 0.0f;      ///< sound weight of the wheel's load share
    float rollingLevel = 0.0f;    ///< smoothed rolling-sound level
    float brakingLevel = 0.0f;    ///< smoothed braking-sound level
    float verticalShake = 0.0f;
    float horizontalShake = 0.0f;
};
