// The level goals on the real game, in rooms made in code: the touch handled once and in its
// order, the frozen hero, the controller gone, the unlock, the wipe once the flag is up, and the
// change of scene 90 frames after the touch to where each type leads, whatever the hero does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "fixture.hpp"
#include "game_stage.hpp"
#include "heroes/player.hpp"
#include "level/goals.hpp"
#include "progress/progress_store.hpp"

namespace {

constexpr int room_width = 2000;
constexpr double start_x = 300;

enum class Place { amid_levels, last_of_order, before_the_gallery };

struct GoalStage : test::GameStage {

    rt::SceneData menu(const std::string& name) {
        rt::SceneData s = test::room_data(rt(), 400, 240, false, false, 0);
        s.name = name;
        s.start_code.clear();
        return s;
    }
    // A level as a level file makes it: ground, the controller, the hero's start and, when asked,
    // a goal right where the hero starts.
    rt::SceneData level(const std::string& name, const std::string& goal = {}) {
        rt::SceneData s = test::room_data(rt(), room_width, room_height, true, true, ground_y);
        s.name = name;
        test::World::place(s, type("control"), 8, 8);
        test::World::place(s, type("setplayer"), start_x, ground_y);
        if (!goal.empty()) test::World::place(s, type(goal), start_x, ground_y);
        return s;
    }
    // Scenes 0 to 3 stand first, so that the numbered goals have somewhere to go.
    void start(const std::string& scene, const std::string& goal, Place place) {
        std::vector<rt::SceneData> s{menu("first"), menu("second"), menu("scene_two"), menu("scene_three")};
        if (place != Place::amid_levels) s.insert(s.end(), {menu("room_poziomy"), menu("room_worlds")});
        s.push_back(level(scene, goal));
        if (place == Place::amid_levels)
            s.insert(s.end(), {level("next_level"), menu("room_poziomy"), menu("room_worlds")});
        if (place == Place::before_the_gallery) s.push_back(level("enemy_gallery"));
        rt().set_scenes(s);
        state().player = 1;
        game::reset_unlocks(state());
        rt().start(rt().scene_number(scene));
        rt().input().begin_frame({});
    }
    game::Player* hero() { return static_cast<game::Player*>(rt().first("player")); }
    game::Goal* goal() { return static_cast<game::Goal*>(rt().first(goal_type)); }
    std::string goal_type;
};

TEST_F(GoalStage, TheTouchEndsTheLevelAndLeavesNinetyFramesLater) {
    struct Case {
        const char* name;
        const char* type;
        const char* scene;
        Place place;
        bool hero_dies;        // it falls out of the level right after the touch
        const char* leads_to;
        int unlocked;          // the flag the goal set, or 0
        bool advert;
    };
    const Case cases[] = {
        {"the first levels go back to their page", "goal", "poziom_1", Place::amid_levels, false, "room_poziomy", 2, false},
        {"the first range ends at 4", "goal", "poziom_4", Place::amid_levels, false, "room_poziomy", 0, false},
        {"scene number 2", "16_25_goal", "poziom_16", Place::amid_levels, false, "scene_two", 17, false},
        {"scene number 3", "26_40_goal", "poziom_39", Place::amid_levels, false, "scene_three", 40, false},
        {"the next scene in order, then an advert", "controlled_goal", "poziom_5", Place::amid_levels, false,
         "next_level", 6, true},
        {"a death after the touch changes nothing", "controlled_goal", "poziom_5", Place::amid_levels, true,
         "next_level", 6, true},
        {"the last scene of the order leads to the map", "controlled_goal", "poziom_175", Place::last_of_order, false,
         "room_worlds", 0, true},
        {"the gallery after the order is never next", "controlled_goal", "poziom_174", Place::before_the_gallery, true,
         "room_worlds", 175, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        goal_type = c.type;
        start(c.scene, c.type, c.place);
        state().score = 500;
        state().coins = 12;
        state().lives = 1;
        const auto before = state().unlocked;
        const size_t adverts = platform().ads_.calls().size();

        rt().frame({});  // the hero stands on the goal from the first frame
        ASSERT_NE(goal(), nullptr);
        EXPECT_EQ(goal()->activated, 1);
        EXPECT_EQ(goal()->image_speed, game::Goal::raise_speed);
        EXPECT_EQ(hero()->stopcontrol, 1);
        EXPECT_EQ(rt().count("control"), 0);
        for (int n = 1; n <= game::level_count; ++n)
            EXPECT_EQ(state().unlocked[static_cast<size_t>(n)], n == c.unlocked ? 1 : before[static_cast<size_t>(n)])
                << "level " << n;
        if (c.hero_dies) hero()->y = room_height + 200;

        // The hero stays on the goal, or dies: the leave stays 90 frames after the first touch.
        int frames = 1;
        bool wiped_with_flag_up = false;
        while (rt().scene_name() == c.scene && frames < 300) {
            rt().frame({});
            ++frames;
            if (rt().scene_name() == c.scene && rt().count("fadeout") == 1 && goal()->image_index == game::Goal::raised_frame &&
                goal()->image_speed == 0)
                wiped_with_flag_up = true;
        }
        EXPECT_EQ(frames, 1 + game::Goal::leave_frames);
        EXPECT_TRUE(wiped_with_flag_up);
        EXPECT_EQ(rt().scene_name(), c.leads_to);
        const auto& calls = platform().ads_.calls();
        // A death asks for its own advert 60 frames after it, before the goal leaves.
        EXPECT_EQ(std::count(calls.begin() + static_cast<long>(adverts), calls.end(), "interstitial 117"),
                  (c.advert ? 1 : 0) + (c.hero_dies ? 1 : 0));

        if (rt().first("control")) {
            // A level entered from a goal starts afresh.
            EXPECT_EQ(state().score, 0);
            EXPECT_EQ(state().coins, 0);
            EXPECT_EQ(state().lives, 3);
        }
        // Long after the hero's own restart would have come, the game is still where the goal led.
        for (int i = 0; i < 200; ++i) rt().frame({});
        EXPECT_EQ(rt().scene_name(), c.leads_to);
    }
}

} // namespace
