#pragma once
// Configuration keys declared once, next to their owner: section, key,
// type, default, range and a line of help in one table entry. Readers, the
// demo-data builder and tests name the entry, never the strings, so a key
// read with two defaults or written under another name cannot arise.
//
// The range documents what the owner accepts; the readers return the
// stored value as it is, as the string-keyed getters always have.

#include <cstdint>

#include "core/YConfig.h"

struct YIntKey {
    const char* section;
    const char* key;
    int32_t def;
    int32_t min;
    int32_t max;
    const char* help;
};

struct YFloatKey {
    const char* section;
    const char* key;
    float def;
    float min;
    float max;
    const char* help;
};

/// A key of a subsection ("section\subsection").
struct YIntKey2 {
    const char* section;
    const char* subsection;
    const char* key;
    int32_t def;
    int32_t min;
    int32_t max;
    const char* help;
};

struct YStringKey {
    const char* section;
    const char* key;
    const char* def;
    const char* help;
};

/// The stored value (the default when missing, which is then added).
inline int32_t Read(YConfig& c, const YIntKey& k) { return c.GetInt(k.section, k.key, k.def); }
inline float Read(YConfig& c, const YFloatKey& k) { return c.GetFloat(k.section, k.key, k.def); }
inline const char* Read(YConfig& c, const YStringKey& k) { return c.GetString(k.section, k.key, k.def); }
inline int32_t Read(YConfig& c, const YIntKey2& k) { return c.GetInt2(k.section, k.subsection, k.key, k.def); }

inline void Write(YConfig& c, const YIntKey& k, int32_t v) { c.SetInt(k.section, k.key, v); }
inline void Write(YConfig& c, const YFloatKey& k, float v) { c.SetFloat(k.section, k.key, v); }
inline void Write(YConfig& c, const YStringKey& k, const char* v) { c.SetString(k.section, k.key, v); }
