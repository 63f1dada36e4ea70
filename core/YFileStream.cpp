#include "core/YFileStream.h"

#include <algorithm>

#include "platform/PlatFile.h"

bool YFileStream::Seek(int32_t) { return true; }

int32_t YFileStream::Tell() { return 0; }

bool YFileStream::Transfer8(void* p) { return Transfer(p, 1); }

bool YFileStream::Transfer16(void* p) { return Transfer(p, 2); }

bool YFileStream::Transfer32(void* p) { return Transfer(p, 4); }

bool YFileStream::Transfer32(float* p)
{
    static_assert(sizeof(float) == 4, "floats are stored as 32 bits");
    return Transfer(p, 4);
}

bool YFileStream::Transfer(void* p, int32_t n) { return m_reading ? Read(p, n) : Write(p, n); }

// Moves n bytes in chunks so that the observer hears of every completed
// chunk. The caller's buffer is walked forwards: each chunk follows the
// previous one. A failed chunk ends the stream's good state; a failed tail
// (or a failure with no observer) only answers false.
template <typename Ptr, typename Raw>
bool YFileStream::Chunked(Ptr p, int32_t n, Raw raw)
{
    if (n < 0)
        return false;
    if (!m_observer)
        return raw(p, n);
    while (m_bytesInChunk + n >= m_chunk) {
        int32_t part = m_chunk - m_bytesInChunk;
        bool ok = raw(p, part);
        m_bytesDone += part;
        p += part;
        n -= part;
        m_bytesInChunk = 0;
        if (!ok) {
            m_good = false;
            m_observer->TransferFailed();
            return false;
        }
        m_observer->Progress(m_bytesDone, m_reportValue);
    }
    bool ok = raw(p, n);
    m_bytesDone += n;
    m_bytesInChunk += n;
    return ok;
}

bool YFileStream::Write(const void* p, int32_t n)
{
    if (!m_good || m_reading)
        return false;
    return Chunked(static_cast<const uint8_t*>(p), n, [this](const uint8_t* q, int32_t k) { return RawWrite(q, k); });
}

bool YFileStream::Read(void* p, int32_t n)
{
    if (!m_good || !m_reading)
        return false;
    return Chunked(static_cast<uint8_t*>(p), n, [this](uint8_t* q, int32_t k) { return RawRead(q, k); });
}

void YFileStream::SetProgress(YProgressObserver* observer, int32_t bytesDone, int32_t chunk)
{
    m_observer = observer;
    m_bytesDone = bytesDone;
    // At least one byte, or the chunk loop would never advance.
    m_chunk = std::clamp(chunk, int32_t{1}, kMaxProgressChunk);
    // A smaller chunk than what is already counted reports at the next byte.
    if (m_bytesInChunk >= m_chunk)
        m_bytesInChunk = m_chunk - 1;
}

bool YFileStream::RawWrite(const void*, int32_t) { return false; }

bool YFileStream::RawRead(void*, int32_t) { return false; }

void YFileStream::ResetFields()
{
    m_reading = false;
    m_good = false;
    m_observer = nullptr;
    m_reportValue = 0;
    m_bytesDone = 0;
    m_chunk = kDefaultChunk;
    m_bytesInChunk = 0;
}

YStdFileStream::~YStdFileStream() { Close(); }

void YStdFileStream::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_good = false;
}

bool YStdFileStream::Seek(int32_t position) { return m_file && std::fseek(m_file, position, SEEK_SET) == 0; }

int32_t YStdFileStream::Tell() { return m_file ? static_cast<int32_t>(std::ftell(m_file)) : 0; }

// Zero bytes always succeed: fwrite/fread of an empty block count 0 blocks.
bool YStdFileStream::RawWrite(const void* p, int32_t n)
{
    if (!m_file || n < 0)
        return false;
    return n == 0 || std::fwrite(p, static_cast<size_t>(n), 1, m_file) == 1;
}

bool YStdFileStream::RawRead(void* p, int32_t n)
{
    if (!m_file || n < 0)
        return false;
    return n == 0 || std::fread(p, static_cast<size_t>(n), 1, m_file) == 1;
}

void YStdFileStream::Attach(FILE* file)
{
    if (m_file && m_file != file)
        std::fclose(m_file);
    m_file = file;
    m_reading = true;
    m_good = false;
    if (!m_file)
        return;
    std::rewind(m_file);
    // "At its end" right after rewinding means empty; peek one byte to know.
    int c = std::getc(m_file);
    if (c != EOF) {
        std::ungetc(c, m_file);
        m_good = true;
    } else {
        std::clearerr(m_file);
    }
}

bool YStdFileStream::Open(std::string_view name, bool forReading)
{
    Close();
    ResetFields();
    m_file = plat::OpenFile(name, forReading ? "rb" : "wb");
    if (m_file) {
        m_good = true;
        m_reading = forReading;
    }
    return m_good;
}
