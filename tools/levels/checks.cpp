#include "checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <queue>
#include <set>

#include "level/platforms.hpp"
#include "session.hpp"
#include "worlds.hpp"

namespace levels {

namespace {

struct Box {
    double l, t, r, b;
    bool overlaps(const Box& o) const { return l < o.r && o.l < r && t < o.b && o.t < b; }
};

// The hero's mask relative to its position (the feet).
struct HeroShape {
    double left, top, right, bottom;
    Box at(double x, double y) const { return {x + left, y + top, x + right, y + bottom}; }
};

HeroShape hero_shape(const rt::Runtime& rt) {
    const rt::Sprite& m = rt.sprites().get(rt.sprites().id("mask_player128"));
    return {static_cast<double>(m.mask.box.left - m.origin_x), static_cast<double>(m.mask.box.top - m.origin_y),
            static_cast<double>(m.mask.box.right - m.origin_x), static_cast<double>(m.mask.box.bottom - m.origin_y)};
}

Box box_of(const rt::Entity& e) {
    const rt::IRect r = e.bbox();
    return {static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right), static_cast<double>(r.bottom)};
}

std::string at_text(double x, double y) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", x, y);
    return buf;
}

// What stands still in the level, and where a hero can stand on it.
struct Ground {
    std::vector<Box> walls;    // solid, not one-way: the hero cannot be inside them
    std::vector<Box> ledges;   // one-way
    std::vector<Box> spikes;
    std::vector<Box> springs;
    struct Place {
        double x, y;  // the hero's position standing there
        int support;  // index into tops
    };
    std::vector<Box> tops;  // everything stood on: walls and ledges
    std::vector<Place> places;

    bool free(const Box& hero) const {
        return std::none_of(walls.begin(), walls.end(), [&](const Box& w) { return w.overlaps(hero); });
    }
};

constexpr double sample = 4;  // pixels between the places looked at

Ground ground_of(const Session& s, const HeroShape& hero) {
    const rt::Runtime& rt = s.rt();
    const game::TypeIds& ids = s.game().ids();
    Ground g;
    std::set<rt::TypeId> moving;
    for (const auto& row : game::platform_rows()) moving.insert(rt.types().id(row.type));
    for (rt::Entity* e : rt.all(ids.solid)) {
        if (moving.contains(e->type())) continue;
        const Box b = box_of(*e);
        (e->is(ids.oneway) ? g.ledges : g.walls).push_back(b);
        g.tops.push_back(b);
    }
    for (rt::Entity* e : rt.all(ids.kolce)) g.spikes.push_back(box_of(*e));
    for (rt::Entity* e : rt.all(ids.spring)) g.springs.push_back(box_of(*e));
    for (size_t i = 0; i < g.tops.size(); ++i) {
        const Box& b = g.tops[i];
        for (double x = b.l - hero.right + 1; x < b.r - hero.left; x += sample) {
            const Box h = hero.at(x, b.t);
            if (!g.free(h)) continue;
            if (std::any_of(g.spikes.begin(), g.spikes.end(), [&](const Box& k) { return k.overlaps(h); })) continue;
            g.places.push_back({x, b.t, static_cast<int>(i)});
        }
    }
    return g;
}

void check_ledges(const Ground& g, const HeroShape& hero, std::vector<Trap>& out) {
    std::set<size_t> reported;
    for (const Ground::Place& p : g.places) {
        const Box h = hero.at(p.x, p.y);
        for (size_t i = 0; i < g.ledges.size(); ++i) {
            const Box& l = g.ledges[i];
            if (!l.overlaps(h) || reported.contains(i)) continue;
            reported.insert(i);
            out.push_back({"oneway_on_ground", l.l, l.t,
                           "the one-way piece at " + at_text(l.l, l.t) + " is inside a hero standing at " +
                               at_text(p.x, p.y) + ": his landing fails there and he sinks into the ground"});
        }
    }
    for (const Box& l : g.ledges)
        for (const Box& w : g.walls)
            if (w.l < l.r && l.l < w.r && w.b == l.t) {
                out.push_back({"oneway_on_ground", l.l, l.t,
                               "the one-way piece at " + at_text(l.l, l.t) + " is sunk under terrain"});
                break;
            }
}

// Every position of the vertical_192 platforms over one full round trip, frame by frame.
struct Track {
    std::vector<std::pair<double, double>> at;  // x, y per frame, from the frame before the first
};

