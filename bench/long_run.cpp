// Memory over a long session: plays a long replay of random input through the real game program
// (headless, as `--replay` does) and watches the program's resident memory from outside. After
// the warm-up the figure must stay flat; the exit code says whether it did.
//
//   build/bench/long_run [--frames N] [--seed N] [--scene NAME] [--hero N] [--record]
//                        [--max-growth-kb N] [--game PATH]
//
// --record also records the session (`--record`), to see what recording costs.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "runtime/input_codes.hpp"
#include "runtime/replay.hpp"

namespace {

struct Options {
    long long frames = 300'000;
    std::uint64_t seed = 1;
    std::string scene = "Level1_1";
    int hero = 1;
    bool record = false;
    // Compared with the last sample minus the one at the end of the first tenth, not with the
    // peak.
    long long max_growth_kb = 2048;
    std::string game = GAME_BINARY;
};

// Random play in runs of 1 to 90 frames: mostly running right and jumping, sometimes the other
// way, now and then a pause, a menu choice or a restart, so the whole game gets its turn.
rt::Replay random_play(const Options& o) {
    rt::Replay r;
    r.scene = o.scene;
    r.hero = o.hero;
    r.seed = o.seed;
    // The one generator drives every draw below, so the same options give the same replay; adding
    // or reordering draws changes what a seed plays.
    std::mt19937_64 random(o.seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    for (long long left = o.frames; left > 0;) {
        rt::Replay::Run run;
        // Cut to the frames left, so the counts add up to exactly o.frames: with 30 left, a draw
        // of 72 becomes 30.
        run.count = std::min(left, static_cast<long long>(std::uniform_int_distribution<int>(1, 90)(random)));
        auto hold = [&](int key, double p) {
            if (chance(p)) run.input.keys.set(static_cast<size_t>(key));
        };
        // Each key is drawn on its own, so right and left can be held together, in about 12% of
        // the runs.
        hold(rt::key::right, 0.6);
        hold(rt::key::left, 0.2);
        hold(rt::key::space, 0.35);
        hold(rt::key::up, 0.1);
        hold(rt::key::down, 0.1);
        hold(rt::key::z, 0.2);
        // The chances are per run, not per frame. Runs average 45.5 frames, so 300,000 frames make
        // about 6,600 draws: enter comes up some 66 times, f12 13 times and f11 3 times.
        hold(rt::key::enter, 0.01);
        hold(rt::key::f12, 0.002);
        hold(rt::key::f11, 0.0005);
        left -= run.count;
        // Neighbouring runs with equal input become one, so a stored run can be longer than 90
        // frames.
        if (!r.runs.empty() && r.runs.back().input == run.input) r.runs.back().count += run.count;
        else r.runs.push_back(run);
    }
    return r;
}

// Returns -1 when the file or its VmRSS line is missing, as happens once the process has exited;
// main drops such readings.
long long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
    return -1;
}

int usage() {
    std::fprintf(stderr, "usage: long_run [--frames N] [--seed N] [--scene NAME] [--hero N] [--record] "
                         "[--max-growth-kb N] [--game PATH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last matches no branch below and ends in the
        // usage text.
        const bool has_value = i + 1 < argc;
        if (a == "--record") o.record = true;
        else if (a == "--frames" && has_value) o.frames = std::atoll(argv[++i]);
        else if (a == "--seed" && has_value) o.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--scene" && has_value) o.scene = argv[++i];
        else if (a == "--hero" && has_value) o.hero = std::atoi(argv[++i]);
        else if (a == "--max-growth-kb" && has_value) o.max_growth_kb = std::atoll(argv[++i]);
        else if (a == "--game" && has_value) o.game = argv[++i];
        else return usage();
    }
    // Also catches a --frames value that is not a number, which atoll reads as 0. Ten is the least
    // that gives each tenth of the report a frame.
    if (o.frames < 10 || o.frames > rt::Replay::max_frames) return usage();

    // The process id keeps the files of runs going on side by side apart.
    const auto dir = std::filesystem::temp_directory_path() / ("long_run_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string replay_file = (dir / "random.replay").string(), recorded_file = (dir / "recorded.replay").string();
    const rt::Replay play = random_play(o);
    std::string error;
    if (!rt::write_replay(replay_file, play, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    int out[2];
    if (::pipe(out) != 0) return 1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        // These strings own the text that argv_child points into, so args must be complete before
        // the pointers are taken.
        std::vector<std::string> args{o.game, "--replay", replay_file};
        if (o.record) args.insert(args.end(), {"--record", recorded_file});
        std::vector<char*> argv_child;
        for (auto& s : args) argv_child.push_back(s.data());
        argv_child.push_back(nullptr);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::execv(o.game.c_str(), argv_child.data());
        // Reached only when execv fails. _exit then leaves without running the parent's exit
        // handlers or flushing its copied buffers.
        std::perror(o.game.c_str());
        ::_exit(127);
    }
    ::close(out[1]);

    // Sampled every 20 ms until the program prints its state hash, which it does after the last frame.
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    struct Sample {
        double seconds;
        long long kb;
    };
    std::vector<Sample> samples;
    std::string printed;
    bool finished = false;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        // A timeout of 20 ms sets the sampling pace; output from the child wakes it sooner.
        const int ready = ::poll(&p, 1, 20);
        if (ready > 0) {
            char buf[256];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            // Zero means that every write end is closed, so the child ended without its hash; this
            // relies on the parent having closed its own copy.
            if (n <= 0) break;
            printed.append(buf, static_cast<size_t>(n));
            // The search covers all text so far, as one read may end in the middle of the words.
            if (printed.find("state hash:") != std::string::npos) finished = true;
        }
        // Leaves before another sample is taken, so memory given back during shutdown does not
        // pass for the end figure.
        if (finished) break;
        const long long kb = resident_kb(child);
        if (kb > 0) samples.push_back({std::chrono::duration<double>(clock::now() - start).count(), kb});
    }
    const double seconds = std::chrono::duration<double>(clock::now() - start).count();
    // Reads on until the child closes its output, so that it cannot block on a full pipe while
    // waitpid waits for it.
    for (char buf[256]; ::read(out[0], buf, sizeof buf) > 0;) {
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Stays -1 without a recording, which leaves its line out of the report. The size has to be
    // read before the folder is removed.
    long long recorded_bytes = -1;
    if (o.record && std::filesystem::exists(recorded_file))
        recorded_bytes = static_cast<long long>(std::filesystem::file_size(recorded_file));
    std::filesystem::remove_all(dir);
    // Ten samples, about 200 ms of play, are the least for a table of ten rows; this also keeps
    // samples[0] and back() valid below.
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || samples.size() < 10) {
        std::fprintf(stderr, "long_run: the game did not finish the replay (%s)\n", printed.c_str());
        return 1;
    }

    std::printf("long run: %lld frames of random input (%zu runs, seed %llu) on %s%s, %.0f s\n", o.frames,
                play.runs.size(), static_cast<unsigned long long>(o.seed), o.scene.c_str(),
                o.record ? ", recorded" : "", seconds);
    std::printf("  %s", printed.c_str());
    std::printf("  frames (about)  resident\n");
    // Moves only forward through the samples. Each row takes the last one at or before its time:
    // in a run of 30 s, the first row uses the latest sample up to 3 s.
    size_t next = 0;
    long long warm = 0, peak = 0;
    for (int tenth = 1; tenth <= 10; ++tenth) {
        while (next + 1 < samples.size() && samples[next + 1].seconds <= seconds * tenth / 10) ++next;
        const long long kb = samples[next].kb;
        if (tenth == 1) warm = kb;
        // Frames are worked out from time as if the speed were even: row 3 of 300,000 frames shows
        // 90,000.
        std::printf("  %14lld  %8.1f MB%s\n", o.frames * tenth / 10, kb / 1024.0,
                    tenth == 1 ? "  after warm-up" : tenth == 10 ? "  at the end" : "");
    }
    for (const Sample& s : samples)
        if (s.seconds >= seconds / 10 && s.kb > peak) peak = s.kb;
    const long long end = samples.back().kb;
    // Growth is spread over the nine tenths after the warm-up: 512 kB over 270,000 frames is 1.94
    // bytes a frame.
    std::printf("  growth after warm-up: %+lld kB (%.2f bytes a frame), highest after warm-up %.1f MB\n", end - warm,
                (end - warm) * 1024.0 / (o.frames * 0.9), peak / 1024.0);
    if (recorded_bytes >= 0) std::printf("  recorded replay: %lld bytes\n", recorded_bytes);
    // Only growth fails the run; shrinking, or growing by exactly the limit, still counts as flat.
    if (end - warm > o.max_growth_kb) {
        std::printf("long run: resident memory grew by more than %lld kB\n", o.max_growth_kb);
        return 1;
    }
    std::printf("long run: flat\n");
    return 0;
}
