#pragma once
// The computer drivers' demo content: section "ai" with the parameter
// table's defaults, the loop's track records (one lap along the centre
// line) and the ghost marker objects.

#include <string>

class YConfig;

/// Section "ai": every row of the table at its default.
void FillDemoAiConfig(YConfig& c);
/// dir/sc/tm2_1_0_1.sc, dir/sc/tm2_1_0_0.sc and dir/obj/sv_aigraph*.y.
bool WriteDemoAi(const std::string& dir);
