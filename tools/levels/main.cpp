// The level tool: composes the numbered levels from the chunk library, solves them with the real
// game, checks them for traps and draws them. See "Levels" in README.md.
#include <CLI/CLI.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "checks.hpp"
#include "compose.hpp"
#include "pictures.hpp"
#include "solver.hpp"

namespace {

namespace fs = std::filesystem;
using namespace levels;

// Each run turns the command line into one subcommand and, where it takes levels, a flat list of
// level numbers, which go to the function that does the work. Those functions print what they find
// and return the exit status: 0 for success, 1 when a level failed or has a trap; usage errors end
// with 2. The subcommands meet through files under the root: compose writes maps, solve writes
// replays for them, and the drawing commands take the hero's way from those replays. A level
// therefore has to be composed before it is solved, and solved before its way can be drawn.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "7", "1-25", "1,4,9-12".
std::vector<int> level_list(const std::vector<std::string>& specs) {
    std::vector<int> out;
    for (const auto& spec : specs) {
        std::stringstream parts(spec);
        // A comma at the end yields no further part, so "1," reads as 1, but the empty part in
        // "1,,4" reaches stoi and is refused.
        for (std::string part; std::getline(parts, part, ',');) {
            const auto dash = part.find('-');
            try {
                // Without a dash, find gives npos and substr takes the whole part. For "9-12" the
                // dash is at 1, so a is 9 and b is 12.
                const int a = std::stoi(part.substr(0, dash));
                const int b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
                // Thrown inside the try so that a range out of bounds or backwards, such as "9-4",
                // ends in the same message as text stoi can't read: both are logic_errors.
                if (a < 1 || b > levels_per_world * world_count || a > b) throw std::out_of_range(part);
                // Order and duplicates stay as given: "4,1-2" becomes 4, 1, 2.
                for (int n = a; n <= b; ++n) out.push_back(n);
            } catch (const std::logic_error&) {
                throw UsageError("\"" + part + "\" is not a level number from 1 to 175 or a range of them");
            }
        }
    }
    return out;
}

// Both solve_one and the drawing commands get the path from here, so a drawing finds the replay
// the solver wrote.
std::string replay_path(const std::string& root, int level) {
    return (fs::path(root) / "tests" / "replays" / "levels" / (level_name(level) + ".replay")).string();
}

// Runs `args` of this program once per level, `jobs` at a time; true when all of them succeeded.
bool in_parallel(const std::vector<int>& levels, int jobs, const std::vector<std::string>& args) {
    std::vector<pid_t> running;
    bool ok = true;
    // Blocks until some child ends, whichever is first, and frees its place. A child killed by a
    // signal counts as failed, as does a nonzero exit status. Once false, ok stays false, but the
    // levels still waiting are run all the same.
    auto reap = [&] {
        int status = 0;
        const pid_t done = wait(&status);
        std::erase(running, done);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    for (int level : levels) {
        while (static_cast<int>(running.size()) >= jobs) reap();
        // The arguments are built before the fork, so the child only has to collect pointers into
        // its own copy of these strings.
        std::vector<std::string> argv_text{"/proc/self/exe"};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        argv_text.push_back(std::to_string(level));
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (auto& a : argv_text) argv.push_back(a.data());
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execv("/proc/self/exe", argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and the flushing of
            // stdio buffers copied from the parent, which could print the parent's pending output
            // twice; 127 makes reap count the level as failed.
            _exit(127);
        }
        running.push_back(pid);
    }
    while (!running.empty()) reap();
    return ok;
}

int compose(const std::string& root, const std::vector<int>& levels, const ComposeOptions& o) {
    int failed = 0;
    for (int level : levels) {
        try {
            const Composed c = compose_level(root, level, o);
            // The cast matches %llu on platforms where uint64_t is unsigned long.
            std::printf("%s: %d tiles, seed %llu:", level_name(level).c_str(), c.width, static_cast<unsigned long long>(c.seed));
            for (const auto& p : c.pieces) std::printf(" %s", p.c_str());
            std::printf("\n");
            for (const auto& n : c.notes) std::printf("  note: %s\n", n.c_str());
        } catch (const std::runtime_error& e) {
            // A level that can't be composed, for example one edited by hand, is reported and
            // counted, and the loop goes on with the next; levels already written stay.
            std::fprintf(stderr, "%s\n", e.what());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

int check(const std::string& root, const std::vector<int>& levels) {
    int traps = 0;
    // Built once and shared by all the levels checked; the flag is what sets the two apart.
    const JumpReach jump(root + "/assets", false), spring(root + "/assets", true);
    for (int level : levels) {
        const auto found = check_level(root + "/assets", level_name(level), jump, spring);
        for (const Trap& t : found) std::printf("%s: %s: %s\n", level_name(level).c_str(), t.kind.c_str(), t.what.c_str());
        if (found.empty()) std::printf("%s: no traps\n", level_name(level).c_str());
        // Summed over the levels, so a single trap in any of them makes the exit status 1.
        traps += static_cast<int>(found.size());
    }
    return traps ? 1 : 0;
}

int solve_one(const std::string& root, int level, const SolveOptions& o) {
    const SolveResult r = solve(root + "/assets", level_name(level), o);
    // Returns before anything is written, so a replay from an earlier solve stays on disk when
    // this one fails.
    if (!r.finished) {
        std::printf("%s: NOT SOLVED (%s) after %lld frames in %.1f s: not to be shipped; change its chunks or "
                    "compose it with another seed\n",
                    level_name(level).c_str(), r.why.c_str(), r.simulated, r.seconds);
        return 1;
    }
    const std::string path = replay_path(root, level);
    // The replay folder may not exist yet; create_directories does nothing when it does.
    fs::create_directories(fs::path(path).parent_path());
    const std::string text = "# " + level_name(level) + ": found by the solver (tools/levels, level_tool solve " +
                             std::to_string(level) + "); " + std::to_string(r.frames) + " frames\n" +
                             rt::format_replay(r.replay);
    write_text(path, text);
    // Play time counts 60 frames to the second, so 1800 frames print as 30.0 s.
    std::printf("%s: solved in %lld frames (%.1f s of play), %lld frames searched in %.1f s\n", level_name(level).c_str(),
                r.frames, r.frames / 60.0, r.simulated, r.seconds);
    return 0;
}

// A scene other than a numbered level (a test level's run to its goal, for a test).
int solve_scene_to(const std::string& assets, const std::string& scene, const std::string& out, const SolveOptions& o) {
    const SolveResult r = solve(assets, scene, o);
    if (!r.finished) {
        std::printf("%s: NOT SOLVED (%s) after %lld frames in %.1f s\n", scene.c_str(), r.why.c_str(), r.simulated,
                    r.seconds);
        return 1;
    }
    // Unlike solve_one, this writes to the path the caller gave, and the header names the hero
    // because --hero can change it.
    write_text(out, "# " + scene + " to its goal with hero " + std::to_string(o.hero) +
                        ": found by the solver (tools/levels, level_tool solve --scene " + scene + "); " +
                        std::to_string(r.frames) + " frames\n" + rt::format_replay(r.replay));
    std::printf("%s: solved in %lld frames, %lld frames searched in %.1f s\n", scene.c_str(), r.frames, r.simulated,
                r.seconds);
    return 0;
}

int run(int argc, char** argv) {
    CLI::App app{"The level tool: compose, solve, check and draw the numbered levels."};
    std::string root = LEVEL_TOOL_ROOT;
    app.add_option("--root", root, "The source tree to work on (default: the one this tool was built from)")
        ->check(CLI::ExistingDirectory);
    // Exactly one subcommand must be given. That is why several of them can bind the same
    // variables, such as specs, out and no_path, without overwriting each other.
    app.require_subcommand(1);

    std::vector<std::string> specs;
    ComposeOptions co;
    std::uint64_t seed = 0;
    auto* c = app.add_subcommand("compose", "Compose levels from the chunk library into assets/scenes/poziom_N.tmj");
    c->add_option("levels", specs, "Level numbers or ranges (1-25)")->required();
    c->add_option("--seed", seed, "The generator's seed (default: the level's last one, else its number)");
    c->add_option("--goal", co.goal_type, "The entity type of the goal placed at each level's end");
    c->add_flag("--force", co.force, "Replace a level that was edited by hand");

    SolveOptions so;
    int jobs = 1;
    auto* s = app.add_subcommand("solve", "Solve levels and write tests/replays/levels/poziom_N.replay");
    std::string solve_scene, solve_out;
    // Not marked as required, since --scene can take the place of level numbers; the check for
    // having neither comes after parsing.
    s->add_option("levels", specs, "Level numbers or ranges");
    s->add_option("--scene", solve_scene, "Solve this scene instead (a goal must end it); needs --out");
    s->add_option("--out", solve_out, "The replay file --scene writes");
    s->add_option("--hero", so.hero, "The hero that plays (default: the numbered levels' hero 6)")->check(CLI::Range(1, 8));
    s->add_option("--beam", so.beam, "States kept from one step to the next")->check(CLI::Range(1, 4096));
    s->add_option("--budget", so.budget, "Frames the search may simulate")->check(CLI::Range(1000LL, 10'000'000'000LL));
    s->add_option("--jobs", jobs, "Levels solved at once")->check(CLI::Range(1, 256));
    s->add_flag("--verbose", so.verbose, "Report the search's progress");
    s->add_flag("--allow-hurt", so.allow_hurt, "A run may lose hearts (for --scene; a numbered level must be finishable unhurt)");

    auto* k = app.add_subcommand("check", "Look for traps in levels");
    k->add_option("levels", specs, "Level numbers or ranges")->required();

    std::string out;
    // Two variables because the defaults differ: a sheet shows levels at half the size of a single
    // overview.
    int scale = 6, sheet_scale = 12;
    bool no_path = false;
    auto* o = app.add_subcommand("overview", "Draw a level whole, scaled down, with the hero's way from its replay");
    o->add_option("levels", specs, "A level number")->required();
    o->add_option("--out", out, "The PNG to write")->required();
    o->add_option("--scale", scale, "Scene pixels per picture pixel")->check(CLI::Range(1, 64));
    o->add_flag("--no-path", no_path, "Leave out the hero's way");

    int width = 3000;
    auto* sh = app.add_subcommand("sheet", "Draw levels one under another");
    sh->add_option("levels", specs, "Level numbers or ranges")->required();
    sh->add_option("--out", out, "The PNG to write")->required();
    sh->add_option("--scale", sheet_scale, "Scene pixels per picture pixel")->check(CLI::Range(1, 64));
    sh->add_option("--width", width, "Width of the sheet's strips, picture pixels")->check(CLI::Range(200, 20000));
    sh->add_flag("--no-path", no_path, "Leave out the hero's way");

    auto* ch = app.add_subcommand("chunks", "List the chunk libraries");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help or the error. Asking for help gives 0; the library's various
        // error codes are all folded into 2, the status for wrong usage.
        return app.exit(e) == 0 ? 0 : 2;
    }
    // Bad level numbers throw UsageError here, before any subcommand has started work.
    const std::vector<int> levels = specs.empty() ? std::vector<int>{} : level_list(specs);
    const std::string assets = root + "/assets";

    if (c->parsed()) {
        // Set only when the option was really given, so that --seed 0 counts as a seed. Otherwise
        // co.seed stays empty and compose_level takes the recorded seed, or the level's number:
        // level 7 composed for the first time gets seed 7.
        if (c->count("--seed")) co.seed = seed;
        return compose(root, levels, co);
    }
    if (k->parsed()) return check(root, levels);
    if (s->parsed()) {
        if (!solve_scene.empty()) {
            if (solve_out.empty()) {
                std::fprintf(stderr, "solve --scene needs --out, the replay file to write\n");
                return 2;
            }
            return solve_scene_to(assets, solve_scene, solve_out, so);
        }
        if (levels.empty()) {
            std::fprintf(stderr, "solve needs level numbers, or --scene and --out\n");
            return 2;
        }
        // A single level is solved in this process whatever --jobs says.
        if (jobs > 1 && levels.size() > 1) {
            // Each child parses its own command line, so settings travel as text. With one level
            // and no --jobs, the child takes the loop below instead of starting children of its
            // own.
            std::vector<std::string> args{"--root", root, "solve", "--beam", std::to_string(so.beam), "--budget",
                                          std::to_string(so.budget)};
            if (so.verbose) args.push_back("--verbose");
            return in_parallel(levels, jobs, args) ? 0 : 1;
        }
        int failed = 0;
        // An unsolved level adds 1 and the loop goes on, but an exception leaves the loop and ends
        // the run through main.
        for (int level : levels) failed += solve_one(root, level, so);
        return failed ? 1 : 0;
    }
    auto path_of = [&](int level) {
        HeroPath path;
        const std::string file = replay_path(root, level);
        // With --no-path or without a replay the path stays empty, so a level not solved yet can
        // still be drawn.
        if (!no_path && fs::exists(file)) path = hero_path(assets, rt::read_replay(file));
        return path;
    };
    if (o->parsed()) {
        // The count is taken after ranges are expanded, so "3-4" is refused as two levels.
        if (levels.size() != 1) throw UsageError("overview draws one level");
        write_png(overview(assets, level_name(levels[0]), scale, path_of(levels[0])), out);
        std::printf("wrote %s\n", out.c_str());
        return 0;
    }
    if (sh->parsed()) {
        std::vector<Labelled> pictures;
        for (int level : levels) {
            // Levels without a map are passed over, so a range such as 1-25 draws those composed
            // so far.
            if (!fs::exists(level_path(root, level))) continue;
            pictures.push_back({level_name(level), overview(assets, level_name(level), sheet_scale, path_of(level))});
        }
        write_png(contact_sheet(assets, pictures, width), out);
        std::printf("wrote %s\n", out.c_str());
        return 0;
    }
    if (ch->parsed()) {
        for (const World& w : worlds()) {
            const auto library = read_chunk_library(root, w);
            std::printf("world %d (%s): %zu chunks\n", w.number, std::string(w.name).c_str(), library.size());
            // The role is printed after a comma only where a chunk has one, such as start or
            // finish.
            for (const Chunk& chunk : library)
                std::printf("  %-22s %-8s difficulty %2d, %3d tiles, ground %d to %d%s%s\n", chunk.name.c_str(),
                            chunk.theme.c_str(), chunk.difficulty, chunk.width, chunk.entry, chunk.exit,
                            chunk.role.empty() ? "" : ", ", chunk.role.c_str());
        }
        return 0;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        // UsageError is itself a std::exception, so its handler has to come first; after the
        // general one it would never be reached and wrong usage would exit with 1 instead of 2.
        return run(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