std::vector<Track> platform_tracks(Session& s) {
    std::vector<Track> tracks;
    std::vector<rt::EntityId> ids;
    // The slow lift movingp carries whoever stands on it, judged by the whole mask, so only the
    // probe of vertical_192 can miss.
    for (rt::Entity* e : s.rt().all(s.rt().types().id("vertical_192"))) {
        tracks.push_back({{{e->x.get(), e->y.get()}}});
        ids.push_back(e->id());
    }
    if (tracks.empty()) return tracks;
    // Long enough for a platform of 1 pixel a frame over the level's height and back.
    const int frames = 2 * s.rt().scene_height() + 60;
    const rt::Snapshot start = s.rt().snapshot();
    for (int f = 0; f < frames; ++f) {
        s.frame({});
        for (size_t i = 0; i < tracks.size(); ++i)
            if (const rt::Entity* e = s.rt().find(ids[i])) tracks[i].at.emplace_back(e->x.get(), e->y.get());
    }
    s.rt().restore(start);
    return tracks;
}

void check_rising_platforms(Session& s, const Ground& g, const HeroShape& hero, std::vector<Trap>& out) {
    const rt::Runtime& rt = s.rt();
    for (const Track& t : platform_tracks(s)) {
        const rt::Sprite& spr = rt.sprites().get(rt.sprites().id("spr_vertical_192"));
        const double w = spr.mask.box.right, hgt = spr.mask.box.bottom;
        bool reported = false;
        for (size_t f = 1; f < t.at.size() && !reported; ++f) {
            const auto [px, py] = t.at[f];
            const double before = t.at[f - 1].second;
            if (py >= before) continue;
            const Box now{px, py, px + w, py + hgt};
            // Heroes it rises into: on itself (feet on its top before the move) and on the ground beside it.
            std::vector<std::pair<double, double>> standing;
            for (double x = px - hero.right + 1; x < px + w - hero.left; x += 2) standing.emplace_back(x, before);
            for (const Ground::Place& p : g.places)
                if (hero.at(p.x, p.y).overlaps(now) && !hero.at(p.x, p.y).overlaps({px, before, px + w, before + hgt}))
                    standing.emplace_back(p.x, p.y);
            for (const auto& [x, feet] : standing) {
                const Box h = hero.at(x, feet);
                if (!g.free(h)) continue;
                const bool probe_hits = x >= px && x < px + w;  // the carry looks 32 pixels below the feet
                if (probe_hits) continue;
                out.push_back({"vertical_edge", t.at[0].first, t.at[0].second,
                               "the vertical_192 starting at " + at_text(t.at[0].first, t.at[0].second) +
                                   " rises at " + at_text(px, py) + " into a hero standing at " + at_text(x, feet) +
                                   " whom its carry does not reach"});
                reported = true;
                break;
            }
        }
    }
}

void check_spawn(const Session& s, const Ground& g, const HeroShape& hero, std::vector<Trap>& out) {
    const game::Player* h = s.hero();
    if (!h) {
        out.push_back({"spawn_in_terrain", 0, 0, "the level places no hero"});
        return;
    }
    if (!g.free(hero.at(h->x, h->y)))
        out.push_back({"spawn_in_terrain", h->x, h->y, "the hero starts inside terrain at " + at_text(h->x, h->y)});
}

// Runs of places on one support: the hero can walk from end to end.
struct Span {
    double x0, x1, y;
    double y_high;        // a platform that rises and sinks offers every height from y to y_high
    bool spring = false;  // the span launches the hero as a spring does
};

std::vector<Span> spans_of(const Ground& g, Session& s, const HeroShape& hero) {
    std::vector<Span> out;
    std::map<int, std::vector<double>> by_support;
    for (const Ground::Place& p : g.places) by_support[p.support].push_back(p.x);
    for (auto& [support, xs] : by_support) {
        std::sort(xs.begin(), xs.end());
        const double y = g.tops[static_cast<size_t>(support)].t;
        double start = xs.front(), last = xs.front();
        for (double x : xs) {
            if (x - last > sample * 1.5) {
                out.push_back({start, last, y, y});
                start = x;
            }
            last = x;
        }
        out.push_back({start, last, y, y});
    }
    // A spring throws a hero running into it from where he first touches it.
    for (const Box& k : g.springs) out.push_back({k.l - hero.right, k.l - hero.right, k.b, k.b, true});
    // The moving platforms, anywhere along their way.
    const rt::Runtime& rt = s.rt();
    std::vector<rt::EntityId> ids;
    std::vector<Box> swept;
    for (const auto& row : game::platform_rows())
        for (rt::Entity* e : rt.all(rt.types().id(row.type))) {
            ids.push_back(e->id());
            swept.push_back(box_of(*e));
        }
    if (!ids.empty()) {
        const rt::Snapshot start = s.rt().snapshot();
        for (int f = 0; f < 2 * std::max(s.rt().scene_height(), 1000) + 60; ++f) {
            s.frame({});
            for (size_t i = 0; i < ids.size(); ++i)
                if (const rt::Entity* e = s.rt().find(ids[i])) {
                    const Box b = box_of(*e);
                    swept[i] = {std::min(swept[i].l, b.l), std::min(swept[i].t, b.t), std::max(swept[i].r, b.r),
                                std::max(swept[i].b, b.b)};
                }
        }
        s.rt().restore(start);
        for (size_t i = 0; i < ids.size(); ++i) {
            const Box& b = swept[i];
            const rt::Entity* e = s.rt().find(ids[i]);
            const double h = e ? box_of(*e).b - box_of(*e).t : 0;
            out.push_back({b.l - hero.right + 1, b.r - hero.left - 1, b.b - h, b.t});
        }
    }
    return out;
}

