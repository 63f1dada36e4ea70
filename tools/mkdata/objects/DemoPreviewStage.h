#pragma once
// "mm_preview", the stage of the car screen's preview: a floor ring around
// the car with an open middle, where the car's mirror image under the floor
// shows, and four low posts on the ring.

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> BuildDemoPreviewStage();
/// Writes it into dir/obj/mm_preview.y.
bool WriteDemoPreviewStage(const std::string& dir);
