#pragma once
// The goal that ends a level. The first frame a hero overlaps it, the level is over: every hero
// loses its controls, the level controller goes, the next level is unlocked and the save file
// written; the goal raises its flag, the screen is wiped to black, and 90 frames after the touch
// the game moves on. The four goal types differ only in the levels whose unlock they handle and in
// where they lead: one class, each type's row in goal_types.cpp.
#include <span>
#include <string_view>

#include "../core/actor.hpp"

namespace game {

enum class GoalExit {
    scene_named,    // the scene named in the row
    scene_number,   // the scene with the row's number in the scene list
    next_in_order,  // the next scene in scene order, then an interstitial advert
};

struct GoalSettings {
    std::string_view type;    // entity type name
    int highest;              // K: the highest flag of the range it unlocks and rewrites (2 to K)
    GoalExit exit;
    std::string_view scene{};  // scene_named: where it leads
    int goal = 0;              // scene_number: the number of the scene that follows
};

class Goal : public Actor {
public:
    explicit Goal(const GoalSettings& row) : settings_(&row) {}

    // Timer ids.
    static constexpr int leave_timer = 0;
    static constexpr int leave_frames = 90;      // from the touch to the change of scene
    static constexpr double raise_speed = 0.2;   // animation frames per game frame once touched
    static constexpr double raised_frame = 5;    // held once the animation has played
    static constexpr int advert_placement = 117; // the same placement as after a death
    // A `controlled_goal` in the last scene of the order has no next scene: it leads to the world
    // map, where every level the player has opened can be chosen (the first scene where there is
    // no map).
    static constexpr std::string_view ending_scene = "room_worlds";

    double activated = 0;  // 1 once a hero touched it; never back to 0
    double goal = 0;       // the scene number it leads to (the scene_number types only)

    void on_create() override;
    void on_step() override;
    void on_animation_end() override;
    void on_timer(int id) override;
    void trace(rt::TraceWriter& out) const override;

    const GoalSettings& settings() const { return *settings_; }

private:
    void leave();

    const GoalSettings* settings_;
    rt::SpriteId sprite_ = rt::no_sprite, sprite_hd_ = rt::no_sprite;
    int named_scene_ = -1;   // scene_named: resolved at creation (-1 when the scene does not exist)
    int ending_scene_ = -1;  // next_in_order: the world map's number, or -1
};

// Every goal type, one row each (goal_types.cpp).
std::span<const GoalSettings> goal_rows();

} // namespace game
