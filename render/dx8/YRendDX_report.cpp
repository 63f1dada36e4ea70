// The Direct3D back end's diagnostics: the capability report (one line per
// capability bit) and the error trace (known result codes say nothing,
// others are printed).

#include "render/dx8/YRendDX.h"

#include <cstdio>

#include "render/dx8/YRendDXCapsRows.h"

using namespace d3d8;

namespace {

/// A range of codes [lo, hi] of one severity and facility.
struct CodeRange {
    // Compared for equality with bit 31 of the code: 1 for a failure, 0 for a success.
    uint8_t failure;
    uint16_t facility;  ///< 0x876 for Direct3D
    // Both ends are inclusive, so a single code is written with lo equal to hi.
    uint16_t lo;
    uint16_t hi;
};

constexpr uint16_t kD3D = 0x876;

// Searched from top to bottom with no use of the order, so a new range can go anywhere. A code
// must match in severity, facility and low word together: 0x8876086C splits into 1, 0x876 and
// 0x86C, and the last row for Direct3D (0x866 to 0x86D) takes it. The same low word under another
// facility needs a row of its own.
constexpr CodeRange kKnown[] = {
    // Success codes.
    {0, 0, 0x5011, 0x5013},
    {0, 0, 0x7002, 0x7002},
    {0, 3, 0x200, 0x206},
    {0, 4, 0x0, 0x2},
    {0, 4, 0x100, 0x102},
    {0, 4, 0x130, 0x130},
    {0, 4, 0x140, 0x140},
    {0, 4, 0x170, 0x172},
    {0, 4, 0x180, 0x182},
    {0, 4, 0x1A0, 0x1A0},
    {0, 4, 0x1C0, 0x1C0},
    {0, 4, 0x1E2, 0x1E2},
    {0, 4, 0x1E4, 0x1E8},
    {0, 8, 0x12, 0x12},
    {0, 12, 0xF81, 0xF81},
    // Failure codes.
    {1, 0, 0xA, 0xA},
    {1, 0, 0x4001, 0x4023},
    {1, 0, 0x5000, 0x5010},
    {1, 0, 0x5014, 0x5014},
    {1, 0, 0xFFFF, 0xFFFF},
    {1, 1, 0x1, 0x12},
    {1, 1, 0x100, 0x120},
    {1, 1, 0x123, 0x13D},
    {1, 1, 0x13F, 0x13F},
    {1, 1, 0xFFFF, 0xFFFF},
    {1, 2, 0x1, 0x1},
    {1, 2, 0x3, 0x12},
    {1, 2, 0x8016, 0x8019},
    {1, 2, 0x801C, 0x801D},
    {1, 2, 0x8027, 0x802F},
    {1, 2, 0x88BD, 0x88BD},
    {1, 2, 0x88C5, 0x88C6},
    {1, 2, 0x88CF, 0x88CF},
    {1, 2, 0x8CA0, 0x8CA3},
    {1, 2, 0x9C4A, 0x9C4A},
    {1, 2, 0x9C83, 0x9C84},
    {1, 3, 0x1, 0x6},
    {1, 3, 0x8, 0x9},
    {1, 3, 0x12, 0x13},
    {1, 3, 0x19, 0x19},
    {1, 3, 0x1D, 0x1E},
    {1, 3, 0x20, 0x21},
    {1, 3, 0x50, 0x50},
    {1, 3, 0x57, 0x57},
    {1, 3, 0x70, 0x70},
    {1, 3, 0xF0, 0xF0},
    {1, 3, 0xFA, 0x109},
    {1, 3, 0x110, 0x110},
    {1, 3, 0x201, 0x202},
    {1, 4, 0x0, 0x12},
    {1, 4, 0x64, 0x6D},
    {1, 4, 0x100, 0x102},
    {1, 4, 0x110, 0x112},
    {1, 4, 0x140, 0x140},
    {1, 4, 0x150, 0x155},
    {1, 4, 0x160, 0x161},
    {1, 4, 0x164, 0x168},
    {1, 4, 0x170, 0x170},
    {1, 4, 0x180, 0x181},
    {1, 4, 0x1A0, 0x1A1},
    {1, 4, 0x1C0, 0x1C6},
    {1, 4, 0x1D0, 0x1D4},
    {1, 4, 0x1E0, 0x1FF},
    {1, 7, 0x5, 0x6},
    {1, 7, 0xE, 0xE},
    {1, 7, 0x57, 0x57},
    {1, 8, 0x1, 0x9},
    {1, 8, 0x10, 0x11},
    {1, 9, 0x1, 0x21},
    {1, 9, 0x1001, 0x1011},
    {1, 9, 0x2001, 0x2014},
    {1, 9, 0x2020, 0x202B},
    {1, 9, 0x3000, 0x3000},
    {1, 9, 0x4001, 0x4004},
    {1, 9, 0x6001, 0x6005},
    {1, 9, 0x6010, 0x6010},
    {1, 9, 0x6019, 0x6019},
    {1, 9, 0x601E, 0x601E},
    {1, 11, 0x1, 0xB},
    {1, 11, 0x100, 0x110},
    {1, 12, 0x2, 0x16},
    {1, 12, 0xF80, 0xF80},
    {1, 12, 0xF82, 0xF83},
    {1, 15, 0x0, 0x3},
    {1, 15, 0x100, 0x102},
    {1, 15, 0x200, 0x22C},
    {1, 15, 0x1000, 0x1000},
    {1, kD3D, 0x17C, 0x17C},
    {1, kD3D, 0x818, 0x81F},
    {1, kD3D, 0x821, 0x822},
    {1, kD3D, 0x826, 0x827},
    {1, kD3D, 0x866, 0x86D},
};

// Turns the member number of a report row into the capability word it tests. The numbering is a
// contract with kDXCapsRows: changing a case here without the rows would test the right mask
// against the wrong word. Number 11, and any number outside 0 to 10, reads VertexProcessingCaps.
uint32_t Word(const D3DCAPS8& c, int member)
{
    switch (member) {
    case 0:
        return c.TextureOpCaps;
    case 1:
        return c.DevCaps;
    case 2:
        return c.PrimitiveMiscCaps;
    case 3:
        return c.RasterCaps;
    case 4:
        return c.SrcBlendCaps;
    case 5:
        return c.DestBlendCaps;
    case 6:
        return c.TextureCaps;
    case 7:
        return c.TextureFilterCaps;
    case 8:
        return c.TextureAddressCaps;
    case 9:
        return c.StencilCaps;
    case 10:
        return c.FVFCaps;
    default:
        return c.VertexProcessingCaps;
    }
}

}  // namespace

