#pragma once
// The run-and-jump body: the speeds, jump and images that the hero, the shooting hero, the pet
// and the walkers share. Each of them runs its own step order over these fields.
#include "../runtime/assets.hpp"
#include "actor.hpp"

namespace game {

struct RunJumpBody {
    double walksp = 0;      // top running speed this frame, pixels per frame
    double truesp = 0;      // the top speed walksp is restored from every frame
    double jumpsp = 0;      // vertical speed of a ground jump, pixels per frame (negative = up)
    double grav = 0;        // added to vsp every frame, pixels per frame per frame
    double animsp = 0;      // idle animation speed, animation frames per game frame
    double jumps = 0;       // air jumps per time in the air
    double jumps_used = 0;  // air jumps left; refilled to jumps while standing
    double accel = 0;       // added to motionspd per frame while running, pixels per frame
    double motionspd = 0;   // running speed built by acceleration and friction; positive = right
    double hsp = 0;         // horizontal move of this frame, pixels
    double vsp = 0;         // vertical speed, pixels per frame; positive = down
    double grounded = 0;    // 1 while standing
    double dir = 1;         // facing: 1 right, 0 left
    double gotodir = 0;     // direction a hit pushes the body
    rt::SpriteId spriteidle = rt::no_sprite;
    rt::SpriteId spritejump = rt::no_sprite;
    rt::SpriteId spriterun = rt::no_sprite;
    rt::SpriteId spritedead = rt::no_sprite;

    // Standing or in the air, as the first thing of a step: `grounded` and the idle or the jump
    // image by what is under the feet of `self` (the entity this is the body of), and the idle
    // animation speed.
    void stand_or_fly(Actor& self) {
        if (self.overlaps_at(self.x, self.y + 1, self.ids().solid)) {
            grounded = 1;
            self.set_sprite(spriteidle);
        } else {
            grounded = 0;
            self.set_sprite(spritejump);
        }
        self.image_speed = animsp;
    }
};

} // namespace game
