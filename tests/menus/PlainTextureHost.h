/*
 * Answers a YTextureManager's questions about its surroundings: configuration and clock are passed
 * on to the menu host, paths go through a variable table of its own, and the remaining answers are
 * constants. The menu host is held by reference and must outlive this object.
 */
#pragma once
// The models' textures: the texture manager reads the root object's store
// and draws through no renderer.

#include <string>

#include "core/YDirScanner.h"
#include "core/YPathVars.h"
#include "render/YTextureHost.h"
#include "tests/support/PlainMenuHost.h"

class PlainTextureHost : public YTextureHost {
public:
    explicit PlainTextureHost(PlainMenuHost& host) : host(host), scanner(&vars) {}
    YConfig* Config() override { return host.Config(); }
    YRend* Renderer() override { return nullptr; }
    float AppClock() override { return host.AppClock(); }
    int DetailLevel() override { return 1; }
    bool IsRaceRunning() override { return false; }
    float MaxTextSize() override { return 10.0f; }
    bool HasCurrentScreen() override { return false; }
    std::string ExpandPath(const char* path) override { return vars.Expand(path); }
    YDirScanner* DirScanner() override { return &scanner; }

    PlainMenuHost& host;
    YPathVars vars;
    // Built on the address of vars, so it is declared after it and destroyed before it.
    YDirScanner scanner;
};
