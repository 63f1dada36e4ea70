#pragma once
// YCarPlane: the vehicle screen (plane id 10). The player of the roster's
// current local slot picks a car of the car catalogue and its colour; the
// car turns in the preview above five attribute bars, its class, type and
// description. With a mission set, cars and colours the profile may not
// use are skipped by the selectors; a chosen car that is not available
// shows a red notice and stops the preview. In split screen the screen is
// shown once per player. Main thread only.

#include <cstdint>
#include <vector>

#include "state/YPlane.h"

class YAnimSpriteItem;
class YCarDesc;
class YCarViewWidget;
class YMenuHost;
class YOptionSelector;
class YPlayerProfile;
class YRichTextBox;
class YStatBar;
class YTextLabel;

class YCarPlane : public YPlane {
public:
    static constexpr int32_t kBars = 5;

    explicit YCarPlane(YMenuHost* host);
    /// In a network game the local players' choices are sent at once.
    ~YCarPlane() override;
    int32_t HandleEvent(const YEvent& event) override;

    /// The preview panel, the preview with its stage and car, the frame.
    void BuildPreview();
    /// Takes the car selector's choice; everything that depends on the car.
    void SelectCar();
    /// Takes the colour selector's choice and reloads the car.
    void SelectColour();
    /// In a network game: the choices are sent 500 ms after the last change.
    void PostNetworkNotice();

    /// Fills the availability tables for every car of the catalogue.
    void FillAvailability();
    /// Whether colour `colour` of car `car` may be used (a car without
    /// colours tests colour 0); false outside the tables.
    bool ColourUsable(int32_t car, int32_t colour) const;
    /// The chosen car and colour may be used (free play: always).
    bool ChoiceAvailable() const;
    /// The catalogue's car i (clamped), or null without cars.
    YCarDesc* Car(int32_t i) const;

    YRichTextBox* description = nullptr;
    YOptionSelector* carSelector = nullptr;
    YOptionSelector* colourSelector = nullptr;
    YCarViewWidget* preview = nullptr;
    YStatBar* bars[kBars] = {};
    YTextLabel* classLabel = nullptr;
    YTextLabel* typeLabel = nullptr;
    YRichTextBox* notice = nullptr;
    YAnimSpriteItem* noticeItem = nullptr;
    /// Per car, per colour: the colour may be used (one entry for a car
    /// without colours). Sized to the catalogue.
    std::vector<std::vector<int32_t>> colourFlags;
    int32_t carCount = 0;
    /// Per car: at least one colour may be used.
    std::vector<int32_t> carFlags;

private:
    YPlayerProfile* Profile() const;
    bool MissionSet() const;
    /// The car's colour names into the colour selector (hidden without
    /// colours); curCarVariant clamped and selected; the model colour.
    int32_t FillColours(YPlayerProfile* p, const YCarDesc* car);
    /// Step 7 of a selection: the notice and the preview's turning.
    void ShowAvailability();
    void LoadPreviewCar(const YCarDesc* car, int32_t colour);

    YMenuHost* menuHost;
};
