#pragma once
// Mip-chain builders run before textures are uploaded.
//
// The image buffer holds one level and room for every smaller one, stored
// one after the other. Level L of a width x height image is
// ceil(width / 2^L) x ceil(height / 2^L) pixels; the builders start from the
// level firstLevel found at the start of the buffer and make every next
// level from the one before until a 1 x 1 level has been made. A
// destination pixel averages the pixels of its 2 x 2 source block that
// exist (1, 2 or 4 at odd edges), by truncating shifts.
//
// BuildMipChain32's fourth byte is alpha, which is weighted between the
// block's minimum, maximum and mean so that alpha-tested textures keep
// their coverage in the small levels.
//
// MipChainBytes gives the size the buffer must have. Sizes below 1 and
// levels past the 1 x 1 one make the builders do nothing.

#include <cstddef>
#include <cstdint>

/// Pixels across one side of level `level` (ceil(size / 2^level), at least 1).
int MipLevelSize(int size, int level);

/// Bytes of levels firstLevel .. 1 x 1 of a width x height image at
/// bytesPerPixel; 0 for sizes below 1.
size_t MipChainBytes(int width, int height, int firstLevel, int bytesPerPixel);

void BuildMipChain8(uint8_t* image, int width, int height, int firstLevel);
void BuildMipChain24(uint8_t* image, int width, int height, int firstLevel);
void BuildMipChain32(uint8_t* image, int width, int height, int firstLevel);
