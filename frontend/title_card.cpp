#include "title_card.hpp"

#include <cmath>

#include "../core/bindings.hpp"
#include "../core/depth.hpp"
#include "../core/text.hpp"

namespace game {

void TitleCard::on_create() {
    // Until the hero menu exists, the first hero plays unless the command line chose another.
    if (gs().player == 0) gs().player = 1;
    // The whole view is the tap target.
    set_mask_rect({-100000, -100000, 100000, 100000});
    depth = depth::title;
}

void TitleCard::on_step() {
    // The title's start code silences everything after the scene's entities are made, so the
    // menu music starts here, in the first frame.
    if (blink_ == 0) play("snd_muzyka_menu", 0, true);
    ++blink_;
    const auto& in = runtime().input();
    const int pad = pick_pad(in);
    if (read_action(in, pad, bind::menu_choose, Edge::pressed) || in.key_pressed(rt::key::enter)) {
        // The next scene is a level of the small scale: the title's touch start control has chosen
        // the large hero for the world map, which must not arrive there.
        if (gs().player == 6 || gs().player == 7) gs().player = 1;
        runtime().next_scene();
    }
}

void TitleCard::on_draw() {
    auto& d = runtime().draw();
    const rt::SpriteId font = runtime().sprites().find("font_impact");
    if (font == rt::no_sprite) return;
    d.set_font(font);
    const std::string title = "BASTIGO";
    shadowed_text(d, (d.view_width() - d.text_width(title)) / 2.0, d.view_height() * 0.3, title);
    if (std::fmod(blink_, 60) < 40) {
        const std::string hint = "press space or tap to play";
        shadowed_text(d, (d.view_width() - d.text_width(hint)) / 2.0, d.view_height() * 0.62, hint);
    }
}

} // namespace game
