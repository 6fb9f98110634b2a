// The moving platform types, one row each.
#include <array>
#include <stdexcept>
#include <string>

#include "platforms.hpp"

namespace game {

namespace {

constexpr std::array<PlatformSettings, 4> platform_types{{
    {.type = "horizontal_192", .sprite = "spr_horizontal_192", .spd = 2.5, .axis = PlatformAxis::horizontal,
     .marker = "platform_zawrot"},
    {.type = "vertical_192", .sprite = "spr_vertical_192", .spd = 2, .axis = PlatformAxis::vertical,
     .marker = "platform_zawrot"},
    {.type = "movingp", .sprite = "spr_movingp", .spd = 1, .axis = PlatformAxis::vertical, .marker = "turnaround"},
    {.type = "movingp_horizontal", .sprite = "spr_movingp_horizontal", .spd = 3, .axis = PlatformAxis::horizontal,
     .marker = "turnaround"},
}};

} // namespace

const PlatformSettings& platform_settings(std::string_view type) {
    for (const auto& row : platform_types)
        if (type == row.type) return row;
    throw std::out_of_range("no platform settings for the type " + std::string(type));
}

} // namespace game
