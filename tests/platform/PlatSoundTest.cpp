/*
 * Drives the sound mixer through its device, buffer and 3D interfaces and compares the 16-bit
 * samples it renders with values worked out by hand. The common path is to build a Rig, fill a
 * buffer through Lock and Unlock, set volume, pan, pitch or position, call Play and then pull
 * frames with RenderFrames. A Rig opens no output, so play cursors move only by the frames a test
 * asks for and the results are exact. Order matters: settings made before a voice's first rendered
 * frame apply at once, while changes to a voice already heard are ramped over kMixRampFrames. Ref
 * holds the object references and releases them at scope end.
 */
#include "platform/PlatSound.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Owns one reference of a sound object.
template <typename T>
class Ref {
public:
    Ref() = default;
    // A copy would release the same reference a second time, so copying is ruled out.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Reset(); }
    // Clears the pointer after the release, so that a later Reset or the destructor does not
    // release again.
    void Reset()
    {
        if (p_ != nullptr) {
            p_->Release();
            p_ = nullptr;
        }
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // Gives a create call the address to write to. The old reference is released first, so one Ref
    // can be filled repeatedly without leaking.
    T** out()
    {
        Reset();
        return &p_;
    }

private:
    T* p_ = nullptr;
};

// Turns a result into an unsigned number, so that tests can compare it with the hexadecimal codes.
uint32_t Code(SoundResult r) { return static_cast<uint32_t>(r); }

// Derives block size and byte rate from the other fields: 16 bits and 2 channels give 4 bytes per
// frame, and at 44100 Hz 176400 bytes per second. Nothing is checked here, because tests also
// build formats that the device must refuse, such as 24 bits.
WaveFormat Pcm(uint32_t rate, uint16_t bits, uint16_t channels)
{
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = f.blockAlign * rate;
    return f;
}

// A memory-only device with its primary buffer set to the given output.
struct Rig {
    // Members are destroyed in reverse order, so the listener and the primary buffer are released
    // before the device.
    Ref<SoundDevice> device;
    Ref<SoundBuffer> primary;
    Ref<Sound3DListener> listener;

    // Uses EXPECT rather than ASSERT, since the fatal form returns from the function and cannot be
    // used in a constructor.
    explicit Rig(uint32_t rate = 44100, uint16_t channels = 2)
    {
        SoundDeviceOptions options;
        options.openOutput = false;
        EXPECT_EQ(CreateSoundDevice(options, device.out()), kDsOk);
        // Must come before SetFormat, which is refused while the device has no sufficient
        // cooperative level.
        EXPECT_EQ(device->SetCooperativeLevel(nullptr, kDssclExclusive), kDsOk);
        BufferDesc desc;
        // The 3D flag is what makes GetListener work below; a primary buffer created without it
        // refuses the call.
        desc.flags = kDsbCapsPrimaryBuffer | kDsbCapsCtrl3D | kDsbCapsCtrlVolume;
        EXPECT_EQ(device->CreateSoundBuffer(desc, primary.out()), kDsOk);
        EXPECT_EQ(primary->SetFormat(Pcm(rate, 16, channels)), kDsOk);
        EXPECT_EQ(primary->GetListener(listener.out()), kDsOk);
    }

    // Creates a silent buffer of the given size. The returned pointer is borrowed: the reference
    // belongs to out, which must outlive its use.
    SoundBuffer* Make(Ref<SoundBuffer>& out, uint32_t flags, uint32_t rate, uint16_t bits, uint16_t channels,
                      uint32_t bytes)
    {
        const WaveFormat f = Pcm(rate, bits, channels);
        BufferDesc desc;
        desc.flags = flags;
        desc.bytes = bytes;
        // Points at a local, so it is valid only for the create call in this function.
        desc.format = &f;
        EXPECT_EQ(device->CreateSoundBuffer(desc, out.out()), kDsOk);
        return out.get();
    }

    // A 16-bit buffer holding the samples (interleaved when stereo).
    SoundBuffer* Make16(Ref<SoundBuffer>& out, uint32_t flags, uint32_t rate, uint16_t channels,
                        const std::vector<int16_t>& samples)
    {
        // The size counts samples, not frames: four interleaved stereo samples make 8 bytes, which
        // is two frames.
        Make(out, flags, rate, 16, channels, static_cast<uint32_t>(samples.size() * 2));
        Write(out.get(), 0, Bytes16(samples));
        return out.get();
    }

    // Stores each sample low byte first, the order of 16-bit PCM: 1000 (0x03E8) becomes E8 03, and
    // -1 becomes FF FF.
    static std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> bytes;
        for (int16_t s : samples) {
            bytes.push_back(static_cast<uint8_t>(s & 0xFF));
            bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
        }
        return bytes;
    }

    // Copies bytes in at an offset, following a lock that wraps past the buffer's end into a
    // second region. A fatal assertion here leaves only this helper, and the calling test goes on.
    static void Write(SoundBuffer* b, uint32_t offset, const std::vector<uint8_t>& bytes)
    {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0;
        uint32_t n2 = 0;
        ASSERT_EQ(b->Lock(offset, static_cast<uint32_t>(bytes.size()), &p1, &n1, &p2, &n2, 0), kDsOk);
        // The two regions together must cover the request, otherwise the copies below would leave
        // out part of the data.
        ASSERT_EQ(n1 + n2, bytes.size());
        std::memcpy(p1, bytes.data(), n1);
        if (n2 > 0) {
            std::memcpy(p2, bytes.data() + n1, n2);
        }
        // Handing back the full counts is what gets both regions written to the buffer.
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), kDsOk);
    }

    static std::vector<uint8_t> Read(SoundBuffer* b)
    {
        void* p1 = nullptr;
        uint32_t n1 = 0;
        // With the entire-buffer flag the offset and size arguments are not needed and are passed
        // as 0.
        EXPECT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, kDsbLockEntireBuffer), kDsOk);
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        // A count of 0 writes nothing back, so reading leaves the contents as they were.
        EXPECT_EQ(b->Unlock(p1, 0, nullptr, 0), kDsOk);
        return bytes;
    }

    // Pulls frames from the mixer by hand, which also advances the playing voices by that much.
    std::vector<int16_t> Render(uint32_t frames)
    {
        // The fill value 12345 makes a sample that the mixer failed to write stand out, where a
        // zero would look like silence.
        std::vector<int16_t> out(frames * device->OutputFormat().channels, 12345);
        device->RenderFrames(out.data(), frames);
        return out;
    }

    // Left channel of a stereo render.
    std::vector<int16_t> RenderLeft(uint32_t frames)
    {
        std::vector<int16_t> all = Render(frames);
        std::vector<int16_t> left;
        // Steps over the right channel, so this fits stereo output only; with a mono Rig it would
        // drop every second frame.
        for (size_t i = 0; i < all.size(); i += 2) {
            left.push_back(all[i]);
        }
        return left;
    }
};

// Returns the play position in bytes and checks on the way that the write cursor is equal to it.
uint32_t PlayCursor(SoundBuffer* b)
{
    // Starts away from 0, so that a call which writes nothing is not mistaken for a buffer at its
    // start.
    uint32_t play = 99;
    uint32_t write = 99;
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), kDsOk);
    EXPECT_EQ(play, write);
    return play;
}

uint32_t Status(SoundBuffer* b)
{
    // Starts with bits set, because an untouched 0 would read as a stopped buffer.
    uint32_t s = 0xFFFF;
    EXPECT_EQ(b->GetStatus(&s), kDsOk);
    return s;
}

// Pan and 3D control are kept in separate sets because a buffer that asks for both is refused.
constexpr uint32_t kFlags2D = kDsbCapsCtrlPan | kDsbCapsCtrlVolume | kDsbCapsCtrlFrequency;
constexpr uint32_t kFlags3D = kDsbCapsCtrl3D | kDsbCapsCtrlVolume | kDsbCapsCtrlFrequency;

