// The level viewer's scene-extras options: -meteo sets the level's rain and
// snow, -skid lays a skid mark along a line on the ground, -place stands
// objects in the level without physics, -no-occluders lets the portals hide
// nothing.

#include "tools/harness/YLevelViewer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/YApp.h"

namespace {

bool FiniteAll(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > 1e6f)
            return false;
    return true;
}

/// Steps of the mark along the line, units.
constexpr float kSkidStep = 0.5f;
constexpr float kSkidHeight = 50.0f;

}  // namespace

bool ParseMeteoOption(YLevelViewOptions& o, const char* v)
{
    char tail = 0;
    if (std::sscanf(v, "%f,%f%c", &o.meteoRain, &o.meteoSnow, &tail) != 2)
        return false;
    // METEO_RAIN and METEO_SNOW range over 0..5.
    if (!(o.meteoRain >= 0.0f && o.meteoRain <= 5.0f && o.meteoSnow >= 0.0f && o.meteoSnow <= 5.0f))
        return false;
    return o.meteo = true;
}

bool ParseSkidOption(YLevelViewOptions& o, const char* v)
{
    char tail = 0;
    float* s = o.skidLine;
    if (std::sscanf(v, "%f,%f,%f,%f%c", &s[0], &s[1], &s[2], &s[3], &tail) != 4 || !FiniteAll(s, 4))
        return false;
    return o.skid = true;
}

bool ParsePlaceOption(YLevelViewOptions& o, const char* v)
{
    const char* space = std::strrchr(v, ' ');
    if (!space || space == v)
        return false;
    YLevelViewOptions::Placed p;
    char tail = 0;
    if (std::sscanf(space + 1, "%f,%f,%f,%f%c", &p.position[0], &p.position[1], &p.position[2], &p.heading, &tail) !=
            4 ||
        !FiniteAll(p.position, 3) || !FiniteAll(&p.heading, 1))
        return false;
    p.object.assign(v, space);
    o.places.push_back(p);
    return true;
}

bool YLevelViewer::PlaceObjects()
{
    m_app.scene.portals.enabled = !m_options.noOccluders;
    int n = 0;
    for (const YLevelViewOptions::Placed& p : m_options.places) {
        YMatrix34 m;
        m.SetIdentity();
        const float a = p.heading * 3.14159265f / 180.0f;
        m.m[0] = std::cos(a);
        m.m[1] = std::sin(a);
        m.m[3] = -std::sin(a);
        m.m[4] = std::cos(a);
        for (int k = 0; k < 3; ++k)
            m.m[9 + k] = p.position[k];
        const std::string name = p.object + " " + std::to_string(2001 + n++);
        if (!m_app.scene.level.LoadLevelObjectInstance(name.c_str(), 0, m, false)) {
            std::fprintf(stderr, "scrapvolt-levelview: \"%s\" cannot be placed: no such object\n", p.object.c_str());
            return false;
        }
    }
    // Casters read after the level's load have no shadow textures yet.
    if (!m_options.places.empty())
        m_app.scene.shadows.LoadTextures();
    return true;
}

void YLevelViewer::ApplyMeteoOption()
{
    if (!m_options.meteo)
        return;
    m_app.session.levelEnv.values[kEnvMeteoRain] = m_options.meteoRain;
    m_app.session.levelEnv.values[kEnvMeteoSnow] = m_options.meteoSnow;
}

// One wheel's strip dragged from (x0, y0) to (x1, y1) at full skid, each
// point dropped onto the ground found below it; a point with no ground
// found below is left out.
void YLevelViewer::LaySkidMark()
{
    if (!m_options.skid)
        return;
    const float* s = m_options.skidLine;
    const int32_t strip = m_app.fx.tyreTracks.AddStrip(0, -0.15f, 0.15f);
    const float dx = s[2] - s[0], dy = s[3] - s[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f)
        return;
    // The side axis points right of the direction of travel, as a wheel's
    // does when it rolls forward.
    const float side[3] = {dy / length, -dx / length, 0.0f};
    const int steps = static_cast<int>(length / kSkidStep);
    for (int i = 0; i <= steps + 1; ++i) {
        const float f = std::fmin(1.0f, static_cast<float>(i) * kSkidStep / length);
        float p[3] = {s[0] + dx * f, s[1] + dy * f, 0.0f};
        YTrackGround ground;
        ground.normal[2] = 1.0f;
        ground.material = 1;
        const float from[3] = {p[0], p[1], kSkidHeight};
        const float to[3] = {p[0], p[1], -kSkidHeight};
        YFxHit hit;
        const bool last = i == steps + 1;
        if (m_app.MoverQuery(from, to, hit)) {
            for (int k = 0; k < 3; ++k)
                ground.normal[k] = hit.normal[k];
            ground.d = hit.d;
            p[2] = from[2] + (to[2] - from[2]) * hit.fraction;
        } else if (!last) {
            continue;  // no ground found below: no point there
        }
        m_app.fx.tyreTracks.AddMark(strip, ground, 1.0f, last, p, side);
    }
}
