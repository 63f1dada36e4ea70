/*
 * Guards the reading of data banks by testing each length and position against the known size
 * before the file is touched. OpenBankFile measures the size that BankSeek later checks positions
 * against. Failures come back as false or -1 and leave the handle open, so the caller runs
 * CloseBankFile on success and failure alike.
 */
#include "core/YBankFormat.h"

#include <algorithm>

#include "core/YLog.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"

bool RangesCollide(const YNumberRange& a, const YNumberRange& b)
{
    if (a.count <= 0 || b.count <= 0)
        return false;
    // Ranges 10..14 and 15..19 give max 15 < min 15, which is false, so neighbours may touch.
    return std::max(a.first, b.first) < std::min(a.first + a.count, b.first + b.count);
}

int64_t BankReadLength(uint32_t size, uint32_t offset, int32_t maxBytes)
{
    if (maxBytes < -1 || offset >= size)
        return -1;
    uint32_t count = size - offset;
    // Size 100 and offset 90 leave 10 bytes; maxBytes 4 gives 4, maxBytes 20 still gives 10.
    if (maxBytes != -1 && uint32_t(maxBytes) < count)
        count = uint32_t(maxBytes);
    return count;
}

void LogBankProblem(const char* fileName, const char* what)
{
    if (what)
        YLog("bank", "%s: %s", fileName ? MessagePath(fileName).c_str() : "(no name)", what);
}

int64_t BankFileSize(FILE* file)
{
    if (!file)
        return -1;
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    long size = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0)
        return -1;
    return size;
}

bool OpenBankFile(const char* fileName, FILE*& file, int64_t& fileSize)
{
    if (!fileName)
        return false;
    file = plat::OpenFile(fileName, "rb");
    if (!file)
        return false;
    fileSize = BankFileSize(file);
    return fileSize >= 0;
}

void CloseBankFile(FILE*& file)
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
}

bool BankSeek(FILE* file, int64_t position, int64_t fileSize)
{
    if (!file || position < 0 || position > fileSize)
        return false;
    return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

bool BankRead(FILE* file, void* dest, size_t n)
{
    // An empty read succeeds even without a file.
    if (n == 0)
        return true;
    return file && std::fread(dest, 1, n, file) == n;
}

bool ReadBankHeader(FILE* file, uint8_t* dest, size_t size)
{
    // The signature test looks at 8 bytes, so size must be at least 8.
    return BankRead(file, dest, size) && HasBankSignature(dest);
}
