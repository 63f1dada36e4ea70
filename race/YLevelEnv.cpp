/*
 * Keeps a level's sky, cloud, fog, light and wind settings and turns them into textures, a sky
 * node and the values handed to the renderer. Create is the way in: it stores the names and the
 * detail level, has Read fill the strings and the values array from the configuration, then
 * requests the textures. Update derives the light from those values and passes it to the level's
 * light node. FillRendEnvironment copies the results out, so Create and Update should have run
 * before it.
 */
#include "race/YLevelEnv.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/YConfig.h"
#include "core/YStr.h"
#include "fx/YMarkerObjects.h"
#include "race/YLevelEnvLight.h"
#include "race/YRaceHost.h"
#include "render/YRendEnvironment.h"
#include "render/YTextureManager.h"
#include "scene/YLevel.h"
#include "scene/YSceneNode.h"

namespace {

// The old string is freed before value is copied, so value must not be the field's own text. A
// null value leaves the field null.
void ReplaceString(char** field, const char* value)
{
    FreeOwnedString(field);
    *field = value ? StrDup(value) : nullptr;
}

}  // namespace

YLevelEnv::YLevelEnv(const YLevelEnvLinks& links) : m_links(links) { Reset(); }

YLevelEnv::YLevelEnv(YRaceHost* host, const float* appClock, const float* gameTime)
    : m_host(host), m_appClock(appClock), m_gameTime(gameTime)
{
    Reset();
}

YLevelEnv::~YLevelEnv() { FreeNames(); }

// With a host, its config, textures and level are asked for on every call and m_links is ignored;
// the clocks are the ones given to the constructor.
YLevelEnvLinks YLevelEnv::Links() const
{
    if (!m_host)
        return m_links;
    YLevelEnvLinks l;
    l.config = m_host->Config();
    l.textures = m_host->Textures();
    l.level = &m_host->Level();
    l.appClock = m_appClock;
    l.gameTime = m_gameTime;
    return l;
}

void YLevelEnv::FreeNames()
{
    for (char** s : {&levelName, &variantName, &skyName, &skyObj, &rainTexture, &snowTexture, &checkDesc, &envName})
        FreeOwnedString(s);
}

void YLevelEnv::Reset()
{
    FreeOwnedString(&levelName);
    FreeOwnedString(&rainTexture);
    FreeOwnedString(&snowTexture);
    ReplaceString(&checkDesc, "");
    for (int32_t& t : envTextures)
        t = -1;
    skyTexture = 0;
    for (int i = 0; i < 3; ++i) {
        ambient[i] = 0.1f;
        baseAmbient[i] = ambient[i];
        sunDir[i] = upDir[i] = i == 2 ? 1.0f : 0.0f;
    }
    ReplaceString(&skyName, "sky_01");
    ReplaceString(&envName, skyName);
    sunAmount = 1.0f;
    ReplaceString(&skyObj, "");
    // Drops the pointer only: a sky node still in the level needs DropEnvironmentNode first, which
    // can no longer find it afterwards.
    skyNode = nullptr;
    std::memset(cloudLayerTextures, 0, sizeof cloudLayerTextures);
    std::memset(cloudTextures, 0, sizeof cloudTextures);
    cloudCount = 0;
    YParamDesc::SetDefaults(values, kValueCount, kLevelEnvParams, kLevelEnvParamRows);
}

