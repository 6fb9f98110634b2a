#include "game.hpp"

#include <filesystem>
#include <set>

#include "../runtime/scene_data.hpp"
#include "../game/level_controller.hpp"

namespace game {

namespace fs = std::filesystem;

const std::vector<std::string>& Game::sound_names() {
    static const std::vector<std::string> names{
        "sfx_jump",  "sfx_doublejump", "sfx_coin",  "sfx_damage", "sfx_death", "sfx_spring",       "sfx_laser",
        "sfx_charged", "sfx_break",    "sfx_hit",   "sfx_beep",   "sfx_1up",   "snd_muzyka_zima", "snd_muzyka",
        "snd_muzyka_menu"};
    return names;
}

Game::Game(rt::Platform& platform, const std::string& asset_dir, std::uint64_t seed) : platform_(platform) {
    register_entity_types(types_);
    std::vector<std::string> faults;
    try {
        ids_ = TypeIds::resolve(types_);
    } catch (const std::out_of_range& e) {
        throw StartupError(e.what());
    }
    settings_ = load_settings(asset_dir + "/settings.ini", warnings_);

    try {
        sprites_.load_index(platform_, asset_dir + "/sprites");
    } catch (const rt::AssetError& e) {
        faults.push_back(e.what());
    }

    for (const auto& name : sound_names()) {
        const std::string path = asset_dir + "/sounds/" + name + ".wav";
        std::string error;
        if (!fs::exists(path)) warnings_.push_back(path + ": missing; the game plays on without this sound");
        else if (!platform_.audio().load(name, path, error)) warnings_.push_back(error);
    }

    scene_dir_ = asset_dir + "/scenes";
    try {
        scene_names_ = rt::load_manifest(scene_dir_ + "/manifest.json");
    } catch (const rt::SceneError& e) {
        faults.push_back(e.what());
    }

    if (!faults.empty()) {
        std::string msg;
        for (const auto& f : faults) msg += f + "\n";
        throw StartupError(msg);
    }
    sprites_.finish(platform_);
    runtime_ = std::make_unique<rt::Runtime>(types_, platform_, sprites_, *this, seed);
    runtime_->set_scenes(scene_names_, [this](int number) { return load_scene(number); });
}

// Scenes are read when they are entered, so start-up does not grow with the number of levels;
// check_scenes() reads them all at once for the designers and the tests.
rt::SceneData Game::load_scene(int number) {
    rt::SceneRules rules;
    rules.types = &types_;
    rules.start_codes = {start_code::title, start_code::level_hd, start_code::level_low};
    rules.kept_properties = {level_property::end_x, level_property::hash, level_property::recipe};
    const std::string& name = scene_names_.at(static_cast<size_t>(number));
    rt::SceneData s = rt::load_scene(name, scene_dir_ + "/" + name + ".tmj", rules);
    // A backdrop that names no sprite would silently show nothing, and a tileset image that cannot
    // be read would stop the scene half-built: refuse the scene before anything of it is made.
    std::string faults;
    if (!s.backdrop.empty() && sprites_.find(s.backdrop) == rt::no_sprite)
        faults += "\n  map property backdrop names the unknown sprite \"" + s.backdrop + "\"";
    for (const auto& ts : s.tilesets) {
        try {
            sprites_.image(platform_, ts.image);
        } catch (const rt::AssetError& e) {
            faults += std::string("\n  ") + e.what();
        }
    }
    if (!faults.empty()) throw rt::SceneError(s.file + ":" + faults);
    return s;
}

std::string Game::start_code_of(const std::string& scene) {
    const int n = runtime_->scene_number(scene);
    if (n < 0) throw StartupError("there is no scene named " + scene);
    try {
        return load_scene(n).start_code;
    } catch (const rt::SceneError& e) {
        throw StartupError(e.what());
    }
}

std::vector<std::string> Game::check_scenes() {
    std::vector<std::string> faults;
    std::set<std::string> seen;
    for (size_t n = 0; n < scene_names_.size(); ++n) {
        if (!seen.insert(scene_names_[n]).second)
            faults.push_back(scene_dir_ + "/manifest.json:\n  the scene " + scene_names_[n] + " is listed twice");
        try {
            load_scene(static_cast<int>(n));
        } catch (const rt::SceneError& e) {
            faults.push_back(e.what());
        }
    }
    return faults;
}

bool Game::add_scene(const std::string& name) {
    if (runtime_->scene_number(name) >= 0) return true;
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || !fs::is_regular_file(scene_dir_ + "/" + name + ".tmj"))
        return false;
    scene_names_.push_back(name);
    runtime_->set_scenes(scene_names_, [this](int number) { return load_scene(number); });
    return true;
}

Game::~Game() = default;

void Game::start(const std::string& scene) {
    const int n = scene.empty() ? 0 : runtime_->scene_number(scene);
    if (n < 0) throw StartupError("there is no scene named " + scene);
    try {
        runtime_->start(n);
    } catch (const rt::AssetError& e) {
        throw StartupError(e.what());
    } catch (const rt::SceneError& e) {
        throw StartupError(e.what());
    }
}

void Game::on_scene_start(const std::string& code) {
    if (code == start_code::title) {
        state_.hdgraphics = 0;
        runtime_->audio().stop_all();
    } else if (code == start_code::level_hd || code == start_code::level_low) {
        state_.hdgraphics = code == start_code::level_hd ? 1 : 0;
        set_ingame();
    }
}

void Game::set_ingame() {
    // Without a controller there is nothing to allow pausing in.
    if (auto* c = static_cast<LevelController*>(runtime_->first(ids_.control))) c->ingame = 1;
}

void Game::on_game_restart() { state_.clear(); }

void Game::trace_state(rt::TraceWriter& out) const { state_.trace(out); }

namespace {
struct SavedGameState : rt::HostState {
    GameState state;
};
} // namespace

std::unique_ptr<rt::HostState> Game::save_state() const {
    auto saved = std::make_unique<SavedGameState>();
    saved->state = state_;
    return saved;
}

// The runtime gives back only what save_state() gave it.
void Game::restore_state(const rt::HostState* saved) {
    if (saved) state_ = static_cast<const SavedGameState*>(saved)->state;
}

} // namespace game
