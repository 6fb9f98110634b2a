#include "credits.hpp"

#include <string>

namespace game {

namespace {

// The title theme (snd_muzyka_menu), the level theme (snd_muzyka) and the jump (sfx_jump).
const std::string credits_text =
    "Sunrise by the Bastigo team at Bastigo,\n"
    "Dash by the Bastigo team at Bastigo,\n"
    "Hop by the Bastigo team at Bastigo";

} // namespace

void CreditsText::on_create() {
    font_ = runtime().sprites().find("font_kredyty");
    set_sprite("spr_kredyty_tlo");
    image_speed = 0;
}

void CreditsText::on_draw() {
    draw_self();
    auto& d = runtime().draw();
    if (font_ == rt::no_sprite) return;
    d.set_font(font_);
    d.text(text_x, text_y, credits_text, rt::white);
}

} // namespace game
