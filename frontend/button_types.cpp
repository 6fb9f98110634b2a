// The front end's buttons, one row each.
#include <array>

#include "buttons.hpp"

namespace game {

namespace {

constexpr std::array scene_buttons{
    SceneButtonSettings{.type = "kredyty", .sprite = "spr_kredyty", .scene = "room_kredyty"},
    SceneButtonSettings{.type = "kredyty_strzalka", .sprite = "spr_kredyty_strzalka", .scene = "title"},
};

// Each address is a pointer to a Settings member, so a row names a field, and the text is read
// from the settings only when the button is tapped.
constexpr std::array page_buttons{
    PageButtonSettings{.type = "link", .sprite = "spr_link", .address = &Settings::store_url_1},
    PageButtonSettings{.type = "link_dwa", .sprite = "spr_link_dwa", .address = &Settings::store_url_2},
    PageButtonSettings{.type = "privacy_policy", .sprite = "spr_privacy_policy", .address = &Settings::privacy_url},
};

} // namespace

// The arrays have static storage, so a button can keep a pointer to its row for its whole life.
std::span<const SceneButtonSettings> scene_button_rows() { return scene_buttons; }
std::span<const PageButtonSettings> page_button_rows() { return page_buttons; }

} // namespace game
