/*
 * Paints a car-centred radar: Draw reads the race through source, fixes the pixel scale and range
 * in a Frame, then pushes one rotation by angle under which course, markers and cars are placed as
 * scaled world offsets with y negated. Marker and the car loop cancel that rotation for their own
 * sprites. Targets beyond the range are dropped, except cars, which are pulled to the rim.
 * SetAngle has to run before Draw for the disc to follow a new heading.
 */
#include "ui2d/YDialGauge.h"

#include <cmath>

#include "core/YMath.h"
#include "render/YRendNull.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YCompassSource.h"
#include "ui2d/YWidgetHost.h"

namespace {

constexpr int32_t kAbove = 3111, kBelow = 3112;
constexpr float kCarColours[4][3] = {{1.0f, 1.0f, 1.0f},
                                     {1.0f, 0.0f, 0.0f},
                                     {1.0f, 165.0f / 255.0f, 0.0f},
                                     {238.0f / 255.0f, 130.0f / 255.0f, 238.0f / 255.0f}};

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

struct YDialGauge::Frame {
    YCanvas* canvas;
    float car[3];
    float k;       ///< pixels per world unit
    float range2;  ///< the range squared, world units
};

YDialGauge::YDialGauge(YWidgetHost* a) : YWidget(a) {}

int32_t YDialGauge::GetTypeId() { return 53; }
bool YDialGauge::IsKindOf(int32_t typeId) { return typeId == 53 || YWidget::IsKindOf(typeId); }

void YDialGauge::SetAngle(float heading) { angle = heading + 3.1415927f; }

void YDialGauge::Marker(const Frame& f, const float* p, int32_t frame, float alpha)
{
    const float dx = p[0] - f.car[0], dy = p[1] - f.car[1], dz = p[2] - f.car[2];
    // Written as a negated comparison so that a NaN offset is dropped too; dz is not part of the
    // distance and needs its own test.
    if (!(dx * dx + dy * dy < f.range2) || !Finite(dz))
        return;
    // The offset is still turned by the disc's rotation, while -angle cancels that rotation for
    // the sprite, keeping blip and height mark upright.
    f.canvas->PushTransform(dx * f.k, -dy * f.k, -angle, 1.0f, 1.0f, alpha);
    f.canvas->DrawPixmapAt(blipPixmap, -blipHalf, -blipHalf, frame, 0);
    if (dz > 7.0f)
        f.canvas->DrawPixmapAt(kAbove, 5, -4, 0, 0);
    else if (dz < -7.0f)
        f.canvas->DrawPixmapAt(kBelow, 5, -4, 0, 0);
    f.canvas->PopTransform();
}

bool YDialGauge::ClipToDisc(const float* a, const float* b, float* from, float* to)
{
    // Solves |a + t(b - a)| = kClipRadius for t. From (-100, 0) to (100, 0), qa = 40000, qb =
    // -40000 and qc = 5100 give root 28000, so t is 0.15 and 0.85 and the cut runs from -70 to 70.
    const float ex = b[0] - a[0], ey = b[1] - a[1];
    const float qa = ex * ex + ey * ey;
    if (!(qa > 0.0f))
        return false;  // a segment of zero length is skipped
    const float qb = 2.0f * (a[0] * ex + a[1] * ey);
    const float qc = a[0] * a[0] + a[1] * a[1] - kClipRadius * kClipRadius;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (!(disc >= 0.0f))
        return false;
    const float root = std::sqrt(disc);
    // Clamping keeps the cut within the segment. When the segment lies wholly outside, both roots
    // clamp to the same end and the equality test below rejects it.
    auto clamp01 = [](float t) { return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t; };
    const float t1 = clamp01((-qb - root) / (2.0f * qa)), t2 = clamp01((-qb + root) / (2.0f * qa));
    if (t1 == t2)
        return false;
    from[0] = a[0] + t1 * ex;
    from[1] = a[1] + t1 * ey;
    to[0] = a[0] + t2 * ex;
    to[1] = a[1] + t2 * ey;
    return true;
}

void YDialGauge::DrawCourse(const Frame& f)
{
    auto disc = [&](const float* p, float* out) {
        out[0] = (p[0] - f.car[0]) * f.k;
        out[1] = -(p[1] - f.car[1]) * f.k;
    };
    auto segment = [&](const float* p, const float* q) {
        float a[2], b[2], from[2], to[2];
        disc(p, a);
        disc(q, b);
        if (ClipToDisc(a, b, from, to))
            f.canvas->DrawLine(from[0], from[1], to[0], to[1]);
    };
    // A course polyline is drawn open. Without one the checkpoints are joined in a closed loop by
    // the modulo; a single checkpoint joins itself and is skipped as a zero-length segment.
    const int32_t points = source->CoursePointCount();
    float p[3], q[3];
    if (points > 0) {
        for (int32_t i = 0; i + 1 < points; ++i)
            if (source->CoursePoint(i, p) && source->CoursePoint(i + 1, q))
                segment(p, q);
    } else {
        const int32_t n = source->CheckpointCount();
        for (int32_t i = 0; i < n; ++i)
            if (source->Checkpoint(i, p) && source->Checkpoint((i + 1) % n, q))
                segment(p, q);
    }
    if (YRendNull* r = f.canvas->Renderer())
        r->ForgetStageTexture(0);
}

int32_t YDialGauge::Draw()
{
    YCanvas* canvas = Canvas();
    YCompassCar ref;
    if (!canvas || !source || !source->Reference(&ref))
        return 1;
    const int32_t gameMode = source->GameMode();
    float range = source->MaxDistance() * 100.0f;
    if (gameMode == 5)
        range *= 0.25f;
    // The range is a divisor below, so zero, negative, NaN and infinite values end the drawing
    // here.
    if (!(range > 0.0f) || !Finite(range))
        return 1;
    // With scale 1 and a MaxDistance of 10 the range is 1000 units and k is 0.065, which puts a
    // target at full range 65 pixels from the centre.
    Frame f{canvas, {ref.pos[0], ref.pos[1], ref.pos[2]}, scale / range * kRangePixels, range * range};
    const float clock = app ? app->WidgetClock() : 0.0f;
    const bool binary = app && app->BlinkBinary();

    // Drawn before the rotation is pushed, so the dial's background stays still while its contents
    // turn.
    canvas->DrawPixmapFAt(dialPixmap, -78.0f * scale, -75.0f * scale, 0, 0);
    canvas->SetColor(0x0000FF);
    canvas->PushTransform(0.0f, 0.0f, angle, 1.0f, 1.0f, 1.0f);

    float p[3];
    const int32_t checkpoints = source->CheckpointCount();
    if (gameMode == 1 && checkpoints > 0) {
        // In lap mode 2 every checkpoint not yet taken is shown, whatever its order; otherwise the
        // course is drawn and only the checkpoints from the next one onward.
        if (source->LapMode() == 2) {
            for (int32_t i = 0; i < checkpoints; ++i)
                if (!source->CheckpointTaken(i) && source->Checkpoint(i, p))
                    Marker(f, p, 1, 1.0f);
        } else {
            DrawCourse(f);
            const int32_t next = source->NextCheckpoint();
            for (int32_t i = next < 0 ? 0 : next; i < checkpoints; ++i) {
                if (!source->Checkpoint(i, p))
                    continue;
                float alpha = 1.0f;
                if (i == next && (ref.state == 2 || ref.state == 5)) {
                    // The next checkpoint pulses between 0 and 1 while the reference car is
                    // racing. At clock 0.2, cos(3) gives about 0.005, which binary blinking snaps
                    // to 0.
                    alpha = (std::cos(clock * 15.0f) + 1.0f) * 0.5f;
                    if (binary)
                        alpha = alpha > 0.5f ? 1.0f : 0.0f;
                }
                Marker(f, p, 1, alpha);
            }
        }
    } else if (gameMode == 0) {
        const int32_t items = source->ItemCount();
        for (int32_t i = 0; i < items; ++i) {
            bool taken = false;
            if (source->Item(i, p, &taken) && !taken)
                Marker(f, p, 2, 1.0f);
        }
    }

    const int32_t defences = source->DefenceCount();
    for (int32_t i = 0; i < defences; ++i) {
        YCompassDefence d;
        if (source->Defence(i, &d) && d.damage < 1.0f)
            Marker(f, d.pos, d.kind == 13 ? 4 : d.kind == 14 ? 5 : 3, 1.0f);
    }

    // Runs backwards so that car 0 is drawn last, over the others.
    for (int32_t i = source->CarCount() - 1; i >= 0; --i) {
        YCompassCar c;
        if (!source->Car(i, &c) || c.outOfPlay || c.finished || !(c.state == 2 || c.state == 5))
            continue;
        float dx = c.pos[0] - f.car[0], dy = -(c.pos[1] - f.car[1]), dz = c.pos[2] - f.car[2];
        const float d2 = dx * dx + dy * dy;
        if (!Finite(d2) || !Finite(dz))
            continue;
        float size = 1.0f, alpha = 1.0f;
        if (d2 > f.range2) {
            // The factor is range / distance times 1.1, taking FastInverseSqrt as 1/sqrt. At twice
            // the range, ratio is 0.25 and factor 0.55, so with k = 0.065 and range 1000 the blip
            // lands 71.5 pixels out, just past the 65 pixel circle.
            const float ratio = f.range2 / d2;
            const float factor = FastInverseSqrt(ratio) * ratio * 1.1f;
            dx *= factor;
            dy *= factor;
            dz *= factor;
            size = 0.8f;
            alpha = std::sin(clock * 8.0f) + 0.5f;
        }
        // With both entries near zero the car has no usable heading in the plane, so a fixed
        // quarter turn replaces an angle made of noise.
        const bool level = std::fabs(c.heading01) < 0.01f && std::fabs(c.heading11) < 0.01f;
        const float h = level ? std::atan2(1.0f, 0.0f) : std::atan2(c.heading01, c.heading11);
        const float* colour = kCarColours[i % 4];
        canvas->PushTransform(dx * f.k, dy * f.k, -angle, 1.0f, 1.0f, 1.0f);
        // Together with the outer rotation and the -angle above, the blip ends up turned by angle
        // - h, the car's heading relative to the disc.
        canvas->SetTransformColor(0.0f, 0.0f, angle - h, size, size, colour[0], colour[1], colour[2], alpha, 0.0f,
                                  0.0f);
        canvas->DrawPixmapAt(blipPixmap, -blipHalf, -blipHalf, 0, 0);
        canvas->PopTransform();
        // The pop above has dropped heading, size and tint, so the mark is upright and plain. The
        // limit is in pixels here: at k = 0.065 a car must be about 108 units higher or lower.
        if (dz * f.k > 7.0f)
            canvas->DrawPixmapAt(kAbove, 5, -5, 0, 0);
        else if (dz * f.k < -7.0f)
            canvas->DrawPixmapAt(kBelow, 5, -5, 0, 0);
        canvas->PopTransform();
    }
    canvas->PopTransform();
    return 1;
}
