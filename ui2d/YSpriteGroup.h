#pragma once
// YSpriteGroup: a sprite that owns a list of child widgets (normally sprite
// items, each animating inside the group's animation) and draws, animates
// and feeds them through its transform.

#include <vector>

#include "ui2d/YAnimSprite.h"

class YAnimSpriteItem;
class YTextLabel;

class YSpriteGroup : public YAnimSprite {
public:
    explicit YSpriteGroup(YWidgetHost* app);
    ~YSpriteGroup() override;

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
    /// Deletes every child, the last first (the track stays).
    void Clear() override;           // 79
    int32_t DrawContent() override;  // 83

    /// Appends an owned child; -1 for null, else its index.
    int32_t Append(YWidget* w);
    YAnimSpriteItem* AddChild(YWidget* w, int32_t userValue);
    YTextLabel* AddTextLabel(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* text,
                             int32_t alignment);

    std::vector<YWidget*> children;  ///< owned

private:
    void DeleteChildren();
};
