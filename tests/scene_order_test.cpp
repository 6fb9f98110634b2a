// The scene order of the manifest and the ways between the scenes, read from the scene files:
// where the goals lead exists, every level a button names is in the manifest's plan, and no hero
// of the small scale ever reaches a level built for the large one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "level/goals.hpp"
#include "progress/level_select.hpp"

namespace {

using nlohmann::json;

json read(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in);
}

struct Object {
    std::string type;
    int level = 0;  // level buttons
};

struct Scene {
    std::string start_code;
    std::vector<Object> objects;
};

// Every scene of the manifest and its plan; the planned levels are the high-resolution levels
// they will be, holding nothing yet.
struct SceneGraph {
    json manifest = read(std::string(GAME_SOURCE_DIR) + "/assets/scenes/manifest.json");
    std::vector<std::string> order;  // the scenes that exist, then the plan
    std::vector<std::string> outside;
    std::map<std::string, Scene> scenes;

    SceneGraph() {
        for (const auto& n : manifest["outside_order"]) outside.push_back(n);
        for (const auto& n : manifest["scenes"]) {
            const std::string name = n;
            const json map = read(std::string(GAME_SOURCE_DIR) + "/assets/scenes/" + name + ".tmj");
            Scene s;
            for (const auto& p : map.value("properties", json::array()))
                if (p["name"] == "start_code") s.start_code = p["value"];
            for (const auto& layer : map["layers"])
                for (const auto& o : layer.value("objects", json::array())) {
                    Object obj{o["type"], 0};
                    for (const auto& p : o.value("properties", json::array()))
                        if (p["name"] == "level") obj.level = p["value"];
                    s.objects.push_back(obj);
                }
            scenes[name] = s;
            if (std::find(outside.begin(), outside.end(), name) == outside.end()) order.push_back(name);
        }
        for (const auto& n : manifest["plan"]) {
            order.push_back(n);
            scenes[n] = Scene{"level_hd", {}};
        }
    }
    bool has(const std::string& name) const { return scenes.contains(name); }
    int number(const std::string& name) const {
        return static_cast<int>(std::find(order.begin(), order.end(), name) - order.begin());
    }
    static const game::GoalSettings* goal(const std::string& type) {
        for (const auto& g : game::goal_rows())
            if (g.type == type) return &g;
        return nullptr;
    }
    static const game::PageControlSettings* control(const std::string& type) {
        for (const auto& c : game::page_control_rows())
            if (c.type == type) return &c;
        return nullptr;
    }
    // Where a goal of this type leads from the scene.
    std::string goal_leads(const game::GoalSettings& g, const std::string& from) const {
        switch (g.exit) {
        case game::GoalExit::scene_named:
            return std::string(g.scene);
        case game::GoalExit::scene_number:
            return static_cast<size_t>(g.goal) < order.size() ? order[static_cast<size_t>(g.goal)] : "";
        case game::GoalExit::next_in_order:
            break;
        }
        const size_t n = static_cast<size_t>(number(from)) + 1;
        return n < order.size() ? order[n] : std::string(game::Goal::ending_scene);
    }
};

