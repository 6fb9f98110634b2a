/*
 * Builds the whole list of candidates before asking the disk about one, so that the search and the
 * failure message walk the same paths in the same order.
 */
#include "asset_dir.hpp"

#include <filesystem>
#include <system_error>

namespace game {

std::string find_asset_dir(const std::string& exe_dir, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path program(exe_dir);
    // The last two are set at configure time from the install layout.
    const fs::path tried[] = {(program / "assets").lexically_normal(),
                              (program / GAME_ASSETS_FROM_PROGRAM).lexically_normal(),
                              fs::path(GAME_INSTALLED_ASSETS).lexically_normal()};
    for (const fs::path& dir : tried) {
        // With an error_code a path that cannot be examined does not throw: it counts as not found
        // and the next one is tried.
        std::error_code ec;
        if (fs::is_directory(dir, ec)) return dir.string();
    }
    error = "no asset folder found; looked in:";
    for (const fs::path& dir : tried) error += "\n  " + dir.string();
    error += "\n(--assets DIR names one)";
    return {};
}

} // namespace game
