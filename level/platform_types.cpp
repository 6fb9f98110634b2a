// The moving platform types, one row each.
#include <array>

#include "platforms.hpp"

namespace game {

namespace {

// The size is written out because it cannot be deduced from bare braces: a fifth row needs it
// raised, and a size too large would add an empty row.
constexpr std::array<PlatformSettings, 4> rows{{
    {.type = "horizontal_192", .sprite = "spr_horizontal_192", .spd = 2.5, .axis = PlatformAxis::horizontal,
     .marker = "platform_zawrot"},
    {.type = "vertical_192", .sprite = "spr_vertical_192", .spd = 2, .axis = PlatformAxis::vertical,
     .marker = "platform_zawrot"},
    {.type = "movingp", .sprite = "spr_movingp", .spd = 1, .axis = PlatformAxis::vertical, .marker = "turnaround"},
    {.type = "movingp_horizontal", .sprite = "spr_movingp_horizontal", .spd = 3, .axis = PlatformAxis::horizontal,
     .marker = "turnaround"},
}};

// A platform looks its marker up by type name when it is created, so these names must match the
// marker fields above exactly.
constexpr std::array marker_rows{
    TurnMarkerSettings{.type = "platform_zawrot", .sprite = "spr_platform_zawrot"},  // turns horizontal_192 and vertical_192
    TurnMarkerSettings{.type = "turnaround", .sprite = "spr_turnaround"},            // turns movingp and movingp_horizontal
};

} // namespace

std::span<const PlatformSettings> platform_rows() { return rows; }
std::span<const TurnMarkerSettings> turn_marker_rows() { return marker_rows; }

} // namespace game
