// A scene the loader accepts, played on the headless platform by the real game: the input is a map
// beside the shipped tilesets. Whatever the loader and the game's start-up checks let through must
// start and run its frames without an error, a crash or undefined behaviour.
#include <cstdint>
#include <memory>

#include "fuzz_files.hpp"
#include "app/game.hpp"
#include "runtime/input_codes.hpp"
#include "runtime/scene_data.hpp"
#include "runtime/sdl/platforms.hpp"

namespace {

constexpr int frames_played = 90;

struct Setup {
    rt::sdl::HeadlessPlatform platform;
    std::unique_ptr<game::Game> game;
    rt::SceneRules rules;
    fuzz::Folder folder{"scene_play"};
    Setup() {
        game = std::make_unique<game::Game>(platform, GAME_ASSET_DIR, 1);
        rules.types = &game->runtime().types();
        rules.start_codes = {game::start_code::title, game::start_code::level_hd, game::start_code::level_low};
        std::filesystem::create_directories(folder.path("scenes"));
        std::filesystem::create_directory_symlink(std::string(GAME_ASSET_DIR) + "/tilesets", folder.path("tilesets"));
    }
};

// The hero runs right, then left, jumping now and then.
rt::RawInput scripted(int frame) {
    rt::RawInput in;
    in.keys.set(static_cast<size_t>((frame / 40) % 2 ? rt::key::left : rt::key::right));
    if (frame % 16 < 6) in.keys.set(static_cast<size_t>(rt::key::space));
    return in;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static Setup setup;
    const std::string map = setup.folder.write("scenes/m.tmj", {reinterpret_cast<const char*>(data), size});
    rt::SceneData scene;
    try {
        scene = rt::load_scene("m", map, setup.rules);
    } catch (const rt::SceneError&) {
        return 0;
    }
    // The game refuses these at start-up, before any scene starts.
    rt::Runtime& rt = setup.game->runtime();
    for (const auto& ts : scene.tilesets) {
        try {
            rt.sprites().image(setup.platform, ts.image);
        } catch (const rt::AssetError&) {
            return 0;
        }
    }
    setup.game->on_game_restart();
    rt.set_scenes({scene});
    rt.start(0);
    for (int f = 0; f < frames_played && !rt.ended(); ++f) rt.frame(scripted(f));
    return 0;
}
