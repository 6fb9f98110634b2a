#pragma once
// The hero `player` (heroes 1 to 7): runs with acceleration and friction, jumps, air-jumps and
// cuts jumps short, moves itself against the terrain pixel by pixel, bumps blocks from below and
// rides the two carrying platforms. It stomps enemies and shells, is thrown up by springs and by a
// block bumped under it, loses a heart to every hit outside the grace after the last one, and dies
// of three hits or a fall out of the level. Its physics and looks come from the roster.
#include <string>

#include "../core/actor.hpp"
#include "../core/run_jump_body.hpp"

namespace game {

class Player : public Actor, public RunJumpBody {
public:
    // Timer ids.
    static constexpr int damage_timer = 0;  // clears `damaged` when a hit's grace runs out
    static constexpr int grace_frames = 60;

    double hp = 3;
    double death = 0;
    double damaged = 0;      // 1 during the grace after a hit
    double vswitch = 0;
    double charging = 0;     // frames the fire button has been held
    double hero = 1;
    double thrown = 0;       // 1 from a launch until the hero stops rising
    double stopcontrol = 0;  // 1 = run, jump and shot input are ignored (a goal was reached)

    void on_create() override;
    void on_timer(int id) override;
    void on_step() override;
    void on_end_step() override;
    void on_draw() override;
    void trace(rt::TraceWriter& out) const override;
    int camera_facing() const override { return dir == 1 ? 1 : -1; }
    bool camera_grounded() const override { return grounded == 1; }

protected:
    // Creation steps the shooting hero shares.
    void set_defaults();
    void set_motion_and_looks(const std::string& looks, const std::string& mask);
    void settle();

private:
    // The one rule for every kind of harm: a heart, unless the grace of the last hit still runs.
    void hit();
    void stomp_or_hurt_by_ground_enemies();
    void stomp_or_hurt_by_flyers();
    void stomp_shells();
    void launch_from_springs();
    void launch_from_bumped_block();
    // Filled in by the shots work.
    void fire_shots(bool /*shot*/, bool /*charge*/, bool /*charge_release*/) {}
    void die_of_fall_or_lost_hearts();
    void die_when_dead();
    void hurt_by_hazards();
    void fade_while_damaged();
    // Kills a stomped enemy or shell and bounces off it.
    void stomp(rt::Entity& victim, double points);

    rt::SpriteId spr_charge_ = rt::no_sprite, spr_charged2_ = rt::no_sprite, spr_serce_ = rt::no_sprite;
};

} // namespace game
