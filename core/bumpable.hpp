#pragma once
// What every kind of `block` is: something a run-and-jump body can bump from below. The bumper
// only raises the flag; the block itself, and whatever stands on it, react to it.
#include "actor.hpp"

namespace game {

// Every type registered as a kind of `block` derives from this, so a `block` query result can be
// marked without asking what it is.
class Bumpable : public Actor {
public:
    double breakbrick = 0;  // 1 = bumped from below this frame
};

} // namespace game