// Rounds to the nearest integer as the mixer is expected to: 7 at a gain of 0.501 is 3.51 and
// gives 4, where truncation would give 3.
long Expected(double sample, double gain) { return std::lrint(sample * gain); }

}  // namespace

TEST(PlatSound, ResultCodesAndFlagsKeepTheirNumbers)
{
    // The numbers are spelled out because later tests compare against the literals and not against
    // the names.
    EXPECT_EQ(Code(kDsErrBufferLost), 0x88780096u);
    EXPECT_EQ(Code(kDsErrInvalidParam), 0x80070057u);
    EXPECT_EQ(Code(kDsErrControlUnavail), 0x8878001Eu);
    EXPECT_EQ(Code(kDsErrPrioLevelNeeded), 0x88780046u);
    EXPECT_EQ(Code(kDsErrNoDriver), 0x88780078u);
    EXPECT_TRUE(SoundFailed(kDsErrBufferLost));
    EXPECT_FALSE(SoundFailed(kDsOk));
    // The voice and stream descriptions are built from these numbers.
    EXPECT_EQ(kDsbCapsCtrlPan | kDsbCapsCtrlVolume | kDsbCapsCtrlFrequency, 0xE0u);
    // The 3D set has 0x10 where the pan set has 0x40; volume (0x80) and frequency (0x20) are
    // common to both.
    EXPECT_EQ(kDsbCapsCtrl3D | kDsbCapsCtrlVolume | kDsbCapsCtrlFrequency, 0xB0u);
    EXPECT_EQ(kDsbCapsPrimaryBuffer | kDsbCapsCtrl3D | kDsbCapsCtrlVolume, 0x91u);
    EXPECT_EQ(kDsbCapsGetCurrentPosition2, 0x10000u);
    // The three states are separate bits, so a looping voice reports playing and looping together
    // as 5.
    EXPECT_EQ(kDsbStatusPlaying | kDsbStatusBufferLost | kDsbStatusLooping, 7u);
}

