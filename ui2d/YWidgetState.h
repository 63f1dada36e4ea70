#pragma once
// Cursors over a widget state buffer (the animation state the player view
// sends with its entity). Fields are little-endian, written one by one.
// The reader checks the bytes left; a failed read marks the cursor. A dry
// run reads and checks without changing any widget, so that a buffer
// that fails anywhere changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>

struct YStateWriter {
    uint8_t* at;
    const uint8_t* end;
    bool ok = true;

    YStateWriter(uint8_t* data, size_t size) : at(data), end(data + size) {}
    void Bytes(const void* p, size_t n)
    {
        if (!ok || size_t(end - at) < n) {
            ok = false;
            return;
        }
        std::memcpy(at, p, n);
        at += n;
    }
    void U8(uint8_t v) { Bytes(&v, 1); }
    void I32(int32_t v)
    {
        const uint32_t u = static_cast<uint32_t>(v);
        const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
        Bytes(b, 4);
    }
    void F32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        I32(static_cast<int32_t>(u));
    }
};

struct YStateReader {
    const uint8_t* at;
    const uint8_t* end;
    bool dry;  ///< check only: nothing may change
    bool ok = true;

    YStateReader(const uint8_t* data, size_t size, bool dryRun) : at(data), end(data + size), dry(dryRun) {}
    size_t Left() const { return size_t(end - at); }
    bool Bytes(void* p, size_t n)
    {
        if (!ok || Left() < n) {
            ok = false;
            return false;
        }
        std::memcpy(p, at, n);
        at += n;
        return true;
    }
    uint8_t U8()
    {
        uint8_t v = 0;
        Bytes(&v, 1);
        return v;
    }
    int32_t I32()
    {
        uint8_t b[4] = {0, 0, 0, 0};
        Bytes(b, 4);
        return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    float F32()
    {
        const uint32_t u = static_cast<uint32_t>(I32());
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    }
    void Fail() { ok = false; }
};
