/*
 * Plays a track of keyframes: Animate moves the clock, Evaluate turns the clock into `current`,
 * and drawing, bounds and hit tests all work from `current`. Evaluate overwrites `current`
 * whenever it runs, so a lasting change belongs in the keys. A caller sets up a track with
 * SetKeyframes, which starts every key from the look shown at that moment, then fills in keys and
 * their times through GetKeyframe. Evaluate expects keys in ascending time order. The state
 * functions write and read one fixed field order, which the size calculation has to match.
 */
#include "ui2d/YAnimSprite.h"

#include <algorithm>
#include <cmath>

#include "core/YEventQueue.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YMatrix4x4.h"
#include "ui2d/YWidgetHost.h"
#include "ui2d/YWidgetState.h"

namespace {

// Cubic curve from b (s = 0) to c (s = 1), with a and d, the outer neighbours, shaping the slopes.
// It can overshoot: a = 0, b = c = 10, d = 0 gives 11.25 at s = 0.5.
float CatmullRom(float s, float a, float b, float c, float d)
{
    const float k1 = (c - a) * 0.5f;
    const float k2 = a - 2.5f * b + 2.0f * c - 0.5f * d;
    const float k3 = -0.5f * a + 1.5f * b - 1.5f * c + 0.5f * d;
    return b + s * (k1 + s * (k2 + s * k3));
}

}  // namespace

YAnimSprite::YAnimSprite(YWidgetHost* a) : YAnimWidget(a) { Clear(); }

int32_t YAnimSprite::GetTypeId() { return 51; }
bool YAnimSprite::IsKindOf(int32_t typeId) { return typeId == 51 || YAnimWidget::IsKindOf(typeId); }

// Stored keys stay in the vector, but keyCount 0 hides them from Evaluate, which then gives a
// default keyframe. An endEvent of -1 means that nothing is posted at the end.
void YAnimSprite::Clear()
{
    keyCount = 0;
    mode = 0;
    playCount = 1;
    time = 0.0f;
    duration = 1.0f;
    endEvent = -1;
    endParam1 = endParam2 = 0;
}

void YAnimSprite::KeyframeArrayAddN(int32_t n)
{
    if (n <= 0)
        return;
    const size_t want = keys.size() + size_t(n);
    // Capacity is rounded up to a multiple of kGrowStep, so 12 wanted keys reserve 20. Reserving
    // may move the keys, which ends the life of pointers from GetKeyframe.
    if (want > keys.capacity())
        keys.reserve((want + kGrowStep - 1) / kGrowStep * kGrowStep);
    keys.resize(want);
}

void YAnimSprite::KeyframeArrayResize(int32_t n)
{
    if (n < 0)
        n = 0;
    // Growth past the capacity goes through the stepped reserve; the difference passed makes the
    // final size exactly n. Shrinking keeps the capacity.
    if (size_t(n) > keys.capacity())
        KeyframeArrayAddN(n - static_cast<int32_t>(keys.size()));
    else
        keys.resize(size_t(n));
}

void YAnimSprite::SetKeyframes(int32_t count, float length, int32_t passes, int32_t interpolation)
{
    // Must run before the count, clock and mode change: it captures the look of the old track,
    // which the new keys copy so that the sprite does not jump.
    Evaluate();
    if (count < 0)
        count = 0;
    keyCount = count;
    KeyframeArrayResize(count);
    time = 0.0f;
    mode = interpolation;
    playCount = passes;
    duration = length;
    // Each key starts at time 0 without blinking, so the caller has to set the times. The end
    // event is left as it was.
    for (YKeyframe& k : keys) {
        k = current;
        k.time = 0.0f;
        k.blinkRate = 0.0f;
    }
}

YKeyframe* YAnimSprite::GetKeyframe(int32_t index)
{
    if (index < 0)
        index = 0;
    // Only the keys from keyCount on are filled; earlier ones keep their values. `current` is used
    // as last evaluated, and its time is copied too, so a new key needs its own time.
    if (index >= keyCount) {
        KeyframeArrayResize(index + 1);
        for (int32_t i = keyCount; i <= index; ++i) {
            keys[size_t(i)] = current;
            keys[size_t(i)].blinkRate = 0.0f;
        }
        keyCount = index + 1;
    }
    return &keys[size_t(index)];
}