TEST(PlatSound, VolumeLawIsHundredthsOfADecibel)
{
    // The gain is 10 to the power volume / 2000, so -600 gives 0.501 and -2000 gives 0.1. At
    // -10000 the formula yields 0.00001, and even 20000 then rounds to 0, the same as a gain of
    // exactly zero.
    struct Case {
        int32_t volume;
        double gain;
    } cases[] = {
        {0, 1.0}, {-600, std::pow(10.0, -6.0 / 20.0)}, {-1000, std::pow(10.0, -0.5)}, {-2000, 0.1}, {-10000, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        // A new device for each case keeps the previous voice out of the mix.
        Rig rig;
        Ref<SoundBuffer> b;
        rig.Make16(b, kFlags2D, 44100, 1, {10000, -10000, 20000, 7});
        // Set while the buffer is stopped, so the first frame already has the new gain and no ramp
        // disturbs the comparison.
        ASSERT_EQ(b->SetVolume(c.volume), kDsOk);
        ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
        std::vector<int16_t> out = rig.Render(4);
        const double in[] = {10000, -10000, 20000, 7};
        for (int i = 0; i < 4; ++i) {
            // A mono source goes to both sides at the same gain, so left and right must match.
            EXPECT_EQ(out[2 * i], Expected(in[i], c.gain));
            EXPECT_EQ(out[2 * i + 1], Expected(in[i], c.gain));
        }
        // 1 lies outside the accepted volume range, so it cannot pass for a value that was read
        // back.
        int32_t v = 1;
        EXPECT_EQ(b->GetVolume(&v), kDsOk);
        EXPECT_EQ(v, c.volume);
    }
}

TEST(PlatSound, PanAttenuatesOnlyTheOtherSide)
{
    // The gain for 600 hundredths of a decibel, about 0.501.
    const double g6 = std::pow(10.0, -0.3);
    // Positive pan lowers the left side and negative pan the right. Volume and pan multiply: with
    // -600 and 600 the left side gets 0.501 * 0.501, so 10000 becomes 2512, while the right side
    // has the volume alone and becomes 5012.
    struct Case {
        int32_t volume;
        int32_t pan;
        double left;
        double right;
    } cases[] = {
        {0, 600, g6, 1.0}, {0, -600, 1.0, g6}, {0, 10000, 0.0, 1.0}, {0, -10000, 1.0, 0.0}, {-600, 600, g6 * g6, g6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        Rig rig;
        Ref<SoundBuffer> b;
        rig.Make16(b, kFlags2D, 44100, 1, {10000, 10000});
        ASSERT_EQ(b->SetVolume(c.volume), kDsOk);
        ASSERT_EQ(b->SetPan(c.pan), kDsOk);
        ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
        std::vector<int16_t> out = rig.Render(1);
        EXPECT_EQ(out[0], Expected(10000, c.left));
        EXPECT_EQ(out[1], Expected(10000, c.right));
    }
}

TEST(PlatSound, ControlsAndRangesAreChecked)
{
    Rig rig;
    Ref<SoundBuffer> plain;
    // Has volume control but neither pan nor frequency, so the next two calls fail although their
    // values are in range.
    rig.Make(plain, kDsbCapsGetCurrentPosition2 | kDsbCapsCtrlVolume, 44100, 16, 1, 64);
    EXPECT_EQ(Code(plain->SetPan(0)), 0x8878001Eu);
    EXPECT_EQ(Code(plain->SetFrequency(22050)), 0x8878001Eu);
    // The range is -10000 to 0 inclusive; one step beyond either end is refused.
    EXPECT_EQ(Code(plain->SetVolume(-10001)), 0x80070057u);
    EXPECT_EQ(Code(plain->SetVolume(1)), 0x80070057u);
    EXPECT_EQ(plain->SetVolume(-10000), kDsOk);

    Ref<SoundBuffer> b;
    rig.Make(b, kFlags2D, 22050, 16, 1, 64);
    EXPECT_EQ(Code(b->SetPan(10001)), 0x80070057u);
    EXPECT_EQ(Code(b->SetFrequency(kFrequencyMin - 1)), 0x80070057u);
    EXPECT_EQ(Code(b->SetFrequency(kFrequencyMax + 1)), 0x80070057u);
    uint32_t hz = 0;
    // Moves away from the original rate first, so that reading 22050 afterwards proves that
    // kFrequencyOriginal restored the format's own rate.
    ASSERT_EQ(b->SetFrequency(kFrequencyMax), kDsOk);
    ASSERT_EQ(b->SetFrequency(kFrequencyOriginal), kDsOk);
    ASSERT_EQ(b->GetFrequency(&hz), kDsOk);
    EXPECT_EQ(hz, 22050u);
    // The first argument of Play has to be 0.
    EXPECT_EQ(Code(b->Play(1, 0, 0)), 0x80070057u);
    EXPECT_EQ(b->Play(0, 7, 0), kDsOk);  // a priority is taken and not used

    // A 3D buffer has no pan; 3D and pan together are refused.
    Ref<SoundBuffer> b3;
    rig.Make(b3, kFlags3D, 22050, 16, 1, 64);
    EXPECT_EQ(Code(b3->SetPan(0)), 0x8878001Eu);
    WaveFormat f = Pcm(22050, 16, 1);
    BufferDesc desc;
    desc.flags = kDsbCapsCtrl3D | kDsbCapsCtrlPan;
    desc.bytes = 64;
    desc.format = &f;
    Ref<SoundBuffer> bad;
    EXPECT_EQ(Code(rig.device->CreateSoundBuffer(desc, bad.out())), 0x80070057u);
    // A refused creation must not leave a pointer behind, or Ref would release something it never
    // owned.
    EXPECT_EQ(bad.get(), nullptr);
    Ref<Sound3DBuffer> none;
    // This buffer was created without the 3D flag, so it offers no 3D interface.
    EXPECT_EQ(Code(b->Get3DBuffer(none.out())), 0x80004002u);

    // Formats: 8 or 16 bits, one or two channels, consistent sizes, and
    // at least kBufferBytesMin bytes.
    struct FormatCase {
        WaveFormat format;
        uint32_t bytes;
        uint32_t code;
    } formats[] = {{Pcm(22050, 24, 1), 64, 0x88780064u},
                   {Pcm(22050, 16, 3), 64, 0x88780064u},
                   {Pcm(50, 16, 1), 64, 0x88780064u},
                   {Pcm(22050, 16, 1), 3, 0x80070057u},
                   {Pcm(22050, 8, 2), 4, 0u}};
    for (FormatCase& c : formats) {
        desc.flags = kFlags2D;
        desc.bytes = c.bytes;
        desc.format = &c.format;
        Ref<SoundBuffer> made;
        EXPECT_EQ(Code(rig.device->CreateSoundBuffer(desc, made.out())), c.code);
    }
    WaveFormat wrongAlign = Pcm(22050, 16, 2);
    // Two channels of 16 bits need 4 bytes per frame, so a block of 2 contradicts the other
    // fields.
    wrongAlign.blockAlign = 2;
    desc.format = &wrongAlign;
    // The loop left 4 here; a comfortable size makes the wrong block the sole reason for the
    // refusal.
    desc.bytes = 64;
    Ref<SoundBuffer> made;
    EXPECT_EQ(Code(rig.device->CreateSoundBuffer(desc, made.out())), 0x80070057u);
}

TEST(PlatSound, FrequencySetsTheResamplingStep)
{
    // A ramp read at frequency / 44100 frames per output frame, linearly
    // interpolated between frames.
    const std::vector<int16_t> ramp = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000};
    struct Case {
        uint32_t hz;
        std::vector<int16_t> left;
        // Five frames at 22050 Hz advance 5 * 0.5 = 2.5 source frames; the cursor reports whole
        // frames, so it stands at frame 2, byte 4. At 11025 Hz the same five frames reach 1.25,
        // which is byte 2.
        uint32_t cursorAfter;  // bytes after those frames
    } cases[] = {
        {44100, {0, 1000, 2000, 3000}, 8},
        {22050, {0, 500, 1000, 1500, 2000}, 4},
        {11025, {0, 250, 500, 750, 1000}, 2},
        {88200, {0, 2000, 4000, 6000}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        Rig rig;
        Ref<SoundBuffer> b;
        // The format's 22050 Hz is overridden by SetFrequency below. Nine samples are enough to
        // keep the fastest case, which ends at frame 8, from reaching the end, where the cursor
        // would return to 0.
        rig.Make16(b, kFlags2D, 22050, 1, ramp);
        ASSERT_EQ(b->SetFrequency(c.hz), kDsOk);
        ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
        EXPECT_EQ(rig.RenderLeft(static_cast<uint32_t>(c.left.size())), c.left);
        EXPECT_EQ(PlayCursor(b.get()), c.cursorAfter);
    }
}

TEST(PlatSound, LoopingWrapsAndOneShotStopsAtItsEnd)
{
    Rig rig;
    Ref<SoundBuffer> b;
    rig.Make16(b, kFlags2D, 44100, 1, {100, 200, 300, 400});
    ASSERT_EQ(b->Play(0, 0, kDsbPlayLooping), kDsOk);
    EXPECT_EQ(Status(b.get()), kDsbStatusPlaying | kDsbStatusLooping);
    // Ten frames through a four-frame loop are two full rounds and two frames more, which leaves
    // the cursor at frame 2, byte 4.
    EXPECT_EQ(rig.RenderLeft(10), (std::vector<int16_t>{100, 200, 300, 400, 100, 200, 300, 400, 100, 200}));
    EXPECT_EQ(PlayCursor(b.get()), 4u);

    // Playing again only changes the looping: the position goes on, and the
    // one-shot ends after the last frame with its position back at 0.
    ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
    EXPECT_EQ(Status(b.get()), kDsbStatusPlaying);
    EXPECT_EQ(rig.RenderLeft(4), (std::vector<int16_t>{300, 400, 0, 0}));
    EXPECT_EQ(Status(b.get()), 0u);
    EXPECT_EQ(PlayCursor(b.get()), 0u);

    // Interpolation across the wrap reads frame 0; past a one-shot's end it
    // fades to silence.
    Ref<SoundBuffer> two;
    // The first buffer has ended, so this one is heard alone. At 22050 Hz it advances half a
    // source frame per output frame.
    rig.Make16(two, kFlags2D, 22050, 1, {0, 1000});
    ASSERT_EQ(two->Play(0, 0, kDsbPlayLooping), kDsOk);
    // The fourth value is read at position 1.5, halfway between 1000 and the wrapped frame 0,
    // hence 500.
    EXPECT_EQ(rig.RenderLeft(6), (std::vector<int16_t>{0, 500, 1000, 500, 0, 500}));
    // Play continues from the current position, so the buffer has to be rewound explicitly.
    ASSERT_EQ(two->SetCurrentPosition(0), kDsOk);
    ASSERT_EQ(two->Play(0, 0, 0), kDsOk);
    // At position 1.5 the missing neighbour counts as 0, which gives 500 again. The sixth value
    // tells the two modes apart: 500 when looping, 0 once the one-shot has ended.
    EXPECT_EQ(rig.RenderLeft(6), (std::vector<int16_t>{0, 500, 1000, 500, 0, 0}));
}

TEST(PlatSound, StopKeepsThePosition)
{
    Rig rig;
    Ref<SoundBuffer> b;
    // Six stereo frames of 4 bytes each. The right side is the negated left, so swapped sides or a
    // slip by one sample would show.
    rig.Make16(b, kFlags2D, 44100, 2, {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6});
    ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
    EXPECT_EQ(rig.Render(2), (std::vector<int16_t>{1, -1, 2, -2}));
    ASSERT_EQ(b->Stop(), kDsOk);
    EXPECT_EQ(Status(b.get()), 0u);
    EXPECT_EQ(PlayCursor(b.get()), 8u);
    // A stopped buffer is silent and does not advance, as the next Play proves by going on with
    // frame 2.
    EXPECT_EQ(rig.Render(2), (std::vector<int16_t>{0, 0, 0, 0}));
    ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
    EXPECT_EQ(rig.Render(2), (std::vector<int16_t>{3, -3, 4, -4}));

    // Positions are rounded down to a whole frame (4 bytes here).
    ASSERT_EQ(b->SetCurrentPosition(23), kDsOk);
    EXPECT_EQ(PlayCursor(b.get()), 20u);
    // 24 is the buffer's size, one past the last valid byte.
    EXPECT_EQ(Code(b->SetCurrentPosition(24)), 0x80070057u);
}

TEST(PlatSound, APartialLastFrameIsNeverRead)
{
    // Sizes that are not whole frames: the buffer ends at its last whole
    // frame, and a position set into the partial frame is that end.
    struct Case {
        uint16_t channels;
        std::vector<int16_t> samples;  // the last one is the partial frame's
        uint32_t position;
        bool looping;
        std::vector<int16_t> left;  // four frames of output
    } cases[] = {
        {2, {100, -100, 200, -200, 7777}, 8, false, {0, 0, 0, 0}},
        {2, {100, -100, 200, -200, 7777}, 9, true, {100, 200, 100, 200}},
        {1, {300, 400, 500, 7777}, 6, false, {0, 0, 0, 0}},
        {1, {300, 400, 500, 7777}, 6, true, {300, 400, 500, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, position " << c.position);
        Rig rig;
        Ref<SoundBuffer> b;
        // One byte short of the last sample: the partial frame holds part
        // of a frame and never a whole sample of it.
        std::vector<uint8_t> bytes = Rig::Bytes16(c.samples);
        // The odd fifth sample already leaves half a stereo frame, so only the mono data is cut by
        // a byte, from 8 to 7.
        const uint32_t size = static_cast<uint32_t>(bytes.size() - (c.channels == 2 ? 0 : 1));
        bytes.resize(size);
        rig.Make(b, kFlags2D, 44100, 16, c.channels, size);
        Rig::Write(b.get(), 0, bytes);
        // Accepted because each position is below the size in bytes, although it lies at or past
        // the last whole frame.
        ASSERT_EQ(b->SetCurrentPosition(c.position), kDsOk);
        ASSERT_EQ(b->Play(0, 0, c.looping ? kDsbPlayLooping : 0), kDsOk);
        EXPECT_EQ(rig.RenderLeft(4), c.left);
        EXPECT_EQ(Status(b.get()), c.looping ? kDsbStatusPlaying | kDsbStatusLooping : 0u);
        if (!c.looping) {
            // Ending returns the position to 0 even though no sample was played.
            EXPECT_EQ(PlayCursor(b.get()), 0u);
        }
    }
}

TEST(PlatSound, ChangesOfAPlayingBufferRampInsteadOfStepping)
{
    // A settled voice of constant 10000, changed while it plays: the output
    // moves from the old gain to the new one over kMixRampFrames frames,
    // one small step per frame, and lands on the new gain.
    struct Case {
        const char* what;
        int32_t volume;
        int32_t pan;
        double left;  // gains at the end of the ramp
        double right;
    } cases[] = {
        {"volume", -2000, 0, 0.1, 0.1},
        {"pan", 0, 10000, 0.0, 1.0},
        {"silence", -10000, 0, 0.0, 0.0},
    };
    const uint32_t n = kMixRampFrames;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        Ref<SoundBuffer> b;
        // A constant signal in a loop means that a change in the output can come only from the
        // gains.
        rig.Make16(b, kFlags2D, 44100, 1, std::vector<int16_t>(64, 10000));
        ASSERT_EQ(b->Play(0, 0, kDsbPlayLooping), kDsOk);
        // Renders a few frames at full gain first. Without them the voice would take the new
        // settings at once and no ramp would be seen.
        EXPECT_EQ(rig.Render(8), std::vector<int16_t>(16, 10000));
        // Both settings are made before the next render, so the ramp runs directly to the combined
        // target.
        ASSERT_EQ(b->SetVolume(c.volume), kDsOk);
        ASSERT_EQ(b->SetPan(c.pan), kDsOk);
        const std::vector<int16_t> out = rig.Render(n + 4);
        const double target[2] = {10000 * c.left, 10000 * c.right};
        for (int side = 0; side < 2; ++side) {
            // The even share of the change for one frame: from 10000 to 1000 over 1024 frames it
            // is about 8.8.
            const double perFrame = std::fabs(10000.0 - target[side]) / n;
            double last = 10000.0;
            for (uint32_t i = 0; i < n; ++i) {
                const double v = out[2 * i + side];
                // The extra 1.0 allows for rounding, as two neighbouring samples can each be off
                // by half a unit.
                EXPECT_LE(std::fabs(v - last), perFrame + 1.0) << "side " << side << " frame " << i;
                last = v;
            }
            // Starts at the ramp's last frame, which must already be on target, and the four
            // frames after it must stay there.
            for (uint32_t i = n - 1; i < n + 4; ++i) {
                EXPECT_EQ(out[2 * i + side], std::lrint(target[side])) << "side " << side << " frame " << i;
            }
        }
    }

    // Pitch: the step glides from 1 to 0.5 source frames per output frame,
    // so the ramp's frames consume 1024 - 256.25 source frames, not 512.
    Rig rig;
    Ref<SoundBuffer> b;
    // Long enough that the one-shot does not end during this part, which uses about 828 source
    // frames in total.
    rig.Make16(b, kFlags2D, 44100, 1, std::vector<int16_t>(4096, 10000));
    ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
    rig.Render(10);
    ASSERT_EQ(b->SetFrequency(22050), kDsOk);
    rig.Render(n);
    // The cursor counts bytes, two per mono frame. The step falls evenly to 0.5, so the 1024
    // frames consume 1024 - 0.5 * 512.5 = 767.75. The tolerance covers the cursor's rounding to a
    // whole frame.
    EXPECT_NEAR(PlayCursor(b.get()) / 2.0, 10 + 767.75, 1.0);
    rig.Render(100);
    // The glide is over, so 100 output frames consume 50 source frames.
    EXPECT_NEAR(PlayCursor(b.get()) / 2.0, 10 + 767.75 + 50, 1.0);

    // A buffer that starts from stopped starts at its settings: no ramp
    // from the last play.
    ASSERT_EQ(b->Stop(), kDsOk);
    ASSERT_EQ(b->SetVolume(-2000), kDsOk);
    ASSERT_EQ(b->SetFrequency(44100), kDsOk);
    ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
    // A tenth of 10000 in the very first frame; a ramp from the old gain would start close to
    // 10000.
    EXPECT_EQ(rig.Render(1), (std::vector<int16_t>{1000, 1000}));
}

TEST(PlatSound, StereoSourcesKeepTheirSidesAndMonoOutputAverages)
{
    {
        Rig rig;
        Ref<SoundBuffer> b;
        rig.Make16(b, kFlags2D, 44100, 2, {1000, -3000});
        // Negative pan lowers the right side alone: -3000 * 0.501 rounds to -1504, and the left
        // sample passes unchanged.
        ASSERT_EQ(b->SetPan(-600), kDsOk);
        ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
        EXPECT_EQ(rig.Render(1),
                  (std::vector<int16_t>{1000, static_cast<int16_t>(Expected(-3000, std::pow(10.0, -0.3)))}));
    }
    {
        // Both sources below run at this output rate, so no interpolation enters the sums.
        Rig rig(22050, 1);
        EXPECT_EQ(rig.device->OutputFormat().channels, 1u);
        Ref<SoundBuffer> st;
        Ref<SoundBuffer> mono;
        rig.Make16(st, kFlags2D, 22050, 2, {1000, -3000});
        // The second sample brings the buffer to 4 bytes; a single one would be under the smallest
        // size.
        rig.Make16(mono, kFlags2D, 22050, 1, {77, 0});
        ASSERT_EQ(st->Play(0, 0, 0), kDsOk);
        ASSERT_EQ(mono->Play(0, 0, 0), kDsOk);
        // The stereo frame averages to (1000 - 3000) / 2 = -1000, and the mono source is added at
        // full gain. By the second frame the stereo buffer has ended and the mono sample is 0.
        EXPECT_EQ(rig.Render(2), (std::vector<int16_t>{-1000 + 77, 0}));
    }
}

TEST(PlatSound, EightBitSamplesAreUnsigned)
{
    Rig rig;
    Ref<SoundBuffer> fresh;
    rig.Make(fresh, kFlags2D, 44100, 8, 1, 4);
    // A new 8-bit buffer holds silence (128), not full negative scale.
    EXPECT_EQ(Rig::Read(fresh.get()), (std::vector<uint8_t>{128, 128, 128, 128}));
    ASSERT_EQ(fresh->Play(0, 0, 0), kDsOk);
    EXPECT_EQ(rig.RenderLeft(4), (std::vector<int16_t>{0, 0, 0, 0}));

    Ref<SoundBuffer> b;
    rig.Make(b, kFlags2D, 44100, 8, 1, 5);
    Rig::Write(b.get(), 0, {0, 64, 128, 192, 255});
    ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
    // A byte v becomes (v - 128) * 256, so 64 gives -16384 and 255 gives 127 * 256 = 32512, short
    // of full scale.
    EXPECT_EQ(rig.RenderLeft(5), (std::vector<int16_t>{-32768, -16384, 0, 16384, 32512}));

    Ref<SoundBuffer> st;
    rig.Make(st, kFlags2D, 44100, 8, 2, 4);
    // Interleaved left and right bytes; 0x81 is one step above the middle and becomes 256.
    Rig::Write(st.get(), 0, {0x80, 0xFF, 0x00, 0x81});
    ASSERT_EQ(st->Play(0, 0, 0), kDsOk);
    EXPECT_EQ(rig.Render(2), (std::vector<int16_t>{0, 32512, -32768, 256}));
}

TEST(PlatSound, MixClipsAtFullScale)
{
    Rig rig;
    Ref<SoundBuffer> a;
    Ref<SoundBuffer> b;
    // The first pair sums to 60000, which as a wrapped 16-bit value would be -5536, so the sum has
    // to be clamped before it is stored. The last pair shows that a sum within range, 100 - 50, is
    // left alone.
    rig.Make16(a, kFlags2D, 44100, 1, {30000, -30000, 32767, -32768, 100});
    rig.Make16(b, kFlags2D, 44100, 1, {30000, -30000, 0, 0, -50});
    ASSERT_EQ(a->Play(0, 0, 0), kDsOk);
    ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
    EXPECT_EQ(rig.RenderLeft(5), (std::vector<int16_t>{32767, -32768, 32767, -32768, 50}));
}

TEST(PlatSound, DuplicatesShareMemoryWithTheirOwnPositions)
{
    Rig rig;
    Ref<SoundBuffer> a;
    rig.Make16(a, kFlags2D, 44100, 1, {10, 20, 30, 40});
    ASSERT_EQ(a->SetVolume(-600), kDsOk);
    ASSERT_EQ(a->Play(0, 0, kDsbPlayLooping), kDsOk);
    Ref<SoundBuffer> d;
    ASSERT_EQ(rig.device->DuplicateSoundBuffer(a.get(), d.out()), kDsOk);
    // The duplicate takes the settings, not the play state.
    int32_t v = 0;
    ASSERT_EQ(d->GetVolume(&v), kDsOk);
    EXPECT_EQ(v, -600);
    EXPECT_EQ(Status(d.get()), 0u);
    // The volumes are separate once the duplicate exists, so each is set by itself. No frame has
    // been rendered since Play, so the original starts at full gain without a ramp.
    ASSERT_EQ(a->SetVolume(0), kDsOk);
    ASSERT_EQ(d->SetVolume(0), kDsOk);

    // Data written through the original is what the duplicate plays.
    Rig::Write(a.get(), 0, Rig::Bytes16({1000, 2000, 3000, 4000}));
    EXPECT_EQ(rig.RenderLeft(2), (std::vector<int16_t>{1000, 2000}));
    ASSERT_EQ(d->Play(0, 0, 0), kDsOk);
    // The original goes on at frame 2 while the duplicate begins at frame 0, so the sums pair 3000
    // with 1000 and 4000 with 2000.
    EXPECT_EQ(rig.RenderLeft(2), (std::vector<int16_t>{3000 + 1000, 4000 + 2000}));
    EXPECT_EQ(PlayCursor(a.get()), 0u);
    EXPECT_EQ(PlayCursor(d.get()), 4u);

    // The memory outlives the original.
    a.Reset();
    // Just the duplicate is left, reading on from frame 2 of the shared samples.
    EXPECT_EQ(rig.RenderLeft(2), (std::vector<int16_t>{3000, 4000}));

    Ref<SoundBuffer> fromPrimary;
    // A primary buffer cannot be duplicated.
    EXPECT_EQ(Code(rig.device->DuplicateSoundBuffer(rig.primary.get(), fromPrimary.out())), 0x88780032u);
}

TEST(PlatSound, LockWrapsInTwoRegionsThroughAStagingCopy)
{
    Rig rig;
    Ref<SoundBuffer> b;
    rig.Make(b, kFlags2D, 44100, 16, 1, 16);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    // Eight bytes from offset 12 of 16 split into 4 bytes up to the end and 4 from the start.
    ASSERT_EQ(b->Lock(12, 8, &p1, &n1, &p2, &n2, 0), kDsOk);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
    ASSERT_NE(p2, nullptr);
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);

    // One lock at a time; the mixer still sees the old bytes until Unlock.
    void* q1 = nullptr;
    uint32_t m1 = 0;
    EXPECT_EQ(Code(b->Lock(0, 4, &q1, &m1, nullptr, nullptr, 0)), 0x88780032u);
    ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
    // Silence here shows that the bytes set above have not reached the buffer. The render also
    // moves the cursor to frame 1.
    EXPECT_EQ(rig.RenderLeft(1), (std::vector<int16_t>{0}));
    // The first pointer must be the one that Lock returned. The refusal leaves the lock open, so
    // the correct Unlock still works.
    EXPECT_EQ(Code(b->Unlock(p2, n1, p2, n2)), 0x80070057u);
    // Only the counts handed back are written: 3 of part two's 4 bytes.
    ASSERT_EQ(b->Unlock(p1, n1, p2, 3), kDsOk);
    // The lock is already closed, and a second Unlock is refused with a different code.
    EXPECT_EQ(Code(b->Unlock(p1, n1, p2, n2)), 0x88780032u);
    EXPECT_EQ(Rig::Read(b.get()),
              (std::vector<uint8_t>{0x22, 0x22, 0x22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x11, 0x11, 0x11}));
    // Frame 1 is made of bytes 2 and 3, 0x22 and 0x00. The untouched fourth byte of the second
    // region is why the value is not 0x2222.
    EXPECT_EQ(rig.RenderLeft(1), (std::vector<int16_t>{0x0022}));

    // Without a second pointer the lock stops at the end.
    ASSERT_EQ(b->Lock(12, 8, &p1, &n1, nullptr, nullptr, 0), kDsOk);
    EXPECT_EQ(n1, 4u);
    // Zero counts close the lock without changing a byte.
    ASSERT_EQ(b->Unlock(p1, 0, nullptr, 0), kDsOk);

    // From the write cursor (the play position, frame 2 = byte 4).
    ASSERT_EQ(b->Lock(0, 2, &p1, &n1, &p2, &n2, kDsbLockFromWriteCursor), kDsOk);
    std::memset(p1, 0x33, n1);
    ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), kDsOk);
    EXPECT_EQ(Rig::Read(b.get())[4], 0x33);
    // Only bytes 4 and 5 were locked, so the next frame is untouched.
    EXPECT_EQ(Rig::Read(b.get())[6], 0);

    // Ranges are checked.
    EXPECT_EQ(Code(b->Lock(16, 1, &p1, &n1, &p2, &n2, 0)), 0x80070057u);
    EXPECT_EQ(Code(b->Lock(0, 17, &p1, &n1, &p2, &n2, 0)), 0x80070057u);
    EXPECT_EQ(Code(b->Lock(0, 0, &p1, &n1, &p2, &n2, 0)), 0x80070057u);
}

