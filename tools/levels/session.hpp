#pragma once
// One level played on the real game, headless and with nothing drawn, for the solver, the checks,
// the pictures and the replay tests; and what it takes for a run to have finished the level.
#include <memory>
#include <string>

#include "app/game.hpp"
#include "heroes/player.hpp"
#include "runtime/replay.hpp"
#include "runtime/sdl/platforms.hpp"

namespace levels {

inline constexpr int level_hero = 6;  // the touch front end plays every numbered level with hero 6

class Session {
public:
    // The game on the assets of `asset_dir`; throws game::StartupError.
    explicit Session(const std::string& asset_dir, std::uint64_t seed = 1);

    // Starts a level (one the scene order does not list yet too) with the hero of the levels, as
    // build/game --replay starts a replay's scene. Throws game::StartupError.
    void start(const std::string& scene, int hero = level_hero);

    game::Game& game() { return *game_; }
    const game::Game& game() const { return *game_; }
    rt::Runtime& rt() { return game_->runtime(); }
    const rt::Runtime& rt() const { return game_->runtime(); }
    rt::sdl::HeadlessPlatform& platform() { return platform_; }
    const std::string& scene() const { return scene_; }
    // The hero in the level, or nullptr once it died (or the level was left).
    const game::Player* hero() const;
    // The level's end: its level_end_x property, else where its goal stands; -1 when it has neither.
    double end_x() const { return end_x_; }

    void frame(const rt::RawInput& in) { rt().frame(in); }

private:
    rt::sdl::HeadlessPlatform platform_;
    std::unique_ptr<game::Game> game_;
    std::string scene_;
    double end_x_ = -1;  // found once at the start: every frame of the search asks it
};

// What a run has done so far, seen after every frame.
struct RunWatch {
    bool died = false;          // the hero was replaced by its dead body (or left without a goal)
    bool hurt = false;          // the hero lost a heart
    bool reached_end = false;   // the hero stood or flew past the level's end
    bool touched_goal = false;  // a goal took the hero's controls
    bool left_through_goal = false;  // and then the game left the level
    double best_x = 0;
    long long frames = 0;

    void after_frame(const Session& s);
};

// Whether a run has finished its level: a goal took the hero out of it, alive.
inline bool finished(const RunWatch& w) { return w.left_through_goal && !w.died; }

// Plays a replay on the session's game from the start of its scene, watching every frame, until
// it ends or the level is finished; returns the watch.
RunWatch play_replay(Session& s, const rt::Replay& replay);

} // namespace levels
