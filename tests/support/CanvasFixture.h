#pragma once
// A canvas on a recording renderer in draw mode 2 with one test bank open:
// Set 1 holds solid frames, and font 11 a blocky font whose glyph for
// character c is a white bar (glyphs of distinct widths).

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/RecordingCanvasRend.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "tools/mkdata/banks/PixmapEncode.h"
#include "ui2d/YCanvas.h"

/// One solid frame of a test Set.
struct SolidFrame {
    int width, height;
    uint32_t argb;
};

/// A Set of solid frames (Pixmaps first, first + 1, ...) in the given
/// encoding, plus animations of the listed frames.
inline BankSet SolidSet(int32_t firstPixmap, const std::vector<SolidFrame>& frames,
                        const std::vector<std::vector<uint16_t>>& animations = {},
                        PixmapEncoding encoding = PixmapEncoding::Bgr24Runs)
{
    BankSet set;
    set.firstPixmap = firstPixmap;
    for (const SolidFrame& f : frames)
        set.frames.push_back({EncodePixmap(PixmapImage(f.width, f.height, f.argb), encoding), {}});
    set.animations = animations;
    return set;
}

/// The blocky font's glyph of character c: a white bar (c % 7) + 3 wide,
/// 10 high; it advances one more than its width.
inline int BlockyWidth(int c) { return c % 7 + 3; }

struct CanvasFixture {
    static constexpr int32_t kSolidSet = 1;
    static constexpr int32_t kFontSet = 2;
    static constexpr int32_t kFont = 11;
    static constexpr int32_t kFontPixmap = 5000;

    TempDir dir;
    RecordingCanvasRend rend;
    YCanvas canvas;
    YSurfaceDesc target;
    int32_t opened = 0;

    /// Opens a bank whose Set 1 is the given one and whose Set 2 holds the
    /// blocky font's glyphs; draws through `renderer` when one is given,
    /// else through the recording renderer.
    explicit CanvasFixture(const BankSet& solid, int maxSide = 256, int32_t depth = 24, YRendNull* renderer = nullptr)
    {
        rend.maxSide = maxSide;
        canvas.SetMessageBox([](const char*, const char*) {});
        canvas.SetRenderer(renderer ? renderer : &rend);
        canvas.SetMode(YCanvas::kModeRenderer);
        GraphicsBankWriter w;
        w.metaSetBase = 0;
        w.metaSets = {{1, uint32_t(depth), 0}};
        w.setBase = 0;
        w.firstPalette = 1;
        w.fontBase = 10;
        w.sets.push_back(solid);
        BankSet glyphs;
        glyphs.firstPixmap = kFontPixmap;
        YFontRecord font;
        font.height = 10;
        font.glyphSetMinus1 = kFontSet - 1;
        std::snprintf(font.name, sizeof font.name, "Blocky");
        glyphs.frames.push_back({EncodePixmap(PixmapImage(1, 1), PixmapEncoding::Bgr24Runs), {}});
        for (int c = 33; c < 127; ++c) {
            font.glyphIndex[c] = uint8_t(glyphs.frames.size());
            font.advance[c] = uint8_t(BlockyWidth(c) + 1);
            glyphs.frames.push_back(
                {EncodePixmap(PixmapImage(BlockyWidth(c), 10, 0xFFFFFFFF), PixmapEncoding::Bgr24Runs), {}});
        }
        font.advance[' '] = 4;
        font.glyphIndex[' '] = 0;
        w.fonts.push_back(font);
        w.sets.push_back(std::move(glyphs));
        dir.Write("test.bmb", std::string());
        w.Write(dir.File("test.bmb"));
        opened = canvas.OpenGraphicsBank(1, dir.File("test.bmb").c_str(), 0);
        target.width = 800;
        target.height = 600;
        target.pitch = 800 * 4;
        target.clipX1 = 800;
        target.clipY1 = 600;
        canvas.SetTarget(&target);
    }
};