int YLevelEnv::Read()
{
    YConfig* cfg = Links().config;
    // Answers 1 here as well, so the result does not tell whether anything was loaded; the fields
    // keep what they had.
    if (!cfg || !levelName)
        return 1;
    YConfigHandle level = cfg->OpenSection2("level", levelName, 1);
    YConfigHandle variant = cfg->OpenChild(level, variantName ? variantName : "", 1);
    const int32_t d = detail < 0 ? 0 : (detail > 2 ? 2 : detail);
    for (const char* name : kLevelEnvDetailNames)
        cfg->ReadFloatAt(cfg->OpenChild(variant, name, 1), kLevelEnvParams[0].key, 0.0f);
    YConfigHandle det = cfg->OpenChild(variant, kLevelEnvDetailNames[d], 1);

    ReplaceString(&checkDesc, cfg->ReadValueRot(level, "checkDesc", ""));
    ReplaceString(&skyName, cfg->ReadValueRot(det, "skyName", "sky_01"));
    ReplaceString(&envName, cfg->ReadValueRot(det, "envName", "sky_01"));
    ReplaceString(&skyObj, cfg->ReadValueRot(det, "skyObj", ""));
    ReplaceString(&rainTexture, cfg->ReadValueRot(variant, "RAIN texture", "rain"));
    ReplaceString(&snowTexture, cfg->ReadValueRot(variant, "SNOW texture", "snow"));

    YConfigSection* const handles[3] = {level, variant, det};
    YParamDesc::LoadSelected(*cfg, handles, values, kValueCount, kLevelEnvParams, kLevelEnvParamRows);

    // For i = 0 the keys are CLOUD_LAYER_A_TEXTURE, CLOUD_A_TEXTURE and CLOUD_A_SCALE, and the
    // cloud texture defaults to cloud_a.
    for (int i = 0; i < kClouds; ++i) {
        const char letter = static_cast<char>('A' + i);
        char key[40], def[kNameBytes];
        std::snprintf(key, sizeof key, "CLOUD_LAYER_%c_TEXTURE", letter);
        cfg->ReadValue(variant, key, cloudLayerTextures[i], kNameBytes, "cloud_cirrus");
        std::snprintf(key, sizeof key, "CLOUD_%c_TEXTURE", letter);
        std::snprintf(def, sizeof def, "cloud_%c", static_cast<char>('a' + i));
        cfg->ReadValue(variant, key, cloudTextures[i], kNameBytes, def);
        std::snprintf(key, sizeof key, "CLOUD_%c_SCALE", letter);
        cfg->GetVec2(variant, key, 1.0f, 1.0f, cloudScales[i]);
    }
    return 1;
}

void YLevelEnv::Create(const char* level, const char* variant, int32_t det)
{
    const YLevelEnvLinks links = Links();
    // A null level keeps the stored names and ignores variant, so a call can reload the same level
    // at another detail.
    if (level) {
        ReplaceString(&levelName, level);
        ReplaceString(&variantName, variant ? variant : "");
    }
    detail = det < 0 ? 0 : (det > 2 ? 2 : det);
    if (levelName)
        Read();
    YTextureManager* tm = links.textures;
    // Opens the batch that EndBatch closes at the bottom; a return in between would leave it open.
    if (tm)
        tm->BeginBatch();
    char name[300];
    if (envName && *envName) {
        static const char* const kMaps[3] = {"%s_env_w", "%s_env_m", "%s_env_s"};
        // The maps go into slots 1 to 3, where FillRendEnvironment reads them; an envName of
        // sky_01 asks for sky_01_env_w first.
        envTextures[0] = 0;
        for (int i = 0; i < 3; ++i) {
            std::snprintf(name, sizeof name, kMaps[i], envName);
            envTextures[i + 1] = tm ? tm->Request(name, 3, 0x8e) : 0;
        }
    }
    if (values[kEnvSky] != 0.0f) {
        if (skyObj && *skyObj && links.level) {
            // This overwrites the pointer, so an old sky node must be dropped before another
            // Create. The sky texture below is the fallback, requested when skyNode is null.
            skyNode = links.level->LoadObjectInstance(skyObj, 0, false);
            if (skyNode)
                skyNode->flags |= YSceneNode::kNoDistanceFade | YSceneNode::kBackground;
        }
        if (!skyNode && skyName && *skyName && tm) {
            std::snprintf(name, sizeof name, "%s_#10", skyName);
            skyTexture = tm->Request(name, 3, 0x200d);
        }
    }
    cloudCount = 0;
    for (int i = 0; i < kClouds; ++i) {
        // A layer's handle keeps its slot, with 0 for no texture, while cloud handles are packed
        // from the front and counted in cloudCount, leaving out requests that gave no positive
        // handle.
        cloudLayerHandles[i] = (cloudLayerTextures[i][0] && tm) ? tm->Request(cloudLayerTextures[i], 3, 0x8e) : 0;
        if (cloudTextures[i][0] && tm) {
            const int h = tm->Request(cloudTextures[i], 3, 0x8e);
            if (h > 0)
                cloudHandles[cloudCount++] = h;
        }
    }
    if (tm)
        tm->EndBatch(1);
}

