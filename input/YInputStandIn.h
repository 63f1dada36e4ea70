#pragma once
// Stand-in for the input manager as the application shell calls it, to be
// replaced by the input subsystem; not to be grown here.

#include <cstdint>

class YApp;

class YInput {
public:
    explicit YInput(YApp*) {}
    int Start(int /*backEnd*/) { return 1; }
    void Shutdown() {}
    void OnMouseMessage(uint32_t, uintptr_t, intptr_t) {}
    void SetEnabled(int enabled) { m_enabled = enabled; }
    void ApplyEnabled() {}
    void Poll() {}

private:
    int m_enabled = 1;
};