TEST(PlatSound, StreamBufferPlayCursorFollowsRenderedFrames)
{
    // The music stream: 32768 bytes of 16-bit mono at 44100 Hz, 4096-byte
    // segments, played looping.
    Rig rig;
    Ref<SoundBuffer> b;
    rig.Make(b, kDsbCapsGetCurrentPosition2 | kDsbCapsCtrlVolume, 44100, 16, 1, 32768);
    // 16384 samples of 2 bytes fill the buffer, 2048 for each segment, so the marks run from 0 to
    // 7.
    std::vector<int16_t> marks(16384);
    for (size_t i = 0; i < marks.size(); ++i) {
        marks[i] = static_cast<int16_t>(i / 2048);  // segment number
    }
    Rig::Write(b.get(), 0, Rig::Bytes16(marks));
    ASSERT_EQ(b->SetCurrentPosition(0), kDsOk);
    ASSERT_EQ(b->Play(0, 0, kDsbPlayLooping), kDsOk);
    EXPECT_EQ(PlayCursor(b.get()), 0u);
    std::vector<int16_t> left = rig.RenderLeft(2048);
    EXPECT_EQ(left.front(), 0);
    EXPECT_EQ(left.back(), 0);
    // 2048 mono frames are 4096 bytes, so the cursor is exactly at the start of segment 1.
    // Dividing it by the segment size tells a streaming caller which segment is being played.
    EXPECT_EQ(PlayCursor(b.get()) / 4096, 1u);
    rig.Render(3000);
    EXPECT_EQ(PlayCursor(b.get()), 2u * (2048 + 3000));

    // A segment behind the cursor is rewritten while the buffer plays.
    Rig::Write(b.get(), 0, Rig::Bytes16(std::vector<int16_t>(2048, 99)));
    // The frames left up to the end: 16384 - 2048 - 3000.
    rig.Render(16384 - 5048);
    EXPECT_EQ(PlayCursor(b.get()), 0u);  // wrapped round
    // One frame more than a segment, so the last sample comes from segment 1 and carries its mark,
    // while the first has the rewritten 99.
    left = rig.RenderLeft(2049);
    EXPECT_EQ(left.front(), 99);
    EXPECT_EQ(left.back(), 1);
    EXPECT_EQ(PlayCursor(b.get()), 4098u);

    ASSERT_EQ(b->Stop(), kDsOk);
    rig.Render(100);
    // Rendering goes on, but a stopped buffer's cursor stays in place.
    EXPECT_EQ(PlayCursor(b.get()), 4098u);
}

