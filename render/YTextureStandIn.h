#pragma once
// Stand-in for the texture manager as the application shell calls it, to be
// replaced by the texture subsystem; not to be grown here.

class YApp;

class YTextureManager {
public:
    explicit YTextureManager(YApp*) {}
    void ReadSettings() {}
    void ScanTextureFolder() {}
    void OpenBatch() {}
    void CloseBatch() {}
    void Clear() {}
    void ReleaseAll() {}
    int GetFrameHandle(int, float, float) { return 0; }
    int GetFrameHandleAt(int, int) { return 0; }
    int GetFrameAt(int, float, int* h0, int* h1, float* fraction)
    {
        *h0 = *h1 = 0;
        *fraction = 0;
        return 0;
    }
};
