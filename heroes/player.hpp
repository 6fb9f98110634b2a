#pragma once
// The hero `player` (heroes 1 to 7): runs with acceleration and friction, jumps, air-jumps and
// cuts jumps short, moves itself against the terrain pixel by pixel, bumps blocks from below and
// rides the two carrying platforms. It stomps enemies and shells, is thrown up by springs and by a
// block bumped under it, loses a heart to every hit outside the grace after the last one, and dies
// of three hits or a fall out of the level. It fires a shot for each apple it has picked up, and a
// free charged shot when the fire key is let go after a long hold. Its physics and looks come
// from the roster.
#include <string>

#include "../core/hero.hpp"
#include "../core/run_jump_body.hpp"

namespace game {

// How the shooting hero's rules of play differ from the hero's: one row per hero type, read by the
// one step handler they share. Each field names the step of the handler that reads it.
struct HeroRules {
    bool stomp_sound;          // 14: stomping a ground enemy plays sfx_death
    bool meets_flyers;         // 15: flying enemies are stomped and hurt
    bool meets_shells;         // 16: shells are stomped
    bool shots_cost_apples;    // 25: a normal shot needs and takes one of `apples`
    double shot_rise;          // 25: pixels above the position where a shot starts
    double shot_speed;         // 25: pixels per frame
    double bound_left;         // 27: pixels from the scene's left edge the hero stays within
    bool hurt_by_hazards;      // 31: the red pipe plant and spikes hurt
    bool fades_while_damaged;  // 32: half opacity during the grace after a hit
};

class Player : public Hero, public RunJumpBody {
public:
    Player();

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

    void on_create() override;
    void on_timer(int id) override;
    void on_step() override;
    void on_end_step() override;
    void on_draw() override;
    void trace(rt::TraceWriter& out) const override;
    int camera_facing() const override { return dir == 1 ? 1 : -1; }
    bool camera_grounded() const override { return grounded == 1; }

protected:
    // Draws the figure, but while damaged only in every other frame (vswitch keeps the beat).
    void draw_unless_blinking();
    explicit Player(const HeroRules& rules) : rules_(&rules) {}

    // Creation steps the shooting hero shares.
    void set_defaults();
    void set_motion_and_looks(const std::string& looks, const std::string& mask);
    void settle();
    // Steps 3 and 4 of the draw handler, which the shooting hero shares.
    void draw_charge();

private:
    // The one rule for every kind of harm: a heart, unless the grace of the last hit still runs.
    void hit();
    void stomp_or_hurt_by_ground_enemies();
    void stomp_or_hurt_by_flyers();
    void stomp_shells();
    void launch_from_springs();
    void launch_from_bumped_block();
    void fire_shots(bool shot, bool charge, bool charge_release);
    void shoot(rt::TypeId type, double d);
    void die_of_fall_or_lost_hearts();
    void die_when_dead();
    void hurt_by_hazards();
    void fade_while_damaged();
    // Kills a stomped enemy or shell and bounces off it.
    void stomp(rt::Entity& victim, double points);

    const HeroRules* rules_;
    rt::SpriteId spr_charge_ = rt::no_sprite, spr_charged2_ = rt::no_sprite, spr_serce_ = rt::no_sprite;
};

} // namespace game
