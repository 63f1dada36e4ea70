#pragma once
// YPixmapStrip: a panel tiled from rows of pixmaps. The tile list is a
// sequence of row groups ended by -2; a group is its repeat count R, pairs
// (N, P) drawing frame 0 of pixmap P N times side by side, then -1. The row
// is drawn R times one under the other, each below the tallest pixmap of
// the group; a pair with N <= 0 draws nothing but counts for the height.

#include <vector>

#include "ui2d/YWidget.h"

class YPixmapStrip : public YWidget {
public:
    explicit YPixmapStrip(YWidgetHost* app);

    int32_t Draw() override;                 // 35
    int32_t GetTypeId() override;            // 74
    bool IsKindOf(int32_t typeId) override;  // 75

    /// Copies the list and sets the height from its rows.
    void SetPixmaps(const int32_t* list, int32_t count);

    /// Walks a tile list from (left, top), drawing when `draw` is set;
    /// answers the height of every row drawn.
    static int32_t WalkTiles(YCanvas& canvas, const int32_t* tiles, int32_t count, int32_t left, int32_t top,
                             bool draw);

    std::vector<int32_t> tiles;
};
