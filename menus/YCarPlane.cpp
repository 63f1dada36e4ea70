/*
 * Lets a player choose a car and colour, and keeps the choice in the player's profile rather than
 * in the screen. The constructor fills the availability tables, builds the widgets and ends with a
 * first SelectCar. After that, selector events reach HandleEvent, which calls SelectCar or
 * SelectColour; these write curCar and curCarVariant, reload the preview and update the notice.
 * The availability check reads the profile back, so the profile must be written before it runs. In
 * a network game each change also restarts a delayed sync of the local players.
 */
#include "menus/YCarPlane.h"

#include <algorithm>
#include <vector>

#include "core/YEventQueue.h"
#include "menus/YCarViewWidget.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "menus/YMessageBoxPlane.h"
#include "race/YRaceSession.h"
#include "state/YStateHost.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YGradientBox.h"
#include "ui2d/YOptionSelector.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YStatBar.h"
#include "ui2d/YTextLabel.h"
#include "vehicles/YCarDesc.h"

namespace {

constexpr int32_t kColorRed = 4;  // the menu colour "colorRed"
// Posted by the screen to itself with a delay; HandleEvent answers it with the network sync.
constexpr uint32_t kEventNetNotice = 3259;
constexpr const char* kSub = "car plane";

const char* Text(const char* english) { return menuui::Text(kSub, english); }

YRichTextBox* TextBox(YWidgetHost* w, const YRect& r, int32_t align, uint32_t colour)
{
    YRichTextBox* box = new YRichTextBox(w);
    box->SetRect(&r);
    box->SetAlign(align);
    box->SetColor(colour);
    box->SetFont(320, 0, 0, 0);
    box->SetMargin(2);
    box->SetSpacing(-2.0f);
    return box;
}

}  // namespace

YCarPlane::YCarPlane(YMenuHost* h) : YPlane(h ? h->StateHost() : nullptr), menuHost(h)
{
    YWidgetHost* w = WidgetHost();
    const uint32_t white = host ? host->MenuColorWhite() : 0xFFFFFF;
    YPlayerProfile* p = Profile();

    // The order must match kAttribs in SelectCar, which fills the bars by the same index.
    static const char* const kCaptions[kBars] = {"Speed", "Acceleration", "Traction", "Stamina", "Weight"};
    for (int32_t i = 0; i < kBars; ++i) {
        bars[i] = new YStatBar(w, 0);
        // Bars are 25 high at a spacing of 26, so the last one spans 419 to 444.
        const YRect r{380, 315 + 26 * i, 770, 340 + 26 * i};
        bars[i]->SetRect(&r);
        bars[i]->SetCaption(Text(kCaptions[i]));
        AddWidget(bars[i], 1);
    }

    carSelector = new YOptionSelector(w, Text("Vehicle"), 0, 3368, 3369, 0);
    // Must come before the first use of Car, which returns null while carCount is 0.
    FillAvailability();
    std::vector<const char*> names;
    for (int32_t c = 0; c < carCount; ++c) {
        const YCarDesc* car = Car(c);
        names.push_back(car->name ? car->name : "");
    }
    // The flags go in only with a mission set; in free play every car may be chosen.
    carSelector->SetOptions(76, 168, carCount, names.data(), MissionSet() ? carFlags.data() : nullptr);
    // The stored choice may lie outside the present catalogue, so it is clamped. The inner max
    // keeps the range valid when there are no cars.
    if (p)
        carSelector->SetSelection(std::clamp(p->curCar, 0, std::max(0, carCount - 1)));
    AddWidget(carSelector, 0);

    // Starts empty, because the options depend on the car; FillColours supplies them here and
    // again at each change of car.
    colourSelector = new YOptionSelector(w, Text("Color Code"), 0, 3370, 3371, 0);
    colourSelector->SetOptions(76, 398, 0, nullptr, nullptr);
    if (p)
        FillColours(p, Car(p->curCar));
    AddWidget(colourSelector, 0);

    AddTextLabel(380, 100, 450, 140, Text("CLASS:"), 9)->SetFont(320, 0);
    classLabel = AddTextLabel(500, 100, 800, 140, "", 9);
    classLabel->SetFont(320, 0);
    AddTextLabel(380, 126, 450, 166, Text("TYPE:"), 9)->SetFont(320, 0);
    typeLabel = AddTextLabel(500, 126, 800, 166, "", 9);
    typeLabel->SetFont(320, 0);
    const YRect panel{380, 160, 770, 297};
    YGradientBox* box = new YGradientBox(w, &panel);
    box->SetColorARGB(0x40000000u);
    AddWidget(box, 0);
    description = TextBox(w, YRect{0, 0, 480, 300}, 3, white);
    menuui::Place(AddSpriteItem(description, 0), 380.0f, 160.0f, 0.8f);

    if (host && (!menuHost || menuHost->Session().roster.playType != 2))
        host->Events()->Post(3342);

    BuildPreview();

    const uint32_t red = menuHost ? menuHost->MenuColorRgb(kColorRed) : 0xFF0000;
    notice = TextBox(w, YRect{113, 281, 298, 391}, 2, red);
    notice->SetText(Text("Car currently unavailable!"));
    noticeItem = AddSpriteItem(notice, 0);
    // Starts invisible; ShowAvailability fades it in when the choice may not be used.
    menuui::SetAlpha(noticeItem, 0.0f);

    // Comes last because it writes to the bars, labels, selectors, preview and notice, which must
    // all exist by now.
    SelectCar();
}

