#pragma once
// Moving platforms: they shuttle back and forth, turning at anything solid and at the turn
// markers of their own kind, and never stop. All four types are one class reading a settings row
// (platform_types.cpp). The hero rides two of them in its end-step handler, which reads each
// platform's move of the frame from its previous position, so a platform moves only by setting its
// position in its step handler.
#include <span>

#include "../core/actor.hpp"

namespace game {

enum class PlatformAxis { horizontal, vertical };

struct PlatformSettings {
    std::string_view type;    // entity type
    std::string_view sprite;  // image and collision mask
    double spd;          // pixels per frame
    PlatformAxis axis;   // horizontal ones start to the right, vertical ones downward
    std::string_view marker;  // the turn marker type of its kind
};

// Every moving platform type, one row each (platform_types.cpp).
std::span<const PlatformSettings> platform_rows();

class MovingPlatform : public Actor {
public:
    explicit MovingPlatform(const PlatformSettings& row) : settings_(&row) {}

    double spd = 0;
    double xmov = 0;  // step of this frame, pixels; one of the two is always 0
    double ymov = 0;

    void on_create() override;
    void on_step() override;
    void trace(rt::TraceWriter& out) const override;

private:
    const PlatformSettings* settings_;
    rt::TypeId marker_ = rt::no_type;
};

// A turn marker: a wall for the platforms of its kind only, unseen in play.
struct TurnMarkerSettings {
    std::string_view type;
    std::string_view sprite;  // its collision mask; the image shows in the level editor only
};

// Every turn marker type (platform_types.cpp).
std::span<const TurnMarkerSettings> turn_marker_rows();

class TurnMarker : public Actor {
public:
    explicit TurnMarker(const TurnMarkerSettings& row) : settings_(&row) {}
    void on_create() override;
    bool traced() const override { return false; }

private:
    const TurnMarkerSettings* settings_;
};

} // namespace game
