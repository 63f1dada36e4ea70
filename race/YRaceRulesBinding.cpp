// YRaceRulesBinding: the race rules on the application's services.
#include "race/YRaceRulesBinding.h"

#include <cstdio>

#include "app/YApp.h"
#include "core/YLog.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"

namespace {
constexpr uint32_t kEvNetRaceOver = 3518;
constexpr int32_t kPlayFinished = 5;
constexpr int32_t kSessionClient = 3;
}  // namespace

YRaceRulesBinding::YRaceRulesBinding(YApp& app, const int32_t* step)
    : log(step), rules(app.raceWorld, app.items, app.currentMission, app.gameParams, *this, log), m_app(app)
{
    m_app.raceWorld.rules = &rules;
}

YRaceRulesBinding::~YRaceRulesBinding()
{
    if (m_app.raceWorld.rules == &rules)
        m_app.raceWorld.rules = nullptr;
}

float YRaceRulesBinding::RaceClock() { return m_app.gameTime; }
float YRaceRulesBinding::WallClock() { return m_app.clock; }

void YRaceRulesBinding::PostEvent(uint32_t id, int32_t delayMs, uint32_t wParam, uint32_t lParam)
{
    if (delayMs <= 0)
        m_app.events.Post(id, wParam, lParam);
    else
        m_app.events.PostDelayed(id, delayMs, wParam, lParam);
}

int32_t YRaceRulesBinding::LapCount() { return m_app.GetLapCount(); }
uint32_t& YRaceRulesBinding::Seed() { return m_app.randomSeed; }

std::string YRaceRulesBinding::Text(const char* sub, const char* english)
{
    return yc ? std::string(yc->config.GetString2("menu", sub, english, english)) : std::string(english);
}

bool YRaceRulesBinding::IsNetClient() { return m_app.net.State() == kSessionClient; }

void YRaceRulesBinding::FinishGame()
{
    if (m_app.net.PlayState() == kPlayFinished)
        return;
    m_app.net.FinishGame();
    m_app.events.Post(kEvNetRaceOver);
}

void YRaceRulesBinding::ExplodeEngine(YCar& car)
{
    YSceneNode* engine = car.model.engineNode;
    if (!engine)
        return;
    const float* w = engine->world.m;
    float a[3] = {w[6], w[7], w[8]};
    float dir[3] = {-a[0], -a[1], -a[2]};
    const float p[3] = {w[9] + 0.3f * a[0], w[10] + 0.3f * a[1], w[11] + 0.3f * a[2]};
    m_app.effects.SpawnExplosion(-1, dir, a, p, 10, 1.0f);
}

bool YRaceRulesBinding::HandOverResults()
{
    if (completeRace)
        completeRace();
    const std::vector<YRaceResult> results = rules.Results();
    if (resultsHook)
        resultsHook(results);
    if (resultsFile.empty())
        return true;
    const std::string text = ResultsToJson(results);
    std::FILE* f = std::fopen(resultsFile.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        YLog("race", "results file \"%s\" cannot be written", resultsFile.c_str());
    return ok;
}