TEST(SceneGraph, TheGoalsLeadToScenesThatExistAndTheButtonsToPlannedLevels) {
    const SceneGraph g;
    // The plan comes after the scenes of today, so the numbers the goals use never move, and the
    // scenes outside the order come last.
    const json& listed = g.manifest["scenes"];
    for (const auto& n : g.manifest["plan"])
        EXPECT_EQ(std::find(listed.begin(), listed.end(), n), listed.end()) << n << " is made: it moves from the plan to the scenes";
    bool past_order = false;
    for (const auto& n : g.manifest["scenes"]) {
        const bool outside = std::find(g.outside.begin(), g.outside.end(), n) != g.outside.end();
        EXPECT_FALSE(past_order && !outside) << n << " follows a scene outside the order";
        past_order = past_order || outside;
    }
    for (const auto& name : g.order) {
        for (const auto& o : g.scenes.at(name).objects) {
            if (const auto* goal = SceneGraph::goal(o.type)) {
                const std::string to = g.goal_leads(*goal, name);
                EXPECT_TRUE(g.has(to) && g.number(to) < static_cast<int>(g.manifest["scenes"].size()))
                    << o.type << " in " << name << " leads to " << to;
            }
            if (o.type == "level_button") {
                EXPECT_TRUE(g.has("poziom_" + std::to_string(o.level))) << name << ": level " << o.level;
            }
            if (const auto* c = SceneGraph::control(o.type)) {
                EXPECT_TRUE(g.has(std::string(c->leads_to))) << o.type;
            }
        }
    }
    for (const auto& row : game::goal_rows()) {
        SCOPED_TRACE(std::string(row.type));
        const std::string to = g.goal_leads(row, "poziom_1");
        EXPECT_TRUE(g.has(to)) << to;
    }
}

TEST(SceneGraph, EveryLevelHasOneButtonOnItsOwnWorldsPages) {
    const SceneGraph g;
    const std::string first_pages[] = {"room_poziomy", "room_world2_poziomy", "room_world3_poziomy", "room_world4_poziomy",
                                       "room_world5_poziomy", "room_world6_poziomy", "room_world7_poziomy"};
    std::map<int, std::vector<std::string>> pages_of;
    for (const auto& [name, s] : g.scenes)
        for (const auto& o : s.objects)
            if (o.type == "level_button") pages_of[o.level].push_back(name);
    for (int n = 1; n <= game::level_count; ++n) {
        ASSERT_EQ(pages_of[n].size(), 1u) << "level " << n;
        const std::string& page = pages_of[n].front();
        const std::string& first = first_pages[(n - 1) / 25];
        // A world's two pages: its first page, and the one its forward arrow leads to.
        std::string second;
        for (const auto& o : g.scenes.at(first).objects)
            if (const auto* c = SceneGraph::control(o.type); c && c->role == game::ControlRole::arrow &&
                                                             std::string(c->leads_to) != "room_worlds")
                second = c->leads_to;
        EXPECT_TRUE(page == first || page == second) << "level " << n << " stands on " << page;
    }
}

// Walks every way between the scenes with the hero scale that arrives there: the keyboard menu
// starts small heroes on the scene after the title and large ones on hd_level; a scene holding
// an entry control chooses hero 6.
TEST(SceneGraph, NoSmallHeroEverReachesALevelOfTheLargeScale) {
    const SceneGraph g;
    std::set<std::pair<std::string, bool>> seen;  // scene, small hero
    std::vector<std::pair<std::string, bool>> todo{{g.order.at(1), true}, {"hd_level", false}, {g.order.at(0), true}};
    while (!todo.empty()) {
        auto [name, small] = todo.back();
        todo.pop_back();
        ASSERT_TRUE(g.has(name)) << name;
        const Scene& s = g.scenes.at(name);
        for (const auto& o : s.objects)
            if (const auto* c = SceneGraph::control(o.type); c && c->role == game::ControlRole::entry) small = false;
        if (!seen.insert({name, small}).second) continue;
        EXPECT_FALSE(small && s.start_code == "level_hd") << "a small hero reaches " << name;
        for (const auto& o : s.objects) {
            if (const auto* goal = SceneGraph::goal(o.type)) todo.push_back({g.goal_leads(*goal, name), small});
            if (const auto* c = SceneGraph::control(o.type)) todo.push_back({std::string(c->leads_to), small});
            if (o.type == "level_button") todo.push_back({"poziom_" + std::to_string(o.level), small});
            // The menu's heroes 1 to 5 and 8 go on to the next scene, heroes 6 and 7 to hd_level.
            if (o.type == "mainmenu") {
                todo.push_back({g.order.at(static_cast<size_t>(g.number(name)) + 1), true});
                todo.push_back({"hd_level", false});
            }
        }
    }
    EXPECT_TRUE(seen.contains({"room_worlds", false}));
}

} // namespace
