#pragma once
// YAnimSpriteItem: a sprite that wraps one widget (owned), draws it through
// the sprite's transform and hands it pointer events mapped into its own
// coordinates.

#include "ui2d/YAnimSprite.h"

class YAnimSpriteItem : public YAnimSprite {
public:
    explicit YAnimSpriteItem(YWidgetHost* app);
    YAnimSpriteItem(YWidgetHost* app, YWidget* target);
    ~YAnimSpriteItem() override;

    int32_t OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y,
                        int32_t* handled) override;  // 52
    int32_t OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y,
                          int32_t* handled) override;  // 53
    int32_t OnMouseOther(YMousePointer* pointer, const YEvent* event, float x, float y,
                         int32_t* handled) override;  // 54
    int32_t GetStateSize() override;                  // 55
    void WriteState(YStateWriter& out) override;      // 56
    void ReadState(YStateReader& in) override;        // 57
    int32_t GetTypeId() override;                     // 74
    bool IsKindOf(int32_t typeId) override;           // 75
    void Animate(float dt) override;                  // 77
    int32_t DrawContent() override;                   // 83
    /// The owned target (a previous one is not deleted); the item takes
    /// its rectangle.
    virtual void SetTarget(YWidget* w);  // 84

    int32_t userValue = 0;
    YWidget* target = nullptr;
};
