#pragma once
// The game on top of the runtime: its entity types, its assets, the game state and the scene
// start codes. One Game lives for the whole run. Only the command line and the tests use it; the
// entity types reach the game through the host interface of the core.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../runtime/assets.hpp"
#include "../frontend/settings.hpp"
#include "../runtime/runtime.hpp"
#include "../core/actor.hpp"
#include "../core/game_state.hpp"

namespace game {

struct StartupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The scene start codes a map may name in its start_code property.
namespace start_code {
inline constexpr const char* title = "title";
inline constexpr const char* level_hd = "level_hd";
inline constexpr const char* level_low = "level_low";
} // namespace start_code

// Map properties that the level tool (tools/levels) writes on the levels it composes and reads
// back: the game keeps them with the scene and plays no differently for them.
namespace level_property {
inline constexpr const char* end_x = "level_end_x";    // scene pixels: a hero past this x has finished
inline constexpr const char* hash = "level_hash";      // of what the tool wrote, so a hand edit shows
inline constexpr const char* recipe = "level_recipe";  // the seed and the chunks the level was made of
} // namespace level_property

class Game : public GameHost {
public:
    // Loads every asset and the scene order from `asset_dir`. Throws StartupError with a message naming each
    // file and fault. `phase_done`, when given, hears the end of each start-up phase ("sprites",
    // "sounds", "scene order"), for whoever times them.
    Game(rt::Platform& platform, const std::string& asset_dir, std::uint64_t seed,
         const std::function<void(const char* phase)>& phase_done = {});
    ~Game() override;

    rt::Runtime& runtime() { return *runtime_; }
    GameState& state() override { return state_; }
    const GameState& state() const { return state_; }
    const Settings& settings() const override { return settings_; }
    const TypeIds& ids() const override { return ids_; }
    int last_scene_in_order() const override;
    rt::Platform& platform() { return platform_; }
    const std::vector<std::string>& warnings() const { return warnings_; }

    // Starts the run on a scene (by default the first in scene order).
    void start(const std::string& scene = {});

    void on_scene_loading(const std::string& code) override;
    void on_scene_start(const std::string& code) override;
    void on_game_restart() override;
    void trace_state(rt::TraceWriter& out) const override;
    // The game-wide record goes into every snapshot of the runtime.
    std::unique_ptr<rt::HostState> save_state() const override;
    void restore_state(const rt::HostState* saved) override;

    // Reads every scene of the scene order; one message per bad scene, naming its file, object
    // and fault. Empty when all are good.
    std::vector<std::string> check_scenes();
    const std::vector<std::string>& scene_names() const { return scene_names_; }
    // A map of the scene folder that the scene order does not list yet (a level waiting for its
    // place in it) joins the end of the order, so it can be played by name. False when the folder
    // has no such map; true when the order lists it already.
    bool add_scene(const std::string& name);
    // Reads and checks scene `number` of the scene order, as entering it does; throws SceneError.
    rt::SceneData load_scene(int number);
    // The start code of a scene of the scene order; throws StartupError for a bad scene.
    std::string start_code_of(const std::string& scene);

    // Every sound the game plays.
    static const std::vector<std::string>& sound_names();

private:
    void set_ingame();

    rt::Platform& platform_;
    rt::TypeRegistry types_;
    rt::SpriteBank sprites_;
    GameState state_;
    Settings settings_;
    TypeIds ids_;
    std::unique_ptr<rt::Runtime> runtime_;
    std::vector<std::string> warnings_;
    std::string scene_dir_;
    std::vector<std::string> scene_names_;
    std::vector<std::string> outside_order_;  // the manifest's scenes that no "next scene" enters
    std::optional<std::pair<int, rt::SceneData>> read_ahead_;  // what start_code_of() read
};

// Every entity type of the game, one line each (entity_types.cpp).
void register_entity_types(rt::TypeRegistry& types);

} // namespace game
