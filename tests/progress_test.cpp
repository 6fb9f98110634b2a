// The unlock flags and their save file: the defaults and the load at the start, the unlock and
// save of every goal type over the real file, each case's file as it stands afterwards, and a
// whole run through a level's goal and a restart of the game on the real file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/game.hpp"
#include "level/goals.hpp"
#include "progress/level_select.hpp"
#include "progress/progress_store.hpp"
#include "runtime/replay.hpp"
#include "runtime/sdl/platforms.hpp"
#include "runtime/services.hpp"

namespace {

namespace fs = std::filesystem;
using Keys = std::map<std::string, std::string>;  // "LevelScore" as the file holds it

// The keys of section "LevelScore" as they stand in the file's text.
Keys file_keys(const fs::path& file) {
    Keys keys;
    std::ifstream in(file);
    std::string line;
    bool in_section = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            in_section = line == "[LevelScore]";
            continue;
        }
        const auto eq = line.find('=');
        if (!in_section || eq == std::string::npos) continue;
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        };
        keys[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return keys;
}

std::set<int> open_levels(const game::GameState& gs) {
    std::set<int> open;
    for (int n = 1; n <= game::level_count; ++n)
        if (gs.unlocked[static_cast<size_t>(n)] == 1) open.insert(n);
    return open;
}

