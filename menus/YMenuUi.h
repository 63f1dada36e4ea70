#pragma once
// Small helpers the menu screens share: the interface click, the fades of
// their sprite items and their placing, the texts looked up in section "menu" and the
// mission briefing's text box.

#include <cstdint>

#include "audio/YSound.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "menus/YMenuHost.h"
#include "ui2d/YAnimSprite.h"
#include "ui2d/YRichTextBox.h"

namespace menuui {

constexpr int32_t kClickSound = 318;
constexpr float kClickVolume = 0.35f;
constexpr float kFadeTime = 0.25f;

/// The interface click (sound 318 at 0.35).
inline void Click(YMenuHost* host)
{
    if (host && host->Sound()) {
        uint32_t handle = 0;
        host->Sound()->PlayUISound(&handle, kClickSound, kClickVolume, 0);
    }
}

/// A two-key track from the sprite's present alpha to `to` over t seconds.
inline void FadeTo(YAnimSprite* sprite, float to, float t)
{
    if (!sprite)
        return;
    sprite->SetKeyframes(2, t, 1, YAnimSprite::kLinear);
    sprite->GetKeyframe(0)->time = 0.0f;
    YKeyframe* k1 = sprite->GetKeyframe(1);
    k1->alpha = to;
    k1->time = t;
}

/// A one-key track at (x, y) with the scale.
inline void Place(YAnimSprite* sprite, float x, float y, float scale = 1.0f)
{
    sprite->SetKeyframes(1, 0.0f, 1, YAnimSprite::kLinear);
    YKeyframe* k = sprite->GetKeyframe(0);
    k->x = x;
    k->y = y;
    k->scaleX = k->scaleY = scale;
    sprite->Evaluate();
}

/// A one-key track holding alpha a.
inline void SetAlpha(YAnimSprite* sprite, float a)
{
    if (!sprite)
        return;
    sprite->SetKeyframes(1, 0.0f, 1, YAnimSprite::kLinear);
    sprite->GetKeyframe(0)->alpha = a;
    sprite->Evaluate();
}

/// A text of section "menu", subsection `sub`, its key the English text.
inline const char* Text(const char* sub, const char* english)
{
    return yc->config.GetString2("menu", sub, english, english);
}

/// The mission briefing's text box: 470 x 600 in font 320, aligned as the
/// briefings are (3), margin 2, the font's own line spacing, text in rgb.
inline YRichTextBox* BriefingBox(YWidgetHost* w, uint32_t rgb)
{
    YRichTextBox* box = new YRichTextBox(w);
    const YRect rect{0, 0, 470, 600};
    box->SetRect(&rect);
    box->SetAlign(3);
    box->SetColor(rgb);
    box->SetFont(320, 0, 0, 0);
    box->SetMargin(2);
    box->SetSpacing(-1.0f);
    return box;
}

}  // namespace menuui
