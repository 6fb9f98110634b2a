#pragma once
// What every enemy is, whatever its body: the fields by which it is killed and hurt. Whoever kills
// an enemy only sets its `death`; the enemy leaves its remains and removes itself at the end of
// its own next step.
#include <string>
#include <string_view>

#include "actor.hpp"

namespace game {

// Every walker, shell, flyer and plant derives from this, so an entity found by one of their
// categories can be killed without asking what it is. Each family brings its own dead image (the
// walkers from the run-and-jump body).
class Enemy : public Actor {
public:
    double death = 0;     // 1 = killed
    double hp = 1;        // shot power it still takes before it dies
    double damaged = 0;   // 1 while hurt by a shot
    double contdamg = 0;  // frames left of the hurt state

    // A shot's hit also stops the enemy, hops it (`vsp`, pixels per frame) and turns it toward the
    // shot (`gotodir`, 1 right, -1 left). Those fields live in each family's own body (the walkers'
    // run-and-jump body), so each family that has them takes them here; the default keeps none.
    virtual void knock_back(double /*hsp*/, double /*vsp*/, double /*gotodir*/) {}

    // The name of an enemy's image at a scale: the high scale's twin has _hd appended.
    static std::string image_name(std::string_view name, bool hd) {
        std::string out(name);
        if (hd) out += "_hd";
        return out;
    }

protected:
    // The end of a moving enemy's step: the hurt look while it lasts and its countdown, death by
    // falling out through the bottom of the scene, and once dead the remains of type `remains`,
    // showing `dead_look`, in its place.
    void finish_step(rt::TypeId remains, rt::SpriteId dead_look) {
        if (damaged == 1) set_sprite(dead_look);
        if (contdamg > 0) contdamg -= 1;
        else damaged = 0;
        if (y > runtime().scene_height()) death = 1;
        if (hp <= 0) death = 1;
        if (death == 1) {
            runtime().spawn(x, y, remains)->set_sprite(dead_look);
            destroy();
        }
    }
};

} // namespace game