void YAnimSprite::SetEndEvent(int32_t code, int32_t p1, int32_t p2)
{
    endEvent = code;
    endParam1 = p1;
    endParam2 = p2;
}

// SetKeyframes has already made both keys, so neither GetKeyframe call grows the track and k0
// stays valid. Position, scale and colour hold still because both keys copy the same look.
void YAnimSprite::Fade(float t, float from, float to)
{
    SetKeyframes(2, t, 1, kLinear);
    YKeyframe* k0 = GetKeyframe(0);
    k0->alpha = from;
    k0->time = 0.0f;
    YKeyframe* k1 = GetKeyframe(1);
    k1->alpha = to;
    k1->time = t;
}

void YAnimSprite::FadeIn(float t) { Fade(t, 0.0f, 1.0f); }
void YAnimSprite::FadeOut(float t) { Fade(t, 1.0f, 0.0f); }

void YAnimSprite::Evaluate()
{
    // The smaller count guards the indexing, since keyCount and keys can be changed separately.
    const int32_t n = std::min<int32_t>(keyCount, static_cast<int32_t>(keys.size()));
    if (n <= 0) {
        current = YKeyframe{};
        return;
    }
    const YKeyframe& last = keys[size_t(n - 1)];
    // A finished track rests on its last key, whatever the clock says.
    if (n == 1 || playCount == 0) {
        current = n == 1 ? keys[0] : last;
        return;
    }
    int32_t i = 0;
    // Finds the first key at or after the clock. The negated test also passes over a key whose
    // time is NaN, and a NaN clock runs to the end and yields the last key.
    while (i < n && !(keys[size_t(i)].time >= time))
        ++i;
    // Steps past keys exactly at the clock, so the last of several with equal times wins: with
    // keys at 0, 1, 1 and 2, time 1 shows the third key. This allows sudden jumps.
    while (i < n && keys[size_t(i)].time == time)
        ++i;
    if (i == n) {
        current = last;
        return;
    }
    // Neighbours are clamped to the track, so the spline repeats an end key where no outer one
    // exists.
    const int32_t p1 = std::max(i - 1, 0), p0 = std::max(i - 2, 0), p3 = std::min(i + 1, n - 1);
    const YKeyframe &k0 = keys[size_t(p0)], &k1 = keys[size_t(p1)], &k2 = keys[size_t(i)], &k3 = keys[size_t(p3)];
    if (k2.time == time) {
        current = k2;
        return;
    }
    if (k1.time == time) {
        current = k1;
        return;
    }
    // Keys at 1 and 3 with the clock at 1.5 give s = 0.25. Before the first key p1 equals i, and s
    // = 1 yields that key's values in every mode without dividing by zero.
    const float s = p1 != i ? (time - k1.time) / (k2.time - k1.time) : 1.0f;
    float t = s;
    // For s = 0.25, smooth gives 0.15625, ease-in 0.0625 and ease-out 0.5. The spline ignores t
    // and uses s itself.
    switch (mode) {
    case kSmooth:
        t = s * s * (3.0f - 2.0f * s);
        break;
    case kEaseIn:
        t = s * s;
        break;
    case kEaseOut:
        t = std::sqrt(s < 0.0f ? 0.0f : s);
        break;
    default:
        break;
    }
    // Only the fields reached through Field are blended; the other members of `current` keep what
    // the last whole-key copy left there.
    for (int f = 0; f < YKeyframe::kInterpolated; ++f) {
        const float b = *k1.Field(f), c = *k2.Field(f);
        *current.Field(f) = mode == kSpline ? CatmullRom(s, *k0.Field(f), b, c, *k3.Field(f)) : b + (c - b) * t;
    }
}