// Equals the number of lines ReportDeviceCaps returns, as both are taken from the same table.
int DeviceCapsRowCount() { return static_cast<int>(sizeof kDXCapsRows / sizeof kDXCapsRows[0]); }

// The lines come out in table order. A row says YES when at least one bit of its mask is set, so a
// mask of several bits does not ask for all of them.
std::vector<std::string> ReportDeviceCaps(const D3DCAPS8& caps)
{
    std::vector<std::string> lines;
    char buffer[1000];
    for (const YDXCapsRow& row : kDXCapsRows) {
        // snprintf cuts a line at 999 characters plus the terminator, so a long text is shortened
        // and never overruns the buffer.
        std::snprintf(buffer, sizeof buffer, "%s: %s", (Word(caps, row.member) & row.mask) ? "YES" : "NO", row.text);
        lines.emplace_back(buffer);
    }
    return lines;
}

bool IsKnownDxError(HRESULT code)
{
    // Unsigned before the shifts, so that a failure code, negative as an HRESULT, brings in no
    // copies of its sign bit.
    const auto u = static_cast<uint32_t>(code);
    // Severity in bit 31, the facility above the low 16 bits (Direct3D's is
    // 0x876), the code below.
    const uint8_t failure = (u >> 31) & 1;
    // The mask drops the severity bit, which would otherwise turn 0x876 into 0x8876 and match no
    // row.
    const uint16_t facility = static_cast<uint16_t>((u >> 16) & 0x7FFF);
    const uint16_t low = static_cast<uint16_t>(u & 0xFFFF);
    for (const CodeRange& r : kKnown)
        if (r.failure == failure && r.facility == facility && low >= r.lo && low <= r.hi)
            return true;
    return false;
}

// An empty result means the code is in the table. Any other code is printed as a signed decimal:
// 0x88760000 has low word 0, lies in no Direct3D row, and gives "Unknown Error -2005532672".
std::string TraceDxError(HRESULT code)
{
    if (IsKnownDxError(code))
        return {};
    static char text[64];
    std::snprintf(text, sizeof text, "Unknown Error %d", static_cast<int>(code));
    return text;
}
