#pragma once
// The spring: it rests compressed on its first frame; a hero touching it is thrown up (the hero
// decides how far) and sets the spring going, which plays its animation once and rests again.
#include <span>
#include <string_view>

#include "../core/actor.hpp"

namespace game {

struct SpringSettings {
    std::string_view type;
    std::string_view sprite;
    std::string_view kind_of{};  // the type it is a kind of, registered before it
};

// Every spring type (spring.cpp).
std::span<const SpringSettings> spring_rows();

class Spring : public Actor {
public:
    explicit Spring(const SpringSettings& row) : settings_(&row) {}
    static constexpr double bounce_speed = 0.5;  // animation frames per game frame while it springs

    void on_create() override;
    void on_animation_end() override;

private:
    const SpringSettings* settings_;
};

} // namespace game
