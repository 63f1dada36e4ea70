/*
 * Checks conversion between UTF-8 and Windows-1250, both for whole strings and for single
 * characters. A table covers mapped, unmapped and malformed input, and a round trip then shows
 * that no two nonzero bytes share a character.
 */
#include "platform/PlatCodePage.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

TEST(PlatCodePageTest, Utf8TextBecomesWindows1250)
{
    // A well-formed character missing from the code page becomes one question mark, however many
    // bytes it has. Malformed input gives one per bad byte, so the two bytes C0 AF give two.
    struct {
        const char* utf8;
        const char* cp1250;
    } cases[] = {
        {"plain", "plain"},
        {"\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88",
         "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2"},                   // Žluťoučký kůň
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xA3\xF3\x64\x9F"},  // Łódź
        {"\xE2\x82\xAC", "\x80"},                              // €
        {"\xC5\x91\xC5\xB1", "\xF5\xFB"},                      // őű
        {"\xCB\x99", "\xFF"},                                  // ˙
        {"\xE6\x97\xA5", "?"},                                 // not in the code page
        {"\xC3\xA6", "?"},                                     // æ: Latin-1, not 1250
        {"a\xFF"
         "b",
         "a?b"},                  // malformed byte
        {"\xC3", "?"},            // cut sequence
        {"\xC0\xAF", "??"},       // overlong '/'
        {"\xED\xA0\x80", "???"},  // surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1250(c.utf8), c.cp1250) << c.utf8;
}

TEST(PlatCodePageTest, EveryByteConvertsToUtf8AndBack)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1250ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1250(utf8), all);
    EXPECT_EQ(Cp1250ToUnicode(0x8A), 0x0160u);  // Š
    EXPECT_EQ(Cp1250ToUnicode(0xB9), 0x0105u);  // ą
    EXPECT_EQ(Cp1250ToUnicode(0x81), 0x0081u);  // undefined byte: the C1 control
    EXPECT_EQ(UnicodeToCp1250(0x0159), 0xF8);   // ř
    // Here -1 reports a missing mapping, where the string conversion writes a question mark for
    // the same character.
    EXPECT_EQ(UnicodeToCp1250(0x00E6), -1);
}

}  // namespace
