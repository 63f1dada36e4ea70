#pragma once
// The engine's 8-bit code page, Windows-1250: the fonts are drawn in it, the
// texts of the configuration are stored in it, and typed text reaches the
// program in it. SDL speaks UTF-8; these conversions sit between the two.
//
// Bytes 0x00..0x7F are ASCII. The five bytes that Windows-1250 leaves
// undefined (0x81, 0x83, 0x88, 0x90, 0x98) stand for the C1 control
// characters of the same number, as the system's own conversion treats them,
// so that every byte converts and converts back.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

/// The Unicode code point of a Windows-1250 byte.
uint32_t Cp1250ToUnicode(uint8_t byte);

/// The Windows-1250 byte of a code point, or -1 when the code page lacks it.
int UnicodeToCp1250(uint32_t codePoint);

/// Converts UTF-8 text to Windows-1250. A character the code page lacks
/// becomes `replacement`; so does each byte of a malformed sequence.
std::string Utf8ToCp1250(std::string_view utf8, char replacement = '?');

/// Converts Windows-1250 text to UTF-8.
std::string Cp1250ToUtf8(std::string_view text);

/// Decodes the UTF-8 character at `pos`, advancing `pos` past it. Answers
/// false for a malformed sequence (pos then advances by one byte) and at the
/// end of the text.
bool NextUtf8(std::string_view utf8, size_t& pos, uint32_t* codePoint);

}  // namespace plat
