#pragma once
// YIntroPlane: full-screen pictures one after another behind a black cover
// that fades in and out. Mode 0 is the intro of the first visit to the
// menus: the splash pictures, then the title picture with a blinking
// "Press Any Key"; a key hands over to the main menu. Mode 1 is the exit:
// the closing pictures, then one of four final pictures; a key (not within
// the first 1.5 s) ends the program. Main thread only.

#include <cstdint>

#include "state/YPlane.h"
#include "ui2d/YResourceList.h"

class YAnimSpriteItem;
class YMenuHost;
class YPixmapWidget;
class YTextMenuItem;

class YIntroPlane : public YPlane {
public:
    static constexpr uint32_t kEventNextPicture = 3322;
    static constexpr uint32_t kEventPictureOver = 3323;
    static constexpr uint32_t kEventSkip = 3321;
    static constexpr uint32_t kEventHoldOver = 3328;
    static constexpr uint32_t kEventDemoNotice = 3324;
    static constexpr int32_t kTitlePicture = 2200;

    YIntroPlane(YMenuHost* host, int32_t mode);
    ~YIntroPlane() override;
    int32_t HandleEvent(const YEvent& event) override;

    /// The picture shown now (its pixmap number).
    int32_t Picture() const;
    bool PromptShown() const;
    float CoverAlpha() const;

    int32_t pictureCount = 0;
    int32_t pictureIndex = 0;
    float pictureTime = 0.0f;
    int32_t phase = 0;
    int32_t mode = 0;
    int32_t hold = 0;
    int32_t finalChoice = 0;

private:
    void NextPicture();
    void PictureOver();
    void Skip();
    void ShowPicture(int32_t pixmap);

    YMenuHost* menuHost;
    YPixmapWidget* picture = nullptr;
    int32_t shown = 0;  ///< the picture's pixmap
    YTextMenuItem* prompt = nullptr;
    YAnimSpriteItem* promptItem = nullptr;
    YAnimSpriteItem* coverItem = nullptr;
    YResourceList exitSets;
};