void check_gaps(Session& s, const Ground& g, const HeroShape& hero, const JumpReach& jump, const JumpReach& spring,
                std::vector<Trap>& out) {
    const game::Player* h = s.hero();
    const double end = s.end_x();
    if (!h || end < 0) return;
    // Looking at the platforms restores the game, which makes new entities: the hero's place is kept.
    const double start_x = h->x, start_y = h->y;
    std::vector<Span> spans = spans_of(g, s, hero);
    // The terrain is strips a tile high, each as long as its row's run.
    std::map<double, std::vector<size_t>> by_bottom;
    for (size_t i = 0; i < g.walls.size(); ++i) by_bottom[g.walls[i].b].push_back(i);
    // The top of the solid that strip i is part of between x lo and hi, through the strips stacked on it there.
    auto solid_top = [&](size_t i, double lo, double hi) {
        double t = g.walls[i].t;
        for (bool higher = true; higher;) {
            higher = false;
            if (const auto above = by_bottom.find(t); above != by_bottom.end())
                for (const size_t j : above->second)
                    if (g.walls[j].l < hi && g.walls[j].r > lo) {
                        t = g.walls[j].t;
                        higher = true;
                        break;
                    }
        }
        return t;
    };
    // Can a jump from span a come down on span b? It must fly far enough, and high enough for
    // any wall between the two that stands above both. A ceiling the hero fits under standing on
    // the higher of the two is no wall to get over; how far a jump under it carries is the solver's
    // to find out.
    auto reaches = [&](const Span& a, const Span& b) {
        const double dx = std::max({0.0, b.x0 - a.x1, a.x0 - b.x1});
        // The best height of b for the jump: the one nearest a's own.
        const double target = std::clamp(a.y, b.y_high, b.y);
        const JumpReach& reach = a.spring ? spring : jump;
        const double r = reach.at(a.y - target);
        if (r < 0 || dx > r) return false;
        if (dx == 0) return true;
        const double lo = (b.x0 > a.x1 ? a.x1 : b.x1) + hero.left, hi = (b.x0 > a.x1 ? b.x0 : a.x0) + hero.right;
        double peak = std::min(a.y, target);
        const double head = peak + hero.top;
        for (size_t i = 0; i < g.walls.size(); ++i) {
            const Box& w = g.walls[i];
            if (w.l < hi && w.r > lo && w.b > head) peak = std::min(peak, solid_top(i, lo, hi));
        }
        return a.y - peak <= reach.highest();
    };
    std::vector<bool> seen(spans.size(), false);
    std::queue<size_t> todo;
    for (size_t i = 0; i < spans.size(); ++i)
        if (!spans[i].spring && std::abs(spans[i].y - start_y) < 1 && start_x >= spans[i].x0 - sample &&
            start_x <= spans[i].x1 + sample) {
            seen[i] = true;
            todo.push(i);
        }
    while (!todo.empty()) {
        const size_t a = todo.front();
        todo.pop();
        if (spans[a].x1 >= end) return;
        for (size_t b = 0; b < spans.size(); ++b)
            if (!seen[b] && reaches(spans[a], spans[b])) {
                seen[b] = true;
                todo.push(b);
            }
    }
    // Tell the furthest ground reached and the nearest one beyond it.
    const Span* far = nullptr;
    for (size_t i = 0; i < spans.size(); ++i)
        if (seen[i] && (!far || spans[i].x1 > far->x1)) far = &spans[i];
    const Span* next = nullptr;
    for (size_t i = 0; i < spans.size(); ++i)
        if (!seen[i] && far && spans[i].x0 > far->x1 && (!next || spans[i].x0 < next->x0)) next = &spans[i];
    if (!far) return;
    char buf[256];
    if (next)
        std::snprintf(buf, sizeof buf,
                      "from the ground ending at x %.0f (y %.0f) no jump reaches the next ground, %.0f pixels on at y %.0f "
                      "(a jump carries %.0f pixels at that height)",
                      far->x1, far->y, next->x0 - far->x1, next->y, std::max(0.0, jump.at(far->y - next->y)));
    else std::snprintf(buf, sizeof buf, "the ground ending at x %.0f (y %.0f) leads nowhere further", far->x1, far->y);
    out.push_back({"uncrossable_gap", far->x1, far->y, buf});
}

} // namespace

