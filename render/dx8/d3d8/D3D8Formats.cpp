// Texture formats of the layer: sizes and the conversion of every format of
// the support set into the R, G, B, A bytes the GL texture holds.

#include <algorithm>

#include "render/dx8/d3d8/D3D8.h"

namespace d3d8 {

namespace {

/// A field of n bits widened to 8 by repeating its bits, as a display shows
/// a 16-bit texel.
uint8_t Widen(uint32_t v, int bits)
{
    // Each field keeps 0 at 0 and its largest value at 255, which a plain shift would not: 5-bit
    // 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. The caller must mask v to the field
    // first, as stray higher bits would leak into the result.
    switch (bits) {
    case 1:
        return v ? 255 : 0;
    case 2:
        // Multiplying by 0x55 lays the two bits down four times, so 2 gives 170; 0x11 does the
        // same for a 4-bit field laid down twice.
        return static_cast<uint8_t>(v * 0x55);
    case 3:
        return static_cast<uint8_t>((v << 5) | (v << 2) | (v >> 1));
    case 4:
        return static_cast<uint8_t>(v * 0x11);
    case 5:
        return static_cast<uint8_t>((v << 3) | (v >> 2));
    case 6:
        return static_cast<uint8_t>((v << 2) | (v >> 4));
    default:
        return static_cast<uint8_t>(v);
    }
}

void Put(uint8_t* out, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

// Put together byte by byte, low byte first, so p needs no alignment and the host's byte order
// does not matter: bytes 0x34, 0x12 give 0x1234.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

/// The four colours of a DXT colour block; opaque-or-transparent mode when
/// c0 <= c1 and the block may have it (DXT1).
void BlockColors(const uint8_t* block, bool dxt1, uint8_t colors[4][4])
{
    // The endpoints are compared later as raw 16-bit words, not as expanded colours, because their
    // stored order is what selects the block's mode.
    const uint16_t c0 = Read16(block);
    const uint16_t c1 = Read16(block + 2);
    const auto expand = [](uint16_t c, uint8_t* out) {
        Put(out, Widen(c >> 11, 5), Widen((c >> 5) & 63, 6), Widen(c & 31, 5), 255);
    };
    expand(c0, colors[0]);
    expand(c1, colors[1]);
    // Only R, G and B are interpolated here; the alpha of entries 2 and 3 is set after the loop.
    for (int k = 0; k < 3; ++k) {
        if (!dxt1 || c0 > c1) {
            // The added 1 rounds to the nearest third: endpoints 255 and 0 give 511 / 3 = 170 here
            // and 256 / 3 = 85 for the next entry.
            colors[2][k] = static_cast<uint8_t>((2 * colors[0][k] + colors[1][k] + 1) / 3);
            colors[3][k] = static_cast<uint8_t>((colors[0][k] + 2 * colors[1][k] + 1) / 3);
        } else {
            // With three colours, entry 2 is the truncated midpoint (255 and 0 give 127) and entry
            // 3 is black.
            colors[2][k] = static_cast<uint8_t>((colors[0][k] + colors[1][k]) / 2);
            colors[3][k] = 0;
        }
    }
    colors[2][3] = 255;
    // Only DXT1 can make entry 3 transparent. For the other formats the alpha set here is a
    // placeholder that DecodeBlock overwrites.
    colors[3][3] = (dxt1 && c0 <= c1) ? 0 : 255;
}

// Decodes one 4x4 block, texel i landing at column i % 4, row i / 4. A DXT1 block is 8 bytes of
// colour; the others are 16 bytes, alpha first and colour after it. DXT2 shares the path of DXT3,
// and DXT4 that of DXT5, with the colours left as stored.
void DecodeBlock(D3DFORMAT format, const uint8_t* block, uint8_t out[16][4])
{
    const bool dxt1 = format == D3DFMT_DXT1;
    const uint8_t* colorBlock = dxt1 ? block : block + 8;
    uint8_t colors[4][4];
    BlockColors(colorBlock, dxt1, colors);
    // Two bits per texel, texel 0 in the lowest. The top byte is cast before its shift because a
    // promoted int shifted by 24 could run into the sign bit.
    const uint32_t indices = static_cast<uint32_t>(colorBlock[4]) | colorBlock[5] << 8 | colorBlock[6] << 16 |
                             static_cast<uint32_t>(colorBlock[7]) << 24;
    for (int i = 0; i < 16; ++i)
        std::copy(colors[(indices >> (2 * i)) & 3], colors[(indices >> (2 * i)) & 3] + 4, out[i]);
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
        // Explicit alpha holds four bits per texel, low nibble first: texel 5 takes the high
        // nibble of block[2], and a nibble of 8 widens to 136.
        for (int i = 0; i < 16; ++i)
            out[i][3] = Widen((block[i / 2] >> ((i & 1) * 4)) & 15, 4);
    } else if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
        const int a0 = block[0];
        const int a1 = block[1];
        int alpha[8] = {a0, a1};
        // As with the colours, endpoint order picks the mode: a0 > a1 gives six steps between
        // them, otherwise four steps plus the fixed values 0 and 255.
        if (a0 > a1) {
            // Adding 3 rounds the division by 7: a0 = 255 and a1 = 0 give alpha[2] = 1533 / 7 =
            // 219.
            for (int k = 1; k < 7; ++k)
                alpha[k + 1] = ((7 - k) * a0 + k * a1 + 3) / 7;
        } else {
            // Adding 2 rounds the division by 5: a0 = 0 and a1 = 255 give alpha[2] = 257 / 5 = 51.
            for (int k = 1; k < 5; ++k)
                alpha[k + 1] = ((5 - k) * a0 + k * a1 + 2) / 5;
            alpha[6] = 0;
            alpha[7] = 255;
        }
        // Sixteen 3-bit indices fill 48 bits and cross byte borders (texel 2 uses bits 6 to 8), so
        // they are gathered into one 64-bit word before being picked apart.
        uint64_t bits = 0;
        for (int k = 0; k < 6; ++k)
            bits |= static_cast<uint64_t>(block[2 + k]) << (8 * k);
        for (int i = 0; i < 16; ++i)
            out[i][3] = static_cast<uint8_t>(alpha[(bits >> (3 * i)) & 7]);
    }
}

}  // namespace

