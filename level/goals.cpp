#include "goals.hpp"

#include <string>

#include "../core/hero.hpp"
#include "../progress/progress_store.hpp"
#include "../runtime/runtime.hpp"
#include "../runtime/trace.hpp"

namespace game {

void Goal::on_create() {
    sprite_ = runtime().sprites().id("spr_goal");
    sprite_hd_ = runtime().sprites().id("spr_goalhd");
    set_sprite(sprite_);
    image_index = 0;
    image_speed = 0;
    activated = 0;
    goal = settings_->exit == GoalExit::scene_number ? settings_->goal : 0;
    if (settings_->exit == GoalExit::scene_named) named_scene_ = runtime().scene_number(std::string(settings_->scene));
    if (settings_->exit == GoalExit::next_in_order) ending_scene_ = runtime().scene_number(std::string(ending_scene));
}

void Goal::on_step() {
    // The scene's start code sets the scale after the goal is made, so the art follows it here.
    set_sprite(gs().hdgraphics == 1 ? sprite_hd_ : sprite_);

    if (activated != 0 || !overlaps_at(x, y, ids().player)) return;
    // 1. Raise the flag
    image_speed = raise_speed;
    // 2. Handled once
    activated = 1;
    // 3. The change of scene, whatever happens to the hero from now on
    set_timer(leave_timer, leave_frames);
    // 4. Every hero loses its controls
    for (rt::Entity* hero : runtime().all(ids().player)) static_cast<Hero*>(hero)->stopcontrol = 1;
    // 5. The level controller goes, with its display and pause menu
    for (rt::Entity* control : runtime().all(ids().control)) control->destroy();
    // 6. Unlock the next level and save
    unlock_and_save(gs(), runtime().platform().storage(), runtime().scene_name(), settings_->highest);
}

void Goal::on_animation_end() {
    image_speed = 0;
    image_index = raised_frame;
    runtime().spawn(x, y, ids().fadeout);
}

void Goal::on_timer(int id) {
    if (id == leave_timer) leave();
}

void Goal::leave() {
    rt::Runtime& rt = runtime();
    switch (settings_->exit) {
    case GoalExit::scene_named:
        rt.goto_scene(named_scene_);
        break;
    case GoalExit::scene_number:
        rt.goto_scene(static_cast<int>(goal));
        break;
    case GoalExit::next_in_order:
        if (rt.scene_number() < game().last_scene_in_order()) rt.next_scene();
        else rt.goto_scene(ending_scene_ >= 0 ? ending_scene_ : 0);
        rt.platform().ads().show_interstitial(advert_placement);
        break;
    }
}

void Goal::trace(rt::TraceWriter& out) const {
    out.field("activated", activated);
    out.field("goal", goal);
}

} // namespace game