YCarPlane::~YCarPlane()
{
    // Leaving within the delay of PostNetworkNotice could otherwise lose the last change, so the
    // sync is made directly.
    if (menuHost && menuHost->Session().roster.playType == 2)
        menuHost->Session().net.SyncLocalPlayers();
}

YPlayerProfile* YCarPlane::Profile() const
{
    if (!menuHost)
        return nullptr;
    // Looked up anew on each call because HandleEvent can switch the current slot between the two
    // players. The result can be null, and callers check for it.
    const YPlayerRoster& roster = menuHost->Session().roster;
    return roster.GetLocalProfile(roster.curSlot);
}

bool YCarPlane::MissionSet() const { return menuHost && menuHost->Session().roster.curMission >= 0; }

YCarDesc* YCarPlane::Car(int32_t i) const
{
    if (!menuHost || carCount <= 0)
        return nullptr;
    // The car catalogue holds car descriptors only.
    return static_cast<YCarDesc*>(menuHost->Session().cars.At(std::clamp(i, 0, carCount - 1)));
}

void YCarPlane::FillAvailability()
{
    // Capped at what a selector can hold; cars beyond that are not offered. The tables are rebuilt
    // from scratch, so the method can be called again.
    carCount = menuHost ? std::min(menuHost->Session().cars.Count(), YOptionSelector::kMaxValues) : 0;
    colourFlags.assign(static_cast<size_t>(carCount), {});
    carFlags.assign(static_cast<size_t>(carCount), 0);
    const YPlayerRoster* roster = menuHost ? &menuHost->Session().roster : nullptr;
    for (int32_t c = 0; c < carCount; ++c) {
        // The lower limit of 1 gives a car without colours one entry, tested as colour 0. That
        // matches the variant 0 which FillColours stores for such a car.
        const int32_t colours = std::clamp(Car(c)->VariantCount(), 1, YOptionSelector::kMaxValues);
        std::vector<int32_t>& flags = colourFlags[static_cast<size_t>(c)];
        flags.resize(static_cast<size_t>(colours));
        for (int32_t v = 0; v < colours; ++v) {
            flags[static_cast<size_t>(v)] = roster && roster->IsCarAvailable(c, v) ? 1 : 0;
            // One usable colour is enough: flags 0, 1, 0 make the car itself selectable.
            carFlags[static_cast<size_t>(c)] |= flags[static_cast<size_t>(v)];
        }
    }
}

