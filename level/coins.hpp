#pragma once
// Coins lying in a level. A hero touching one collects it at once: a coin sound (restarted, so
// quick pickups do not pile up), one coin and 100 points. The low-resolution coin also leaves a
// sparkle. The level controller turns every 100 coins into a life.
#include <span>
#include <string_view>

#include "../core/actor.hpp"

namespace game {

struct CoinSettings {
    std::string_view type;
    std::string_view sprite;
    bool sparkles;  // leaves a sparkle where it was collected
};

// Every coin type (coins.cpp).
std::span<const CoinSettings> coin_rows();

class Coin : public Actor {
public:
    explicit Coin(const CoinSettings& row) : settings_(&row) {}
    static constexpr double spin_speed = 0.2;
    static constexpr double points = 100;

    void on_create() override;
    void on_touch(rt::Entity& other, rt::TypeId category) override;

private:
    const CoinSettings* settings_;
};

} // namespace game
