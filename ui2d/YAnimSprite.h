#pragma once
// YAnimSprite: a widget animated by a track of keyframes (position,
// rotation, scale, colour, opacity, clip) interpolated in one of five
// modes, with loop points, a number of passes, an end event and an opacity
// blink. It draws its content (empty here; the item and the group add it)
// through the evaluated transform. Its state can be written and read back.

#include <vector>

#include "ui2d/YAnimWidget.h"
#include "ui2d/YKeyframe.h"

class YAnimSprite : public YAnimWidget {
public:
    enum Mode : int32_t { kLinear = 0, kSpline = 1, kSmooth = 2, kEaseIn = 3, kEaseOut = 4 };
    static constexpr int32_t kGrowStep = 10;

    explicit YAnimSprite(YWidgetHost* app);

    /// The screen bounding box of the transformed rectangle.
    YRect* CopyRect(YRect* out) override;                                                       // 22
    int32_t Draw() override;                                                                    // 35
    int32_t GetStateSize() override;                                                            // 55
    void WriteState(YStateWriter& out) override;                                                // 56
    void ReadState(YStateReader& in) override;                                                  // 57
    int32_t GetTypeId() override;                                                               // 74
    bool IsKindOf(int32_t typeId) override;                                                     // 75
    void Animate(float dt) override;                                                            // 77
    virtual void Clear();                                                                       // 79
    virtual void SetKeyframes(int32_t count, float duration, int32_t playCount, int32_t mode);  // 80
    /// Grows the track to index + 1 keys when needed (new keys copy the
    /// evaluated one); the address holds until the track grows again.
    virtual YKeyframe* GetKeyframe(int32_t index);                           // 81
    virtual void SetEndEvent(int32_t code, int32_t param1, int32_t param2);  // 82
    virtual int32_t DrawContent();                                           // 83

    void FadeIn(float t);
    void FadeOut(float t);
    /// Sets `current` from the track at `time`.
    void Evaluate();
    /// The evaluated transform as a matrix.
    void TransformMatrix(float* m);
    /// A point in the screen's coordinates mapped into the sprite's own
    /// (the track evaluated first);
    /// false when the transform cannot be inverted.
    bool ToLocal(float x, float y, float* lx, float* ly);

    void KeyframeArrayResize(int32_t n);
    void KeyframeArrayAddN(int32_t n);

    int32_t keyCount = 0;
    int32_t mode = 0;
    int32_t playCount = 1;
    float time = 0.0f;
    YKeyframe current;
    std::vector<YKeyframe> keys;
    float duration = 1.0f;
    int32_t endEvent = -1;
    int32_t endParam1 = 0, endParam2 = 0;

protected:
    static constexpr int32_t kSpriteStateSize = 33;
    /// Reads the sprite's record; applies it unless the reader is dry.
    void ReadSprite(YStateReader& in);
    void WriteSprite(YStateWriter& out);
    /// The state of one child as the item and the group store it: its type
    /// id and state, or -1 for none.
    static void WriteChild(YStateWriter& out, YWidget* child);
    static void ReadChild(YStateReader& in, YWidget* child);

private:
    /// One pass of two keys from alpha `from` to `to` over t seconds.
    void Fade(float t, float from, float to);
    /// Applies the loop points passed since t0 (bounded work for any dt).
    void Loop(float t0);
};