void YAnimSprite::Loop(float t0)
{
    // Each pass through the search moves time back; the cap bounds the
    // work of counted loops whatever dt is.
    constexpr int kMaxJumps = 10000;
    const int32_t n = std::min<int32_t>(keyCount, static_cast<int32_t>(keys.size()));
    for (int jumps = 0; jumps < kMaxJumps; ++jumps) {
        YKeyframe* hit = nullptr;
        for (int32_t i = 0; i < n; ++i) {
            YKeyframe& k = keys[size_t(i)];
            if (!(k.time >= t0))
                continue;
            // The loop target must lie before the key, which keeps span positive for fmod and
            // makes each jump go backwards.
            if (k.time < time && k.loopCount != 0 && k.loopTime < k.time) {
                hit = &k;
                break;
            }
        }
        if (!hit)
            return;
        const float span = hit->time - hit->loopTime;
        if (hit->loopCount < 0) {
            // An endless loop folds all its repeats at once: key at 2, loopTime 1 and clock 4.3
            // give 1 + fmod(2.3, 1) = 1.3.
            time = hit->loopTime + std::fmod(time - hit->time, span);
        } else {
            // A counted loop takes one repeat per jump and uses up the count in the key itself, so
            // a later pass finds it spent.
            --hit->loopCount;
            time = hit->loopTime + (time - hit->time);
        }
        // The next search starts at the loop target, so loop points between it and the new clock
        // are also applied.
        t0 = hit->loopTime;
    }
}

// Loop points are applied before the end of the pass is tested, so a looping track may never reach
// its end. Once playCount is 0 the call does nothing.
void YAnimSprite::Animate(float dt)
{
    if (playCount == 0)
        return;
    const float t0 = time;
    time += dt;
    Loop(t0);
    const int32_t n = std::min<int32_t>(keyCount, static_cast<int32_t>(keys.size()));
    // The pass lasts at least until the last key, even when a shorter duration was given.
    if (n > 0)
        duration = std::max(duration, keys[size_t(n - 1)].time);
    if (time > duration) {
        if (playCount > 0)
            --playCount;  // a negative count plays for ever
        // The excess carries into the next pass: duration 1 and clock 1.2 leave 0.2. At most one
        // pass is counted per call.
        time -= duration;
        if (playCount == 0 && endEvent >= 0) {
            Post(static_cast<uint32_t>(endEvent), static_cast<uint32_t>(endParam1), static_cast<uint32_t>(endParam2));
            // Disarms the event so that it is posted once; a new run needs SetEndEvent again.
            endEvent = -1;
        }
    }
    Invalidate();
    Post(kEventPlaneChanged);
}

void YAnimSprite::TransformMatrix(float* m)
{
    Evaluate();
    MakeTransformMatrix(m, current.x, current.y, current.angle, current.scaleX, current.scaleY);
}

// Evaluates the track as a side effect, so `current` is fresh for the caller afterwards. On
// failure lx and ly are not written.
bool YAnimSprite::ToLocal(float x, float y, float* lx, float* ly)
{
    float m[16], inv[16];
    TransformMatrix(m);
    if (InvertMatrix4x4(inv, m) == 0.0f)
        return false;
    *lx = inv[0] * x + inv[1] * y + inv[3];
    *ly = inv[4] * x + inv[5] * y + inv[7];
    return true;
}

YRect* YAnimSprite::CopyRect(YRect* out)
{
    float m[16];
    TransformMatrix(m);
    const float corners[4][2] = {{float(rect.left), float(rect.top)},
                                 {float(rect.right), float(rect.top)},
                                 {float(rect.left), float(rect.bottom)},
                                 {float(rect.right), float(rect.bottom)}};
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    // All four corners are needed because rotation can make any of them the extreme: a 10 by 20
    // rectangle turned a quarter gives a box 20 wide and 10 high.
    for (const auto& c : corners) {
        const float x = m[0] * c[0] + m[1] * c[1] + m[3];
        const float y = m[4] * c[0] + m[5] * c[1] + m[7];
        lo[0] = std::min(lo[0], x);
        lo[1] = std::min(lo[1], y);
        hi[0] = std::max(hi[0], x);
        hi[1] = std::max(hi[1], y);
    }
    *out = YRect{TruncatedCoord(lo[0]), TruncatedCoord(lo[1]), TruncatedCoord(hi[0]), TruncatedCoord(hi[1])};
    return out;
}

int32_t YAnimSprite::DrawContent() { return 0; }

