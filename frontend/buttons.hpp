#pragma once
// The buttons of the front end's screens, pressed by a tap (the mouse button or a touch going down
// on them). Scene buttons lead to another screen: `kredyty` to the credits, `kredyty_strzalka`
// back to the title. Page buttons open a web page of the settings in the system's browser and
// stay on their screen: `link` and `link_dwa` the store pages of two other games of ours,
// `privacy_policy` the privacy policy. Each type's art and target are its row in button_types.cpp.
#include <span>
#include <string>
#include <string_view>

#include "../core/actor.hpp"

namespace game {

struct SceneButtonSettings {
    std::string_view type;    // entity type name
    std::string_view sprite;  // image and tap area
    std::string_view scene;   // where a tap leads, without a sound
};

struct PageButtonSettings {
    std::string_view type;
    std::string_view sprite;
    std::string Settings::*address;  // the page, from the settings; the coin plays once it is asked for
};

std::span<const SceneButtonSettings> scene_button_rows();
std::span<const PageButtonSettings> page_button_rows();

class SceneButton : public Actor {
public:
    explicit SceneButton(const SceneButtonSettings& row) : settings_(&row) {}
    void on_create() override;
    void on_tap() override { runtime().goto_scene(scene_); }

private:
    const SceneButtonSettings* settings_;
    int scene_ = -1;
};

class PageButton : public Actor {
public:
    explicit PageButton(const PageButtonSettings& row) : settings_(&row) {}
    void on_create() override;
    void on_tap() override;

private:
    const PageButtonSettings* settings_;
};

} // namespace game
