#include "solver.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "runtime/input_codes.hpp"

namespace levels {

namespace {

constexpr int checkpoint_every = 20;  // steps between the search's checkpoints
// A state's score: its x plus this much of its height above the bottom, less this much a frame.
constexpr double height_worth = 0.1, frame_cost = 0.2;
// States within these of each other count as one (pixels, pixels a frame, frames).
constexpr double cell_size = 12, cell_vsp = 3, cell_motionspd = 1.5;
constexpr long long cell_frames = 16;
constexpr int max_widenings = 3;      // a search stuck again and again widens its beam up to 2^3 times

struct Hold {
    int frames;
    bool right, left, jump;
    bool fire = false;  // a tap of the fire key, with shots in hand, is a shot
};

// The patterns, each from one decision to the next. A jump starts with a frame without space, so
// its press is a new one whatever came before; holding space longer jumps higher.
struct Pattern {
    const char* name;
    std::vector<Hold> holds;
};

const std::vector<Pattern>& patterns() {
    static const std::vector<Pattern> all{
        {"run", {{12, true, false, false}}},
        {"step", {{4, true, false, false}}},
        {"creep", {{2, true, false, false}}},
        {"wait", {{8, false, false, false}}},
        {"back", {{6, false, true, false}}},
        {"hop", {{1, true, false, false}, {4, true, false, true}}},
        {"jump", {{1, true, false, false}, {9, true, false, true}}},
        {"leap", {{1, true, false, false}, {20, true, false, true}}},
        {"rise", {{1, false, false, false}, {20, false, false, true}}},
        {"back_leap", {{1, false, true, false}, {14, false, true, true}}},
        {"coast", {{1, false, false, false}, {10, false, false, true}}},
        {"shoot", {{1, false, false, false}, {1, false, false, false, true}, {6, false, false, false}}},
        {"run_shoot", {{1, true, false, false}, {1, true, false, false, true}, {10, true, false, false}}},
    };
    return all;
}

rt::RawInput input_of(const Hold& h) {
    rt::RawInput in;
    if (h.right) in.keys.set(rt::key::right);
    if (h.left) in.keys.set(rt::key::left);
    if (h.jump) in.keys.set(rt::key::space);
    if (h.fire) in.keys.set(rt::key::z);
    return in;
}

// A step of the search tree: the pattern that led here from its parent, and how much of it.
struct Edge {
    int parent;
    int pattern;
    int frames;  // of the pattern, all of it but on the finishing step
};

struct State {
    rt::Snapshot snapshot;
    RunWatch watch;
    int edge = -1;
    double score = 0;
    long long key = 0;
    bool standing = false;
};

// States this close to each other count as one; the best of them is kept.
long long cell_key(const game::Player& h, long long frames) {
    auto q = [](double v, double step) { return static_cast<long long>(std::floor(v / step)); };
    long long k = q(h.x, cell_size);
    k = k * 4099 + q(h.y, cell_size);
    k = k * 31 + (h.grounded == 1 ? 1 : 0);
    k = k * 61 + q(h.vsp, cell_vsp);
    k = k * 31 + q(h.motionspd, cell_motionspd);
    k = k * 7 + static_cast<long long>(h.jumps_used);
    return k * 1024 + frames / cell_frames;
}

// Progress is the hero's x up to the level's end, and back from beyond it (a goal jumped over is
// still to be touched); a little height helps where the way climbs first, and a little time lost
// tells the quicker of two states at one place. Once a goal has the hero, only time is left to pass.
double score_of(const game::Player& h, const RunWatch& w, double end, int height) {
    if (w.touched_goal) return 4 * end + static_cast<double>(w.frames);
    const double progress = h.x <= end ? h.x.get() : 2 * end - h.x;
    return progress + height_worth * (height - h.y) - frame_cost * static_cast<double>(w.frames);
}

rt::Replay replay_of(const std::vector<Edge>& edges, int last, const std::string& scene, int hero) {
    std::vector<const Edge*> chain;
    for (int e = last; e >= 0; e = edges[static_cast<size_t>(e)].parent) chain.push_back(&edges[static_cast<size_t>(e)]);
    rt::Replay r;
    r.scene = scene;
    r.hero = hero;
    r.seed = 1;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        int left = (*it)->frames;
        for (const Hold& h : patterns()[static_cast<size_t>((*it)->pattern)].holds)
            for (int i = 0; i < h.frames && left > 0; ++i, --left) r.add_frame(input_of(h));
    }
    return r;
}

} // namespace

