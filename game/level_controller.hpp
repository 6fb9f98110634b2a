#pragma once
// The level controller `control`: one per level scene. It resets the level's counters when a level
// is entered, registers the on-screen keys, runs the pause menu, turns every 100 coins into a life,
// starts the reveal wipe when asked, draws the heads-up display, the pause screen and the touch
// overlay, and restarts the scene on F12 and the game on F11. It is the one entity that outlives a
// restart of its scene, so lives, score, coins and a pending reveal request carry over a death.
#include "../core/actor.hpp"
#include "../core/menu.hpp"
#include "../core/text.hpp"

namespace game {

class LevelController : public Actor, public MenuModel {
public:
    double gridwidth = 0, gridheight = 0;  // one cell of the 400 x 240 touch grid, in view pixels
    double ingame = 0;   // 1 while a level is played; the level's start code sets it
    double pause = 0;
    double fadein = 0;   // 1 asks for a reveal wipe
    double menux = 145, menuy = 100;
    double touchscreen = 0;

    void on_create() override;
    void on_step() override;
    void on_timer(int id) override;
    void on_key(int key) override;
    void on_draw() override;
    void trace(rt::TraceWriter& out) const override;

private:
    void pause_level();
    void resume_level();
    void draw_pause_menu();
    void draw_display();

    // Art that may be missing: each is drawn only where it exists.
    rt::SpriteId font_impact_ = rt::no_sprite, pstart_ = rt::no_sprite;
    rt::SpriteId spr_buttons_ = rt::no_sprite, spr_moneta_gora_ = rt::no_sprite;
    NumberText lives_text_{"lives:"}, fire_text_{"fire x:"}, score_text_{"Score:"}, coins_text_{"x:"};
};

} // namespace game
