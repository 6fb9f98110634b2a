// The folders depend one way: the runtime at the bottom, the game core above it, the subsystems
// above that, and the root (`app/`) on top, included by nothing but itself and the tests. Only the
// SDL platform sees SDL. Read from the include lines of the sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sources.hpp"

namespace {

namespace fs = std::filesystem;

struct Include {
    const test::SourceFile* file;
    int line;
    std::string written;  // as in the include line
    std::string target;   // the included file from the source root; empty when it is not ours
    std::string target_folder;
};

// Quoted includes resolve beside the including file first, then from the source root (the
// include path of every target); anything not found there is a library's.
std::vector<Include> includes_of(const std::vector<test::SourceFile>& files) {
    const fs::path root(GAME_SOURCE_DIR);
    const std::regex include_line(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"].*)re");
    std::vector<Include> out;
    for (const test::SourceFile& f : files) {
        const fs::path dir = fs::path(f.path).parent_path();
        std::istringstream text(f.text);
        std::string line;
        std::smatch m;
        for (int n = 1; std::getline(text, line); ++n) {
            if (!std::regex_match(line, m, include_line)) continue;
            Include inc{&f, n, m[2].str(), {}, {}};
            if (m[1] == "\"")
                for (const fs::path& candidate : {dir / inc.written, fs::path(inc.written)})
                    if (fs::exists(root / candidate)) {
                        inc.target = fs::relative(fs::weakly_canonical(root / candidate), fs::weakly_canonical(root))
                                         .generic_string();
                        inc.target_folder = inc.target.substr(0, inc.target.find('/'));
                        break;
                    }
            out.push_back(std::move(inc));
        }
    }
    return out;
}

std::string shown(const Include& i) {
    return i.file->path + ":" + std::to_string(i.line) + " includes \"" + i.written + "\"";
}

struct IncludeGraph : ::testing::Test {
    static inline std::vector<test::SourceFile> files;
    static inline std::vector<Include> includes;
    static void SetUpTestSuite() {
        files = test::source_files();
        includes = includes_of(files);
    }
};

TEST_F(IncludeGraph, TheSourcesAreFound) {
    // Without this the rules below would hold for want of anything to check.
    std::set<std::string> folders;
    for (const auto& f : files) folders.insert(f.folder);
    for (const char* folder : {"runtime", "core", "app", "tests"}) EXPECT_TRUE(folders.contains(folder)) << folder;
}

TEST_F(IncludeGraph, TheLowerFoldersIncludeOnlyWhatIsBelowThem) {
    const struct {
        const char* folder;
        std::set<std::string> may_include;
        const char* rule;
    } rules[] = {
        {"runtime", {"runtime"}, "the runtime includes only itself"},
        {"core", {"runtime", "core"}, "the core includes only the runtime and itself"},
    };
    for (const auto& r : rules)
        for (const Include& i : includes)
            if (i.file->folder == r.folder && !i.target.empty()) {
                EXPECT_TRUE(r.may_include.contains(i.target_folder)) << shown(i) << ": " << r.rule;
            }
}

TEST_F(IncludeGraph, OnlyTheRootAndTheTestsIncludeTheRoot) {
    for (const Include& i : includes)
        if (i.target_folder == "app") {
            EXPECT_TRUE(i.file->folder == "app" || i.file->folder == "tests" || i.file->folder == "bench")
                << shown(i) << ": app/ is the root, on top of everything but the tests and benchmarks";
        }
}

TEST_F(IncludeGraph, OnlyTheSdlPlatformIncludesSdl) {
    const std::regex sdl_header(R"re(^SDL2?[/_.])re");
    for (const Include& i : includes)
        // The desktop platform's own tests may speak to SDL; nothing else of the game may.
        if (!i.file->path.starts_with("runtime/sdl/") && i.file->path != "tests/desktop_test.cpp") {
            EXPECT_FALSE(std::regex_search(i.written, sdl_header)) << shown(i) << ": only runtime/sdl/ may see SDL";
        }
}

// The folders as a graph, one edge per folder that includes another; a cycle is reported with
// the include that makes each of its edges.
TEST_F(IncludeGraph, TheFoldersFormNoCycle) {
    std::map<std::string, std::map<std::string, const Include*>> edges;
    for (const Include& i : includes)
        if (!i.target.empty() && i.target_folder != i.file->folder) edges[i.file->folder].emplace(i.target_folder, &i);

    enum class Mark { unvisited, on_path, done };
    std::map<std::string, Mark> mark;
    std::vector<const Include*> path;
    std::function<void(const std::string&)> visit = [&](const std::string& folder) {
        mark[folder] = Mark::on_path;
        for (const auto& [next, why] : edges[folder]) {
            path.push_back(why);
            if (mark[next] == Mark::on_path) {
                std::string cycle;
                bool in = false;
                for (const Include* step : path) {
                    in = in || step->file->folder == next;
                    if (in) cycle += "\n  " + shown(*step);
                }
                ADD_FAILURE() << "the folders include one another in a circle:" << cycle;
            } else if (mark[next] == Mark::unvisited) {
                visit(next);
            }
            path.pop_back();
        }
        mark[folder] = Mark::done;
    };
    for (const auto& [folder, _] : edges)
        if (mark[folder] == Mark::unvisited) visit(folder);
}

} // namespace