SolveResult solve(const std::string& asset_dir, const std::string& scene, const SolveOptions& o) {
    const auto began = std::chrono::steady_clock::now();
    SolveResult out;
    Session s(asset_dir);
    s.start(scene, o.hero);
    if (s.end_x() < 0) {
        out.why = scene + " has neither a level_end_x property nor a goal";
        return out;
    }
    const int height = s.rt().scene_height();
    const double end = s.end_x();
    std::vector<Edge> edges;
    std::vector<State> beam{{s.rt().snapshot(), {}, -1, 0, 0, true}};
    // Where the search stood every few steps: a dead end sends it back to search again, wider.
    struct Checkpoint {
        int depth;
        std::vector<State> beam;
    };
    std::vector<Checkpoint> checkpoints;
    int width = o.beam, wide_until = -1, since_better = 0, found = -1, widening = 0;
    double stuck_at = -1;
    for (int depth = 0; found < 0; ++depth) {
        if (depth % checkpoint_every == 0) {
            checkpoints.push_back({depth, beam});
            // Only the last few are ever gone back to; the snapshots of older ones would only fill memory.
            if (checkpoints.size() > max_widenings + 2) checkpoints.erase(checkpoints.begin());
        }
        if (depth > wide_until) width = o.beam;
        std::vector<State> next;
        for (const State& st : beam) {
            for (size_t p = 0; p < patterns().size() && found < 0; ++p) {
                s.rt().restore(st.snapshot);
                RunWatch w = st.watch;
                int used = 0;
                bool lost = false;
                for (const Hold& h : patterns()[p].holds) {
                    const rt::RawInput in = input_of(h);
                    for (int i = 0; i < h.frames && !lost && found < 0; ++i) {
                        s.frame(in);
                        w.after_frame(s);
                        ++used;
                        ++out.simulated;
                        lost = w.died || (w.hurt && !o.allow_hurt) || w.frames > o.longest;
                        if (!lost && finished(w)) {
                            edges.push_back({st.edge, static_cast<int>(p), used});
                            found = static_cast<int>(edges.size()) - 1;
                        }
                    }
                }
                if (lost || found >= 0) continue;
                const game::Player* h = s.hero();
                edges.push_back({st.edge, static_cast<int>(p), used});
                next.push_back({s.rt().snapshot(), w, static_cast<int>(edges.size()) - 1, score_of(*h, w, end, height),
                                cell_key(*h, w.frames), h->grounded == 1});
            }
            if (found >= 0) break;
        }
        if (found >= 0) break;
        if (out.simulated > o.budget) {
            out.why = "the budget of " + std::to_string(o.budget) + " frames ran out at x " +
                      std::to_string(static_cast<long long>(out.best_x));
            break;
        }

        // The best state of each cell, then the best cells: half of them whatever they do, half
        // standing on something. A state in mid-air may be falling to its death, and one that
        // waits on the ground for a platform to come back would otherwise lose its place to them.
        std::sort(next.begin(), next.end(), [](const State& a, const State& b) { return a.score > b.score; });
        std::unordered_set<long long> seen;
        std::vector<bool> taken(next.size(), false);
        beam.clear();
        auto take = [&](bool standing_only, size_t up_to) {
            for (size_t i = 0; i < next.size() && beam.size() < up_to; ++i) {
                if (taken[i] || (standing_only && !next[i].standing)) continue;
                taken[i] = true;
                if (!seen.insert(next[i].key).second) continue;
                beam.push_back(std::move(next[i]));
            }
        };
        take(false, static_cast<size_t>(width) / 2);
        take(true, static_cast<size_t>(width));
        take(false, static_cast<size_t>(width));

        bool stuck = beam.empty();
        std::string why = "every way on dies or gets hurt";
        if (!stuck) {
            const double best = std::max_element(beam.begin(), beam.end(), [](const State& a, const State& b) {
                                    return a.watch.best_x < b.watch.best_x;
                                })->watch.best_x;
            const bool goal = std::any_of(beam.begin(), beam.end(), [](const State& st) { return st.watch.touched_goal; });
            if (best > out.best_x + 1 || goal) {
                out.best_x = std::max(out.best_x, best);
                since_better = 0;
            } else if (++since_better > o.patience) {
                stuck = true;
                why = "no way further found than x " + std::to_string(static_cast<long long>(out.best_x));
            }
        }
        if (stuck) {
            // Back to an earlier checkpoint with the beam twice as wide until well past here; stuck
            // again at the same place, further back and wider still.
            widening = out.best_x <= stuck_at + 1 ? widening + 1 : 1;
            stuck_at = out.best_x;
            if (widening > max_widenings || checkpoints.size() < 2) {
                out.why = why;
                break;
            }
            for (int i = 0; i < widening && checkpoints.size() > 1; ++i) checkpoints.pop_back();
            const Checkpoint& back = checkpoints.back();
            width = o.beam << widening;
            if (o.verbose)
                std::fprintf(stderr, "%s: stuck at step %d (x %.0f): from step %d again with %d states\n", scene.c_str(),
                             depth, out.best_x, back.depth, width);
            wide_until = depth + 2 * checkpoint_every;
            beam = back.beam;
            depth = back.depth - 1;  // the loop goes on at the checkpoint's step, which keeps it again
            checkpoints.pop_back();
            since_better = 0;
            continue;
        }
        if (o.verbose && depth % 20 == 0)
            std::fprintf(stderr, "%s: step %d, x %.0f of %.0f, %lld frames simulated\n", scene.c_str(), depth, out.best_x,
                         s.end_x(), out.simulated);
    }
    if (found >= 0) {
        out.replay = replay_of(edges, found, scene, o.hero);
        out.frames = out.replay.frame_count();
        // Once more on a fresh game, as the replay tests will play it.
        Session check(asset_dir);
        const RunWatch w = play_replay(check, out.replay);
        if (finished(w)) out.finished = true;
        else out.why = "the run found does not finish when played again from the start";
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return out;
}

std::vector<std::pair<double, double>> hero_path(const std::string& asset_dir, const rt::Replay& replay) {
    Session s(asset_dir);
    s.platform().resize(replay.window_width, replay.window_height);
    s.start(replay.scene, replay.hero);
    std::vector<std::pair<double, double>> out;
    RunWatch w;
    for (rt::ReplayPlayer p(replay); !p.done() && !finished(w);) {
        s.frame(p.next());
        w.after_frame(s);
        if (const game::Player* h = s.hero()) out.emplace_back(h->x.get(), h->y.get());
    }
    return out;
}

} // namespace levels
