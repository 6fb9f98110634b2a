#include "platforms.hpp"

#include "../runtime/trace.hpp"

namespace game {

void MovingPlatform::on_create() {
    const PlatformSettings& s = *settings_;
    set_sprite(s.sprite);
    marker_ = runtime().types().id(s.marker);
    spd = s.spd;
    xmov = s.axis == PlatformAxis::horizontal ? spd : 0;
    ymov = s.axis == PlatformAxis::vertical ? spd : 0;
}

void MovingPlatform::on_step() {
    // Each test sees the step as the one before left it, so a platform turns in the frame its next
    // position would meet a wall and moves a full step away in that same frame.
    const rt::TypeId solid = ids().solid;
    if (overlaps_at(x + xmov, y, solid)) xmov = -xmov;
    if (overlaps_at(x, y + ymov, solid)) ymov = -ymov;
    if (overlaps_at(x + xmov, y, marker_)) xmov = -xmov;
    if (overlaps_at(x, y + ymov, marker_)) ymov = -ymov;
    x += xmov;
    y += ymov;
}

void MovingPlatform::trace(rt::TraceWriter& out) const {
    out.field("xmov", xmov);
    out.field("ymov", ymov);
}

void TurnMarker::on_create() {
    set_sprite(settings_->sprite);
    visible = false;
}

} // namespace game
