#pragma once
// The project's own sources as text, for the tests that check what the code names or includes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test {

struct SourceFile {
    std::string path;    // from the source root, with '/'
    std::string folder;  // its first part: runtime, core, heroes, tests...
    std::string text;
};

// Folders of the source root that hold no code of the game or its tests: art and sound data,
// the stand-alone tools, and build folders (build, build-asan...).
inline bool holds_no_game_code(const std::string& folder) {
    return folder.starts_with(".") || folder.starts_with("build") || folder == "assets" || folder == "tools";
}

// Folders of the game itself, as opposed to its tests and benchmarks.
inline bool is_game_folder(const std::string& folder) { return folder != "tests" && folder != "bench"; }

inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every .cpp and .hpp under the source root outside the folders above, in path order.
inline std::vector<SourceFile> source_files() {
    namespace fs = std::filesystem;
    const fs::path root(GAME_SOURCE_DIR);
    std::vector<SourceFile> out;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string folder = top.path().filename().string();
        if (!top.is_directory() || holds_no_game_code(folder)) continue;
        for (const auto& e : fs::recursive_directory_iterator(top.path())) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
            out.push_back({fs::relative(e.path(), root).generic_string(), folder, read_text(e.path())});
        }
    }
    std::sort(out.begin(), out.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return out;
}

} // namespace test
