// The crates stacked by the loop's start line: loose bodies that sleep
// until a car knocks them over.
#include <algorithm>
#include <string>

#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"

void AddStartCrates(LevelFileWriter& w)
{
    // On the infield side of the start line, 11 m from the centre line.
    float p[2], t[2];
    DemoLoopAt(0.0f, p, t);
    const float x = p[0] - 11.0f * t[1], y = p[1] + 11.0f * t[0];
    // The bottom crate stands on the grass (below the ground's surface),
    // touching it at the highest corner of its footprint.
    float ground = DemoGrassHeight(x, y);
    for (const float dx : {-0.6f, 0.6f})
        for (const float dy : {-0.6f, 0.6f})
            ground = std::max(ground, DemoGrassHeight(x + dx, y + dy));
    for (int i = 0; i < 3; ++i) {
        LevelObject o;
        o.name = "crate " + std::to_string(i + 1);
        // 1.2 m crates, each a little turned on the one below.
        LevelPlacement(o.placement, 0.15f * static_cast<float>(i), x, y, ground + 0.6f + 1.2f * static_cast<float>(i));
        w.objects.push_back(o);
    }
}
