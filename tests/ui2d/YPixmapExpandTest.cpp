// The decoded image records' readers, on hand-written records: every run
// kind, raw forms, and the hit-test pixel reader.

#include "ui2d/YPixmapExpand.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

/// A raw record: header, then the data bytes.
std::vector<uint8_t> Raw(uint16_t flags, int w, int h, const std::vector<uint8_t>& data, uint16_t palette = 0)
{
    std::vector<uint8_t> r(20, 0);
    r.insert(r.end(), data.begin(), data.end());
    Put32(r, 0, uint32_t(r.size()));
    Put16(r, 4, flags);
    Put16(r, 6, palette);
    Put16(r, 10, uint32_t(w));
    Put16(r, 12, uint32_t(h));
    return r;
}

/// A coded record (flag 0x800 added): each row's run bytes.
std::vector<uint8_t> Coded(uint16_t flags, int w, const std::vector<std::vector<uint8_t>>& rows)
{
    const size_t h = rows.size();
    std::vector<uint8_t> r(24 + 4 * h, 0);
    uint32_t at = 0;
    for (size_t i = 0; i < h; ++i) {
        Put32(r, 20 + 4 * i, at);
        r.insert(r.end(), rows[i].begin(), rows[i].end());
        at += uint32_t(rows[i].size());
    }
    Put32(r, 20 + 4 * h, at);
    Put32(r, 0, uint32_t(r.size()));
    Put16(r, 4, uint16_t(flags | 0x800));
    Put16(r, 10, uint32_t(w));
    Put16(r, 12, uint32_t(h));
    return r;
}

struct Out {
    std::vector<uint8_t> px;
    int32_t w = 0, h = 0, pm = 0;
    int32_t ok = 0;
    /// Pixel i as {blue, green, red, alpha}.
    std::vector<int> At(size_t i) const { return {px[4 * i], px[4 * i + 1], px[4 * i + 2], px[4 * i + 3]}; }
};

Out Expand(const std::vector<uint8_t>& img, const std::vector<uint8_t>* alpha = nullptr,
           const uint8_t* palette = nullptr, uint8_t fill = 0xAB)
{
    Out o;
    const size_t w = size_t(img[10] | img[11] << 8), h = size_t(img[12] | img[13] << 8);
    o.px.assign(w * h * 4, fill);
    o.ok = ExpandPixmap32(o.px.data(), img.data(), alpha ? alpha->data() : nullptr, palette, &o.w, &o.h, &o.pm);
    return o;
}

using V = std::vector<int>;

}  // namespace

TEST(YPixmapExpand, RawKindsExpandToBlueGreenRedAlpha)
{
    EXPECT_EQ(Expand(Raw(16, 1, 1, {0xFF, 0xFF})).At(0), (V{248, 252, 248, 255}));
    EXPECT_EQ(Expand(Raw(15, 1, 1, {0xFF, 0x7F})).At(0), (V{248, 248, 248, 255}));
    EXPECT_EQ(Expand(Raw(24, 1, 1, {1, 2, 3})).At(0), (V{1, 2, 3, 255}));
    uint8_t palette[768] = {};
    palette[3 * 5] = 10;  // red, green, blue of index 5
    palette[3 * 5 + 1] = 20;
    palette[3 * 5 + 2] = 30;
    EXPECT_EQ(Expand(Raw(8, 1, 1, {5}), nullptr, palette).At(0), (V{30, 20, 10, 255}));
    // Alpha inside and alpha images are taken as they are, not inverted.
    EXPECT_EQ(Expand(Raw(24 | 0x100, 1, 1, {1, 2, 3, 40})).At(0), (V{1, 2, 3, 40}));
    EXPECT_EQ(Expand(Raw(16 | 0x100, 1, 1, {0xFF, 0xFF, 40})).At(0), (V{248, 252, 248, 40}));
    const std::vector<uint8_t> alpha = Raw(9, 1, 1, {77});
    EXPECT_EQ(Expand(Raw(8, 1, 1, {5}), &alpha, palette).At(0), (V{30, 20, 10, 77}));
    // Premultiplied is reported; an unknown raw kind fails; short data fails.
    EXPECT_EQ(Expand(Raw(24 | 0x300, 1, 1, {1, 2, 3, 4})).pm, 1);
    EXPECT_EQ(Expand(Raw(9, 1, 1, {1})).ok, 0);
    EXPECT_EQ(Expand(Raw(24, 2, 2, {1, 2, 3})).ok, 0);
}

