#pragma once
// The player's progress: which of the 175 levels may be entered. The flags live in the game state;
// `level_system` sets their defaults and `save_loader` then reads the save file over them, both at
// the start of the game, and every level goal unlocks the next level and writes the file back.
//
// The file is "zapiszdwa.ini" in the game's per-user folder, through the platform's INI storage:
// section "LevelScore", keys "Poziom2" to "Poziom175", the key of level N holding flag N. Only the
// value 1 opens a level; the game writes only 1 and never deletes a key.
#include <string>
#include <string_view>

#include "../core/actor.hpp"

namespace rt {
class Storage;
}

namespace game {

namespace save {
inline constexpr const char* file = "zapiszdwa.ini";
inline constexpr const char* section = "LevelScore";
inline constexpr int first_saved_level = 2;  // level 1 is always open and never saved
}  // namespace save

// "Poziom" followed by the level's number: the key of level n (1 to 175) in the save file.
const std::string& level_key(int n);

// The level number N of the scene `poziom_`N, or 0 for any other scene.
int level_of_scene(std::string_view scene);

// Level 1 open, every other level locked.
void reset_unlocks(GameState& gs);

// Flags 2 to 175, in that order, each from its own key (a missing key reads as locked).
void load_unlocks(GameState& gs, rt::Storage& storage);

// What a goal does on its touch: in scene `poziom_`N with N below `highest` (the goal range's
// highest flag), flag N + 1 becomes 1; then every flag from 2 to `highest` that is 1 is written.
// A save that does not reach the disk leaves the previous file as it was: the game says so on
// standard error and plays on with the unlock in memory. False when the file was not updated.
bool unlock_and_save(GameState& gs, rt::Storage& storage, std::string_view scene, int highest);

// `level_system`: sets the defaults when it is created.
class LevelSystem : public Actor {
public:
    void on_create() override;
    void on_draw() override {}
};

// `save_loader`: reads the save file over the defaults when it is created. It stands after
// `level_system` in the first scene, so both run before any page or goal reads a flag.
class SaveLoader : public Actor {
public:
    void on_create() override;
    void on_draw() override {}
};

} // namespace game
