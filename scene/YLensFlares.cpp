/*
 * Holds the fixed flare rows and turns them into the eight runtime tables. Load copies each row
 * into an element through SetFlareElement, requests its texture and tracks the strongest element
 * of the table. Calling it again replaces the element arrays, which frees the old elements and
 * their names.
 */
#include "scene/YLensFlares.h"

#include <algorithm>
#include <cstdio>

#include "render/YTextureManager.h"

namespace {

// Red, green and blue are stored unmultiplied; opacity may exceed 1 to brighten an element. The
// second row of table 1 becomes colour (10, 2, 2), yet its strength stays 1.
struct Row {
    const char* texture;
    float position, size, red, green, blue, opacity;
};

// Colour fractions of the tables.
constexpr float kSky1 = 39.0f / 70.0f, kSky2 = 61.0f / 70.0f;
constexpr float kAmber1 = 61.0f / 76.0f, kAmber2 = 27.0f / 76.0f;

const Row kTable0[] = {
    {"lf_wheel", 1.3f, 0.2f, kSky1, kSky2, 1.0f, 0.05f},    {"lf_hallo2", 1.0f, 0.3f, 1.0f, 1.0f, 1.0f, 0.7f},
    {"lf_hallo2", 1.0f, 0.8f, 1.0f, 1.0f, 1.0f, 0.15f},     {"lf_wheel", 0.5f, 0.01f, 1.0f, kAmber1, kAmber2, 0.3f},
    {"lf_wheel", 0.2f, 0.05f, 1.0f, 0.2f, 0.2f, 0.3f},      {"lf_wheel", 0.0f, 0.04f, 1.0f, kAmber1, kAmber2, 0.3f},
    {"lf_rim", -0.25f, 0.1f, 1.0f, kAmber1, kAmber2, 0.6f}, {"lf_rim", -0.4f, 0.02f, 1.0f, 1.0f, 1.0f, 0.6f},
    {"lf_wheel", -0.6f, 0.04f, kSky1, kSky2, 1.0f, 0.1f},   {"lf_wheel", -1.0f, 0.003f, 1.0f, kAmber1, kAmber2, 0.3f},
};
const Row kTable1[] = {
    {"lf_hallo", 1.0f, 0.1f, 1.0f, 0.2f, 0.2f, 2.0f},
    {"lf_hallo", 1.0f, 0.02f, 1.0f, 0.2f, 0.2f, 10.0f},
};
const Row kTable2[] = {
    {"lf_hallo", 1.0f, 0.1f, 1.0f, 1.0f, 1.0f, 1.0f},
};
const Row kTable3[] = {
    {"lf_wheel", 1.3f, 0.1f, kSky1, kSky2, 1.0f, 0.1f},
    {"lf_hallo", 1.0f, 0.3f, 1.0f, 1.0f, 1.0f, 0.6f},
    {"lf_wheel", 0.2f, 0.05f, 1.0f, 0.2f, 0.2f, 0.15f},
};
const Row kTable4[] = {
    {"lf_wheel", 1.2f, 0.3f, 1.0f, 1.0f, 1.0f, 1.0f},    {"lf_hallo", 1.0f, 1.1f, 1.0f, 1.0f, 1.0f, 60.0f},
    {"lf_hallo", 1.0f, 0.2f, 1.0f, 1.0f, 1.0f, 1000.0f}, {"lf_rim", 0.25f, 0.15f, 1.0f, kAmber1, kAmber2, 2.5f},
    {"lf_wheel", -0.4f, 0.02f, 1.0f, 1.0f, 1.0f, 2.5f},
};
// Tables 5, 6 and 7 are three tables with these same elements.
const Row kTable5[] = {
    {"lf_wheel", 1.3f, 0.1f, kSky1, kSky2, 1.0f, 0.1f},       {"lf_hallo", 1.0f, 0.3f, 1.0f, 1.0f, 1.0f, 0.6f},
    {"lf_wheel", 0.5f, 0.01f, 1.0f, kAmber1, kAmber2, 0.15f}, {"lf_wheel", 0.2f, 0.05f, 1.0f, 0.2f, 0.2f, 0.15f},
    {"lf_wheel", 0.0f, 0.04f, 1.0f, kAmber1, kAmber2, 0.15f}, {"lf_rim", -0.25f, 0.1f, 1.0f, kAmber1, kAmber2, 0.2f},
    {"lf_rim", -0.4f, 0.02f, 1.0f, 1.0f, 1.0f, 0.2f},
};

struct TableRows {
    const Row* rows;
    int32_t count;
};

// Takes the count from the array type, so a table can gain or lose rows without a number to keep
// in step.
template <size_t N>
constexpr TableRows Rows(const Row (&rows)[N])
{
    return {rows, static_cast<int32_t>(N)};
}

// The order is the request kind. Kinds 5 to 7 share source rows, but Load builds separate elements
// for each.
const TableRows kTableRows[YLensFlares::kTables] = {Rows(kTable0), Rows(kTable1), Rows(kTable2), Rows(kTable3),
                                                    Rows(kTable4), Rows(kTable5), Rows(kTable5), Rows(kTable5)};

}  // namespace

void YLensFlares::Load(YTextureManager* textures)
{
    // The batch opens before the first request and closes after the glow texture, so they all fall
    // inside it. Without a manager the tables are still built, with texture handles of 0.
    if (textures) {
        std::snprintf(textures->groupName, sizeof textures->groupName, "%s", "LF");
        textures->BeginBatch();
    }
    for (int t = 0; t < kTables; ++t) {
        YFlareTable& table = m_tables[t];
        const TableRows& rows = kTableRows[t];
        table.elements = std::make_unique<YFlareElement[]>(static_cast<size_t>(rows.count));
        table.count = rows.count;
        table.strongest = 0.0f;
        table.used = false;
        for (int32_t i = 0; i < rows.count; ++i) {
            const Row& r = rows.rows[i];
            YFlareElement& e = table.elements[static_cast<size_t>(i)];
            // SetFlareElement resets the texture to 0, so the request has to come after it.
            SetFlareElement(e, r.texture, r.position, r.size, r.red, r.green, r.blue, r.opacity);
            if (textures)
                e.texture = textures->Request(e.name, 0, 142);
            table.strongest = std::max(table.strongest, e.strength);
        }
    }
    m_glowTexture = 0;
    if (textures) {
        m_glowTexture = textures->Request("lf_glow", 0, 142);
        textures->EndBatch(1);
    }
}