int32_t YAnimSprite::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    Evaluate();
    const float clock = app ? app->SpriteClock() : 0.0f;
    // Maps the cosine to 0..1. A blinkRate of 0 gives cos 0 = 1, a steady full opacity.
    float blink = (std::cos(clock * current.blinkRate) + 1.0f) * 0.5f;
    if (app && app->BlinkBinary())
        blink = blink > 0.5f ? 1.0f : 0.0f;
    const float drawnAlpha = current.alpha * blink;
    // Nearly invisible sprites skip the drawing; the negated test also catches NaN. Returning
    // here, before anything is pushed, keeps the canvas stacks balanced.
    if (!(drawnAlpha > 0.01f))
        return 1;
    canvas->SetTransformColor(current.x, current.y, current.angle, current.scaleX, current.scaleY, current.red,
                              current.green, current.blue, drawnAlpha, current.offsetA, current.offsetB);
    canvas->PushClipRect(TruncatedCoord(current.clipLeft), TruncatedCoord(current.clipTop),
                         TruncatedCoord(current.clipRight), TruncatedCoord(current.clipBottom), 1);
    const int32_t result = DrawContent();
    // Clip and transform are undone in the reverse order of their setup, after the content has
    // drawn under both.
    canvas->PopClipRect();
    canvas->PopTransform();
    return result;
}

// ---------------------------------------------------------------------------
// State

int32_t YAnimSprite::GetStateSize()
{
    // kSpriteStateSize covers eight 4-byte fields and the one-byte mode, 33 bytes. It counts the
    // stored keys, as WriteSprite does, and not keyCount.
    return kSpriteStateSize + YKeyframe::kStateSize * static_cast<int32_t>(keys.size());
}

void YAnimSprite::WriteSprite(YStateWriter& out)
{
    out.I32(keyCount);
    out.U8(static_cast<uint8_t>(mode));
    out.I32(playCount);
    out.F32(time);
    out.I32(static_cast<int32_t>(keys.size()));
    for (const YKeyframe& k : keys)
        k.Write(out);
    out.F32(duration);
    out.I32(endEvent);
    out.I32(endParam1);
    out.I32(endParam2);
}

void YAnimSprite::ReadSprite(YStateReader& in)
{
    const int32_t count = in.I32();
    const uint8_t m = in.U8();
    const int32_t passes = in.I32();
    const float t = in.F32();
    const int32_t n = in.I32();
    // The key count is checked against the bytes left before anything is allocated, so a damaged
    // count cannot request a huge vector.
    if (!in.ok || n < 0 || count < 0 || count > n || in.Left() / YKeyframe::kStateSize < size_t(n)) {
        in.Fail();
        return;
    }
    std::vector<YKeyframe> read(size_t(in.dry ? 0 : n));
    for (int32_t i = 0; i < n; ++i) {
        YKeyframe k;
        k.Read(in);
        if (!in.dry)
            read[size_t(i)] = k;
    }
    const float length = in.F32();
    const int32_t code = in.I32(), p1 = in.I32(), p2 = in.I32();
    // Everything is read into locals first, so a failed or dry read leaves the sprite unchanged
    // while a dry one still advances the reader.
    if (!in.ok || in.dry)
        return;
    keyCount = count;
    mode = m;
    playCount = passes;
    time = t;
    KeyframeArrayResize(n);
    std::copy(read.begin(), read.end(), keys.begin());
    duration = length;
    endEvent = code;
    endParam1 = p1;
    endParam2 = p2;
}

void YAnimSprite::WriteState(YStateWriter& out) { WriteSprite(out); }
void YAnimSprite::ReadState(YStateReader& in) { ReadSprite(in); }

void YAnimSprite::WriteChild(YStateWriter& out, YWidget* child)
{
    if (!child) {
        out.I32(-1);
        return;
    }
    out.I32(child->GetTypeId());
    child->WriteState(out);
}

// No child is created here: the existing one must already have the stored type, otherwise the read
// fails. A negative type leaves an existing child untouched.
void YAnimSprite::ReadChild(YStateReader& in, YWidget* child)
{
    const int32_t type = in.I32();
    if (!in.ok || type < 0)
        return;
    if (!child || child->GetTypeId() != type) {
        in.Fail();
        return;
    }
    child->ReadState(in);
}
