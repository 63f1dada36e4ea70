#pragma once
// Helpers shared by the player view's display files: placing a sprite's
// resting key, wrapping a widget in a placed item, and the display's
// localised texts.

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YStr.h"
#include "race/YItemLists.h"
#include "race/YItemNode.h"
#include "race/YRaceRules.h"
#include "ui2d/YAnimSpriteItem.h"

namespace hudparts {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kValueColour = (253u << 16) | (208u << 8) | 0u;

/// Key 0 of a sprite: a one-key track at (x, y) with scale s and alpha a.
inline void Place(YAnimSprite* s, float x, float y, float scale, float alpha = 1.0f)
{
    s->SetKeyframes(1, 1.0f, 1, YAnimSprite::kLinear);
    YKeyframe* k = s->GetKeyframe(0);
    k->x = x;
    k->y = y;
    k->scaleX = k->scaleY = scale;
    k->alpha = alpha;
    k->time = 0.0f;
    s->Evaluate();
}

inline YAnimSpriteItem* Item(YWidgetHost* app, YWidget* w, float x, float y, float scale, float alpha = 1.0f)
{
    auto* item = new YAnimSpriteItem(app, w);
    Place(item, x, y, scale, alpha);
    return item;
}

/// The text of section "menu", subsection "hud", the English text as key.
inline std::string Hud(const char* text) { return yc->config.GetString2("menu", "hud", text, text); }

/// A looked-up format, kept only when it has the English one's conversions.
inline std::string HudFormat(const char* english)
{
    const std::string t = Hud(english);
    return CheckedFormat(t.c_str(), english);
}

/// Selected items of a kind, as the rules count them.
inline int32_t SelectedCount(const YItemLists& items, int32_t kind)
{
    const int32_t n = items.counts[kind].selected;
    return std::clamp(n, 0, static_cast<int32_t>(items.Selected(kind).size()));
}

/// The checkpoints of a lap (the rules keep at most 300).
inline int32_t CheckpointCount(const YItemLists& items)
{
    return std::min(SelectedCount(items, kItemCheckpoint), static_cast<int32_t>(YRaceRecord::kMaxChecks));
}

}  // namespace hudparts
