/*
 * Runs the level selection pages: level buttons show a lock or a number and open their scene, page
 * controls lead to other scenes, and a highlight lets keyboard and pad do what a tap does. The
 * buttons go by the unlocked flags in the shared game state, read for the picture and again at the
 * tap. The highlight remembers its control by id, moves by comparing positions on the page, and
 * presses by calling the control's on_tap, so every kind of input ends in the same code.
 */
#include "level_select.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "../core/bindings.hpp"
#include "../runtime/runtime.hpp"
#include "../runtime/trace.hpp"

namespace game {

namespace {
constexpr double open = 1, locked = 0;
constexpr std::string_view level_scene_prefix = "poziom_";
constexpr rt::Color highlight_colour{255, 236, 92};
constexpr rt::Color highlight_rim{41, 17, 23};

// Indexed by the number itself, hence the empty entry at 0; the tens table is indexed by k / 10,
// and its first two entries go unused because numbers below 20 take this one.
constexpr std::string_view number_words[] = {
    "",          "one",       "two",     "three",   "four",     "five",    "six",
    "seven",     "eight",     "nine",    "ten",     "eleven",   "twelve",  "thirteen",
    "fourteen",  "fifteen",   "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::string_view tens_words[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy"};
} // namespace

// --- level buttons ---------------------------------------------------------------------------

std::string LevelButton::number_image(int k) {
    // 7 gives spr_seven_level7 and 25 gives spr_twenty_level25. k must lie within 0 to 79, or the
    // lookup runs past a table.
    const std::string_view word = k < 20 ? number_words[k] : tens_words[k / 10];
    return "spr_" + std::string(word) + "_level" + std::to_string(k);
}

void LevelButton::apply_properties(const rt::Properties& p) {
    level = p.number("level");
    const int n = static_cast<int>(level);
    // Keeps the address of the matching entry, so the table must outlive the button. Where ranges
    // overlap, the last match wins.
    for (const auto& r : level_button_ranges())
        if (n >= r.first && n <= r.last) range_ = &r;
    if (!range_) return;  // the loader keeps the number within 1 to 175
    locked_ = runtime().sprites().id("spr_locked");
    number_ = runtime().sprites().id(number_image(n - range_->image_offset));
    scene_ = runtime().scene_number(std::string(level_scene_prefix) + std::to_string(n));
    // The lock goes on first so that the button has an image even if its flag is neither open nor
    // locked, a case refresh_image leaves alone.
    set_sprite(locked_);
    refresh_image();
}

void LevelButton::on_begin_step() {
    if (range_ && range_->refresh == ImageRefresh::begin_step) refresh_image();
}

void LevelButton::on_step() {
    if (range_ && range_->refresh == ImageRefresh::step) refresh_image();
}

void LevelButton::refresh_image() {
    const double flag = gs().unlocked[static_cast<size_t>(level)];
    if (flag == locked) set_sprite(locked_);
    else if (flag == open) set_sprite(number_);
}

void LevelButton::on_tap() {
    // A level that is not made yet has no scene: the tap does nothing, like a locked one.
    if (range_ && gs().unlocked[static_cast<size_t>(level)] == open) runtime().goto_scene(scene_);
}

void LevelButton::trace(rt::TraceWriter& out) const { out.field("level", level); }

// --- world map and page controls ---------------------------------------------------------------

void PageControl::on_create() {
    set_sprite(std::string(settings_->sprite));
    scene_ = runtime().scene_number(std::string(settings_->leads_to));
    if (settings_->role == ControlRole::entry) gs().player = touch_hero;
}

void PageControl::on_tap() {
    switch (settings_->role) {
    case ControlRole::entry:
        // The scene changes only while the touch hero set at creation is still the chosen one; the
        // sound plays either way.
        if (gs().player == touch_hero) runtime().goto_scene(scene_);
        play("sfx_coin");
        break;
    case ControlRole::arrow:
        runtime().goto_scene(scene_);
        break;
    }
}

// --- the keyboard and pad highlight ------------------------------------------------------------

void PageCursor::on_create() {
    depth = -1;  // over the controls
    const int device = runtime().platform().device_class();
    shown = device >= 0 && device <= 4 ? 0 : 1;  // handhelds: only once a key or a pad asks for it
}

// Looked up afresh on each call, so a control that has been destroyed yields null instead of a
// dangling pointer.
rt::Entity* PageCursor::target() const {
    if (rt::Entity* e = runtime().find(target_); e && e->alive()) return e;
    return nullptr;
}

void PageCursor::on_step() {
    ++pulse_;
    rt::Input& in = runtime().input();
    const int pad = pick_pad(in);
    auto pressed = [&](Binding b) { return read_action(in, pad, b, Edge::pressed); };
    // Right beats left, down beats up, and sideways beats vertical, so at most one of dx and dy is
    // nonzero, as move() expects.
    const double dx = pressed(bind::page_right) ? 1 : pressed(bind::page_left) ? -1 : 0;
    const double dy = dx != 0 ? 0 : pressed(bind::page_down) ? 1 : pressed(bind::page_up) ? -1 : 0;
    const bool press = pressed(bind::page_press) || pressed(bind::page_press_enter);
    // Runs before the early return for no input, so the highlight has a control from the start.
    // move() and the tap below use target() unchecked and rely on this.
    if (!target()) {
        // The page's first control, in the order the designer placed them.
        const auto controls = runtime().all(ids().page_control);
        if (controls.empty()) return;
        target_ = controls.front()->id();
    }
    if (dx == 0 && dy == 0 && !press) return;
    if (shown == 0) {
        // The first press on a handheld only shows where the highlight is.
        shown = 1;
        return;
    }
    // Moving comes before pressing: with both in one frame, the newly reached control is the one
    // pressed.
    if (dx != 0 || dy != 0) move(dx, dy);
    if (press) {
        take_action(in, pad, bind::page_press);
        take_action(in, pad, bind::page_press_enter);
        target()->on_tap();
    }
}

void PageCursor::move(double dx, double dy) {
    const rt::Entity* from = target();
    const rt::IRect a = from->bbox();
    const double ax = (a.left + a.right) / 2.0, ay = (a.top + a.bottom) / 2.0;
    double best = std::numeric_limits<double>::infinity();
    for (rt::Entity* e : runtime().all(ids().page_control)) {
        if (e == from) continue;
        const rt::IRect b = e->bbox();
        const double ox = (b.left + b.right) / 2.0 - ax, oy = (b.top + b.bottom) / 2.0 - ay;
        // Splits the offset between centres into distance along the move and distance to its side.
        // Moving right, a control at (100, 40) gives 100 and 40 and qualifies; one at (30, 80)
        // gives 30 and 80 and is skipped, as 80 exceeds 60.
        const double along = ox * dx + oy * dy;
        const double across = std::abs(ox * dy - oy * dx);
        if (along <= 0 || across > 2 * along) continue;  // not in that direction
        const double score = along + across_weight * across;
        // The lowest score wins, and a tie keeps the control met first. If nothing qualifies,
        // target_ stays as it was.
        if (score < best) {
            best = score;
            target_ = e->id();
        }
    }
}

void PageCursor::on_draw() {
    const rt::Entity* t = target();
    if (shown == 0 || !t) return;
    // The frame breathes out by a pixel and back, so the eye finds it.
    const double margin = frame_margin + (std::fmod(pulse_, pulse_frames) < pulse_frames / 2 ? 1 : 0);
    const rt::IRect b = t->bbox();
    const double l = b.left - margin, r = b.right + margin, top = b.top - margin, bottom = b.bottom + margin;
    auto& d = runtime().draw();
    // A dark rim around the bright frame, so it reads over sky and snow alike.
    auto frame = [&](double inset, double width, rt::Color c) {
        const double fl = l + inset, fr = r - inset, ft = top + inset, fb = bottom - inset;
        d.rect(fl, ft, fr, ft + width, c);
        d.rect(fl, fb - width, fr, fb, c);
        d.rect(fl, ft, fl + width, fb, c);
        d.rect(fr - width, ft, fr, fb, c);
    };
    // Drawn first, since the bright frame must cover its middle. With a frame_width of 3, the rim
    // spans -1 to 4 and the bright band 0 to 3, leaving one dark pixel on either side.
    frame(-1, frame_width + 2, highlight_rim);
    frame(0, frame_width, highlight_colour);
}

void PageCursor::trace(rt::TraceWriter& out) const {
    out.field("shown", shown);
    const rt::Entity* t = target();
    out.field("target", t ? static_cast<double>(t->id()) : 0.0);
}

} // namespace game
