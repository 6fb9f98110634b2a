#pragma once
// The ground walkers: the patrolling enemies of every world, 39 types on one body, and the two
// shells that a snail and an armadillo leave behind. A walker presses its own left and right keys
// from its walking direction and moves like the hero (acceleration, gravity, pixel stepping), turns
// or jumps at walls and ledges as its kind says, and is stomped, shot, squashed by a block bumped
// under it or lost below the scene; then it leaves its remains. One class; each type's constants,
// kind, remains, path and look come from its row in walker_types.cpp.
//
// A walker never hurts anyone by code of its own: the hero decides every contact, and a shot
// writes the walker's fields. The walker only reads them in its own step.
#include <span>
#include <string_view>

#include "../core/enemy.hpp"
#include "../core/run_jump_body.hpp"

namespace game {

// How a walker meets a ledge, a wall and a bumped block under it.
enum class WalkerKind {
    turner,        // turns at ledges and walls; dies on a bumped block
    faller,        // walks off ledges, turns at walls; dies on a bumped block
    slime_turner,  // turns at ledges, at walls in the air too, and at another of its own type; hops
    hopper,        // jumps at ledges and walls, turns at a wall only while falling; hops
    prober,        // at a ledge jumps if ground lies within 32 px below, else turns; jumps at walls; hops
};

// The five constants of a walker's body.
struct WalkerBody {
    double walksp;  // top walking speed, pixels per frame
    double accel;   // change of motionspd per frame, pixels per frame
    double jumpsp;  // vertical speed of a jump, pixels per frame (negative = up)
    double grav;    // added to vsp every frame, pixels per frame
    double animsp;  // idle and run animation speed, animation frames per game frame
};

// One of the four images of a look.
enum class LookImage { idle, run, jump, dead };

struct WalkerSettings {
    std::string_view type;     // entity type name
    WalkerKind kind;
    WalkerBody body;
    double freeze;             // pixels: farther than this from the hero it comes to rest
    std::string_view remains;  // entity type left where it dies, showing the dead image
    // The images spr_<look>_idle, _run, _jump and _dead at the low scale, with _hd appended at the
    // high one; the idle image's mask is the walker's collision shape whatever it shows.
    std::string_view look;
    const rt::Path* path = nullptr;  // followed back and forth from where it starts
    LookImage stands_as = LookImage::idle;  // the shells stand as their look's dead image
    LookImage dies_as = LookImage::dead;
    // Not an `npc`: only the hero's shell rule touches it (a stomp for 400), and a shot's touch
    // kills it through its own handler.
    bool shell = false;
};

class Walker : public Enemy, public RunJumpBody {
public:
    explicit Walker(const WalkerSettings& row) : settings_(&row) {}

    void on_create() override;
    void on_step() override;
    // Registered for the shells only, for `bullet`.
    void on_touch(rt::Entity& other, rt::TypeId category) override;
    // A shot's hit stops it, hops it and turns it toward the shot.
    void knock_back(double h, double v, double d) override;
    void trace(rt::TraceWriter& out) const override;

    const WalkerSettings& settings() const { return *settings_; }
    // The image a look shows for a purpose at a scale.
    static std::string image_name(std::string_view look, LookImage image, bool hd);

private:
    const WalkerSettings* settings_;
    rt::TypeId remains_ = rt::no_type;
};

// Every walker type and the two shells, one row each (walker_types.cpp).
std::span<const WalkerSettings> walker_rows();

} // namespace game