bool YCarPlane::ColourUsable(int32_t car, int32_t colour) const
{
    if (car < 0 || car >= carCount)
        return false;
    const std::vector<int32_t>& flags = colourFlags[static_cast<size_t>(car)];
    return colour >= 0 && colour < static_cast<int32_t>(flags.size()) && flags[static_cast<size_t>(colour)] != 0;
}

bool YCarPlane::ChoiceAvailable() const
{
    // Free play passes even without a profile; with a mission a missing profile counts as not
    // available.
    if (!MissionSet())
        return true;
    const YPlayerProfile* p = Profile();
    return p && ColourUsable(p->curCar, p->curCarVariant);
}

// The profile must not be null, while the car may be. Besides filling the selector it corrects the
// profile's colour, so it has to run before availability is checked.
int32_t YCarPlane::FillColours(YPlayerProfile* p, const YCarDesc* car)
{
    const int32_t n = car ? std::min(car->VariantCount(), YOptionSelector::kMaxValues) : 0;
    if (n == 0) {
        colourSelector->Hide();
        p->curCarVariant = 0;
        return 0;
    }
    std::vector<const char*> names;
    for (int32_t v = 0; v < n; ++v) {
        const YVariantEntry& e = *car->variants[static_cast<size_t>(v)];
        names.push_back(e.name ? e.name : "");
    }
    // Clamped the same way as in Car, so the flags belong to the car whose colours are listed.
    // Both lists share the same upper limit and so have equal length.
    const int32_t index = std::clamp(p->curCar, 0, carCount - 1);
    const int32_t* flags = MissionSet() ? colourFlags[static_cast<size_t>(index)].data() : nullptr;
    colourSelector->SetOptions(76, 398, n, names.data(), flags);
    colourSelector->Show();
    // The index is left over from the previous car: colour 6 on a car with four colours becomes 3.
    p->curCarVariant = std::clamp(p->curCarVariant, 0, n - 1);
    colourSelector->SetSelection(p->curCarVariant);
    // The model wants the variant's own id, which need not equal its position in the selector.
    return car->variants[static_cast<size_t>(p->curCarVariant)]->varId;
}

void YCarPlane::BuildPreview()
{
    YWidgetHost* w = WidgetHost();
    const YRect r{93, 231, 318, 391};
    YGradientBox* panel = new YGradientBox(w, &r);
    panel->SetColorARGB(0xFF000000u);
    AddWidget(panel, 0);
    preview = new YCarViewWidget(menuHost, r);
    preview->SetModel("mm_preview");
    const YPlayerProfile* p = Profile();
    // Colour 0 is only provisional; SelectCar at the end of the constructor loads the car again in
    // the chosen colour.
    LoadPreviewCar(p ? Car(p->curCar) : nullptr, 0);
    AddWidget(preview, 1);
    AddWidget(new YPixmapWidget(w, 3113, 84, 226), 0);
}

void YCarPlane::LoadPreviewCar(const YCarDesc* car, int32_t colour)
{
    if (preview && car)
        preview->SetCar(car->file, colour, -1.0f);
}

void YCarPlane::SelectCar()
{
    YPlayerProfile* p = Profile();
    YCarDesc* car = nullptr;
    if (p) {
        // The profile is updated first, since Car, FillColours and ChoiceAvailable all work from
        // it.
        p->curCar = std::clamp(carSelector->GetSelection(), 0, std::max(0, carCount - 1));
        car = Car(p->curCar);
    }
    for (int32_t i = 0; i < kBars; ++i) {
        static const int32_t kAttribs[kBars] = {carp::kAttribSpeed, carp::kAttribAccel, carp::kAttribTraction,
                                                carp::kAttribStamina, carp::kAttribWeight};
        // Scales ratings of 0..5 to the bar's 0..1: a rating of 4 fills 0.8, and anything above 5
        // stays at full. Without a car all bars drop to 0.
        const float v = car ? car->params[kAttribs[i]] * 0.2f : 0.0f;
        bars[i]->SetTarget(std::clamp(v, 0.0f, 1.0f));
    }
    PostChanged();
    if (!car) {
        colourSelector->Hide();
        ShowAvailability();
        return;
    }
    // The inner call runs first, so the colour is already clamped to the new car when the model
    // loads and when ShowAvailability tests it below.
    LoadPreviewCar(car, FillColours(p, car));
    description->SetText(car->desc ? car->desc : "");
    description->Layout();
    classLabel->SetText(car->cl);
    typeLabel->SetText(car->type);
    ShowAvailability();
}