TEST(PlatSound, LostBuffersRefusePlayUntilRestored)
{
    Rig rig;
    Ref<SoundBuffer> b;
    rig.Make16(b, kFlags2D, 44100, 1, {500, 600});
    ASSERT_EQ(b->Play(0, 0, kDsbPlayLooping), kDsOk);
    // Marking the buffers lost also ends playback: the playing and looping bits disappear from the
    // status.
    rig.device->SetBuffersLost(true);
    EXPECT_EQ(Status(b.get()), kDsbStatusBufferLost);
    EXPECT_EQ(Code(b->Play(0, 0, 0)), 0x88780096u);
    void* p1 = nullptr;
    uint32_t n1 = 0;
    EXPECT_EQ(Code(b->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0)), 0x88780096u);
    // Restore cannot succeed while the device still reports its buffers as lost.
    EXPECT_EQ(Code(b->Restore()), 0x88780096u);
    EXPECT_EQ(rig.RenderLeft(1), (std::vector<int16_t>{0}));

    rig.device->SetBuffersLost(false);
    // Clearing the device state does not revive a buffer; it stays lost until its own Restore.
    EXPECT_EQ(Status(b.get()), kDsbStatusBufferLost);
    ASSERT_EQ(b->Restore(), kDsOk);
    // Restoring does not resume playback, so the caller has to call Play again.
    EXPECT_EQ(Status(b.get()), 0u);
    ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
    // The samples survived the loss and start from frame 0, as no frame was consumed before it.
    EXPECT_EQ(rig.RenderLeft(3), (std::vector<int16_t>{500, 600, 0}));
}

