#pragma once
// Where the game finds its assets when the command line names no folder.
#include <string>

namespace game {

// The first folder that exists of: <exe_dir>assets (a build tree, or a copy carried with its data),
// the installed share folder relative to the program (so a moved install still works), and the share
// folder this build was configured to install to. exe_dir ends in a slash. When none exists: an
// empty string, and error names every folder tried.
std::string find_asset_dir(const std::string& exe_dir, std::string& error);

} // namespace game
