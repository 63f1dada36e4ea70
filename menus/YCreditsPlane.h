#pragma once
// YCreditsPlane: the credits page (plane id 9): two pictures and five
// lines naming the project and what it is built on. Esc and the frame's
// Back arrow leave it. Main thread only.

#include <cstdint>

#include "state/YPlane.h"

class YMenuHost;

class YCreditsPlane : public YPlane {
public:
    /// The five lines, in page order.
    static const char* const kLines[5];

    explicit YCreditsPlane(YMenuHost* host);
    int32_t HandleEvent(const YEvent& event) override;
};