// Bytes per texel. Block-compressed formats fall to the default and give 0, so their sizes have to
// come from BlockBytes.
UINT FormatBytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_W11V11U10:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_INDEX32:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D16:
    case D3DFMT_INDEX16:
    case D3DFMT_UYVY:
    case D3DFMT_YUY2:
        return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
        return 1;
    default:
        return 0;
    }
}

bool IsCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

UINT BlockBytes(D3DFORMAT format) { return format == D3DFMT_DXT1 ? 8 : IsCompressed(format) ? 16 : 0; }

// Must stay in step with ConvertToRGBA, which has a path for each format accepted here. It is
// wider than the default list behind CheckDeviceFormat, which leaves out R3G3B2, A8R3G3B2 and DXT2
// to DXT4.
bool LayerTextureFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A8L8:
    case D3DFMT_A4L4:
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return true;
    default:
        return false;  // bump, YUV and depth formats
    }
}

// Writes width * height * 4 bytes, rows packed without gaps, while pitch is the source's step
// between rows, or between rows of blocks. An unhandled format returns false at the first texel
// with rgba untouched; an image with no texels returns true.
bool ConvertToRGBA(D3DFORMAT format, const uint8_t* src, int pitch, UINT width, UINT height,
                   const PALETTEENTRY* palette, uint8_t* rgba)
{
    if (IsCompressed(format)) {
        // Rounded up so that a partial block counts: width 5 needs two blocks, and a 1x1 level
        // still needs one.
        const UINT bw = (width + 3) / 4;
        const UINT bh = (height + 3) / 4;
        const UINT bytes = BlockBytes(format);
        for (UINT by = 0; by < bh; ++by) {
            for (UINT bx = 0; bx < bw; ++bx) {
                uint8_t texels[16][4];
                DecodeBlock(format, src + by * static_cast<UINT>(pitch) + bx * bytes, texels);
                for (UINT i = 0; i < 16; ++i) {
                    const UINT x = bx * 4 + i % 4;
                    const UINT y = by * 4 + i / 4;
                    // A block always decodes to 16 texels; those past the edge are dropped. At
                    // width 5 the second block contributes only its first column.
                    if (x < width && y < height)
                        std::copy(texels[i], texels[i] + 4, rgba + (y * width + x) * 4);
                }
            }
        }
        return true;
    }
    // The entry's peFlags byte serves as alpha. With no palette the index itself fills all four
    // channels.
    const auto paletteEntry = [&](uint8_t i, uint8_t* out) {
        if (palette)
            Put(out, palette[i].peRed, palette[i].peGreen, palette[i].peBlue, palette[i].peFlags);
        else
            Put(out, i, i, i, i);
    };
    for (UINT y = 0; y < height; ++y) {
        const uint8_t* row = src + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        uint8_t* out = rgba + static_cast<size_t>(y) * width * 4;
        for (UINT x = 0; x < width; ++x, out += 4) {
            switch (format) {
            case D3DFMT_A8R8G8B8:
                // Format names run from the highest bits down, so in little-endian memory the
                // bytes lie B, G, R, A and red is fetched from offset 2.
                Put(out, row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]);
                break;
            case D3DFMT_X8R8G8B8:
                Put(out, row[x * 4 + 2], row[x * 4 + 1], row[x * 4], 255);
                break;
            case D3DFMT_R8G8B8:
                Put(out, row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 255);
                break;
            case D3DFMT_R5G6B5: {
                const uint16_t v = Read16(row + x * 2);
                Put(out, Widen(v >> 11, 5), Widen((v >> 5) & 63, 6), Widen(v & 31, 5), 255);
                break;
            }
            case D3DFMT_X1R5G5B5:
            case D3DFMT_A1R5G5B5: {
                const uint16_t v = Read16(row + x * 2);
                // The two formats differ only in the top bit: X1 ignores it and is opaque, A1
                // widens it to 0 or 255.
                Put(out, Widen((v >> 10) & 31, 5), Widen((v >> 5) & 31, 5), Widen(v & 31, 5),
                    format == D3DFMT_X1R5G5B5 ? 255 : Widen(v >> 15, 1));
                break;
            }
            case D3DFMT_A4R4G4B4:
            case D3DFMT_X4R4G4B4: {
                const uint16_t v = Read16(row + x * 2);
                Put(out, Widen((v >> 8) & 15, 4), Widen((v >> 4) & 15, 4), Widen(v & 15, 4),
                    format == D3DFMT_X4R4G4B4 ? 255 : Widen(v >> 12, 4));
                break;
            }
            case D3DFMT_R3G3B2: {
                const uint8_t v = row[x];
                Put(out, Widen(v >> 5, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2), 255);
                break;
            }
            case D3DFMT_A8R3G3B2: {
                const uint16_t v = Read16(row + x * 2);
                // The high byte is a full 8-bit alpha and needs no widening; the low byte is laid
                // out as in R3G3B2.
                Put(out, Widen((v >> 5) & 7, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2), static_cast<uint8_t>(v >> 8));
                break;
            }
            case D3DFMT_A8:
                // An alpha-only texel samples as black with its alpha.
                Put(out, 0, 0, 0, row[x]);
                break;
            case D3DFMT_L8:
                Put(out, row[x], row[x], row[x], 255);
                break;
            case D3DFMT_A8L8:
                Put(out, row[x * 2], row[x * 2], row[x * 2], row[x * 2 + 1]);
                break;
            case D3DFMT_A4L4: {
                // Luminance is the low nibble and alpha the high one: 0xF8 gives grey 136 with
                // alpha 255.
                const uint8_t l = Widen(row[x] & 15, 4);
                Put(out, l, l, l, Widen(row[x] >> 4, 4));
                break;
            }
            case D3DFMT_P8:
                paletteEntry(row[x], out);
                break;
            // The index comes first and the alpha second. The texel's own alpha must be stored
            // after the lookup, since paletteEntry writes out[3] too.
            case D3DFMT_A8P8:
                paletteEntry(row[x * 2], out);
                out[3] = row[x * 2 + 1];
                break;
            default:
                return false;
            }
        }
    }
    return true;
}

}  // namespace d3d8
