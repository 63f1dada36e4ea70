#pragma once
// YTrackPlane: the track screen. The track (a level group, "Battle Camp")
// and its variant ("Weather") with two option rows, the track's name and
// description, the variant's picture and a notice when the pair is not
// available. In free play every track can be chosen; with a mission the
// mission's pair is only shown; in a network game only the server
// changes it and announces every change. Main thread only.

#include <cstdint>

#include "state/YPlane.h"

class YAnimSpriteItem;
class YLevelGroup;
class YMenuHost;
class YOptionSelector;
class YPixmapWidget;
class YRichTextBox;
class YTextLabel;

class YTrackPlane : public YPlane {
public:
    static constexpr int32_t kFirstPictureSet = 3102;
    static constexpr int32_t kFirstPicture = 3151;
    static constexpr int32_t kPictures = 24;

    explicit YTrackPlane(YMenuHost* host);
    ~YTrackPlane() override;
    int32_t HandleEvent(const YEvent& event) override;

    /// Takes the chosen track and variant and updates every widget.
    void RefreshTrack();
    /// Takes the chosen variant: the picture and the notice.
    void RefreshVariant();
    /// 0 (with a message) on a network client, else 1.
    int MayChangeChoice();
    /// In a network game: 3257 again in 500 ms.
    void PostNetworkNotice();
    /// Whether the roster's pair may be raced (free play: always).
    bool PairAvailable() const;

    YTextLabel* trackName = nullptr;
    YRichTextBox* description = nullptr;
    YRichTextBox* notice = nullptr;
    YAnimSpriteItem* noticeItem = nullptr;
    YAnimSpriteItem* pictureItem = nullptr;
    YOptionSelector* trackSelector = nullptr;
    YPixmapWidget* picture = nullptr;
    YOptionSelector* variantSelector = nullptr;
    /// The graphics set holding the current picture (0: none).
    int32_t pictureSet = 0;

private:
    bool FreePlay() const;
    const YLevelGroup* Track() const;
    void ShowPicture();
    void Fade();
    void Box(const char* title, const char* english, uint32_t button);
    YMenuHost* menuHost;
};
