#pragma once
// Moving platforms: they shuttle back and forth, turning at anything solid and at the turn
// markers of their own kind, and never stop. All four types are one class reading a settings row
// (platform_types.cpp). The hero rides two of them in its end-step handler, which reads each
// platform's move of the frame from its previous position, so a platform moves only by setting its
// position in its step handler.
#include <string_view>

#include "../core/actor.hpp"

namespace game {

enum class PlatformAxis { horizontal, vertical };

struct PlatformSettings {
    const char* type;    // entity type
    const char* sprite;  // image and collision mask
    double spd;          // pixels per frame
    PlatformAxis axis;   // horizontal ones start to the right, vertical ones downward
    const char* marker;  // the turn marker type of its kind
};

// The row of a platform type; throws std::out_of_range for a type without one.
const PlatformSettings& platform_settings(std::string_view type);

class MovingPlatform : public Actor {
public:
    double spd = 0;
    double xmov = 0;  // step of this frame, pixels; one of the two is always 0
    double ymov = 0;

    void on_create() override;
    void on_step() override;
    void trace(rt::TraceWriter& out) const override;

private:
    rt::TypeId marker_ = rt::no_type;
};

// A turn marker (`platform_zawrot`, `turnaround`): a wall for the platforms of its kind only,
// unseen in play.
class TurnMarker : public Actor {
public:
    void on_create() override;
    bool traced() const override { return false; }
};

} // namespace game
