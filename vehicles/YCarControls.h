#pragma once
// YCarControls: what a car is told each simulation step. The car sees only
// these records: a controller fills one per step, whether a person drives
// through the bindings, a computer driver, the network or a recorded list,
// so a recorded list replays a race step for step.
//
// The record travels whole in the client's key packet: 36 bytes, the 19
// action bytes in binding order, one reserved byte, then the four analogue
// amounts (0..1) of actions 0 to 3 as little-endian float32.

#include <cstddef>
#include <cstdint>
#include <vector>

struct YCarControls {
    static constexpr int kActions = 19;
    static constexpr int kAxes = 4;
    static constexpr size_t kWireBytes = 36;

    /// Action indices, as the bindings number them.
    enum Action {
        kLeft,
        kRight,
        kAccelerate,
        kBrake,
        kHandBrake,
        kRescueA,
        kRescueB,
        kTurbo,
        kFire,
        kWeaponNext,
        kWeaponPrev,
        kHudToggle,
        kReverseCamera,
        kGearUp,
        kGearDown,
        kBackLeft,
        kBackRight,
        kPrevCamera,
        kNextCamera
    };

    uint8_t actions[kActions] = {};  ///< nonzero: active
    uint8_t reserved = 0;
    float axes[kAxes] = {};  ///< analogue amounts of left, right, accelerate, brake, 0..1

    /// Writes the 36-byte wire form into out.
    void Pack(uint8_t out[kWireBytes]) const;
    /// Reads the wire form; false (the record untouched) when fewer than 36
    /// bytes are given or an amount is not a finite number.
    bool Unpack(const uint8_t* in, size_t size);

    bool operator==(const YCarControls& o) const;
    bool operator!=(const YCarControls& o) const { return !(*this == o); }
};

/// Fills a car's control record once per simulation step.
class YCarController {
public:
    virtual ~YCarController() = default;
    /// Writes this step's controls into out.
    virtual void Fill(YCarControls& out) = 0;
};

/// Replays a list of records, one per step; past its end every control is
/// released.
class YRecordedController : public YCarController {
public:
    explicit YRecordedController(std::vector<YCarControls> steps) : m_steps(std::move(steps)) {}
    void Fill(YCarControls& out) override;
    size_t Position() const { return m_next; }

private:
    std::vector<YCarControls> m_steps;
    size_t m_next = 0;
};

/// Records what another controller gives, step by step.
class YRecordingController : public YCarController {
public:
    explicit YRecordingController(YCarController* source) : m_source(source) {}
    void Fill(YCarControls& out) override;
    const std::vector<YCarControls>& Steps() const { return m_steps; }

private:
    YCarController* m_source;
    std::vector<YCarControls> m_steps;
};
