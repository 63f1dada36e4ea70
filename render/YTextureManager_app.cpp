// YTextureManager: the application object as the manager's host.
#include "render/YTextureManager.h"

#include "core/YApp.h"
#include "core/YAppState.h"
#include "core/YClass.h"

class YTextureManager::HostAdapter : public YTextureHost {
public:
    explicit HostAdapter(YApp* app) : m_app(app) {}

    YConfig* Config() override { return &yc->config; }
    YRend* Renderer() override { return m_app->currentRenderer; }
    float AppClock() override { return m_app->clock; }
    int DetailLevel() override { return m_app->roster.detailLevel; }
    bool IsRaceRunning() override { return m_app->currentRace != nullptr; }
    // The level environment's parameter table is not reachable from here
    // yet; its default edge exponent applies.
    float MaxTextSize() override { return 10.0f; }
    bool HasCurrentScreen() override { return m_app->currentState && m_app->currentState->plane; }
    std::string ExpandPath(const char* path) override { return m_app->pathVars.Expand(path); }
    YDirScanner* DirScanner() override { return &m_app->dirScanner; }

private:
    YApp* m_app;
};

YTextureManager::YTextureManager(YApp* app)
    : m_ownHost(std::make_unique<HostAdapter>(app)), m_host(m_ownHost.get())
{
}
