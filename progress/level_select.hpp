#pragma once
// The touch front end: the title's start control, the world map's seven world controls, the two
// level pages of each world with their arrows, and the 175 level buttons, each locked or open by
// its unlock flag. Beside them, for desktop players, a highlight that the arrows or the d-pad walk
// over a page's controls and that space, enter or face button 1 presses like a tap.
#include <span>
#include <string>
#include <string_view>

#include "../core/actor.hpp"

namespace game {

// --- level buttons ---------------------------------------------------------------------------

enum class ImageRefresh { step, begin_step };

// The buttons differ by their range of levels: which handler refreshes the image, and which of
// the 75 number images an open button shows.
struct LevelButtonRange {
    int first, last;       // levels of the range
    ImageRefresh refresh;  // the handler that sets the image every frame
    int image_offset;      // an open button N shows number image N - image_offset
};

// `level_button`: stands for level N (its `level` property), shows `spr_locked` while flag N is 0
// and its number image while it is 1 (any other value leaves the image as it was), and starts the
// level scene `poziom_`N on a tap when the flag is 1. A locked button ignores taps silently.
class LevelButton : public Actor {
public:
    static constexpr int number_images = 75;

    double level = 0;

    void apply_properties(const rt::Properties& p) override;
    void on_begin_step() override;
    void on_step() override;
    void on_tap() override;
    void trace(rt::TraceWriter& out) const override;

    // The name of number image k (1 to 75): `spr_one_level1` ... `spr_seventy_level75`.
    static std::string number_image(int k);

private:
    void refresh_image();

    const LevelButtonRange* range_ = nullptr;
    rt::SpriteId locked_ = rt::no_sprite, number_ = rt::no_sprite;
    int scene_ = -1;  // the level's scene, or -1 while it does not exist
};

// Every range, one row each (level_select_types.cpp).
std::span<const LevelButtonRange> level_button_ranges();

// --- world map and page controls ---------------------------------------------------------------

enum class ControlRole {
    entry,  // selects hero 6 when created; a tap leads on only while hero 6 is chosen, with sfx_coin
    arrow,  // a tap leads on, silently
};

struct PageControlSettings {
    std::string_view type;      // entity type name
    std::string_view sprite;    // image and tap area
    std::string_view leads_to;  // the scene a tap goes to
    ControlRole role;
};

class PageControl : public Actor {
public:
    explicit PageControl(const PageControlSettings& row) : settings_(&row) {}

    static constexpr double touch_hero = 6;  // the touch front end always plays the large hero

    void on_create() override;
    void on_tap() override;

    const PageControlSettings& settings() const { return *settings_; }

private:
    const PageControlSettings* settings_;
    int scene_ = -1;
};

// Every control type, one row each (level_select_types.cpp).
std::span<const PageControlSettings> page_control_rows();

// --- the keyboard and pad highlight ------------------------------------------------------------

// `page_cursor`: one per page. The arrows or the d-pad move it to the nearest control in that
// direction; space, enter or face button 1 press the control under it exactly as a tap does. On a
// desktop it shows from the start, on phones and tablets once a key or pad button moves it.
class PageCursor : public Actor {
public:
    static constexpr double frame_margin = 3;  // pixels between a control and its frame
    static constexpr double frame_width = 2;
    static constexpr double across_weight = 2;  // sideways distance counts double when moving
    static constexpr double pulse_frames = 40;

    double shown = 0;  // 1 while the highlight is drawn

    void on_create() override;
    void on_step() override;
    void on_draw() override;
    void trace(rt::TraceWriter& out) const override;

    // The control under the highlight, or nullptr before the page has any.
    rt::Entity* target() const;

private:
    void move(double dx, double dy);

    rt::EntityId target_ = 0;
    double pulse_ = 0;
};

} // namespace game
