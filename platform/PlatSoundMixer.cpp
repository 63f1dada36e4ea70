/*
 * Turns the playing voices into interleaved 16-bit output. Render works through a request in
 * chunks: it clears a float bus, lets MixVoiceChunk add the playing voices to it, then applies the
 * master gains and clamps. For a voice's chunk, ComputeVoiceGains derives ear gains and a Doppler
 * pitch, AimRamp takes them as targets, and StepRamp approaches them frame by frame so that a
 * change does not click. Positions and steps are source frames in 32.32 fixed point. Render locks
 * the non-recursive mutex itself, so a thread that already holds it must not call Render.
 */
#include "platform/PlatSoundMixer.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

constexpr double kFixedOne = 4294967296.0;  // 1.0 in 32.32 fixed point
// Turns the low 32 bits of a position into a fraction: 0x80000000 becomes 0.5.
constexpr float kFracScale = 1.0f / 4294967296.0f;

double Dot(const SoundVector& a, double x, double y, double z) { return a.x * x + a.y * y + a.z * z; }

// One sample of a channel as a float on the 16-bit scale.
inline float ReadSample(const uint8_t* mem, uint32_t offset, uint16_t bits)
{
    if (bits == 16) {
        // Built byte by byte, low byte first, so the offset needs no alignment; the cast restores
        // the sign, and bytes 00 80 give -32768.
        return static_cast<float>(static_cast<int16_t>(mem[offset] | (mem[offset + 1] << 8)));
    }
    // 8-bit PCM is unsigned with silence at 128.
    return static_cast<float>((static_cast<int>(mem[offset]) - 128) * 256);
}

inline int16_t ClampToPcm16(float v)
{
    // Limits apply after all voices are summed, so a loud mix saturates instead of wrapping round.
    long s = std::lrint(v);
    if (s > 32767) {
        return 32767;
    }
    if (s < -32768) {
        return -32768;
    }
    return static_cast<int16_t>(s);
}

}  // namespace

double VolumeGain(int32_t volume)
{
    // An exact 0 here is what lets MixVoiceChunk recognise a silent voice by comparing with 0.0f.
    if (volume <= kVolumeMin) {
        return 0.0;
    }
    if (volume >= kVolumeMax) {
        return 1.0;
    }
    // -2000 is -20 dB and gives 10^-1 = 0.1.
    return std::pow(10.0, volume / 2000.0);
}

VoiceGains ComputeVoiceGains(const MixVoice& voice, const MixListener& listener)
{
    VoiceGains g;
    const double volume = VolumeGain(voice.volume);
    const Mix3D& p = voice.current3D;
    const bool positioned = (voice.flags & kDsbCapsCtrl3D) != 0 && p.mode != kDs3dModeDisable;
    if (!positioned) {
        double left = volume;
        double right = volume;
        // Pan only lowers the opposite side: pan 1000 multiplies left by 10^-0.5, about 0.316, and
        // leaves right at the full volume.
        if (voice.pan > 0) {
            left *= VolumeGain(-voice.pan);
        } else if (voice.pan < 0) {
            right *= VolumeGain(voice.pan);
        }
        g.left = static_cast<float>(left);
        g.right = static_cast<float>(right);
        return g;
    }

    g.mono = true;
    // Source relative to the listener: rel in the frame the velocities live
    // in (world, or the listener's own for head-relative sources), and its
    // lateral (x) and frontal (z) components in the listener's frame.
    const bool headRelative = p.mode == kDs3dModeHeadRelative;
    double rx = p.position.x;
    double ry = p.position.y;
    double rz = p.position.z;
    double lateral = rx;
    double frontal = rz;
    if (!headRelative) {
        rx -= listener.position.x;
        ry -= listener.position.y;
        rz -= listener.position.z;
        lateral = Dot(listener.right, rx, ry, rz);
        frontal = Dot(listener.front, rx, ry, rz);
    }
    const double d = std::sqrt(rx * rx + ry * ry + rz * rz);

    // Inverse-distance roll-off between the min and max distance.
    const double minD = p.minDistance;
    // A maximum below the minimum is raised to it, so the clamp range is never reversed.
    const double maxD = std::max<double>(p.maxDistance, minD);
    const double clamped = std::min(std::max(d, minD), maxD);
    double distance = 1.0;
    if (listener.rolloffFactor > 0.0f) {
        // With a minimum of 1, a source at 4 gets 0.25 for factor 1 and 0.0625 for factor 2; past
        // the maximum the gain stops falling.
        distance = std::pow(minD / clamped, static_cast<double>(listener.rolloffFactor));
    }
    if ((voice.flags & kDsbCapsMute3DAtMaxDistance) != 0 && d >= maxD) {
        distance = 0.0;
    }

    // Azimuth: the far ear loses 20 dB times the azimuth's sine.
    const double horizontal = std::sqrt(lateral * lateral + frontal * frontal);
    // A source at the listener or straight above has no azimuth; 0 gives both ears the full gain
    // and avoids 0 / 0. Straight to the right s is 1, so the left ear gets 0.1.
    const double s = horizontal > 0.0 ? lateral / horizontal : 0.0;
    const double farEar = std::pow(10.0, -std::fabs(s));
    g.left = static_cast<float>(volume * distance * (s > 0.0 ? farEar : 1.0));
    g.right = static_cast<float>(volume * distance * (s < 0.0 ? farEar : 1.0));

    // Doppler along the line from the source to the listener.
    const double doppler = listener.dopplerFactor;
    if (doppler > 0.0 && d > 0.0) {
        const double ux = -rx / d;
        const double uy = -ry / d;
        const double uz = -rz / d;
        const double metres = listener.distanceFactor;
        const double vs = Dot(p.velocity, ux, uy, uz) * metres;
        // Head-relative velocities are already measured against the listener, whose own motion
        // then adds nothing.
        const double vl = headRelative ? 0.0 : Dot(listener.velocity, ux, uy, uz) * metres;
        const double c = kSpeedOfSound;
        // Holding both speeds to half the speed of sound keeps the divisor at c / 2 or more and
        // the pitch between 1/3 and 3.
        const double a = std::clamp(doppler * vl, -0.5 * c, 0.5 * c);
        const double b = std::clamp(doppler * vs, -0.5 * c, 0.5 * c);
        // The axis points from source to listener, so an approaching source has positive b: at a
        // tenth of c, with a still listener, the pitch is 1 / 0.9, about 1.11.
        g.pitch = (c - a) / (c - b);
    }
    return g;
}

