#pragma once
// YWidgetGallery: a test screen with one of every widget kind of the
// toolkit in its states, opened as the menu state's plane by "-widgets".
// Commands posted by its buttons and menu items are printed on standard
// output ("command N").

#include <cstdint>
#include <memory>
#include <vector>

#include "state/YPlane.h"

class YMenuHost;

class YWidgetGallery : public YPlane {
public:
    /// The first command id the gallery's buttons post; each has its own.
    static constexpr int32_t kFirstCommand = 5001;
    static constexpr int32_t kLastCommand = 5099;

    /// The page button's command, which is not printed.
    static constexpr int32_t kPageCommand = 5099;

    explicit YWidgetGallery(YMenuHost* host);
    ~YWidgetGallery() override;
    int32_t HandleEvent(const YEvent& event) override;
    /// Shows page 0 or 1.
    void ShowPage(int32_t page);
    int32_t Page() const { return m_page; }

private:
    void AddOnPage(int32_t page, YWidget* widget, int32_t updated);
    void BuildFirstPage(int32_t* command);
    void BuildSecondPage(int32_t* command);

    std::vector<YWidget*> m_pages[2];
    YMenuHost* m_host;
    std::unique_ptr<class YCompassSource> m_race;
    std::vector<class YStatBar*> m_bars;
    int32_t m_barsCommand = 0;
    int32_t m_page = 0;
};
