#pragma once
// Coins lying in a level. A hero touching one collects it at once: a coin sound (restarted, so
// quick pickups do not pile up), one coin and 100 points. The low-resolution coin also leaves a
// sparkle. The level controller turns every 100 coins into a life.
#include "../core/actor.hpp"

namespace game {

class Coin : public Actor {
public:
    static constexpr double spin_speed = 0.2;
    static constexpr double points = 100;

    void on_create() override;
    void on_touch(rt::Entity& other, rt::TypeId category) override;

private:
    bool sparkles() const;
};

} // namespace game