TEST(PlatSound, PrimaryBufferCarriesTheOutputFormatAndMasterVolume)
{
    SoundDeviceOptions options;
    options.openOutput = false;
    options.maxSecondarySampleRate = 22050;
    Ref<SoundDevice> device;
    ASSERT_EQ(CreateSoundDevice(options, device.out()), kDsOk);
    SoundCaps caps;
    ASSERT_EQ(device->GetCaps(&caps), kDsOk);
    // The capability comes straight from the option given at creation.
    EXPECT_EQ(caps.maxSecondarySampleRate, 22050u);
    // 9 is the highest speaker setting accepted.
    ASSERT_EQ(device->SetSpeakerConfig(9), kDsOk);
    EXPECT_EQ(Code(device->SetSpeakerConfig(10)), 0x80070057u);

    BufferDesc desc;
    desc.flags = kDsbCapsPrimaryBuffer | kDsbCapsCtrlPan | kDsbCapsCtrlVolume;
    Ref<SoundBuffer> primary;
    ASSERT_EQ(device->CreateSoundBuffer(desc, primary.out()), kDsOk);
    Ref<SoundBuffer> again;
    ASSERT_EQ(device->CreateSoundBuffer(desc, again.out()), kDsOk);
    // A second request returns the existing primary buffer, not a new one.
    EXPECT_EQ(again.get(), primary.get());
    again.Reset();

    // The format needs the priority level, 16 bits and a consistent block.
    EXPECT_EQ(Code(primary->SetFormat(Pcm(44100, 16, 2))), 0x88780046u);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, kDssclPriority), kDsOk);
    EXPECT_EQ(Code(primary->SetFormat(Pcm(44100, 8, 2))), 0x88780064u);
    ASSERT_EQ(primary->SetFormat(Pcm(44100, 16, 2)), kDsOk);
    WaveFormat out;
    ASSERT_EQ(primary->GetFormat(&out), kDsOk);
    EXPECT_EQ(out.samplesPerSec, 44100u);
    EXPECT_EQ(out.channels, 2u);
    EXPECT_EQ(out.avgBytesPerSec, 4u * 44100);

    // A primary buffer can be played only with the looping flag.
    EXPECT_EQ(Code(primary->Play(0, 0, 0)), 0x80070057u);
    ASSERT_EQ(primary->Play(0, 0, kDsbPlayLooping), kDsOk);
    EXPECT_EQ(Status(primary.get()), kDsbStatusPlaying | kDsbStatusLooping);
    void* p1 = nullptr;
    uint32_t n1 = 0;
    // The samples of the primary buffer are not open to a caller at the priority level.
    EXPECT_EQ(Code(primary->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0)), 0x88780046u);
    Ref<Sound3DListener> listener;
    // This primary buffer was created with pan instead of 3D control, so it has no listener.
    EXPECT_EQ(Code(primary->GetListener(listener.out())), 0x80004002u);

    // Primary volume and pan scale the whole mix.
    ASSERT_EQ(primary->SetVolume(-600), kDsOk);
    // A positive pan of 2000 puts the left side at 0.1 and leaves the right at full.
    ASSERT_EQ(primary->SetPan(2000), kDsOk);
    const WaveFormat f = Pcm(44100, 16, 1);
    BufferDesc sd;
    sd.flags = kFlags2D;
    sd.bytes = 4;
    sd.format = &f;
    Ref<SoundBuffer> b;
    ASSERT_EQ(device->CreateSoundBuffer(sd, b.out()), kDsOk);
    Rig::Write(b.get(), 0, Rig::Bytes16({10000, 10000}));
    ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
    int16_t mixed[2] = {0, 0};
    device->RenderFrames(mixed, 1);
    const double g6 = std::pow(10.0, -0.3);
    // The voice plays at full gain, so the master settings alone count: 0.501 * 0.1 makes 501 on
    // the left, and 0.501 makes 5012 on the right.
    EXPECT_EQ(mixed[0], Expected(10000, g6 * 0.1));
    EXPECT_EQ(mixed[1], Expected(10000, g6));
}

namespace {

// A 3D buffer of a constant 10000 with its 3D interface.
struct Voice3D {
    // Declared before the 3D interface, so that the interface is released first.
    Ref<SoundBuffer> buffer;
    Ref<Sound3DBuffer> b3;
    // Starts the loop but renders nothing, so a test can still set position and distances and have
    // them apply from the first frame without a ramp.
    Voice3D(Rig& rig, uint16_t channels = 1)
    {
        rig.Make16(buffer, kFlags3D, 44100, channels, std::vector<int16_t>(64 * channels, 10000));
        EXPECT_EQ(buffer->Get3DBuffer(b3.out()), kDsOk);
        EXPECT_EQ(buffer->Play(0, 0, kDsbPlayLooping), kDsOk);
    }
};

}  // namespace

