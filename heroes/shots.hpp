#pragma once
// The hero's shots: the normal shot `bullet` and the charged shot `charged`, a kind of `bullet`
// that hits five times as hard. A shot flies straight on at the speed its shooter gives it, hurts
// the first ground or flying enemy it touches, and vanishes there or at terrain. One class; each
// type's art, sound and power come from its row.
#include <span>
#include <string_view>

#include "../core/actor.hpp"

namespace game {

struct ShotSettings {
    std::string_view type;
    std::string_view kind_of;    // the type it is a kind of, registered before it
    std::string_view sprite;     // low-resolution art, also its mask
    std::string_view sprite_hd;  // the same at the high-resolution scale
    std::string_view sound;      // played when it is fired
    double bulletpower;          // hit points it takes from an enemy
};

// Every shot type (shots.cpp), the base type first.
std::span<const ShotSettings> shot_rows();

class Shot : public Actor {
public:
    explicit Shot(const ShotSettings& row) : settings_(&row) {}

    // What a hit does to an enemy besides taking its hit points.
    static constexpr double hurt_frames = 10;  // contdamg
    static constexpr double hop_speed = -2;    // vsp, pixels per frame
    // A shot this far beyond the scene's left or right edge, in pixels, is removed: out there it
    // can never touch anything again (more than 300 frames of flight past the edge).
    static constexpr double far_out = 4000;

    double bulletpower = 1;

    void on_create() override;
    void on_step() override;
    void on_touch(rt::Entity& other, rt::TypeId category) override;
    void trace(rt::TraceWriter& out) const override;

private:
    const ShotSettings* settings_;
};

} // namespace game
