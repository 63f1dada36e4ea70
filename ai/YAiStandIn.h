#pragma once
// Stand-in for the AI manager as the application shell uses it, to be
// replaced by the AI subsystem; not to be grown here.

class YApp;

class YAiManager {
public:
    explicit YAiManager(YApp*) {}
    void LoadParams() {}
    void SetupDirectories() {}
};
