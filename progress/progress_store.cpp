/*
 * Keeps the level flags in the game state and carries them to and from the INI save. LevelSystem
 * writes the defaults and SaveLoader then replaces flags 2 to 175; in the reverse order the
 * defaults would wipe out the loaded progress. At a goal, unlock_and_save changes the flag in
 * memory, writes the open flags, and reopens the file to compare it with memory.
 */
#include "progress_store.hpp"

#include <array>
#include <charconv>
#include <cstdio>

#include "../runtime/platform.hpp"

namespace game {

namespace {
constexpr std::string_view level_scene_prefix = "poziom_";
constexpr double open = 1;

// The storage answers nothing about a failed write, so the save is read back: every flag the goal
// wrote must now be in the file.
bool reads_back(const GameState& gs, rt::Storage& storage, int highest, int& missing) {
    if (!storage.open(save::file)) return false;
    bool all = true;
    for (int n = save::first_saved_level; n <= highest && all; ++n)
        if (gs.unlocked[static_cast<size_t>(n)] == open && storage.read(save::section, level_key(n), 0) != open) {
            missing = n;
            all = false;
        }
    storage.close();
    return all;
}
} // namespace

const std::string& level_key(int n) {
    // Built once, on the first call, so the returned references stay valid. Entry 0 stays empty,
    // and at() throws for a number above 175.
    static const auto keys = [] {
        std::array<std::string, level_count + 1> k;
        for (int i = 1; i <= level_count; ++i) k[static_cast<size_t>(i)] = "Poziom" + std::to_string(i);
        return k;
    }();
    return keys.at(static_cast<size_t>(n));
}

int level_of_scene(std::string_view scene) {
    if (!scene.starts_with(level_scene_prefix)) return 0;
    const std::string_view digits = scene.substr(level_scene_prefix.size());
    if (digits.empty() || digits.front() == '0') return 0;  // "poziom_07" is no level's scene
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The whole rest of the name must be the number: "poziom_12a" stops before its end and gives
    // 0, as does "poziom_176".
    if (ec != std::errc{} || end != digits.data() + digits.size() || n < 1 || n > level_count) return 0;
    return n;
}

void reset_unlocks(GameState& gs) {
    gs.unlocked[1] = open;
    for (int n = 2; n <= level_count; ++n) gs.unlocked[static_cast<size_t>(n)] = 0;
}

void load_unlocks(GameState& gs, rt::Storage& storage) {
    storage.open(save::file);
    for (int n = save::first_saved_level; n <= level_count; ++n)
        gs.unlocked[static_cast<size_t>(n)] = storage.read(save::section, level_key(n), 0);
    storage.close();
}

bool unlock_and_save(GameState& gs, rt::Storage& storage, std::string_view scene, int highest) {
    const int current = level_of_scene(scene);
    storage.open(save::file);
    for (int n = 1; n < highest; ++n) {
        // The flag is set before the test below, so the same pass also writes it: in poziom_20
        // with highest 75, pass 20 opens flag 21 and writes Poziom21.
        if (n == current) gs.unlocked[static_cast<size_t>(n + 1)] = open;
        if (gs.unlocked[static_cast<size_t>(n + 1)] == open) storage.write(save::section, level_key(n + 1), open);
    }
    storage.close();
    // Stays 0 if the file cannot be reopened, which selects the second message.
    int missing = 0;
    if (reads_back(gs, storage, highest, missing)) return true;
    if (missing > 0)
        std::fprintf(stderr,
                     "progress: %s could not be written (%s is not in it); the previous save is kept and the "
                     "unlock holds for this session only\n",
                     save::file, level_key(missing).c_str());
    else
        std::fprintf(stderr, "progress: %s cannot be read back; the unlock holds for this session only\n", save::file);
    return false;
}

void LevelSystem::on_create() {
    visible = false;
    reset_unlocks(gs());
}

void SaveLoader::on_create() {
    visible = false;
    load_unlocks(gs(), runtime().platform().storage());
}

} // namespace game
