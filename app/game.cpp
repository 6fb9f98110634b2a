#include "game.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "../runtime/scene_data.hpp"
#include "../frontend/music.hpp"
#include "../game/level_controller.hpp"
#include "../progress/progress_store.hpp"

namespace game {

namespace fs = std::filesystem;

namespace {
// The manifest's "outside_order": scenes at the end of the list that stand outside the scene
// order (a gallery for the designers). The runtime reads only "scenes".
std::vector<std::string> read_outside_order(const std::string& manifest) {
    std::ifstream in(manifest);
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (doc.is_object() && doc.contains("outside_order") && doc["outside_order"].is_array())
        for (const auto& n : doc["outside_order"])
            if (n.is_string()) names.push_back(n.get<std::string>());
    return names;
}
} // namespace

const std::vector<std::string>& Game::sound_names() {
    static const std::vector<std::string> names{
        "sfx_jump",  "sfx_doublejump", "sfx_coin",  "sfx_damage", "sfx_death", "sfx_spring",       "sfx_laser",
        "sfx_charged", "sfx_break",    "sfx_hit",   "sfx_beep",   "sfx_1up",   "snd_muzyka_zima", "snd_muzyka",
        "snd_muzyka_menu", "snd_muzyka_cukier", "snd_muzyka_plaza", "snd_muzyka_jaskinia", "snd_muzyka_wild_west"};
    return names;
}

Game::Game(rt::Platform& platform, const std::string& asset_dir, std::uint64_t seed,
           const std::function<void(const char*)>& phase_done)
    : platform_(platform) {
    auto done = [&](const char* phase) {
        if (phase_done) phase_done(phase);
    };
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
        sprites_.finish(platform_);
    } catch (const rt::AssetError& e) {
        faults.push_back(e.what());
    }
    done("sprites");

    for (const auto& name : sound_names()) {
        const std::string path = asset_dir + "/sounds/" + name + ".wav";
        std::string error;
        if (!fs::exists(path)) warnings_.push_back(path + ": missing; the game plays on without this sound");
        else if (!platform_.audio().load(name, path, error)) warnings_.push_back(error);
    }
    done("sounds");

    scene_dir_ = asset_dir + "/scenes";
    try {
        scene_names_ = rt::load_manifest(scene_dir_ + "/manifest.json");
        outside_order_ = read_outside_order(scene_dir_ + "/manifest.json");
    } catch (const rt::SceneError& e) {
        faults.push_back(e.what());
    }

    if (!faults.empty()) {
        std::string msg;
        for (const auto& f : faults) msg += f + "\n";
        throw StartupError(msg);
    }
    runtime_ = std::make_unique<rt::Runtime>(types_, platform_, sprites_, *this, seed);
    runtime_->set_scenes(scene_names_, [this](int number) {
        if (read_ahead_ && read_ahead_->first == number) {
            rt::SceneData s = std::move(read_ahead_->second);
            read_ahead_.reset();
            return s;
        }
        return load_scene(number);
    });
    done("scene order");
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
    // A tileset image that cannot be read would stop the scene half-built: refuse the scene before
    // anything of it is made.
    std::string faults;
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
        // Kept for the start that usually follows, so the scene is not read twice.
        read_ahead_.emplace(n, load_scene(n));
        return read_ahead_->second.start_code;
    } catch (const rt::SceneError& e) {
        throw StartupError(e.what());
    }
}

std::vector<std::string> Game::check_scenes() {
    std::vector<std::string> faults;
    std::set<std::string> seen;
    bool past_order = false;
    for (size_t n = 0; n < scene_names_.size(); ++n) {
        if (!seen.insert(scene_names_[n]).second)
            faults.push_back(scene_dir_ + "/manifest.json:\n  the scene " + scene_names_[n] + " is listed twice");
        const bool outside =
            std::find(outside_order_.begin(), outside_order_.end(), scene_names_[n]) != outside_order_.end();
        if (past_order && !outside)
            faults.push_back(scene_dir_ + "/manifest.json:\n  the scene " + scene_names_[n] +
                             " follows a scene outside the order; those come last");
        past_order = past_order || outside;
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

int Game::last_scene_in_order() const {
    // Scenes made in code (tests) are all in the order unless they carry an outside name.
    int last = runtime_->scene_count() - 1;
    while (last > 0) {
        bool outside = false;
        for (const auto& name : outside_order_) outside = outside || runtime_->scene_number(name) == last;
        if (!outside) break;
        --last;
    }
    return last;
}

void Game::start(const std::string& scene) {
    const int n = scene.empty() ? 0 : runtime_->scene_number(scene);
    if (n < 0) throw StartupError("there is no scene named " + scene);
    if (n != 0) {
        // A run started past the first scene skips its start-up entities: the progress defaults
        // and the save file come here instead, so pages and goals read the real flags.
        reset_unlocks(state_);
        load_unlocks(state_, platform_.storage());
    }
    try {
        runtime_->start(n);
        read_ahead_.reset();  // another scene's, if any: it is not held for later
    } catch (const rt::AssetError& e) {
        throw StartupError(e.what());
    } catch (const rt::SceneError& e) {
        throw StartupError(e.what());
    }
}

// The scale is the scene's: it is known before the scene's entities are made, so a walker placed
// in it picks the images of the scale it plays at. The start code proper runs after them.
void Game::on_scene_loading(const std::string& code) {
    if (code == start_code::title || code == start_code::level_low) state_.hdgraphics = 0;
    if (code == start_code::level_hd) state_.hdgraphics = 1;
}

void Game::on_scene_start(const std::string& code) {
    if (code == start_code::title) {
        runtime_->audio().stop_all();
        // What the scene before left playing is silenced; the title's own music, started by its
        // creation handlers just before, starts again.
        for (rt::Entity* m : runtime_->all(ids_.muzyka)) static_cast<Music*>(m)->restart();
    } else if (code == start_code::level_hd || code == start_code::level_low) {
        set_ingame();
    }
}

void Game::set_ingame() {
    // Without a controller there is nothing to allow pausing in.
    if (auto* c = static_cast<LevelController*>(runtime_->first(ids_.control))) c->ingame = 1;
}

void Game::on_game_restart() {
    state_.clear();
    // The cleared sound switch reads "on": the sound is on again, so it shows what is heard.
    runtime_->audio().set_master_gain(1);
}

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
