// The data banks: any bytes opened as a graphics bank (each of its first
// MetaSets, every Set and font loaded at that MetaSet's depth; in draw mode
// 2 on a recording renderer whose largest texture side is 256, then 2048,
// so that the packer runs, every Pixmap number drawn and all 256 codes of
// every font), as a sound-effect bank (every sample read) and as a music
// bank (every track read).
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/YStr.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/RecordingCanvasRend.h"
#include "ui2d/YCanvas.h"

namespace {

// Reads are bounded so that one input cannot take long.
constexpr int32_t kMaxItems = 64;
// One mebibyte. A sample or track whose stored size is larger is skipped whole, not read in part.
constexpr uint32_t kMaxRead = 1 << 20;

/// Every Pixmap number of the bank (bounded) and every code of each font.
void DrawAll(YCanvas& canvas)
{
    // Bank 0 must be open when this runs; the reference points into that bank, so the bank must
    // stay open until the last loop ends.
    const YGraphicsBankHeader& h = canvas.GraphicsBank(0)->header;
    YSurfaceDesc target;
    target.width = 800;
    target.height = 600;
    // 800 pixels of 4 bytes each.
    target.pitch = 3200;
    target.clipX1 = 800;
    target.clipY1 = 600;
    canvas.SetTarget(&target);
    canvas.PushClipRect(10, 10, 300, 200, 1);
    for (int32_t i = 0; i < h.pixmapCount && i < 4 * kMaxItems; ++i) {
        // The first number comes from the input, so the sum is made in 64 bits: adding 1 to
        // 2147483647 in int32_t would be undefined, while the cast back wraps on the usual
        // compilers.
        const int32_t n = int32_t(int64_t(h.firstPixmap) + i);
        // The fourth argument cycles through -1, 0 and 1 as i grows.
        canvas.DrawPixmapAt(n, 5, 5, i % 3 - 1, 0);
        uint32_t value = 0;
        canvas.GetPixelAlpha(n, 0, i % 7, i % 5, &value);
    }
    char all[257];
    // A zero byte would end the string, so position 0 holds code 1 instead. Code 1 therefore
    // stands twice, and the text has 256 characters before its terminator.
    for (int c = 0; c < 256; ++c)
        all[c] = char(c == 0 ? 1 : c);
    all[256] = '\0';
    for (int32_t i = 0; i < h.fontCount && i < kMaxItems; ++i) {
        // Font numbers start one above the base: with fontBase 100 the first font is 101.
        const int32_t font = int32_t(int64_t(h.fontBase) + 1 + i);
        if (!canvas.LoadFont(font, 1, 0) || !canvas.SelectFont(font))
            continue;
        canvas.DrawText(all, 0, 0, -1);
        int32_t w = 0, ht = 0;
        canvas.MeasureTextN(all, &w, &ht, -1);
        canvas.ReleaseFont(font, 0);
    }
    canvas.PopClipRect();
    // The target is a local variable, so the canvas must let go of it before this function
    // returns.
    canvas.SetTarget(nullptr);
}

void Graphics(const char* path)
{
    // Declared before the canvas so that it is destroyed after it; the canvas is handed a pointer
    // to it.
    RecordingCanvasRend rend;
    YCanvas canvas;
    canvas.SetMessageBox([](const char*, const char*) {});
    canvas.SetRenderer(&rend);
    YGraphicsBank probe;
    probe.fileName = StrDup(path);
    if (!probe.OpenFile() || !probe.ReadHeader())
        return;
    // The probe reads the header on its own, because a MetaSet number is needed before the canvas
    // can open the bank.
    const int32_t base = probe.header.metaSetBase;
    for (int32_t k = 1; k <= 3; ++k) {
        const int64_t m = int64_t(base) + k;
        // The base is any value the header held. With a base of 2147483646 only k = 1 gives a
        // number that fits; a base of -1 loses k = 1, which would give 0.
        if (m < 1 || m > INT32_MAX)
            continue;
        // The bank of the previous round goes first, since everything below reads the bank at
        // index 0.
        canvas.CloseBanks();
        canvas.SetMode(k == 2 ? YCanvas::kModeRenderer : YCanvas::kModeSoftware);
        if (!canvas.OpenGraphicsBank(int32_t(m), path, k == 1))
            continue;
        const YGraphicsBankHeader& h = canvas.GraphicsBank(0)->header;
        for (int32_t i = 0; i < h.setCount && i < kMaxItems; ++i) {
            const int32_t set = int32_t(int64_t(h.setBase) + 1 + i);
            if (canvas.LoadSet(set, 0, 1)) {
                // Loads a Set that is already loaded, a case the first call does not reach.
                canvas.LoadSet(set, 0, 1);
                canvas.ReleaseSet(set);
            }
        }
        for (int32_t i = 0; i < h.fontCount && i < kMaxItems; ++i) {
            const int32_t font = int32_t(int64_t(h.fontBase) + 1 + i);
            canvas.LoadFont(font, 1, 0);
            canvas.SelectFont(font);
            canvas.ReleaseFont(font, 0);
        }
        int32_t index = 0;
        canvas.FindPixmap(h.firstPixmap, &index);
        if (k == 2)
            for (int side : {256, 2048}) {
                // The new side limit must be in place before the Sets load again below. Clearing
                // the recordings keeps the first side's calls and textures out of the second
                // side's.
                rend.maxSide = side;
                rend.calls.clear();
                rend.textures.clear();
                for (int32_t i = 0; i < h.setCount && i < kMaxItems; ++i)
                    canvas.LoadSet(int32_t(int64_t(h.setBase) + 1 + i), 0, 1);
                DrawAll(canvas);
                for (int32_t i = 0; i < h.setCount && i < kMaxItems; ++i)
                    canvas.ReleaseSet(int32_t(int64_t(h.setBase) + 1 + i));
            }
    }
}

void Waves(const char* path)
{
    YCanvas canvas;
    if (!canvas.OpenWaveBank(path))
        return;
    std::vector<uint8_t> buf;
    YWaveBank probe;
    // The bank owns its file name, so it gets a copy of its own and not the caller's pointer.
    probe.fileName = StrDup(path);
    if (!probe.Open())
        return;
    for (int32_t i = 0; i < probe.header.sampleCount && i < kMaxItems; ++i) {
        const int32_t n = int32_t(int64_t(probe.header.firstSample) + i);
        int32_t first = 0, end = 0;
        // The sample index serves as a set index too, so a bank with 2 sets and 5 samples is also
        // asked for three sets past its last one.
        canvas.GetWaveEntry(int32_t(int64_t(probe.header.firstSet) + i), &first, &end);
        uint8_t format[16];
        uint32_t size = 0;
        if (!canvas.GetSampleFormat(n, format, &size) || size > kMaxRead)
            continue;
        // The extra byte keeps the buffer's pointer non-null for an empty sample.
        buf.resize(size + 1);
        canvas.ReadSample(n, buf.data(), -1);
        // Asks for more than is left: a 10-byte sample is read from offset 5 with a limit of 10,
        // although 5 bytes remain. The size check above also makes the cast to int32_t exact.
        canvas.ReadSampleRange(n, buf.data(), size / 2, int32_t(size));
    }
}

void Music(const char* path)
{
    YCanvas canvas;
    if (!canvas.OpenMusicBank(path))
        return;
    YMusicBank probe;
    probe.fileName = StrDup(path);
    if (!probe.Open())
        return;
    std::vector<uint8_t> buf;
    for (int32_t i = 0; i < probe.header.trackCount && i < kMaxItems; ++i) {
        const int32_t n = int32_t(int64_t(probe.header.firstTrack) + i);
        uint32_t size = 0;
        if (!canvas.GetTrackSize(n, &size) || size > kMaxRead)
            continue;
        buf.resize(size + 1);
        canvas.ReadTrack(n, buf.data(), 0, -1);
        // A short track makes this request cross its end: with 4 bytes it starts at 2 and asks for
        // 7.
        canvas.ReadTrack(n, buf.data(), size / 2, 7);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzz::TempPath("fuzz_banks");
    if (!fuzz::WriteInput(path, data, size))
        return 0;
    // Each of the three opens the same file afresh and returns early if its reader refuses it, so
    // one input is tried as all three kinds of bank.
    Graphics(path.c_str());
    Waves(path.c_str());
    Music(path.c_str());
    return 0;
}
