#pragma once
// `mainmenu`: the keyboard and gamepad front end. Two rows, "Start" and "End Game"; "Start" opens
// the list of the eight heroes, and choosing one stores its number in `player` and leads to its
// first level: the next scene in scene order, or `hd_level` for the two large heroes. The menu
// draws its own picture and its rows over it, in scene pixels, and a line telling keyboard, pad
// and touch players how to begin. There is no way back from the hero list.
#include "../core/actor.hpp"
#include "../core/menu.hpp"

namespace game {

class MainMenu : public Actor, public MenuModel {
public:
    static constexpr double row_spacing = 13;   // scene pixels from one row to the next
    static constexpr double cursor_offset = 8;  // the cursor's distance left of the rows
    static constexpr double hint_x = 20, hint_y = 86;  // the line on how to begin, scene pixels
    static constexpr double hint_margin = 3, hint_plate_alpha = 0.35;

    double menux = 170, menuy = 120;  // origin of the rows, scene pixels

    void on_create() override;
    void on_step() override;
    void on_timer(int id) override { MenuModel::on_timer(id); }
    void on_draw() override;
    void trace(rt::TraceWriter& out) const override;

private:
    rt::SpriteId pstart_ = rt::no_sprite;
    int hd_level_ = -1;  // the scene of the two large heroes
};

} // namespace game
