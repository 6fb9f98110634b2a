// Every numbered level is shipped with the replay the solver found for it
// (tests/replays/levels/poziom_N.replay): played headless with nothing drawn, each must finish its
// level (tools/levels/session.hpp says what finishing is) without the hero dying. One test per
// replay, so ctest plays them side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tools/levels/session.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path replay_dir = fs::path(GAME_SOURCE_DIR) / "tests" / "replays" / "levels";

std::vector<std::string> level_replays() {
    std::vector<std::string> names;
    if (fs::is_directory(replay_dir))
        for (const auto& e : fs::directory_iterator(replay_dir))
            if (e.path().extension() == ".replay") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class LevelReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelReplay, FinishesItsLevelWithoutTheHeroDying) {
    const rt::Replay replay = rt::read_replay((replay_dir / (GetParam() + ".replay")).string());
    EXPECT_EQ(replay.scene, GetParam()) << "a level's replay plays that level";
    EXPECT_EQ(replay.hero, levels::level_hero);
    levels::Session session(GAME_ASSET_DIR, replay.seed);
    const levels::RunWatch run = levels::play_replay(session, replay);
    EXPECT_FALSE(run.died) << "the hero died";
    EXPECT_TRUE(levels::finished(run)) << "the replay ends at x " << run.best_x << " of " << session.end_x()
                                       << " without finishing the level";
}

// A test name takes letters, digits and underscores only.
std::string test_name(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

INSTANTIATE_TEST_SUITE_P(Levels, LevelReplay, ::testing::ValuesIn(level_replays()), test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelReplay);

// Every level in the scene folder has its replay: a level without one was never shown finishable.
TEST(LevelReplays, EveryNumberedLevelHasOne) {
    const fs::path scenes = fs::path(GAME_SOURCE_DIR) / "assets" / "scenes";
    const auto replays = level_replays();
    for (const auto& e : fs::directory_iterator(scenes)) {
        const std::string name = e.path().stem().string();
        if (e.path().extension() == ".tmj" && name.starts_with("poziom_")) {
            EXPECT_TRUE(std::binary_search(replays.begin(), replays.end(), name))
                << name << " has no replay in tests/replays/levels: solve it (level_tool solve)";
        }
    }
}

} // namespace