TEST(PlatSound, PositionedVoicesRollOffAndPanByAzimuth)
{
    // The ear away from the source gets 10 to the power minus the azimuth's sine: 0.251 at 0.6,
    // and 0.1 for a source directly to the side.
    const double far06 = std::pow(10.0, -0.6);  // far ear at an azimuth sine of 0.6
    // The gain is (minimum distance / distance) to the power of the rolloff, with the distance
    // held between the minimum and the maximum. At distance 4 a rolloff of 2 gives 0.0625, and a
    // maximum distance of 2 gives 0.5. The source at (3, 0, 4) is 5 away with a sine of 3 / 5, so
    // the right side gets 0.2 and the left 0.2 * 0.251.
    struct Case {
        SoundVector source;
        SoundVector listenerFront;
        SoundVector listenerPos;
        float minDistance;
        float maxDistance;
        float rolloff;
        uint32_t mode;
        double left;
        double right;
    } cases[] = {
        // In front at the min distance: full both sides.
        {{0, 0, 1}, {0, 0, 1}, {0, 0, 0}, 1, 1e9f, 1, kDs3dModeNormal, 1.0, 1.0},
        // Inside the min distance: no gain above full.
        {{0, 0, 0.25f}, {0, 0, 1}, {0, 0, 0}, 1, 1e9f, 1, kDs3dModeNormal, 1.0, 1.0},
        {{0, 0, 4}, {0, 0, 1}, {0, 0, 0}, 1, 1e9f, 1, kDs3dModeNormal, 0.25, 0.25},
        {{3, 0, 4}, {0, 0, 1}, {0, 0, 0}, 1, 1e9f, 1, kDs3dModeNormal, 0.2 * far06, 0.2},
        {{-4, 0, 0}, {0, 0, 1}, {0, 0, 0}, 1, 1e9f, 1, kDs3dModeNormal, 0.25, 0.025},
        // Straight above: no side.
        {{0, 4, 0}, {0, 0, 1}, {0, 0, 0}, 1, 1e9f, 1, kDs3dModeNormal, 0.25, 0.25},
        {{0, 0, 4}, {0, 0, 1}, {0, 0, 0}, 1, 1e9f, 2, kDs3dModeNormal, 0.0625, 0.0625},
        {{0, 0, 4}, {0, 0, 1}, {0, 0, 0}, 2, 1e9f, 1, kDs3dModeNormal, 0.5, 0.5},
        {{0, 0, 4}, {0, 0, 1}, {0, 0, 0}, 1, 2, 1, kDs3dModeNormal, 0.5, 0.5},
        {{0, 0, 4}, {0, 0, 1}, {0, 0, 0}, 1, 1e9f, 0, kDs3dModeNormal, 1.0, 1.0},
        // The listener faces +x: -z is on its right.
        {{0, 0, -4}, {1, 0, 0}, {0, 0, 0}, 1, 1e9f, 1, kDs3dModeNormal, 0.025, 0.25},
        // Distance from the listener's position.
        {{10, 0, 4}, {0, 0, 1}, {10, 0, 0}, 1, 1e9f, 1, kDs3dModeNormal, 0.25, 0.25},
        // Head-relative: the position is in the listener's frame.
        {{4, 0, 0}, {1, 0, 0}, {50, 0, 0}, 1, 1e9f, 1, kDs3dModeHeadRelative, 0.025, 0.25},
        // Disabled: plain volume.
        {{-4, 0, 0}, {0, 0, 1}, {0, 0, 0}, 1, 1e9f, 1, kDs3dModeDisable, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.x << "," << c.source.y << "," << c.source.z << " mode " << c.mode);
        Rig rig;
        const SoundVector& f = c.listenerFront;
        // The up vector stays on +y; together with the front it fixes which side is right.
        ASSERT_EQ(rig.listener->SetOrientation(f.x, f.y, f.z, 0, 1, 0, kDs3dImmediate), kDsOk);
        ASSERT_EQ(rig.listener->SetPosition(c.listenerPos.x, c.listenerPos.y, c.listenerPos.z, kDs3dImmediate), kDsOk);
        ASSERT_EQ(rig.listener->SetRolloffFactor(c.rolloff, kDs3dImmediate), kDsOk);
        Voice3D v(rig);
        ASSERT_EQ(v.b3->SetMinDistance(c.minDistance, kDs3dImmediate), kDsOk);
        ASSERT_EQ(v.b3->SetMaxDistance(c.maxDistance, kDs3dImmediate), kDsOk);
        ASSERT_EQ(v.b3->SetMode(c.mode, kDs3dImmediate), kDsOk);
        ASSERT_EQ(v.b3->SetPosition(c.source.x, c.source.y, c.source.z, kDs3dImmediate), kDsOk);
        std::vector<int16_t> out = rig.Render(1);
        EXPECT_EQ(out[0], Expected(10000, c.left));
        EXPECT_EQ(out[1], Expected(10000, c.right));
    }
}

TEST(PlatSound, PositionedStereoMixesDownAndVolumeStillApplies)
{
    Rig rig;
    Ref<SoundBuffer> b;
    // One frame, whose sides are averaged to 5000 before the position is applied.
    rig.Make16(b, kFlags3D, 44100, 2, {8000, 2000});
    Ref<Sound3DBuffer> b3;
    ASSERT_EQ(b->Get3DBuffer(b3.out()), kDsOk);
    ASSERT_EQ(b3->SetPosition(0, 0, 2, kDs3dImmediate), kDsOk);
    ASSERT_EQ(b->SetVolume(-600), kDsOk);
    ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
    std::vector<int16_t> out = rig.Render(1);
    // Distance 2 halves the gain and the volume multiplies it by 0.501: 5000 * 0.2506 gives 1253
    // on both sides, as the source is straight ahead.
    const long expected = Expected(5000, 0.5 * std::pow(10.0, -0.3));
    EXPECT_EQ(out[0], expected);
    EXPECT_EQ(out[1], expected);
}

TEST(PlatSound, DeferredSettingsWaitForTheCommit)
{
    Rig rig;
    Voice3D v(rig);
    ASSERT_EQ(v.b3->SetPosition(0, 0, 4, kDs3dDeferred), kDsOk);
    ASSERT_EQ(rig.listener->SetRolloffFactor(2, kDs3dDeferred), kDsOk);
    // An immediate change in between is kept by the commit.
    ASSERT_EQ(v.b3->SetMinDistance(2, kDs3dImmediate), kDsOk);
    SoundVector pos;
    ASSERT_EQ(v.b3->GetPosition(&pos), kDsOk);
    // Until the commit the getter also returns the position in effect, not the pending one.
    EXPECT_EQ(pos.z, 0.0f);
    // At distance 0 the voice is inside the minimum distance and keeps its full gain.
    EXPECT_EQ(rig.Render(1), (std::vector<int16_t>{10000, 10000}));

    // One commit on the listener applies its own pending rolloff and the buffer's pending position
    // together.
    ASSERT_EQ(rig.listener->CommitDeferredSettings(), kDsOk);
    ASSERT_EQ(v.b3->GetPosition(&pos), kDsOk);
    EXPECT_EQ(pos.z, 4.0f);
    float md = 0;
    ASSERT_EQ(v.b3->GetMinDistance(&md), kDsOk);
    EXPECT_EQ(md, 2.0f);
    // (2 / 4)^2, reached over the ramp.
    const std::vector<int16_t> ramp = rig.Render(kMixRampFrames);
    // The first ramp frame has moved by about 7500 / 1024 = 7.3, so it is still above 9990.
    EXPECT_GT(ramp[0], 9990);
    EXPECT_EQ(ramp[2 * (kMixRampFrames - 1)], 2500);
    EXPECT_EQ(rig.Render(1), (std::vector<int16_t>{2500, 2500}));

    // 2 is neither the immediate nor the deferred flag.
    EXPECT_EQ(Code(v.b3->SetPosition(0, 0, 1, 2)), 0x80070057u);
    EXPECT_EQ(Code(v.b3->SetMode(3, kDs3dImmediate)), 0x80070057u);
    EXPECT_EQ(Code(v.b3->SetMinDistance(0, kDs3dImmediate)), 0x80070057u);
    // A factor of 10 is accepted in the Doppler test, and 10.5 is above the limit.
    EXPECT_EQ(Code(rig.listener->SetDopplerFactor(10.5f, kDs3dImmediate)), 0x80070057u);
    // Front and up point the same way here, so no right side can be derived from them; a front of
    // zero length, tried next, gives no direction at all.
    EXPECT_EQ(Code(rig.listener->SetOrientation(0, 1, 0, 0, 2, 0, kDs3dImmediate)), 0x80070057u);
    EXPECT_EQ(Code(rig.listener->SetOrientation(0, 0, 0, 0, 1, 0, kDs3dImmediate)), 0x80070057u);
}

