#include "level_controller.hpp"

#include <algorithm>
#include <cmath>

#include "../runtime/trace.hpp"
#include "../core/bindings.hpp"
#include "../core/depth.hpp"
#include "../core/text.hpp"
#include "../core/touch_keys.hpp"

namespace game {

namespace {

// On-screen keys, in cells of the 400 x 240 touch grid.
constexpr TouchKey touch_keys[] = {
    {rt::key::left, 0, 100, 68, 140},
    {rt::key::right, 68, 100, 100, 140},
    {rt::key::space, 270, 160, 160, 80},
    {rt::key::z, 320, 96, 80, 64},
    {rt::key::enter, 336, 0, 64, 48},
};

// The heads-up display's places in view pixels: shadow at x + 1, y + 1 of the white text.
constexpr double lives_x = 9, score_x = 499, fire_x = 699, coins_x = 999, text_y = 3;
constexpr double coin_icon_x = 930, coin_icon_y = -10;
// The plate behind each text: view pixels around it, and its opacity.
constexpr double plate_margin = 2, plate_alpha = 0.35;
// Below this view width those places would run off the screen (see draw_display).
constexpr double full_display_width = 1040;
constexpr double full_display_reference = 1200;
// On a narrow view the hero's hearts (from view x 200, 32 pixels tall) take the top row's middle,
// so everything but the lives goes one row down, under them.
constexpr double narrow_second_row = 39;

} // namespace

void LevelController::on_create() {
    persistent_on_restart = true;
    depth = depth::controller;
    const auto& sprites = runtime().sprites();
    font_impact_ = sprites.find("font_impact");
    pstart_ = sprites.find("pstart");
    spr_buttons_ = sprites.find("spr_buttons");
    spr_moneta_gora_ = sprites.find("spr_moneta_gora");

    // 1. The touch grid. Its cells divide the view, not the window: the keys lie exactly under
    // the overlay drawn over the view, and the runtime maps touches through the letterbox anew each
    // frame, so they follow every resize and turn of the device.
    const auto& platform = runtime().platform();
    gridwidth = runtime().view().width / 400.0;
    gridheight = runtime().view().height / 240.0;
    // 2. The on-screen keys.
    add_touch_keys(runtime(), touch_keys);
    // 3. The level's counters.
    gs().score = 0;
    gs().coins = 0;
    gs().lives = 3;
    ingame = 0;
    pause = 0;
    fadein = 0;
    gs().apples = 0;
    // 4. The menu.
    set_lists({"Resume", "Quit to title", "Privacy Policy"}, {"Yes", "No"});
    menux = 145;
    menuy = 100;
    wait = 0;
    // 5. The overlay on phones and tablets.
    const int device = platform.device_class();
    touchscreen = device >= 0 && device <= 4 ? 1 : 0;
}

void LevelController::pause_level() {
    runtime().deactivate_all_except(*this);
    pause = 1;
}

void LevelController::resume_level() {
    runtime().reactivate_all();
    pause = 0;
}

void LevelController::on_step() {
    // 1. The pause menu's inputs.
    auto& in = runtime().input();
    const int pad = pick_pad(in);
    const bool up = read_action(in, pad, bind::pause_up, Edge::pressed) ||
                    read_action(in, pad, bind::pause_up_arrow, Edge::pressed);
    const bool down = read_action(in, pad, bind::pause_down, Edge::pressed) ||
                      read_action(in, pad, bind::pause_down_arrow, Edge::pressed);
    const bool choose = read_action(in, pad, bind::pause_choose, Edge::pressed);
    const bool pause_key = read_action(in, pad, bind::pause, Edge::pressed) ||
                           read_action(in, pad, bind::pause_escape, Edge::pressed);

    // 2. No pausing outside a level.
    if (ingame == 0) pause = 0;

    // 3. The pause key. Leaving the game (focus lost) pauses too, silently: nobody is there to hear.
    if (ingame == 1 && pause_key) {
        if (pause == 0) {
            pause_level();
            play("sfx_coin");
        } else {
            resume_level();
            take_action(in, pad, bind::pause);
        }
    } else if (ingame == 1 && pause == 0 && in.raw().focus_lost) {
        pause_level();
    }

    // A restart (F12) while paused keeps the controller paused: keep the restarted level still too,
    // or it would play on unseen behind the pause screen.
    if (pause == 1) runtime().deactivate_all_except(*this);

    // 4. The menu, also in the frame in which the pause began.
    if (pause == 1) {
        for (int beeps = steer(up, down); beeps > 0; --beeps) play("sfx_beep");
        if (choose && submenu == 0 && wait == 0) {
            if (selector == 1) {
                resume_level();
            } else if (selector == 2) {
                show_options();
                play("sfx_coin");
            } else if (selector == 3) {
                runtime().platform().browser().open_url(game().settings().privacy_url);
                play("sfx_coin");
            }
            lock(*this);
            take_action(in, pad, bind::pause_choose);  // the hero must not jump on "Resume"
        }
        // Runs after the main list's choice in the same frame; its lock keeps that press from also
        // answering "Yes".
        if (choose && submenu == 1 && wait == 0) {
            if (selector == 1) {
                runtime().restart_game();
            } else if (selector == 2) {
                show_main();
                play("sfx_coin");
            }
            lock(*this);
            take_action(in, pad, bind::pause_choose);
        }
    }

    // 5. Every 100 coins, a life.
    if (gs().coins >= 100) {
        play("sfx_1up");
        gs().lives += 1;
        gs().coins = 0;
    }

    // 6. A reveal asked for by another entity. When the scene is about to restart (the dead hero
    // asks for both in one frame), the wipe waits for the restarted scene, which it is to uncover.
    if (fadein == 1 && !runtime().scene_change_pending()) {
        runtime().spawn(x, y, ids().fadein);
        fadein = 0;
    }
}

void LevelController::on_timer(int id) { MenuModel::on_timer(id); }

void LevelController::on_key(int key) {
    if (key == bind::restart_scene.key) runtime().restart_scene();
    if (key == bind::restart_game.key) runtime().restart_game();
}

void LevelController::on_draw() {
    if (ingame == 1 && pause == 1) draw_pause_menu();
    draw_display();
    if (touchscreen == 1) {
        // The overlay is drawn for the 400 x 240 touch grid; stretch it over the view like the keys.
        auto& d = runtime().draw();
        const rt::SpriteId overlay = spr_buttons_;
        if (overlay != rt::no_sprite) {
            const auto& sp = runtime().sprites().get(overlay);
            d.sprite_view(overlay, 0, 0, 0,
                          {static_cast<double>(d.view_width()) / sp.frame_width, static_cast<double>(d.view_height()) / sp.frame_height});
        }
    }
}

void LevelController::draw_pause_menu() {
    auto& d = runtime().draw();
    const bool hd = gs().hdgraphics == 1;
    const double ox = hd ? menux * 3 + 80 : menux, oy = hd ? menuy * 3 : menuy;
    const double spacing = hd ? 39 : 13, cursor = hd ? 24 : 8;

    d.rect_view(0, 0, d.view_width(), d.view_height(), rt::black);
    // The pause screen's own font: the display may have left either font in effect.
    if (font_impact_ != rt::no_sprite) d.set_font(font_impact_);
    if (hd) {
        shadowed_text(d, 550, 300, "PAUSE");
    } else {
        shadowed_text(d, 170, 96, "PAUSE");
    }
    const rt::SpriteId font = hd ? font_impact_ : pstart_;
    if (font != rt::no_sprite) d.set_font(font);
    for (int i = 1; i <= static_cast<int>(menusize); ++i) {
        shadowed_text(d, ox + 1, oy + spacing * i + 1, row(i));
    }
    shadowed_text(d, ox - cursor + 1, oy + spacing * selector + 1, ">");
}

// The display's places are made for a view about 1200 pixels wide. A narrower view (the
// low-resolution levels) keeps the same order and proportions: each place is scaled to the view's
// width, nudged right where the text before it would otherwise be overlapped, and the coin icon is
// scaled with it, so every figure stays on screen and legible.
void LevelController::draw_display() {
    auto& d = runtime().draw();
    if (font_impact_ != rt::no_sprite) d.set_font(font_impact_);
    const double w = d.view_width();
    const bool full = w >= full_display_width;
    const double k = full ? 1 : w / full_display_reference;
    if (!full && pstart_ != rt::no_sprite) d.set_font(pstart_);
    const double gap = full ? 0 : 6;

    // A translucent plate behind each text keeps it legible over any sky or terrain.
    const double text_h = d.font() != rt::no_sprite ? runtime().sprites().get(d.font()).frame_height : 0;
    auto text = [&](double at, double row, const std::string& s) {
        d.rect_view(at - plate_margin, row - plate_margin, at + d.text_width(s) + plate_margin + 1,
                    row + text_h + plate_margin + 1, rt::black, plate_alpha);
        shadowed_text(d, at + 1, row + 1, s);
    };
    const double row = full ? text_y : narrow_second_row;
    const std::string& lives = lives_text_(gs().lives);
    const std::string& fire = fire_text_(gs().apples);
    const std::string& score = score_text_(gs().score);
    const std::string& coins = coins_text_(gs().coins);
    const rt::SpriteId icon = spr_moneta_gora_;
    const double icon_w = icon != rt::no_sprite ? runtime().sprites().get(icon).frame_width * k : 0;

    // Where each goes: the fixed places on a full view; on a narrow one, scaled and pushed right
    // past the text before it, left to right.
    double score_at = score_x, fire_at = fire_x, icon_at = coin_icon_x, coins_at = coins_x;
    if (!full) {
        score_at = score_x * k;
        fire_at = std::max(fire_x * k, score_at + d.text_width(score) + gap);
        icon_at = std::max(coin_icon_x * k, fire_at + d.text_width(fire) + gap);
        coins_at = std::max(coins_x * k, icon_at + icon_w);
    }
    text(lives_x * k, text_y, lives);
    text(fire_at, row, fire);
    text(score_at, row, score);
    text(coins_at, row, coins);
    if (icon != rt::no_sprite) d.sprite_view(icon, 0, icon_at, full ? coin_icon_y : row + coin_icon_y * k, {k, k});
}

void LevelController::trace(rt::TraceWriter& out) const {
    out.field("ingame", ingame);
    out.field("pause", pause);
    out.field("fadein", fadein);
    trace_menu(out);
}

} // namespace game
