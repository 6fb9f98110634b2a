/*
 * Runs one scene of the real game without drawing and judges from the hero's state how the run
 * went. Starting a scene settles where the level ends; after that each frame is fed in and then
 * shown to the watch, whose flags stay set once raised.
 */
#include "session.hpp"

#include "level/goals.hpp"

namespace levels {

namespace {
rt::sdl::HeadlessOptions quiet() {
    rt::sdl::HeadlessOptions o;
    o.keep_sound_calls = false;
    return o;
}

// The property wins over a goal; failing that, the first goal type in the table's order that has
// an entity in the scene decides.
double find_end_x(const rt::Runtime& rt) {
    if (const rt::Properties::Value* v = rt.current_scene().properties.find(game::level_property::end_x)) return v->number;
    for (const game::GoalSettings& g : game::goal_rows())
        if (const rt::Entity* goal = rt.first(g.type)) return goal->x;
    return -1;
}
} // namespace

Session::Session(const std::string& asset_dir, std::uint64_t seed) : platform_(quiet()) {
    platform_.set_drawing(false);
    game_ = std::make_unique<game::Game>(platform_, asset_dir, seed);
}

void Session::start(const std::string& scene, int hero) {
    if (!game_->add_scene(scene)) throw game::StartupError("there is no scene named " + scene);
    scene_ = scene;
    game_->state().player = hero;
    game_->start(scene);
    // Has to follow the start, because both lookups read the running scene.
    end_x_ = find_end_x(rt());
}

const game::Player* Session::hero() const {
    if (rt().scene_name() != scene_) return nullptr;
    return static_cast<const game::Player*>(rt().first(game_->ids().player));
}

void RunWatch::after_frame(const Session& s) {
    ++frames;
    const game::Player* h = s.hero();
    if (!h) {
        // A missing hero counts as success only if an earlier frame saw a goal take it and the
        // scene has changed since; otherwise it died.
        if (touched_goal && s.rt().scene_name() != s.scene()) left_through_goal = true;
        else died = true;
        return;
    }
    if (h->hp < 3) hurt = true;
    if (h->stopcontrol == 1) touched_goal = true;
    best_x = std::max(best_x, h->x.get());
    const double end = s.end_x();
    if (end >= 0 && h->x >= end) reached_end = true;
}

RunWatch play_replay(Session& s, const rt::Replay& replay) {
    s.platform().resize(replay.window_width, replay.window_height);
    s.start(replay.scene, replay.hero);
    RunWatch w;
    for (rt::ReplayPlayer p(replay); !p.done() && !s.rt().ended() && !finished(w);) {
        s.frame(p.next());
        w.after_frame(s);
    }
    return w;
}

} // namespace levels
