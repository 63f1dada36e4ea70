/*
 * Converts a control record to and from its fixed byte layout, and supplies controllers that
 * replay or capture such records. What a recorder returns from Steps() can seed a replaying
 * controller.
 */
#include "vehicles/YCarControls.h"

#include <cmath>
#include <cstring>

static_assert(YCarControls::kActions == 19 && YCarControls::kNextCamera == 18, "binding order");

void YCarControls::Pack(uint8_t out[kWireBytes]) const
{
    std::memcpy(out, actions, kActions);
    out[kActions] = reserved;
    for (int i = 0; i < kAxes; ++i) {
        uint32_t bits;
        // Shifting the copied bits out low byte first gives the same bytes on any host: 1.0f
        // (0x3F800000) becomes 00 00 80 3F.
        std::memcpy(&bits, &axes[i], 4);
        uint8_t* p = out + 20 + 4 * i;
        p[0] = uint8_t(bits);
        p[1] = uint8_t(bits >> 8);
        p[2] = uint8_t(bits >> 16);
        p[3] = uint8_t(bits >> 24);
    }
}

bool YCarControls::Unpack(const uint8_t* in, size_t size)
{
    if (!in || size < kWireBytes)
        return false;
    // Amounts are decoded here first, so a NaN in the last one still leaves the record unchanged.
    float read[kAxes];
    for (int i = 0; i < kAxes; ++i) {
        const uint8_t* p = in + 20 + 4 * i;
        const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        std::memcpy(&read[i], &bits, 4);
        if (!std::isfinite(read[i]))
            return false;
    }
    std::memcpy(actions, in, kActions);
    reserved = in[kActions];
    std::memcpy(axes, read, sizeof axes);
    return true;
}

bool YCarControls::operator==(const YCarControls& o) const
{
    return std::memcmp(actions, o.actions, kActions) == 0 && reserved == o.reserved &&
           std::memcmp(axes, o.axes, sizeof axes) == 0;
}

void YRecordedController::Fill(YCarControls& out)
{
    out = m_next < m_steps.size() ? m_steps[m_next] : YCarControls{};
    if (m_next < m_steps.size())
        ++m_next;
}

void YRecordingController::Fill(YCarControls& out)
{
    if (m_source)
        m_source->Fill(out);
    // Without a source, the caller's record is stored as it came in.
    m_steps.push_back(out);
}
