#pragma once
// Recorded input: a small text file that a person can also write by hand.
//
//   # anything after # is a comment
//   scene Level1_1        the scene it starts on
//   hero 1                the hero of the game state
//   seed 42               the random generator's seed
//   window 800 480        the window size (on-screen keys depend on it)
//   frames
//   30                    30 frames with nothing held
//   20 right              20 frames with the right arrow held
//   1 right space         one frame with right and space held (space is pressed in that frame)
//   5 pad0 pad0:face1     pad 0 connected with face button 1 held
//   1 touch:700,400       a touch (or mouse button) held at window pixel (700, 400)
//
// Keys: left right up down space enter backspace escape f1..f12, letters a..z, digits 0..9, or
// key:N for any key number. Pad buttons (padN: followed by) face1 face2 face3 face4 lb rb lt rt
// select start l3 r3 up down left right. Pressed and released follow from what is held.
#include <cstdint>
#include <string>
#include <vector>

#include "platform.hpp"

namespace rt {

struct Replay {
    std::string scene;
    int hero = 1;
    std::uint64_t seed = 1;
    int window_width = 800, window_height = 480;
    std::vector<RawInput> frames;
};

// Throws std::runtime_error naming the file, the line and the fault.
Replay read_replay(const std::string& path);
std::string format_replay(const Replay& replay);
bool write_replay(const std::string& path, const Replay& replay, std::string& error);

} // namespace rt
