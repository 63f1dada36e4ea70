// The driver and vehicle screens as a user walks them on the demo data: a
// new driver typed into the name box, then the second car in its second
// colour; chosen pixels and the texts' glyph pixels of the frames saved
// with F3, inside their panels.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BmpImage.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/ScriptedGameRun.h"
#include "tests/support/TempDir.h"

namespace {

// Waits are on the fake clock (130 ms a pass); F3 (114) saves a frame.
constexpr const char* kScript = R"(# intro: splash, title, the demo notice closed, single player
wait 1500
key 32
wait 1500
key 32
wait 2000
key 13
wait 1500
key 13
wait 1500
# the driver screen: New Driver, a name, OK
move 534 307
wait 300
down
up
wait 1000
text Zenon
wait 500
key 13
wait 300
key 13
wait 1500
move 250 440
wait 500
key 114
wait 500
# Select, then the course and track screens, then the vehicle screen
key 13
wait 1000
key 13
wait 1000
key 13
wait 1500
# the next car, then its next colour
move 110 210
wait 300
down
up
wait 1000
move 110 440
wait 300
down
up
wait 2500
key 114
wait 500
# the exit question from the frame, Yes, the exit pictures
move 725 505
wait 500
down
up
wait 1500
key 13
wait 2500
key 32
wait 1500
key 32
)";

int Count(const Bmp& b, int x0, int y0, int x1, int y1, bool (*test)(const std::vector<int>&))
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += test(b.Rgb(x, y));
    return n;
}

bool White(const std::vector<int>& c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; }
bool Blue(const std::vector<int>& c) { return c[2] > 120 && c[2] > c[0] + 60 && c[2] > c[1] + 20; }
bool Dark(const std::vector<int>& c) { return c[0] < 24 && c[1] < 24 && c[2] < 24; }

}  // namespace

TEST(DriverCarScreensRun, ANewDriverThenTheSecondCarInItsSecondColour)
{
    TempDir data, runtime;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    ASSERT_TRUE(WriteTextFile(data.File("screens.txt"), kScript));
    const ProgramRun r = RunScriptedGame(data, "screens.txt", runtime, {}, 300000);
    ASSERT_EQ(r.status, 0) << r.output;
    Bmp drivers, car;
    ASSERT_TRUE(drivers.Load(data.File("screens/screen0000.bmp"))) << r.output;
    ASSERT_TRUE(car.Load(data.File("screens/screen0001.bmp"))) << r.output;
    ASSERT_EQ(drivers.width, 800);
    ASSERT_EQ(car.width, 800);

    // The driver screen: "PLAYERS" over its rows; "Player 1" and the new
    // "Zenon" in rows 0 and 1 of 23, the second under the selection's fill;
    // the four captions on their buttons at x 434, 53 apart.
    EXPECT_GT(Count(drivers, 73, 182, 363, 210, White), 60) << "PLAYERS";
    EXPECT_GT(Count(drivers, 73, 224, 363, 247, White), 30) << "Player 1";
    EXPECT_GT(Count(drivers, 73, 247, 363, 270, White), 30) << "Zenon";
    EXPECT_EQ(Count(drivers, 73, 270, 363, 400, White), 0) << "no third row";
    EXPECT_GT(Count(drivers, 4, 458, 144, 486, White), 40) << "Back, above the panel";
    EXPECT_FALSE(Near(drivers.Rgb(80, 258),
                      drivers.Rgb(80, 235)[0] << 16 | drivers.Rgb(80, 235)[1] << 8 | drivers.Rgb(80, 235)[2], 24))
        << "the selected row's fill";
    for (int i = 0; i < 4; ++i) {
        const int top = 238 + 53 * i;
        EXPECT_GT(Count(drivers, 434, top + 4, 634, top + 30, White), 60) << "button " << i;
        EXPECT_EQ(Count(drivers, 640, top, 760, top + 32, White), 0) << "right of button " << i;
    }

    // The vehicle screen: the blue paint of the second car's second colour
    // inside the preview, its black panel in the corner, the frame's light
    // border around it; the names in their option rows, the class and the
    // description in their places, the speed bar longer than the weight bar.
    EXPECT_GT(Count(car, 93, 231, 318, 391, Blue), 400) << "the blue car";
    EXPECT_TRUE(Dark(car.Rgb(96, 234))) << "the preview's black panel";
    EXPECT_TRUE(Near(car.Rgb(86, 300), 0x807060, 40)) << "the frame";
    EXPECT_GT(Count(car, 76, 168, 339, 198, White), 40) << "Volt";
    EXPECT_GT(Count(car, 76, 398, 339, 428, White), 40) << "Sky Blue";
    EXPECT_GT(Count(car, 500, 100, 800, 126, White), 30) << "Light";
    EXPECT_GT(Count(car, 380, 160, 770, 297, White), 300) << "the description";
    EXPECT_EQ(Count(car, 380, 250, 770, 297, White), 0) << "two lines of description, no more";
    auto fill = [&](int y) {
        int n = 0;
        for (int x = 380; x < 770; ++x)
            n += car.Rgb(x, y)[0] > 110 && car.Rgb(x, y)[1] < 100;  // the fill over its darker track
        return n;
    };
    EXPECT_GT(fill(327), fill(431) + 40) << "speed 4.5 against weight 1.5";
}
