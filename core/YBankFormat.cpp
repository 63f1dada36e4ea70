#include "core/YBankFormat.h"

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

bool BankSeek(FILE* file, int64_t position, int64_t fileSize)
{
    if (!file || position < 0 || position > fileSize)
        return false;
    return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

bool BankRead(FILE* file, void* dest, size_t n)
{
    if (n == 0)
        return true;
    return file && std::fread(dest, 1, n, file) == n;
}