SoundMixer::SoundMixer() : mix_(kChunkFrames * 2, 0.0f) {}

// Only the bare pointer is kept, so a voice must be removed, under the mutex, before it is freed.
void SoundMixer::AddVoice(MixVoice* voice) { voices_.push_back(voice); }

void SoundMixer::RemoveVoice(MixVoice* voice)
{
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void SoundMixer::SetOutputFormat(uint32_t rate, uint16_t channels)
{
    // The rate must not be 0, since MixVoiceChunk divides by it, and mix_ has room for two
    // channels at most.
    rate_ = rate;
    channels_ = channels;
}

void SoundMixer::SetMaster(int32_t volume, int32_t pan)
{
    masterVolume_ = volume;
    masterPan_ = pan;
    const double gain = VolumeGain(volume);
    masterLeft_ = static_cast<float>(gain * (pan > 0 ? VolumeGain(-pan) : 1.0));
    masterRight_ = static_cast<float>(gain * (pan < 0 ? VolumeGain(pan) : 1.0));
}

void SoundMixer::Commit()
{
    // The deferred sets are copied and stay as they are, so later edits build on the last
    // committed values.
    listener = deferredListener;
    for (MixVoice* v : voices_) {
        v->current3D = v->deferred3D;
    }
}

void SoundMixer::Render(int16_t* out, uint32_t frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const uint32_t ch = channels_;
    // Mono output has one master gain, the average of both sides.
    const float monoMaster = 0.5f * (masterLeft_ + masterRight_);
    while (frames > 0) {
        const uint32_t n = std::min(frames, kChunkFrames);
        std::fill(mix_.begin(), mix_.begin() + n * ch, 0.0f);
        for (MixVoice* v : voices_) {
            // Checked again for each chunk, so a one-shot that ended in an earlier chunk is
            // skipped; a lost voice neither sounds nor advances.
            if (v->playing && !v->lost) {
                MixVoiceChunk(*v, n);
            }
        }
        if (ch == 2) {
            for (uint32_t i = 0; i < n; ++i) {
                out[2 * i] = ClampToPcm16(mix_[2 * i] * masterLeft_);
                out[2 * i + 1] = ClampToPcm16(mix_[2 * i + 1] * masterRight_);
            }
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                out[i] = ClampToPcm16(mix_[i] * monoMaster);
            }
        }
        out += n * ch;
        frames -= n;
    }
}

void SoundMixer::AimRamp(MixRamp& r, const VoiceGains& g, uint64_t step) const
{
    if (!r.ready) {
        r.ready = true;
        r.left = r.targetLeft = g.left;
        r.right = r.targetRight = g.right;
        r.step = r.targetStep = step;
        r.frames = 0;
        return;
    }
    // Unchanged targets leave a running ramp alone; aiming again on each chunk would keep
    // stretching it out.
    if (g.left == r.targetLeft && g.right == r.targetRight && step == r.targetStep) {
        return;
    }
    // From where the output stands (perhaps mid-ramp) to the new values.
    r.targetLeft = g.left;
    r.targetRight = g.right;
    r.targetStep = step;
    r.frames = kMixRampFrames;
    r.incLeft = (g.left - r.left) / static_cast<float>(kMixRampFrames);
    r.incRight = (g.right - r.right) / static_cast<float>(kMixRampFrames);
    // Signed, because the step may fall. The division drops a remainder, which StepRamp makes good
    // on its last frame.
    r.incStep = (static_cast<int64_t>(step) - static_cast<int64_t>(r.step)) / static_cast<int64_t>(kMixRampFrames);
}

