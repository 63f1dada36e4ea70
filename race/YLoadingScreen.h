#pragma once
// YLoadingScreen: what the race asks of the screen shown while its level
// loads (the menus' loading frame implements it). Main thread only.

class YLoadingScreen {
public:
    /// The bar shows the fraction (clamped to 0..1) of its length.
    virtual void SetProgress(const char* text, float fraction) = 0;

protected:
    ~YLoadingScreen() = default;
};
