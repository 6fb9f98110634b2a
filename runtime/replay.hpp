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
//
// A replay is held as it is written: runs of equal frames, so an hour of play is a few thousand
// runs and a small file can never ask for more memory than its own lines.
#include <cstdint>
#include <string>
#include <vector>

#include "platform.hpp"

namespace rt {

struct Replay {
    // The most frames one line may give, and a whole replay (about 9 days at 60 frames a second).
    static constexpr long long max_line_frames = 10'000'000;
    static constexpr long long max_frames = 50'000'000;

    struct Run {
        long long count = 0;  // frames, at least 1
        RawInput input;
        friend bool operator==(const Run&, const Run&) = default;
    };

    std::string scene;
    int hero = 1;
    std::uint64_t seed = 1;
    int window_width = 800, window_height = 480;
    std::vector<Run> runs;  // no two neighbours equal

    long long frame_count() const;
    // Adds one frame at the end, lengthening the last run when it holds the same input.
    void add_frame(const RawInput& input);
    friend bool operator==(const Replay&, const Replay&) = default;
};

// Walks a replay frame by frame; past its end nothing is held. The replay outlives the player.
class ReplayPlayer {
public:
    explicit ReplayPlayer(const Replay& replay) : replay_(replay) {}
    const RawInput& next();
    bool done() const { return run_ >= replay_.runs.size(); }

private:
    const Replay& replay_;
    size_t run_ = 0;
    long long used_ = 0;  // frames of the current run already given
    RawInput none_;
};

// Throws std::runtime_error naming the file, the line and the fault.
Replay read_replay(const std::string& path);
// One line per run; a run longer than a line may hold is split over several lines.
std::string format_replay(const Replay& replay);
bool write_replay(const std::string& path, const Replay& replay, std::string& error);

} // namespace rt
