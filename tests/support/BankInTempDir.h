#pragma once
// A bank record of type Bank named for a file of given bytes in a fresh
// temporary directory, not yet opened; and tables of corrupt banks that
// Open must refuse.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/YStr.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/TempDir.h"

template <typename Bank>
struct BankInTempDir {
    TempDir dir;
    Bank bank;
    BankInTempDir(const std::string& name, const std::string& bytes)
    {
        dir.Write(name, bytes);
        bank.fileName = StrDup(dir.File(name).c_str());
    }
};

/// bytes with the 4 bytes at offset replaced by v, little-endian.
inline std::string Patched32(const std::string& bytes, size_t offset, uint32_t v)
{
    return ByteWriter().Text(bytes).Patch32(offset, v).Str();
}

/// The bytes of a bad bank and what is wrong with them.
struct CorruptBank {
    const char* what;
    std::string bytes;
};

/// Expects Bank::Open to refuse every case, leaving the bank closed.
template <typename Bank, size_t N>
void ExpectRefused(const std::string& name, const CorruptBank (&cases)[N])
{
    for (const CorruptBank& c : cases) {
        BankInTempDir<Bank> t(name, c.bytes);
        EXPECT_FALSE(t.bank.Open()) << c.what;
        EXPECT_EQ(t.bank.open, 0) << c.what;
        EXPECT_EQ(t.bank.file, nullptr) << c.what;
    }
}
