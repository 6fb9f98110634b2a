#pragma once
// What every kind of `player` is to the rest of the game: a figure whose controls can be taken
// away. A goal freezes every hero this way without knowing the hero's own classes.
#include "actor.hpp"

namespace game {

// Every type registered as a kind of `player` derives from this, so an entity found by that type
// can be frozen without asking which hero it is.
class Hero : public Actor {
public:
    double stopcontrol = 0;  // 1 = run, jump and shot input are ignored (a goal was reached)
};

} // namespace game