TEST(PlatSound, DopplerScalesThePitch)
{
    // A source 10 units in front; frames consumed over 100 output frames
    // give the pitch factor. Each Doppler term is limited to half the speed
    // of sound, so speeding towards the listener at most doubles the pitch.
    struct Case {
        float doppler;
        float distanceFactor;
        SoundVector source;
        SoundVector listener;
        uint32_t minFrames;
        uint32_t maxFrames;
    } cases[] = {
        {1, 1, {0, 0, 0}, {0, 0, 0}, 100, 100},     {1, 1, {0, 0, -1000}, {0, 0, 0}, 200, 200},  // source approaching
        {1, 1, {0, 0, 1000}, {0, 0, 0}, 66, 67},                                             // source leaving: 1 / 1.5
        {1, 1, {0, 0, 0}, {0, 0, 1000}, 150, 150},                                           // listener approaching
        {1, 1, {0, 0, -10}, {0, 0, 0}, 102, 103},                                            // 343.3 / 333.3
        {10, 1, {0, 0, -10}, {0, 0, 0}, 140, 141},                                           // 343.3 / 243.3
        {1, 10, {0, 0, -10}, {0, 0, 0}, 140, 141},                                           // 10 m per unit
        {0, 1, {0, 0, -1000}, {0, 0, 0}, 100, 100}, {1, 1, {5, 0, 0}, {0, 0, 0}, 100, 100},  // sideways: no shift
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.doppler << " " << c.source.z << " " << c.listener.z);
        Rig rig;
        ASSERT_EQ(rig.listener->SetDopplerFactor(c.doppler, kDs3dImmediate), kDsOk);
        ASSERT_EQ(rig.listener->SetDistanceFactor(c.distanceFactor, kDs3dImmediate), kDsOk);
        ASSERT_EQ(rig.listener->SetVelocity(c.listener.x, c.listener.y, c.listener.z, kDs3dImmediate), kDsOk);
        Ref<SoundBuffer> b;
        // The contents stay silent because only the cursor is measured. 1000 frames are more than
        // the 200 consumed at most, so the one-shot does not end and reset the cursor.
        rig.Make(b, kFlags3D, 44100, 16, 1, 2000);
        Ref<Sound3DBuffer> b3;
        ASSERT_EQ(b->Get3DBuffer(b3.out()), kDsOk);
        ASSERT_EQ(b3->SetPosition(0, 0, 10, kDs3dImmediate), kDsOk);
        // Set before Play, so the shifted pitch holds from the first frame and the count is not
        // blurred by a glide.
        ASSERT_EQ(b3->SetVelocity(c.source.x, c.source.y, c.source.z, kDs3dImmediate), kDsOk);
        ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
        rig.Render(100);
        const uint32_t frames = PlayCursor(b.get()) / 2;
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
    }
}

TEST(PlatSound, SdlOutputOpensOnTheDummyDriverAndFailsCleanlyWithout)
{
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // A copy is needed because setenv may invalidate the string that getenv returned; the pointer
    // itself is later only tested for null.
    const std::string saved = old != nullptr ? old : "";

    // SDL's dummy driver opens without audio hardware, so this runs on a machine with no sound
    // card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        Ref<SoundDevice> device;
        ASSERT_EQ(CreateSoundDevice(SoundDeviceOptions{}, device.out()), kDsOk);
        EXPECT_TRUE(device->OutputOpen());
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, kDssclExclusive), kDsOk);
        BufferDesc desc;
        desc.flags = kDsbCapsPrimaryBuffer | kDsbCapsCtrlVolume;
        Ref<SoundBuffer> primary;
        ASSERT_EQ(device->CreateSoundBuffer(desc, primary.out()), kDsOk);
        ASSERT_EQ(primary->SetFormat(Pcm(44100, 16, 2)), kDsOk);
        // Changing the format must leave the output open.
        EXPECT_TRUE(device->OutputOpen());
        const WaveFormat f = Pcm(22050, 16, 1);
        BufferDesc sd;
        sd.flags = kFlags2D;
        sd.bytes = 4410;
        sd.format = &f;
        Ref<SoundBuffer> b;
        ASSERT_EQ(device->CreateSoundBuffer(sd, b.out()), kDsOk);
        ASSERT_EQ(b->Play(0, 0, kDsbPlayLooping), kDsOk);
        // The device goes first; its buffers stay usable (in memory).
        device.Reset();
        EXPECT_EQ(b->Stop(), kDsOk);
        // With the device gone there is no output whose format could be changed.
        EXPECT_EQ(Code(primary->SetFormat(Pcm(22050, 16, 2))), 0x88780032u);
    }

    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // A non-null start value shows that the failed creation itself writes null. A raw pointer
        // is used since a Ref would try to release this made-up address.
        SoundDevice* device = reinterpret_cast<SoundDevice*>(1);
        EXPECT_EQ(Code(CreateSoundDevice(SoundDeviceOptions{}, &device)), 0x88780078u);
        EXPECT_EQ(device, nullptr);
        // Mixing into memory needs no driver.
        SoundDeviceOptions memoryOnly;
        memoryOnly.openOutput = false;
        Ref<SoundDevice> mem;
        ASSERT_EQ(CreateSoundDevice(memoryOnly, mem.out()), kDsOk);
        EXPECT_FALSE(mem->OutputOpen());
        // Filled with ones so that the zeros checked below must have been written by the mixer:
        // two frames of two channels, with no voice and no primary buffer.
        int16_t out[4] = {1, 1, 1, 1};
        mem->RenderFrames(out, 2);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[3], 0);
    }

    // Keeps a variable that was set to an empty string apart from one that was not set.
    if (old != nullptr) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

TEST(PlatSound, AWriterThreadLocksWhileTheMixerRenders)
{
    // The music worker's pattern: another thread fills segments of a
    // playing stream buffer through Lock/Unlock while the mixer reads it.
    Rig rig;
    Ref<SoundBuffer> b;
    rig.Make(b, kDsbCapsGetCurrentPosition2 | kDsbCapsCtrlVolume, 44100, 16, 1, 32768);
    ASSERT_EQ(b->Play(0, 0, kDsbPlayLooping), kDsOk);
    constexpr int kPasses = 200;
    std::thread writer([&] {
        for (int pass = 1; pass <= kPasses; ++pass) {
            // Passes go round the eight segments starting with segment 1, and each pass overwrites
            // what an earlier one left there.
            const uint32_t segment = static_cast<uint32_t>(pass % 8);
            Rig::Write(b.get(), segment * 4096, Rig::Bytes16(std::vector<int16_t>(2048, static_cast<int16_t>(pass))));
            uint32_t play = 0;
            // The write cursor is not wanted, and a null pointer for it is accepted.
            b->GetCurrentPosition(&play, nullptr);
        }
    });
    std::vector<int16_t> out(2 * 256);
    // 200 renders of 256 frames are 51200 frames, a little over three rounds of the 16384-frame
    // buffer.
    for (int i = 0; i < kPasses; ++i) {
        rig.device->RenderFrames(out.data(), 256);
        for (int16_t s : out) {
            // 0 is allowed because segments not yet written still hold the initial silence.
            ASSERT_TRUE(s >= 0 && s <= kPasses);  // only whole written values
        }
    }
    // The writer must be finished before the read back, which needs the buffer's single lock and
    // the final contents.
    writer.join();
    const std::vector<uint8_t> bytes = Rig::Read(b.get());
    for (uint32_t segment = 0; segment < 8; ++segment) {
        // Finds the last pass that wrote this segment, the largest number up to 200 with that
        // remainder modulo 8: segment 0 gets 200, segment 1 gets 193 and segment 7 gets 199.
        const int last = kPasses - ((kPasses - static_cast<int>(segment)) % 8);
        EXPECT_EQ(bytes[segment * 4096], static_cast<uint8_t>(last & 0xFF)) << segment;
        // The final byte of a segment is the high byte of its last sample, so both ends of the
        // write are checked.
        EXPECT_EQ(bytes[segment * 4096 + 4095], static_cast<uint8_t>(last >> 8)) << segment;
    }
}
