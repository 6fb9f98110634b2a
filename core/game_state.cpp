/*
 * Writes the game-wide record to a trace, one named field after another, without changing it.
 */
#include "game_state.hpp"

#include "../runtime/trace.hpp"

namespace game {

// Slot 0 of unlocked is skipped, so the array's first entry is level 1.
void GameState::trace(rt::TraceWriter& out) const {
    out.field("player", player);
    out.field("hdgraphics", hdgraphics);
    out.field("apples", apples);
    out.field("coins", coins);
    out.field("gamepad", gamepad);
    out.field("sounds", sounds);
    out.field("score", score);
    out.field("lives", lives);
    out.begin_array("unlocked");
    for (int n = 1; n <= level_count; ++n) out.field({}, unlocked[static_cast<size_t>(n)]);
    out.end_array();
}

} // namespace game
