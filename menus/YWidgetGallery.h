#pragma once
// YWidgetGallery: a test screen with one of every widget kind of the
// toolkit in its states, opened as the menu state's plane by "-widgets".
// Commands posted by its buttons and menu items are printed on standard
// output ("command N").

#include <cstdint>

#include "menus/YPlane.h"

class YWidgetGallery : public YPlane {
public:
    /// The first command id the gallery's buttons post; each has its own.
    static constexpr int32_t kFirstCommand = 5001;
    static constexpr int32_t kLastCommand = 5099;

    explicit YWidgetGallery(YApp* app);
    int32_t HandleEvent(const YEvent& event) override;
};