JumpReach::JumpReach(const std::string& asset_dir, bool from_spring) {
    reach_.assign(static_cast<size_t>((2000 - lowest) / step) + 1, -1);
    Session s(asset_dir);
    rt::Runtime& rt = s.rt();
    constexpr double ground = 2400, edge = 2000, width = 6000, height = 4800;
    rt::SceneData room;
    room.name = "reach";
    room.width = static_cast<int>(width);
    room.height = static_cast<int>(height);
    room.tile_width = room.tile_height = tile_size;
    room.start_code = game::start_code::level_hd;
    room.terrain.push_back({rt.types().id("solid"), {0, static_cast<long long>(ground), static_cast<long long>(edge),
                                                     static_cast<long long>(ground) + tile_size}});
    rt.set_scenes({room});
    rt::RawInput right, right_jump;
    right.keys.set(rt::key::right);
    right_jump = right;
    right_jump.keys.set(rt::key::space);
    // Air jumps k frames after taking off, or none (k = 0).
    for (int k = 0; k <= 50; ++k) {
        s.game().state().player = level_hero;
        rt.start(0);
        rt.spawn(200, ground, "player");
        if (from_spring) rt.spawn(edge - 2 * tile_size, ground - tile_size, "spring_hd");
        double x0 = -1, last_y = ground;
        int airborne = 0;
        auto hero = [&] { return static_cast<const game::Player*>(rt.first(s.game().ids().player)); };
        for (int f = 0; f < 1200; ++f) {
            const game::Player* h = hero();
            if (!h) break;
            bool jump_now = false;
            if (x0 < 0) {
                const bool launched = from_spring ? h->thrown == 1 : h->x >= edge + 10;
                if (launched) x0 = h->x;
                jump_now = !from_spring && launched;
            } else {
                ++airborne;
            }
            // Space held through the jump; let go the frame before the air jump and press again.
            const bool hold = x0 >= 0 && !from_spring && (k == 0 || airborne != k - 1);
            const bool air = k > 0 && airborne == k;
            s.frame(jump_now || air || (hold && airborne > 0) ? right_jump : right);
            h = hero();
            if (!h) break;
            if (x0 < 0) continue;
            const double rise = ground - h->y, dx = h->x - x0;
            highest_ = std::max(highest_, rise);
            if (h->y > last_y) {
                // Coming down through every height between the last frame's and this one's.
                for (double r = ground - h->y; r <= ground - last_y; r += step) {
                    const auto i = static_cast<long long>(std::floor((r - lowest) / step));
                    if (i >= 0 && i < static_cast<long long>(reach_.size()))
                        reach_[static_cast<size_t>(i)] = std::max(reach_[static_cast<size_t>(i)], dx);
                }
            }
            last_y = h->y;
            if (h->y > ground - lowest) break;
        }
    }
}

double JumpReach::at(double rise) const {
    const auto i = static_cast<long long>(std::floor((rise - lowest) / step));
    if (i < 0) return reach_.empty() ? -1 : reach_.front();
    if (i >= static_cast<long long>(reach_.size())) return -1;
    return reach_[static_cast<size_t>(i)];
}

std::vector<Trap> check_level(const std::string& asset_dir, const std::string& scene) {
    const JumpReach jump(asset_dir, false), spring(asset_dir, true);
    return check_level(asset_dir, scene, jump, spring);
}

std::vector<Trap> check_level(const std::string& asset_dir, const std::string& scene, const JumpReach& jump,
                              const JumpReach& spring) {
    Session s(asset_dir);
    s.start(scene);
    const HeroShape hero = hero_shape(s.rt());
    const Ground g = ground_of(s, hero);
    std::vector<Trap> out;
    check_spawn(s, g, hero, out);
    check_ledges(g, hero, out);
    check_rising_platforms(s, g, hero, out);
    check_gaps(s, g, hero, jump, spring, out);
    return out;
}

} // namespace levels
