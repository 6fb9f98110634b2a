#pragma once
// The screen wipes that hide and show the picture when a level ends or restarts. Both only draw,
// relative to the view, so they stay fixed on screen while the camera moves.
//  - `fadeout` (cover): a black band grows from the view's left edge until the view is black, and
//    stays until the scene changes.
//  - `fadein` (reveal): the view starts black and the band's edge moves right, uncovering the
//    picture, until the edge reaches the view's width; then the wipe removes itself.
#include "../core/actor.hpp"
#include "../core/depth.hpp"

namespace game {

class Wipe : public Actor {
public:
    static constexpr double edge_speed = 45;  // view pixels a frame, at both scales
    static constexpr double overhang = 32;    // the reveal band's fixed side lies this far past the right edge
    static constexpr int edge_step = 32;      // the edge image repeats down the band this often

    double rectstart = 0;  // fixed side of the band, view pixels from the left edge
    double rectend = 0;    // moving side (the edge)
    double spd = edge_speed;

    Wipe() { depth = depth::wipe; }
    void on_draw() override;
    void trace(rt::TraceWriter& out) const override;

protected:
    virtual bool reveals() const = 0;
};

class CoverWipe : public Wipe {
protected:
    bool reveals() const override { return false; }
};

class RevealWipe : public Wipe {
public:
    void on_create() override;

protected:
    bool reveals() const override { return true; }
};

} // namespace game
