#include "main_menu.hpp"

#include <array>
#include <string>

#include "../core/bindings.hpp"
#include "../core/text.hpp"

namespace game {

namespace {

// The hero list: row k is hero k, as `player` numbers them.
struct HeroRow {
    const char* text;
    bool large;  // goes to hd_level instead of the next scene in scene order
};
constexpr std::array<HeroRow, 8> hero_rows{{
    {"BASTIGO", false},
    {"MENDIRO", false},
    {"NES BASTIGO", false},
    {"NES MENDIRO", false},
    {"SLIMY", false},
    {"BASTIGO HD", true},
    {"MENDIRO HD", true},
    {"FALCINO", false},
}};

constexpr const char* large_heroes_scene = "hd_level";
const std::string hint = "keys or pad: arrows, space   touch: tap start";

} // namespace

void MainMenu::on_create() {
    std::vector<std::string> heroes;
    for (const auto& h : hero_rows) heroes.emplace_back(h.text);
    set_lists({"Start", "End Game"}, std::move(heroes));
    lock(*this);  // the press that led here must not choose as well
    gs().player = 1;
    pstart_ = runtime().sprites().find("pstart");
    hd_level_ = runtime().scene_number(large_heroes_scene);
    // The picture has a frame for each list: short behind the first, tall behind the heroes.
    set_sprite("spr_menu");
    image_speed = 0;
}

void MainMenu::on_step() {
    // 1. The pad, and the three inputs
    const auto& in = runtime().input();
    const int pad = pick_pad(in);
    gs().gamepad = pad;
    const bool up = read_action(in, pad, bind::menu_up, Edge::pressed);
    const bool down = read_action(in, pad, bind::menu_down, Edge::pressed);
    const bool choose = read_action(in, pad, bind::menu_choose, Edge::pressed) ||
                        read_action(in, pad, bind::menu_choose_enter, Edge::pressed);

    // 2. The cursor: a beep even where it cannot move
    for (int beeps = steer(up, down); beeps > 0; --beeps) play("sfx_beep");

    // 3. The first list
    if (choose && submenu == 0 && wait == 0) {
        if (selector == 1) {
            show_options();
            play("sfx_coin");
        } else if (selector == 2) {
            runtime().end_game();
        }
        lock(*this);
    }

    // 4. The hero list; the lock set above keeps the press that opened it from choosing here
    if (choose && submenu == 1 && wait == 0) {
        gs().player = selector;
        const HeroRow& hero = hero_rows.at(static_cast<size_t>(selector - 1));
        if (hero.large) runtime().goto_scene(hd_level_);
        else runtime().next_scene();
    }
}

void MainMenu::on_draw() {
    // 1. The picture, in its frame for the list on show
    image_index = submenu;
    draw_self();
    // 2. The font
    auto& d = runtime().draw();
    if (pstart_ == rt::no_sprite) return;
    d.set_font(pstart_);
    // 3. The rows of the list on show, where the scene has them
    for (int i = 1; i <= static_cast<int>(menusize); ++i) shadowed_scene_text(d, menux + 1, menuy + row_spacing * i + 1, row(i));
    // 4. The cursor
    shadowed_scene_text(d, menux - cursor_offset + 1, menuy + row_spacing * selector + 1, ">");
    // 5. How to begin, for keys, pads and touch alike, on a plate that keeps it legible over the sky
    d.rect(hint_x - hint_margin, hint_y - hint_margin, hint_x + d.text_width(hint) + hint_margin,
           hint_y + runtime().sprites().get(pstart_).frame_height + hint_margin, rt::black, hint_plate_alpha);
    shadowed_scene_text(d, hint_x + 1, hint_y + 1, hint);
}

void MainMenu::trace(rt::TraceWriter& out) const { trace_menu(out); }

} // namespace game