void YLevelEnv::Update()
{
    YLevel* level = Links().level;
    YSceneNode* light = level ? level->LightNode() : nullptr;
    YLevelEnvLight l;
    // The ambient light is derived from baseAmbient and not from the last result, so repeated
    // calls do not add up. This runs without a light node too, because FillRendEnvironment still
    // reads the colours and directions.
    DeriveLevelEnvLight(values, baseAmbient, upDir, sunAmount, sunColor, light != nullptr, l);
    for (int i = 0; i < 3; ++i) {
        ambient[i] = l.ambient[i];
        objectAmbient[i] = l.objectAmbient[i];
        objectLight[i] = l.objectLight[i];
        sunDir[i] = l.sunDir[i];
        lightDir[i] = l.lightDir[i];
    }
    if (light) {
        YMatrix34 m;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m.m[i * 3 + j] = l.lightMatrix[i][j];
            m.m[9 + i] = 0.0f;
        }
        light->SetTransform(m);
        // The class is checked before the cast, as the light node may carry another visual or
        // none.
        if (light->visual && light->visual->IsA(kClassGlobalLight)) {
            auto* g = static_cast<YGlobalLight*>(light->visual);
            g->intensity = l.lightIntensity;
            for (int i = 0; i < 3; ++i)
                g->colorB[i] = l.lightColour[i];
        }
    }
}

float* YLevelEnv::GetWind(float out[3]) const
{
    const YLevelEnvLinks links = Links();
    const float t = links.gameTime ? *links.gameTime : 0.0f;
    // At game time 0, or without a clock, both sines are 0 and w is 1, which gives the first wind
    // alone. The two wind times are divisors and must not be 0, else the result is not a number.
    const float w =
        ((std::sin(t / values[kEnvWindTime1]) + 1.0f) + (std::sin(t / values[kEnvWindTime0]) + 1.0f)) * 0.5f;
    for (int i = 0; i < 3; ++i)
        out[i] = values[kEnvWind0X + i] * w + values[kEnvWind1X + i] * (1.0f - w);
    return out;
}

void YLevelEnv::DropEnvironmentNode()
{
    YLevel* level = Links().level;
    if (skyNode && level)
        level->RemoveNode(skyNode);
    skyNode = nullptr;
}

void YLevelEnv::FillRendEnvironment(YRendEnvironment& e) const
{
    e.sky = values[kEnvSky];
    e.skyPos = values[kEnvSkyPos];
    e.cloudCount = values[kEnvCloudCount];
    e.cloudHeight0 = values[kEnvCloudHeight0];
    e.cloudHeight1 = values[kEnvCloudHeight1];
    e.cloudSize = values[kEnvCloudSize];
    e.cloudSpeed = values[kEnvCloudSpeed];
    for (int i = 0; i < 4; ++i)
        e.cloudColor[i] = values[kEnvCloudColorR + i];
    e.cloudLayerCount = values[kEnvCloudLayerCount];
    for (int l = 0; l < YRendEnvironment::kLayerCount; ++l) {
        // Steps by the distance between the first two layers, so the layers' values must lie
        // evenly spaced and in the order read below: for l = 1, b is kEnvCloudLayerBDist0.
        const int b = kEnvCloudLayerADist0 + l * (kEnvCloudLayerBDist0 - kEnvCloudLayerADist0);
        YCloudLayerParams& p = e.layers[l];
        p.dist0 = values[b + 0];
        p.dist1 = values[b + 1];
        p.height = values[b + 2];
        p.scale = values[b + 3];
        p.speedX = values[b + 4];
        p.speedY = values[b + 5];
        for (int i = 0; i < 4; ++i)
            p.color[i] = values[b + 6 + i];
        p.texture = cloudLayerHandles[l];
    }
    e.hasSkyNode = skyNode != nullptr;
    e.skyTexture = skyTexture;
    e.cloudKindCount = 0;
    for (int i = 0; i < cloudCount && i < YRendEnvironment::kMaxCloudKinds; ++i) {
        e.cloudKinds[i].texture = cloudHandles[i];
        e.cloudKinds[i].widthFactor = cloudScales[i][0];
        e.cloudKinds[i].heightFactor = cloudScales[i][1];
        e.cloudKindCount = i + 1;
    }
    e.fog = values[kEnvFog];
    for (int i = 0; i < 3; ++i) {
        e.fogColor[i] = values[kEnvFogColorR + i];
        e.backColor[i] = values[kEnvBackColorR + i];
        // Slots still at -1 from Reset go out as 0.
        e.envMaps[i] = envTextures[i + 1] > 0 ? envTextures[i + 1] : 0;
        e.lightDir[i] = lightDir[i];
        e.ambient[i] = ambient[i];
        e.lightColor[i] = objectLight[i];
    }
    e.fogDensity = values[kEnvFogDensity];
    e.fogMode = values[kEnvFogMode];
    e.fogRange[0] = values[kEnvFogRange0];
    e.fogRange[1] = values[kEnvFogRange1];
    e.smokeAmbientChange = values[kEnvSmokeAmbientChange];
    e.smokeLightChange = values[kEnvSmokeLightChange];
}