TEST(YPixmapExpand, EveryRunKind)
{
    // Grey runs: count c, 0 then a u16, or (c >> 6) x 256 + next - 256.
    const Out grey = Expand(Coded(8 | 0x1800, 300, {{0, 0x2C, 0x01, 7}}));
    ASSERT_EQ(grey.ok, 1);
    EXPECT_EQ(grey.At(0), (V{7, 7, 7, 255}));
    EXPECT_EQ(grey.At(299), (V{7, 7, 7, 255}));
    const Out grey2 = Expand(Coded(8 | 0x1800, 260, {{0x40, 200, 9, 60, 3}}));  // 64: 256 + 200 - 256
    EXPECT_EQ(grey2.At(199), (V{9, 9, 9, 255}));
    EXPECT_EQ(grey2.At(200), (V{3, 3, 3, 255}));
    // Alpha runs: c >= 128 clear, else bytes a giving black at 255 - a.
    const Out mask = Expand(Coded(9, 4, {{0x81, 1, 0, 255}}));
    EXPECT_EQ(mask.At(0), (V{0, 0, 0, 0}));
    EXPECT_EQ(mask.At(2), (V{0, 0, 0, 255}));
    EXPECT_EQ(mask.At(3), (V{0, 0, 0, 0}));
    // Index runs: c >= 128 one index repeated, else literal indices.
    uint8_t palette[768] = {};
    palette[3] = 100;
    palette[6] = 200;
    const Out index = Expand(Coded(8, 4, {{0x82, 1, 0, 2}}), nullptr, palette);
    EXPECT_EQ(index.At(2), (V{0, 0, 100, 255}));
    EXPECT_EQ(index.At(3), (V{0, 0, 200, 255}));
    // Colour runs: 0 clear, 1 opaque, 2 with a byte 255 - alpha, 3 stops.
    const Out colour = Expand(Coded(24 | 0x100, 5, {{0x00, 0x40, 1, 2, 3, 0x80, 4, 5, 6, 55, 0xC0, 0x40, 9, 9, 9}}));
    ASSERT_EQ(colour.ok, 1);
    EXPECT_EQ(colour.At(0), (V{0, 0, 0, 0}));
    EXPECT_EQ(colour.At(1), (V{1, 2, 3, 255}));
    EXPECT_EQ(colour.At(2), (V{4, 5, 6, 200}));
    EXPECT_EQ(colour.At(3), (V{0xAB, 0xAB, 0xAB, 0xAB}));  // stopped: the rest as it was
    const Out c565 = Expand(Coded(16 | 0x100, 1, {{0x80, 0xFF, 0xFF, 0}}));
    EXPECT_EQ(c565.At(0), (V{248, 252, 248, 255}));
    // Runs past the row are cut; a row table outside the record fails.
    const Out cut = Expand(Coded(24 | 0x100, 2, {{0x04, 0x45, 1, 2, 3}}));
    EXPECT_EQ(cut.ok, 1);
    std::vector<uint8_t> bad = Coded(24 | 0x100, 2, {{0x01}});
    Put32(bad, 24, 5000);
    EXPECT_EQ(Expand(bad).ok, 0);
}

TEST(YPixmapExpand, ThePixelReader)
{
    uint32_t v = 0;
    const std::vector<uint8_t> runs = Coded(24 | 0x100, 4, {{0x00, 0x40, 1, 2, 3, 0x80, 4, 5, 6, 55, 0xC0}});
    ASSERT_EQ(ReadPixmapPixel(runs.data(), 0, 0, &v), 1);
    EXPECT_EQ(v, 0u);
    ASSERT_EQ(ReadPixmapPixel(runs.data(), 1, 0, &v), 1);
    EXPECT_EQ(v, 255u);
    ASSERT_EQ(ReadPixmapPixel(runs.data(), 2, 0, &v), 1);
    EXPECT_EQ(v, 200u);
    EXPECT_EQ(ReadPixmapPixel(runs.data(), 3, 0, &v), 0);  // a stop run
    EXPECT_EQ(ReadPixmapPixel(runs.data(), 4, 0, &v), 0);  // outside
    const std::vector<uint8_t> mask = Coded(9, 2, {{0x81}});
    EXPECT_EQ(ReadPixmapPixel(mask.data(), 0, 0, &v), 0);  // alpha runs never answer
    const std::vector<uint8_t> grey = Coded(8 | 0x1800, 10, {{4, 9, 6, 33}});
    ASSERT_EQ(ReadPixmapPixel(grey.data(), 5, 0, &v), 1);
    EXPECT_EQ(v, 33u);
    const std::vector<uint8_t> raw = Raw(24, 1, 1, {1, 2, 3});
    ASSERT_EQ(ReadPixmapPixel(raw.data(), 0, 0, &v), 1);
    EXPECT_EQ(v, 0xFF030201u);
    const std::vector<uint8_t> raw16 = Raw(16, 1, 1, {0x34, 0x12});
    ASSERT_EQ(ReadPixmapPixel(raw16.data(), 0, 0, &v), 1);
    EXPECT_EQ(v, 0x1234u);
    EXPECT_EQ(ReadPixmapPixel(Raw(24 | 0x100, 1, 1, {1, 2, 3, 4}).data(), 0, 0, &v), 0);  // flag bits above the kind
}
