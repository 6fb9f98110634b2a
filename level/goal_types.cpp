// The goal types, one row each. In scene `poziom_`N, with N below the row's highest flag K, a
// goal sets flag N + 1; every goal rewrites the flags 2 to K that are open.
#include <array>

#include "goals.hpp"

namespace game {

namespace {

constexpr std::array rows{
    GoalSettings{.type = "goal", .highest = 4, .exit = GoalExit::scene_named, .scene = "room_poziomy"},
    GoalSettings{.type = "16_25_goal", .highest = 40, .exit = GoalExit::scene_number, .goal = 2},
    GoalSettings{.type = "26_40_goal", .highest = 40, .exit = GoalExit::scene_number, .goal = 3},
    GoalSettings{.type = "controlled_goal", .highest = 175, .exit = GoalExit::next_in_order},
};

} // namespace

std::span<const GoalSettings> goal_rows() { return rows; }

} // namespace game