void YCarPlane::SelectColour()
{
    YPlayerProfile* p = Profile();
    const YCarDesc* car = p ? Car(p->curCar) : nullptr;
    if (!car)
        return;
    int32_t colour = 0;
    // The same limit as in FillColours, so the selector's position maps to the same variant. The
    // options stay as they are, because the car has not changed.
    const int32_t n = std::min(car->VariantCount(), YOptionSelector::kMaxValues);
    if (n == 0) {
        p->curCarVariant = 0;
    } else {
        p->curCarVariant = std::clamp(colourSelector->GetSelection(), 0, n - 1);
        colour = car->variants[static_cast<size_t>(p->curCarVariant)]->varId;
    }
    LoadPreviewCar(car, colour);
    ShowAvailability();
}

void YCarPlane::ShowAvailability()
{
    const bool available = ChoiceAvailable();
    menuui::FadeTo(noticeItem, available ? 0.0f : 1.0f, menuui::kFadeTime);
    if (preview)
        preview->StartTurn(available ? 1 : 0);
}

void YCarPlane::PostNetworkNotice()
{
    if (!host || !menuHost || menuHost->Session().roster.playType != 2)
        return;
    // Removing the pending event first restarts the wait, so five quick changes within 500 ms lead
    // to one sync, 500 ms after the last.
    host->Events()->RemoveTimedById(kEventNetNotice);
    host->Events()->PostDelayed(kEventNetNotice, 500);
}

int32_t YCarPlane::HandleEvent(const YEvent& e)
{
    YEventQueue* q = host ? host->Events() : nullptr;
    YPlayerRoster* roster = menuHost ? &menuHost->Session().roster : nullptr;
    switch (e.id) {
    case kEventEscape:
        menuui::Click(menuHost);
        [[fallthrough]];
    case 3340:
        // In a network game going back is swallowed here: it returns 1 without posting anything.
        if (!roster || !q || roster->playType == 2)
            return 1;
        // In split screen the second player goes back to the first player's turn. The slot is
        // switched before the event is posted, so that whatever handles it finds the right player.
        if (roster->playType == 1 && roster->curSlot == 1) {
            roster->SelectSlot(0);
            q->Post(3366);
        } else {
            q->Post(3375);
        }
        return 1;
    case kEventEnter:
        menuui::Click(menuHost);
        [[fallthrough]];
    case 3310:
        if (!roster || !q)
            return 0;
        // An unusable choice stops here with a message, before any slot is switched or event
        // posted.
        if (!ChoiceAvailable()) {
            ShowMessageBox(menuHost, this, 1, 0, menuui::Text("drivers plane", "Info"), "%s",
                           menuui::Text("drivers plane", "You can only select available car!"));
            return 0;
        }
        if (roster->playType == 0) {
            q->Post(3384);
        } else if (roster->playType == 1) {
            // The first player's confirmation hands over to slot 1 through event 3366; only the
            // second player's posts 3384, as the other two play types do directly.
            if (roster->curSlot == 0) {
                roster->SelectSlot(1);
                q->Post(3366);
            } else {
                q->Post(3384);
            }
        } else if (roster->playType == 2) {
            q->Post(3384);
        } else {
            return 0;
        }
        return 1;
    case kEventNetNotice:
        if (menuHost)
            menuHost->Session().net.SyncLocalPlayers();
        return 1;
    // Both event ids of a selector share one path, because the new choice is read from the
    // selector itself. The profile is updated before the network sync is scheduled.
    case 3368:
    case 3369:
        SelectCar();
        PostNetworkNotice();
        return 1;
    case 3370:
    case 3371:
        SelectColour();
        PostNetworkNotice();
        return 1;
    default:
        return 0;
    }
}
