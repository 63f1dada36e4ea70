#pragma once
// Stand-in for the effects manager as the application shell holds it, to be
// replaced by the effects subsystem; not to be grown here.

class YApp;

class YEffectsManager {
public:
    explicit YEffectsManager(YApp*) {}
    void ReleasePools() {}
};
