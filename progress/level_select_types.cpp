// The level-select rows: the ranges of the level buttons and every control of the title, the world
// map and the level pages.
#include <array>

#include "level_select.hpp"

namespace game {

namespace {

// The rows meet without gaps or overlaps from 1 to 175, so each level falls in exactly one of
// them. Within a row, the level minus image_offset must stay between 1 and 75, the number images
// that exist: 75 - 0 gives 75, 150 - 75 gives 75, and 175 - 150 gives 25. Moving a boundary
// therefore means checking the offset at both ends of the two rows it separates. Only levels 1 to
// 20 refresh in the step handler; the others do so in begin step.
constexpr std::array ranges{
    LevelButtonRange{.first = 1, .last = 20, .refresh = ImageRefresh::step, .image_offset = 0},
    LevelButtonRange{.first = 21, .last = 75, .refresh = ImageRefresh::begin_step, .image_offset = 0},
    // From level 76 on the number images start again: level 76 shows image 1, level 151 too.
    LevelButtonRange{.first = 76, .last = 150, .refresh = ImageRefresh::begin_step, .image_offset = 75},
    LevelButtonRange{.first = 151, .last = 175, .refresh = ImageRefresh::begin_step, .image_offset = 150},
};

// The rows run in four blocks: the title and the seven worlds, the right arrows to the second
// pages, the left arrows back, and one arrow to the map. A left arrow must name the same scene as
// its world's entry row: worlds_piec_wstaw and left_world5_poziomy_dwa both lead to
// room_world5_poziomy. The names follow no single pattern (room_poziomy_dwa for the first world,
// room_world5_piec_poziomydwa for the fifth), so they are spelled out in full. They are plain
// strings, so the compiler accepts a misspelt scene or sprite.
constexpr std::array controls{
    PageControlSettings{.type = "title_wstaw", .sprite = "spr_title_wstaw", .leads_to = "room_worlds",
                        .role = ControlRole::entry},
    PageControlSettings{.type = "worlds_wstaw", .sprite = "spr_world_green", .leads_to = "room_poziomy",
                        .role = ControlRole::entry},
    PageControlSettings{.type = "worlds_dwa_wstaw", .sprite = "spr_world_sugar", .leads_to = "room_world2_poziomy",
                        .role = ControlRole::entry},
    PageControlSettings{.type = "worlds_trzy_wstaw", .sprite = "spr_world_city", .leads_to = "room_world3_poziomy",
                        .role = ControlRole::entry},
    PageControlSettings{.type = "worlds_cztery_wstaw", .sprite = "spr_world_beach",
                        .leads_to = "room_world4_poziomy", .role = ControlRole::entry},
    PageControlSettings{.type = "worlds_piec_wstaw", .sprite = "spr_world_winter", .leads_to = "room_world5_poziomy",
                        .role = ControlRole::entry},
    PageControlSettings{.type = "world_szesc_wstaw", .sprite = "spr_world_cave", .leads_to = "room_world6_poziomy",
                        .role = ControlRole::entry},
    PageControlSettings{.type = "world_siedem_wstaw", .sprite = "spr_world_wildwest",
                        .leads_to = "room_world7_poziomy", .role = ControlRole::entry},

    PageControlSettings{.type = "right_poziomy", .sprite = "spr_arrow_right", .leads_to = "room_poziomy_dwa",
                        .role = ControlRole::arrow},
    PageControlSettings{.type = "right_world2_poziomy", .sprite = "spr_arrow_right",
                        .leads_to = "room_world2_dwa_poziomydwa", .role = ControlRole::arrow},
    PageControlSettings{.type = "right_world3_poziomy", .sprite = "spr_arrow_right",
                        .leads_to = "room_world3_trzy_poziomydwa", .role = ControlRole::arrow},
    PageControlSettings{.type = "right_world4_poziomy", .sprite = "spr_arrow_right",
                        .leads_to = "room_world4_cztery_poziomydwa", .role = ControlRole::arrow},
    PageControlSettings{.type = "right_world5_poziomy", .sprite = "spr_arrow_right",
                        .leads_to = "room_world5_piec_poziomydwa", .role = ControlRole::arrow},
    PageControlSettings{.type = "right_world6_poziomy", .sprite = "spr_arrow_right",
                        .leads_to = "room_world6_szesc_poziomydwa", .role = ControlRole::arrow},
    PageControlSettings{.type = "right_world7_poziomy", .sprite = "spr_arrow_right",
                        .leads_to = "room_world7_siedem_poziomydwa", .role = ControlRole::arrow},

    PageControlSettings{.type = "left_poziomy_dwa", .sprite = "spr_arrow_left", .leads_to = "room_poziomy",
                        .role = ControlRole::arrow},
    PageControlSettings{.type = "left_world2_poziomy_dwa", .sprite = "spr_arrow_left",
                        .leads_to = "room_world2_poziomy", .role = ControlRole::arrow},
    PageControlSettings{.type = "left_world3_poziomy_dwa", .sprite = "spr_arrow_left",
                        .leads_to = "room_world3_poziomy", .role = ControlRole::arrow},
    PageControlSettings{.type = "left_world4_poziomy_dwa", .sprite = "spr_arrow_left",
                        .leads_to = "room_world4_poziomy", .role = ControlRole::arrow},
    PageControlSettings{.type = "left_world5_poziomy_dwa", .sprite = "spr_arrow_left",
                        .leads_to = "room_world5_poziomy", .role = ControlRole::arrow},
    PageControlSettings{.type = "left_world6_poziomy_dwa", .sprite = "spr_arrow_left",
                        .leads_to = "room_world6_poziomy", .role = ControlRole::arrow},
    PageControlSettings{.type = "left_world7_poziomy_dwa", .sprite = "spr_arrow_left",
                        .leads_to = "room_world7_poziomy", .role = ControlRole::arrow},

    PageControlSettings{.type = "left_poziomy_doworld", .sprite = "spr_arrow_map", .leads_to = "room_worlds",
                        .role = ControlRole::arrow},
};

} // namespace

// The span views the constant array above, which lives as long as the program. A level button can
// therefore keep a pointer to its row; a copy returned from here would leave that pointer
// dangling.
std::span<const LevelButtonRange> level_button_ranges() { return ranges; }
// PageControl stores the address of the row it is constructed with, so these rows too must outlast
// the actors. The span takes its length from the array, so a new row needs no count changed.
std::span<const PageControlSettings> page_control_rows() { return controls; }

} // namespace game
