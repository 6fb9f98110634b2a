#pragma once
// The flying patrols: birds, arrows, pterosaurs, bees, bats and a fish that fly to and fro along
// one line at a steady speed, without gravity. A vertical patrol sets off downward, a horizontal
// one to the right; each turns back just short of terrain or of a turn marker (`strzalka_obrot`,
// a wall that only flyers see) and passes through everything else, other enemies included. One
// class; each type's family and looks come from its row in flyer_types.cpp.
//
// Like every enemy it harms no one by code of its own: the hero stomps it or is hurt by it, and a
// shot takes its hit points. It dies of that, or by leaving the scene through the bottom, and
// leaves a body that falls out of sight.
#include <span>
#include <string>
#include <string_view>

#include "../core/enemy.hpp"

namespace game {

// Which way a patrol flies: vertical ones start downward, horizontal ones to the right.
enum class FlyerFamily { vertical, horizontal };

struct FlyerSettings {
    std::string_view type;  // entity type name
    FlyerFamily family;
    // Its wing-beat frames and the dead image its body shows, at the low scale; the high scale
    // shows the same names with _hd appended. The live image's mask is its shape throughout.
    std::string_view sprite;
    std::string_view sprite_dead;
};

class Flyer : public Enemy {
public:
    static constexpr double patrol_speed = 2;  // pixels per frame
    static constexpr double wing_speed = 0.15;  // animation frames per game frame

    explicit Flyer(const FlyerSettings& row) : settings_(&row) {}

    double spd = 0;   // patrol speed, pixels per frame
    double xmov = 0;  // move of each frame, pixels; one of the two is always 0
    double ymov = 0;
    // Written by a shot's hit as on a walker; a flyer keeps them and is not moved by them.
    double hsp = 0, vsp = 0, gotodir = 0;
    rt::SpriteId spritedead = rt::no_sprite;

    void on_create() override;
    void on_step() override;
    void knock_back(double h, double v, double d) override;
    void trace(rt::TraceWriter& out) const override;

    const FlyerSettings& settings() const { return *settings_; }

private:
    const FlyerSettings* settings_;
};

// `strzalka_obrot`: the flyers' turn marker. It does nothing; flyers turn back short of it as of
// a wall, and everything else passes through it. Unseen in play; a placed marker with the flag
// `shown` is drawn, so that a gallery can show where it stands.
class FlyerTurnMarker : public Actor {
public:
    static constexpr std::string_view sprite = "spr_strzalka_obrot";

    void on_create() override;
    void apply_properties(const rt::Properties& p) override;
    bool traced() const override { return false; }
};

// Every flying type, one row each (flyer_types.cpp).
std::span<const FlyerSettings> flyer_rows();

} // namespace game