struct SaveFile : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("progress_test_" + std::to_string(::getpid()));
    fs::path file = dir / game::save::file;
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(SaveFile, TheStartAndEveryGoalKeepTheFileAsTheRulesSay) {
    struct Case {
        const char* name;
        const char* stored;            // the file before the game starts; nullptr: no file
        std::set<int> opened_since;    // flags set to 1 after the load, by goals of this session
        const char* scene;             // where a goal is reached; nullptr: none is
        int highest;                   // that goal's K
        Keys file_after;
        std::set<int> open_after;
    };
    const Case cases[] = {
        {"the first goal of a new player", nullptr, {}, "poziom_1", 4, {{"Poziom2", "1"}}, {1, 2}},
        {"each flag from its own key", "[LevelScore]\nPoziom6 = 1\n", {}, nullptr, 0, {{"Poziom6", "1"}}, {1, 6}},
        {"Poziom1 is no flag", "[LevelScore]\nPoziom1 = 0\nPoziom3 = 1\n", {}, nullptr, 0,
         {{"Poziom1", "0"}, {"Poziom3", "1"}}, {1, 3}},
        {"another section is no progress", "[Other]\nPoziom4 = 1\n", {}, nullptr, 0, {}, {1}},
        {"a 2 is neither rewritten nor cleared", "[LevelScore]\nPoziom2 = 1\nPoziom9 = 2\n", {}, "poziom_2", 175,
         {{"Poziom2", "1"}, {"Poziom3", "1"}, {"Poziom9", "2"}}, {1, 2, 3}},
        {"until level 8's goal sets 9", "[LevelScore]\nPoziom9 = 2\n", {}, "poziom_8", 175, {{"Poziom9", "1"}}, {1, 9}},
        {"the end of a range unlocks nothing and rewrites only the range",
         "[LevelScore]\nPoziom2 = 1\nPoziom41 = 1\nPoziom120 = 3\n", {35, 50}, "poziom_40", 40,
         {{"Poziom2", "1"}, {"Poziom35", "1"}, {"Poziom41", "1"}, {"Poziom120", "3"}}, {1, 2, 35, 41, 50}},
        {"the 40 ranges reach level 40", nullptr, {}, "poziom_39", 40, {{"Poziom40", "1"}}, {1, 40}},
        {"the first range ends at 4", nullptr, {}, "poziom_4", 4, {}, {1}},
        {"the last level but one opens the last", nullptr, {}, "poziom_174", 175, {{"Poziom175", "1"}}, {1, 175}},
        {"the last level opens nothing", nullptr, {}, "poziom_175", 175, {}, {1}},
        {"a level of the keyboard menu opens nothing", "[LevelScore]\nPoziom5 = 1\n", {}, "Level1_1", 175,
         {{"Poziom5", "1"}}, {1, 5}},
        {"no scene is level 0 or 07", nullptr, {}, "poziom_07", 175, {}, {1}},
        {"a damaged value reads as locked", "[LevelScore]\nPoziom2 = yes\nPoziom3 = 1\n", {}, nullptr, 0,
         {{"Poziom2", "yes"}, {"Poziom3", "1"}}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        if (c.stored) std::ofstream(file) << c.stored;
        rt::IniStorage storage(dir.string());
        game::GameState gs;
        gs.unlocked[1] = 0;
        gs.unlocked[100] = 1;  // whatever the last run of this process left
        game::reset_unlocks(gs);
        game::load_unlocks(gs, storage);
        for (int n : c.opened_since) gs.unlocked[static_cast<size_t>(n)] = 1;
        if (c.scene) {
            EXPECT_TRUE(game::unlock_and_save(gs, storage, c.scene, c.highest));
        }
        EXPECT_EQ(file_keys(file), c.file_after);
        EXPECT_EQ(open_levels(gs), c.open_after);
        // What the file holds now is what the next start of the game finds.
        game::GameState next;
        game::reset_unlocks(next);
        game::load_unlocks(next, storage);
        std::set<int> kept = c.open_after;
        for (int n : c.opened_since)
            if (n > c.highest) kept.erase(n);  // outside the goal's range: never written
        EXPECT_EQ(open_levels(next), kept);
    }
}

// The replay finishes Level1_1 through its goal, with a save file from earlier play in the
// per-user folder; the game then restarts and finds every unlock where it was.
TEST_F(SaveFile, AFinishedLevelAndARestartOfTheGameKeepTheUnlocks) {
    std::ofstream(file) << "[LevelScore]\nPoziom2 = 1\nPoziom9 = 2\n";
    const rt::Replay r = rt::read_replay(std::string(GAME_SOURCE_DIR) + "/tests/replays/progress/level1_1_goal.replay");
    rt::sdl::HeadlessOptions o;
    o.window_width = r.window_width;
    o.window_height = r.window_height;
    o.storage_folder = dir.string();
    rt::sdl::HeadlessPlatform platform(o);
    platform.set_drawing(false);
    game::Game g(platform, GAME_ASSET_DIR, r.seed);
    g.state().player = r.hero;
    g.start(r.scene);
    rt::Runtime& rt = g.runtime();
    bool reached_goal = false;
    for (rt::ReplayPlayer play(r); !play.done();) {
        platform.next_input = play.next();
        rt.frame(platform.next_input);
        if (rt.scene_name() == "Level1_1" && rt.first("player")) {
            const auto* goal = rt.first("controlled_goal");
            reached_goal = reached_goal || (goal && static_cast<const game::Goal*>(goal)->activated == 1);
        }
    }
    EXPECT_TRUE(reached_goal);
    // The goal led to the world map and the tap on world 1 to its first page.
    EXPECT_EQ(rt.scene_name(), "room_poziomy");
    EXPECT_EQ(file_keys(file), (Keys{{"Poziom2", "1"}, {"Poziom9", "2"}}));

    rt.restart_game();
    rt.frame({});
    EXPECT_EQ(rt.scene_name(), "title");
    EXPECT_EQ(open_levels(g.state()), (std::set<int>{1, 2}));
    EXPECT_EQ(g.state().unlocked[9], 2);
    // And the page shows it: from the title's start control through the map to world 1.
    auto tap = [&](const char* type) {
        const rt::IRect b = rt.first(type)->bbox();
        rt::RawInput in;
        in.pointers.push_back({0, static_cast<int>(b.left + b.right), static_cast<int>(b.top + b.bottom)});
        rt.frame(in);
        rt.frame({});
    };
    tap("title_wstaw");
    tap("worlds_wstaw");
    ASSERT_EQ(rt.scene_name(), "room_poziomy");
    for (const auto& [level, image] : {std::pair{2, "spr_two_level2"}, {3, "spr_locked"}, {9, "spr_locked"}})
        for (rt::Entity* e : rt.all(rt.types().id("level_button")))
            if (static_cast<game::LevelButton*>(e)->level == level) {
                EXPECT_EQ(rt.sprites().get(e->sprite()).name, image) << "level " << level;
            }
}

} // namespace
