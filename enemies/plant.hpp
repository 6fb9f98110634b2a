#pragma once
// The pipe plants: hazards that live in a pipe two tiles tall, rise out of it, wait, sink back
// until hidden and wait again, for ever, on the timeline `stonoga`. They never walk and pass
// through terrain; nothing but the timeline moves them. Every plant hurts the hero who touches it
// (all are kinds of `red_rura`, which the hero's hazard rule names), none can be stomped, and a
// shot's touch kills any of them without stopping the shot. One class; each type's look comes from
// its row in plant_types.cpp.
//
// A plant is placed at the foot of its pipe, in the middle: hidden there, it rises the pipe's
// height. It is drawn behind the tile layers, so the pipe in front covers what is still inside.
#include <span>
#include <string>
#include <string_view>

#include "../core/enemy.hpp"

namespace game {

struct PlantSettings {
    std::string_view type;     // entity type name
    std::string_view kind_of;  // the type it is a kind of, registered before it
    // Its frames at the low scale, _hd appended at the high one; its body shows the same image.
    std::string_view sprite;
};

class Plant : public Enemy {
public:
    static constexpr double animation_speed = 0.15;  // animation frames per game frame
    static constexpr double speed = 1;               // pixels per frame, rising and sinking

    explicit Plant(const PlantSettings& row) : settings_(&row) {}

    rt::SpriteId spritedead = rt::no_sprite;

    void on_create() override;
    void on_step() override;
    // Registered for `bullet`: the shot flies on, the plant dies at the end of its next step.
    void on_touch(rt::Entity& other, rt::TypeId category) override;
    void trace(rt::TraceWriter& out) const override;

    const PlantSettings& settings() const { return *settings_; }

    // The frames of the five moments of `stonoga` at a scale, from the start of the cycle.
    struct Cycle {
        int rise, stop_at_top, sink, stop_at_bottom, last;
    };
    static Cycle cycle(bool hd);

private:
    const PlantSettings* settings_;
};

// Every plant type, the one the others are kinds of first (plant_types.cpp).
std::span<const PlantSettings> plant_rows();

} // namespace game
