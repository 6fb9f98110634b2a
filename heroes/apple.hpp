#pragma once
// The fire ammunition lying in a level: an apple that slowly turns on the spot. A hero touching it
// takes one normal shot's worth of `apples` with a coin sound, and the apple is gone.
#include <span>
#include <string_view>

#include "../core/actor.hpp"

namespace game {

struct AppleSettings {
    std::string_view type;
    std::string_view sprite;
};

// Every apple type (apple.cpp).
std::span<const AppleSettings> apple_rows();

class Apple : public Actor {
public:
    explicit Apple(const AppleSettings& row) : settings_(&row) {}
    static constexpr double turn_speed = -1;  // degrees per frame: clockwise

    void on_create() override;
    void on_step() override;
    void on_touch(rt::Entity& other, rt::TypeId category) override;

private:
    const AppleSettings* settings_;
};

} // namespace game