namespace {

// One frame further along the ramp; the last frame lands on the targets.
inline void StepRamp(MixRamp& r)
{
    if (r.frames == 0) {
        return;
    }
    // Copying the targets removes rounding drift, so a fade to silence ends on exactly 0.
    if (--r.frames == 0) {
        r.left = r.targetLeft;
        r.right = r.targetRight;
        r.step = r.targetStep;
        return;
    }
    r.left += r.incLeft;
    r.right += r.incRight;
    r.step = static_cast<uint64_t>(static_cast<int64_t>(r.step) + r.incStep);
}

// Past the end: a looping voice wraps, a one-shot stops at position 0.
// False when the voice stopped.
inline bool WrapAtEnd(MixVoice& voice, uint64_t& pos, uint64_t end)
{
    if (pos < end) {
        return true;
    }
    if (voice.looping) {
        // A remainder, not one subtraction, because a silent chunk can cross a short loop several
        // times: frame 350 of a 100-frame loop becomes 50.
        pos %= end;
        return true;
    }
    voice.playing = false;
    pos = 0;
    return false;
}

}  // namespace

void SoundMixer::MixVoiceChunk(MixVoice& voice, uint32_t frames)
{
    // This also keeps end above 0 for the remainder in WrapAtEnd.
    if (voice.frames == 0 || !voice.memory) {
        voice.playing = false;
        return;
    }
    const VoiceGains g = ComputeVoiceGains(voice, listener);
    uint64_t step;
    if (g.pitch == 1.0) {
        // Integer arithmetic keeps plain ratios exact: 44100 Hz into 22050 is a step of exactly 2
        // << 32.
        step = (static_cast<uint64_t>(voice.frequency) << 32) / rate_;
    } else {
        const double s = voice.frequency * g.pitch / rate_ * kFixedOne;
        step = std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(s)));
    }
    MixRamp& r = voice.ramp;
    AimRamp(r, g, step);

    // Only whole frames are read: a position set into a trailing partial
    // frame (or left there by anyone) is the end.
    const uint64_t end = static_cast<uint64_t>(voice.frames) << 32;
    uint64_t pos = voice.position;
    if (!WrapAtEnd(voice, pos, end)) {
        voice.position = pos;
        return;
    }

    // The ramp must be over as well, or a fade-out would be cut short. The position moves as far
    // as it would when mixed, so a voice turned up later is at the right place.
    if (r.frames == 0 && r.left == 0.0f && r.right == 0.0f) {
        // Silent and settled: only the position moves.
        pos += r.step * frames;
        WrapAtEnd(voice, pos, end);
        voice.position = pos;
        return;
    }

    const uint8_t* mem = voice.memory->data();
    const uint16_t bits = voice.bitsPerSample;
    const uint32_t align = voice.blockAlign;
    // Offset 0 makes a mono voice read the same sample for both sides.
    const uint32_t rightOffset = voice.channels == 2 ? bits / 8 : 0;
    const bool mixDown = g.mono && voice.channels == 2;
    const uint32_t outCh = channels_;
    float* mix = mix_.data();

    for (uint32_t i = 0; i < frames; ++i) {
        // Stepping first lets this frame use the new gains and step, and leaves r holding those of
        // the last frame mixed.
        StepRamp(r);
        const uint32_t idx = static_cast<uint32_t>(pos >> 32);
        const float frac = static_cast<float>(static_cast<uint32_t>(pos)) * kFracScale;
        const uint32_t at = idx * align;
        float sl = ReadSample(mem, at, bits);
        float sr = ReadSample(mem, at + rightOffset, bits);
        if (frac != 0.0f) {
            // Linear interpolation towards the next frame; past the end of a
            // one-shot buffer there is silence.
            float nl = 0.0f;
            float nr = 0.0f;
            uint32_t next = idx + 1;
            // A loop blends its last frame into frame 0, which keeps the seam smooth.
            if (next >= voice.frames && voice.looping) {
                next = 0;
            }
            if (next < voice.frames) {
                nl = ReadSample(mem, next * align, bits);
                nr = ReadSample(mem, next * align + rightOffset, bits);
            }
            sl += (nl - sl) * frac;
            sr += (nr - sr) * frac;
        }
        if (mixDown) {
            sl = sr = 0.5f * (sl + sr);
        }
        if (outCh == 2) {
            mix[2 * i] += sl * r.left;
            mix[2 * i + 1] += sr * r.right;
        } else {
            mix[i] += 0.5f * (sl * r.left + sr * r.right);
        }

        pos += r.step;
        // When a one-shot ends, the rest of the chunk keeps what the other voices added.
        if (!WrapAtEnd(voice, pos, end)) {
            break;
        }
    }
    voice.position = pos;
}

}  // namespace plat
