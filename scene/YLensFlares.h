#pragma once
// The level's eight lens-flare tables: each a chain of textured elements
// placed along the line from a light source through the screen centre.
// Table 0 is the sun's; a flare request's kind picks its table.

#include <cstdint>
#include <memory>

#include "scene/YFlareElement.h"

class YTextureManager;

struct YFlareTable {
    std::unique_ptr<YFlareElement[]> elements;
    int32_t count = 0;
    float strongest = 0.0f;  ///< the largest element strength
    bool used = false;       ///< a kept request of this table is drawn this frame
};

class YLensFlares {
public:
    static constexpr int kTables = 8;
    /// Requests below this drawn strength are dropped.
    static constexpr float kMinStrength = 1.0f / 32.0f;

    /// (Re)builds the tables; with a texture manager every element's
    /// texture and the glow texture "lf_glow" are requested in one batch
    /// of the group "LF", which loads them when it closes.
    void Load(YTextureManager* textures);
    /// The table of a request's kind, or null for a kind without one.
    const YFlareTable* Table(int32_t kind) const { return kind >= 0 && kind < kTables ? &m_tables[kind] : nullptr; }
    YFlareTable* MutableTable(int32_t kind) { return kind >= 0 && kind < kTables ? &m_tables[kind] : nullptr; }
    /// The glow texture's request (0 before Load).
    int32_t GlowTexture() const { return m_glowTexture; }

private:
    YFlareTable m_tables[kTables];
    int32_t m_glowTexture = 0;
};
