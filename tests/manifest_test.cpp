// The scene order (assets/scenes/manifest.json) against the maps beside it and the scenes the
// code, the tests on the real game and the stored replays name.
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game_stage.hpp"
#include "runtime/scene_data.hpp"
#include "sources.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path scene_dir = fs::path(GAME_SOURCE_DIR) / "assets" / "scenes";

std::vector<std::string> scene_order() {
    try {
        return rt::load_manifest((scene_dir / "manifest.json").string());
    } catch (const rt::SceneError& e) {
        ADD_FAILURE() << e.what();
        return {};
    }
}

// A scene some file asks for by name.
struct Named {
    std::string where;
    std::string scene;
};

std::vector<Named> scenes_named() {
    std::vector<Named> out;
    // In code: a scene started or looked up by name, or a replay written out in a string.
    const std::regex in_code(R"re((?:goto_scene|start|scene_number)\("([A-Za-z0-9_]+)"\)|"scene ([A-Za-z0-9_]+)\\n)re");
    for (const test::SourceFile& f : test::source_files()) {
        // The runtime's own tests name scenes they build themselves.
        const bool plays_the_game = test::is_game_folder(f.folder) ||
                                    f.text.find("#include \"app/game.hpp\"") != std::string::npos ||
                                    f.text.find("#include \"game_stage.hpp\"") != std::string::npos;
        if (!plays_the_game) continue;
        for (std::sregex_iterator m(f.text.begin(), f.text.end(), in_code), end; m != end; ++m)
            out.push_back({f.path, (*m)[1].matched ? (*m)[1].str() : (*m)[2].str()});
    }
    const std::regex in_replay(R"re(scene\s+(\S+).*)re");
    for (const auto& e : fs::directory_iterator(fs::path(GAME_SOURCE_DIR) / "tests" / "replays")) {
        if (e.path().extension() != ".replay") continue;
        std::istringstream text(test::read_text(e.path()));
        std::smatch m;
        for (std::string line; std::getline(text, line);)
            if (std::regex_match(line, m, in_replay))
                out.push_back({"tests/replays/" + e.path().filename().string(), m[1]});
    }
    return out;
}

using SceneOrder = test::GameStage;

TEST_F(SceneOrder, ListsEveryMapOnceAndEachListedSceneHasItsMap) {
    const std::vector<std::string> order = scene_order();
    ASSERT_FALSE(order.empty());
    const std::set<std::string> listed(order.begin(), order.end());  // load_manifest refuses a name listed twice
    for (const auto& name : order) {
        EXPECT_TRUE(fs::exists(scene_dir / (name + ".tmj"))) << name << " is listed but " << name << ".tmj is missing";
    }
    for (const auto& e : fs::directory_iterator(scene_dir))
        if (e.path().extension() == ".tmj") {
            EXPECT_TRUE(listed.contains(e.path().stem().string()))
                << e.path().filename().string() << " is not in manifest.json, so no scene plays it";
        }
}

TEST_F(SceneOrder, HoldsEverySceneTheCodeAndTheReplaysName) {
    const std::vector<std::string> order = scene_order();
    const std::set<std::string> listed(order.begin(), order.end());
    const std::vector<Named> named = scenes_named();
    EXPECT_FALSE(named.empty()) << "no scene names found: has the way scenes are named changed?";
    for (const Named& n : named)
        EXPECT_TRUE(listed.contains(n.scene))
            << n.where << " names the scene " << n.scene << ", which manifest.json does not list";
}

// Restarting the game (F11, and "Quit to title" in the pause menu) goes to the first scene.
TEST_F(SceneOrder, BeginsWithTheTitle) {
    ASSERT_GT(rt().scene_count(), 0);
    const rt::SceneData first = game().load_scene(0);
    EXPECT_EQ(first.start_code, game::start_code::title) << first.name << " comes first";
}

} // namespace
