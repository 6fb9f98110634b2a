#include "runtime.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rt {

namespace {

// The camera (Runtime::update_view). Lengths are fractions of the view, so the low-resolution
// (400 x 240) and the high-resolution (1200 x 720) scenes frame their heroes alike.
constexpr double look_ahead = 0.1;              // of the view width: the view's middle lies this far ahead
constexpr double look_ahead_ease = 0.05;        // of the look-ahead still to change, per frame
constexpr double look_ahead_max_speed = 0.004;  // of the view width per frame: a turn swings it in 50 frames or more
constexpr double rest_line = 0.62;              // of the view height from the top: the feet of a standing entity
// The dead zone, in view heights from the top: feet between these lines move the view only by
// standing on a new height. A plain jump of every hero from the rest line stays inside; a double
// jump may leave it, the ground staying in view.
constexpr double zone_top = 0.22;
constexpr double zone_bottom = 0.85;
constexpr double height_ease = 0.15;       // of the way to the height aimed at, per frame
constexpr double height_max_speed = 0.07;  // of the view height per frame; above the fastest fall (1/16)

} // namespace

// A uniform grid over the scene (plus a margin; anything further out is filed in the edge cells),
// so a query looks only at the entities near the box it asks about.
struct Runtime::Grid {
    static constexpr long long cell = 64;
    static constexpr long long margin = 8;  // cells beyond each edge of the scene
    long long min_cx = 0, min_cy = 0;
    int cols = 1, rows = 1;
    std::vector<std::vector<Entity*>> cells;

    Grid(int scene_w, int scene_h) {
        min_cx = -margin;
        min_cy = -margin;
        cols = static_cast<int>((std::max(scene_w, 1) + cell - 1) / cell + 2 * margin);
        rows = static_cast<int>((std::max(scene_h, 1) + cell - 1) / cell + 2 * margin);
        cells.resize(static_cast<size_t>(cols) * rows);
    }
    static long long floor_div(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
    IRect range(const IRect& box) const {
        auto cx = [&](long long px) { return std::clamp(floor_div(px, cell) - min_cx, 0LL, static_cast<long long>(cols - 1)); };
        auto cy = [&](long long py) { return std::clamp(floor_div(py, cell) - min_cy, 0LL, static_cast<long long>(rows - 1)); };
        return {cx(box.left), cy(box.top), cx(box.right - 1) + 1, cy(box.bottom - 1) + 1};
    }
    std::vector<Entity*>& at(long long c, long long r) { return cells[static_cast<size_t>(r * cols + c)]; }
    const std::vector<Entity*>& at(long long c, long long r) const { return cells[static_cast<size_t>(r * cols + c)]; }
};

void Terrain::apply_properties(const Properties& p) {
    if (p.width > 0 && p.height > 0)
        set_mask_rect({0, 0, static_cast<long long>(std::lround(p.width)), static_cast<long long>(std::lround(p.height))});
}

Runtime::Runtime(TypeRegistry& types, Platform& platform, SpriteBank& sprites, Host& host, std::uint64_t seed)
    : types_(types), platform_(platform), sprites_(sprites), host_(host), rng_(seed), draw_(platform.canvas(), sprites),
      current_(std::make_shared<const SceneData>()), grid_(std::make_unique<Grid>(1, 1)) {}

Runtime::~Runtime() = default;

// --- scenes ------------------------------------------------------------------------------------

void Runtime::set_scenes(std::vector<std::string> names, SceneLoader load) {
    scene_names_ = std::move(names);
    loader_ = std::move(load);
}

void Runtime::set_scenes(std::vector<SceneData> scenes) {
    std::vector<std::string> names;
    for (const auto& s : scenes) names.push_back(s.name);
    auto kept = std::make_shared<const std::vector<SceneData>>(std::move(scenes));
    set_scenes(std::move(names), [kept](int number) { return kept->at(static_cast<size_t>(number)); });
}

int Runtime::scene_number(const std::string& name) const {
    for (size_t i = 0; i < scene_names_.size(); ++i)
        if (scene_names_[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& Runtime::scene_name() const {
    static const std::string none;
    return scene_ >= 0 ? scene_names_[static_cast<size_t>(scene_)] : none;
}

void Runtime::start(int number) { load(number, false); }

void Runtime::goto_scene(int number) {
    if (number < 0 || number >= scene_count()) return;  // a scene that does not exist: nothing happens
    if (op_ == Op::restart_game || op_ == Op::end) return;
    op_ = Op::go;
    op_scene_ = number;
}

void Runtime::goto_scene(const std::string& name) { goto_scene(scene_number(name)); }

void Runtime::next_scene() { goto_scene(scene_ + 1); }

void Runtime::restart_scene() {
    if (op_ == Op::restart_game || op_ == Op::end) return;
    op_ = Op::restart;
}

void Runtime::restart_game() {
    if (op_ == Op::end) return;
    op_ = Op::restart_game;
}

void Runtime::end_game() { op_ = Op::end; }

void Runtime::load(int number, bool restart) {
    if (number < 0 || number >= scene_count()) throw std::out_of_range("no scene number " + std::to_string(number));
    // Loaded before anything of the scene on show goes, so a bad scene leaves that one standing.
    if (!restart || number != scene_) {
        current_ = std::make_shared<const SceneData>(loader_(number));
    }
    std::vector<Entity*> survivors;
    for (auto& e : entities_) {
        if (!e->alive_) continue;
        if (restart && e->persistent_on_restart) survivors.push_back(e.get());
        else e->alive_ = false;
    }
    pending_.clear();
    dirty_.clear();
    if (!restart) input_.clear_virtual_keys();

    scene_ = number;
    const SceneData& s = *current_;
    scene_width_ = s.width;
    scene_height_ = s.height;
    grid_ = std::make_unique<Grid>(scene_width_, scene_height_);
    by_type_.assign(static_cast<size_t>(types_.size()), {});
    for (Entity* e : survivors) {
        e->in_grid_ = false;
        e->dirty_ = false;
        by_type_[static_cast<size_t>(e->type_)].push_back(e);
        mark_dirty(*e);
    }
    compact();

    view_ = View{};
    view_.width = s.view_width;
    view_.height = s.view_height;
    view_.follow = s.follow.empty() ? no_type : types_.find(s.follow);
    tileset_images_.clear();
    for (const auto& ts : s.tilesets) tileset_images_.push_back(sprites_.image(platform_, ts.image));

    for (const auto& run : s.terrain) {
        Entity* t = spawn(static_cast<double>(run.rect.left), static_cast<double>(run.rect.top), run.type);
        t->set_mask_rect({0, 0, run.rect.width(), run.rect.height()});
    }
    for (const auto& p : s.objects) {
        const bool kept = std::any_of(survivors.begin(), survivors.end(), [&](Entity* e) { return e->type_ == p.type; });
        if (kept) continue;
        Entity* e = spawn(p.x, p.y, p.type);
        if (e->alive_) invoke(*e, [&] { e->apply_properties(p.properties); });
    }
    if (!s.start_code.empty()) host_.on_scene_start(s.start_code);
    update_view();
}

// --- entities ----------------------------------------------------------------------------------

template <class F>
void Runtime::invoke(Entity& e, F&& handler) {
    if (!e.alive_) return;
    ++depth_;
    handler();
    apply_destroys(depth_);
    --depth_;
}

Entity* Runtime::spawn(double x, double y, TypeId type) {
    const TypeInfo& info = types_.info(type);
    if (!info.make) throw std::logic_error("cannot create an entity of the category " + info.name);
    auto owned = info.make();
    Entity* e = owned.get();
    e->rt_ = this;
    e->type_ = type;
    e->id_ = next_id_++;
    e->x = x;
    e->y = y;
    e->xprevious = e->xstart = x;
    e->yprevious = e->ystart = y;
    entities_.push_back(std::move(owned));
    // A type registered after the scene was loaded (or before any scene) has no list yet.
    if (static_cast<size_t>(type) >= by_type_.size()) by_type_.resize(static_cast<size_t>(types_.size()));
    by_type_[static_cast<size_t>(type)].push_back(e);
    mark_dirty(*e);
    invoke(*e, [&] { e->on_create(); });
    return e;
}

Entity* Runtime::spawn(double x, double y, std::string_view type) { return spawn(x, y, types_.id(type)); }

void Runtime::request_destroy(Entity& e) {
    if (!e.alive_ || e.destroy_requested_) return;
    e.destroy_requested_ = true;
    pending_.push_back({&e, depth_});
    if (depth_ == 0) apply_destroys(0);
}

void Runtime::apply_destroys(int depth) {
    for (size_t i = 0; i < pending_.size();) {
        if (pending_[i].depth >= depth) {
            Entity* e = pending_[i].entity;
            e->alive_ = false;
            unfile(*e);
            pending_.erase(pending_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

// The lists of raw pointers are pruned first: the owners free the dead entities last.
void Runtime::compact() {
    // The lists of plain pointers read each entity's flag, so they let go of the dead before the
    // owners free them.
    for (auto& list : by_type_) std::erase_if(list, [](Entity* e) { return !e->alive_; });
    std::erase_if(dirty_, [](Entity* e) { return !e->alive_; });
    std::erase_if(entities_, [](const std::unique_ptr<Entity>& e) { return !e->alive_; });
}

const std::vector<Entity*>& Runtime::of_type(TypeId type) const {
    static const std::vector<Entity*> none;
    return static_cast<size_t>(type) < by_type_.size() ? by_type_[static_cast<size_t>(type)] : none;
}

Entity* Runtime::first(TypeId type) const {
    Entity* best = nullptr;
    for (TypeId t : types_.kinds_of(type))
        for (Entity* e : of_type(t))
            if (e->active() && (!best || e->id_ < best->id_)) {
                best = e;
                break;
            }
    return best;
}

int Runtime::count(TypeId type) const {
    int n = 0;
    for (TypeId t : types_.kinds_of(type))
        for (Entity* e : of_type(t)) n += e->active();
    return n;
}

std::vector<Entity*> Runtime::all(TypeId type) const {
    std::vector<Entity*> out;
    for (TypeId t : types_.kinds_of(type))
        for (Entity* e : of_type(t))
            if (e->active()) out.push_back(e);
    std::sort(out.begin(), out.end(), [](Entity* a, Entity* b) { return a->id_ < b->id_; });
    return out;
}

Entity* Runtime::find(EntityId id) const {
    auto it = std::lower_bound(entities_.begin(), entities_.end(), id,
                               [](const std::unique_ptr<Entity>& e, EntityId v) { return e->id_ < v; });
    return it != entities_.end() && (*it)->id_ == id && (*it)->alive_ ? it->get() : nullptr;
}

size_t Runtime::entity_count() const {
    return static_cast<size_t>(std::count_if(entities_.begin(), entities_.end(), [](const auto& e) { return e->alive_; }));
}

void Runtime::deactivate_all_except(const Entity& keep) {
    for (auto& e : entities_)
        if (e.get() != &keep) e->active_ = false;
}

void Runtime::reactivate_all() {
    for (auto& e : entities_) e->active_ = true;
}

// --- the collision grid --------------------------------------------------------------------------

void Runtime::mark_dirty(Entity& e) {
    if (e.dirty_ || !e.alive_) return;
    e.dirty_ = true;
    dirty_.push_back(&e);
}

void Runtime::unfile(Entity& e) {
    if (!e.in_grid_) return;
    const IRect& r = e.grid_cells_;
    for (long long row = r.top; row < r.bottom; ++row)
        for (long long col = r.left; col < r.right; ++col) {
            auto& cell = grid_->at(col, row);
            auto it = std::find(cell.begin(), cell.end(), &e);
            if (it != cell.end()) {
                *it = cell.back();
                cell.pop_back();
            }
        }
    e.in_grid_ = false;
}

void Runtime::file(Entity& e) {
    const IRect box = e.bbox();
    e.indexed_box_ = box;
    if (box.empty()) {
        unfile(e);
        return;
    }
    const IRect cells = grid_->range(box);
    if (e.in_grid_ && cells.left == e.grid_cells_.left && cells.top == e.grid_cells_.top &&
        cells.right == e.grid_cells_.right && cells.bottom == e.grid_cells_.bottom)
        return;
    unfile(e);
    for (long long row = cells.top; row < cells.bottom; ++row)
        for (long long col = cells.left; col < cells.right; ++col) grid_->at(col, row).push_back(&e);
    e.grid_cells_ = cells;
    e.in_grid_ = true;
}

void Runtime::sync() const {
    auto* self = const_cast<Runtime*>(this);
    for (Entity* e : dirty_) {
        e->dirty_ = false;
        if (e->alive_) self->file(*e);
    }
    dirty_.clear();
}

template <class F>
void Runtime::each_candidate(const IRect& box, F&& f) const {
    if (box.empty()) return;
    sync();
    const IRect cells = grid_->range(box);
    const std::uint32_t stamp = ++stamp_;
    for (long long row = cells.top; row < cells.bottom; ++row)
        for (long long col = cells.left; col < cells.right; ++col)
            for (Entity* e : grid_->at(col, row)) {
                if (e->query_stamp_ == stamp) continue;
                e->query_stamp_ = stamp;
                if (e->active() && e->indexed_box_.overlaps(box)) f(e);
            }
}

bool Runtime::overlaps(const Entity& self, double px, double py, TypeId type) const {
    bool found = false;
    each_candidate(self.bbox_at(px, py), [&](Entity* e) {
        if (!found && e != &self && types_.is_a(e->type_, type) && self.shapes_overlap_at(px, py, *e)) found = true;
    });
    return found;
}

Entity* Runtime::first_overlapping(const Entity& self, double px, double py, TypeId type) const {
    Entity* best = nullptr;
    each_candidate(self.bbox_at(px, py), [&](Entity* e) {
        if (e != &self && types_.is_a(e->type_, type) && (!best || e->id_ < best->id_) && self.shapes_overlap_at(px, py, *e))
            best = e;
    });
    return best;
}

Entity* Runtime::entity_at_point(double x, double y, TypeId type) const {
    const long long px = static_cast<long long>(std::floor(x)), py = static_cast<long long>(std::floor(y));
    Entity* best = nullptr;
    each_candidate({px, py, px + 1, py + 1}, [&](Entity* e) {
        if (types_.is_a(e->type_, type) && (!best || e->id_ < best->id_) && e->shape_contains(x, y)) best = e;
    });
    return best;
}

// --- snapshots ---------------------------------------------------------------------------------

// Lists of entities are kept by id, in the order the runtime had them, so the per-type lists and
// the dirty list run on in the same order. The collision grid is filed again from the cells each
// entity knows it is filed under; within a cell the order may differ, which no query can tell
// (each answers with the earliest created entity).
struct Snapshot::Data {
    const Runtime* owner = nullptr;
    std::vector<std::unique_ptr<Entity>> entities;  // creation order, as entities_
    std::vector<std::vector<EntityId>> by_type;
    int grid_cols = 1, grid_rows = 1;
    std::vector<EntityId> dirty;
    std::vector<std::pair<EntityId, int>> pending;  // and the handler depth
    Rng rng;
    Input input;
    View view;
    std::shared_ptr<const SceneData> scene;
    int scene_number = -1, scene_width = 0, scene_height = 0;
    std::vector<TextureRegion> tileset_images;
    EntityId next_id = 1;
    long long frame_number = 0;
    std::uint32_t stamp = 0;
    int op = 0, op_scene = -1;
    bool ended = false;
    std::unique_ptr<HostState> host;
};

long long Snapshot::frame_number() const { return data_ ? data_->frame_number : 0; }

Snapshot Runtime::snapshot() const {
    if (depth_ != 0) throw std::logic_error("a snapshot is taken between frames, not inside a handler");
    auto d = std::make_shared<Snapshot::Data>();
    d->owner = this;
    d->entities.reserve(entities_.size());
    for (const auto& e : entities_) {
        const TypeInfo& info = types_.info(e->type_);
        if (!info.copy) throw std::logic_error("a snapshot cannot copy an entity of the type " + info.name);
        d->entities.push_back(info.copy(*e));
    }
    d->by_type.resize(by_type_.size());
    for (size_t t = 0; t < by_type_.size(); ++t) {
        d->by_type[t].reserve(by_type_[t].size());
        for (const Entity* e : by_type_[t]) d->by_type[t].push_back(e->id_);
    }
    d->grid_cols = grid_->cols;
    d->grid_rows = grid_->rows;
    for (const Entity* e : dirty_) d->dirty.push_back(e->id_);
    for (const auto& p : pending_) d->pending.push_back({p.entity->id_, p.depth});
    d->rng = rng_;
    d->input = input_;
    d->view = view_;
    d->scene = current_;
    d->scene_number = scene_;
    d->scene_width = scene_width_;
    d->scene_height = scene_height_;
    d->tileset_images = tileset_images_;
    d->next_id = next_id_;
    d->frame_number = frame_number_;
    d->stamp = stamp_;
    d->op = static_cast<int>(op_);
    d->op_scene = op_scene_;
    d->ended = ended_;
    d->host = host_.save_state();
    Snapshot out;
    out.data_ = std::move(d);
    return out;
}

void Runtime::restore(const Snapshot& snapshot) {
    const Snapshot::Data* d = snapshot.data_.get();
    if (!d || d->owner != this) throw std::logic_error("a snapshot can only be restored into the runtime that took it");
    if (depth_ != 0) throw std::logic_error("a snapshot is restored between frames, not inside a handler");
    // The grid's shape follows from the scene's size; a grid of that shape is emptied where the
    // entities on show are filed, and reused.
    if (grid_->cols != d->grid_cols || grid_->rows != d->grid_rows) {
        grid_ = std::make_unique<Grid>(d->scene_width, d->scene_height);
    } else {
        for (const auto& e : entities_)
            if (e->in_grid_)
                for (long long row = e->grid_cells_.top; row < e->grid_cells_.bottom; ++row)
                    for (long long col = e->grid_cells_.left; col < e->grid_cells_.right; ++col) grid_->at(col, row).clear();
    }
    // The snapshot keeps its own copies, so it can be restored again.
    entities_.clear();
    entities_.reserve(d->entities.size());
    for (const auto& e : d->entities) entities_.push_back(types_.info(e->type_).copy(*e));
    // Ids to the new copies: a table over the ids in use, which run in creation order.
    const EntityId first_id = entities_.empty() ? 0 : entities_.front()->id_;
    std::vector<Entity*>& by_id = restore_table_;
    by_id.assign(entities_.empty() ? 0 : static_cast<size_t>(entities_.back()->id_ - first_id + 1), nullptr);
    for (auto& e : entities_) by_id[static_cast<size_t>(e->id_ - first_id)] = e.get();
    auto at = [&](EntityId id) { return by_id[static_cast<size_t>(id - first_id)]; };
    by_type_.assign(std::max(d->by_type.size(), static_cast<size_t>(types_.size())), {});
    for (size_t t = 0; t < d->by_type.size(); ++t) {
        by_type_[t].reserve(d->by_type[t].size());
        for (EntityId id : d->by_type[t]) by_type_[t].push_back(at(id));
    }
    for (const auto& e : entities_)
        if (e->in_grid_)
            for (long long row = e->grid_cells_.top; row < e->grid_cells_.bottom; ++row)
                for (long long col = e->grid_cells_.left; col < e->grid_cells_.right; ++col) grid_->at(col, row).push_back(e.get());
    dirty_.clear();
    for (EntityId id : d->dirty) dirty_.push_back(at(id));
    pending_.clear();
    for (const auto& [id, depth] : d->pending) pending_.push_back({at(id), depth});
    rng_ = d->rng;
    input_ = d->input;
    view_ = d->view;
    current_ = d->scene;
    scene_ = d->scene_number;
    scene_width_ = d->scene_width;
    scene_height_ = d->scene_height;
    tileset_images_ = d->tileset_images;
    next_id_ = d->next_id;
    frame_number_ = d->frame_number;
    stamp_ = d->stamp;
    op_ = static_cast<Op>(d->op);
    op_scene_ = d->op_scene;
    ended_ = d->ended;
    host_.restore_state(d->host.get());
}

// --- the frame ---------------------------------------------------------------------------------

void Runtime::frame(const RawInput& raw) {
    ++frame_number_;
    input_.begin_frame(raw, Letterbox::fit(platform_.window_width(), platform_.window_height(), view_.width, view_.height));
    if (raw.quit) end_game();

    auto each_active = [&](auto&& handler) {
        for (size_t i = 0; i < entities_.size(); ++i) {
            Entity& e = *entities_[i];
            if (e.active()) handler(e);
        }
    };

    for (auto& e : entities_) {
        e->xprevious = e->x;
        e->yprevious = e->y;
    }

    each_active([&](Entity& e) { invoke(e, [&] { e.on_begin_step(); }); });

    for (auto& e : entities_) {
        if (e->active()) continue;
        for (auto& due : e->timers_)
            if (due >= 0) ++due;  // a deactivated entity's timers stand still
    }
    each_active([&](Entity& e) {
        for (int id = 0; id < Entity::timer_count; ++id) {
            long long& due = e.timers_[static_cast<size_t>(id)];
            if (due >= 0 && due <= frame_number_) {
                due = -1;
                invoke(e, [&] { e.on_timer(id); });
            }
        }
    });
    each_active([&](Entity& e) {
        if (!e.timeline_) return;
        const Timeline* tl = e.timeline_;
        for (const auto& m : tl->moments)
            if (m.frame == e.timeline_position_) invoke(e, [&] { m.run(e); });
        if (e.timeline_ != tl) return;  // a moment changed the timeline
        if (++e.timeline_position_ >= tl->length()) {
            if (e.timeline_loop_) e.timeline_position_ = 0;
            else e.timeline_ = nullptr;
        }
    });

    input_.keys_pressed(pressed_);
    if (!pressed_.empty())
        each_active([&](Entity& e) {
            if (!types_.info(e.type_).keys) return;
            for (int k : pressed_) invoke(e, [&] { e.on_key(k); });
        });
    if (!input_.pointers().empty())
        each_active([&](Entity& e) {
            if (!types_.info(e.type_).pointer) return;
            for (const auto& p : input_.pointer_presses()) {
                double sx, sy;
                if (window_to_scene(p.x, p.y, sx, sy) && e.shape_contains(sx, sy)) invoke(e, [&] { e.on_tap(); });
            }
            for (const auto& p : input_.pointers()) {
                double sx, sy;
                if (window_to_scene(p.x, p.y, sx, sy) && e.shape_contains(sx, sy)) invoke(e, [&] { e.on_hold(); });
            }
        });

    each_active([&](Entity& e) { invoke(e, [&] { e.on_step(); }); });

    each_active([&](Entity& e) {
        if (e.gravity != 0) e.vspeed += e.gravity;
        if (e.hspeed != 0) e.x += e.hspeed;
        if (e.vspeed != 0) e.y += e.vspeed;
        if (e.path_) {
            const Path& p = *e.path_;
            const double len = p.length();
            e.path_position += e.path_speed;
            if (e.path_position > len || e.path_position < 0) {
                switch (e.path_end_) {
                case PathEnd::stop:
                    e.path_position = std::clamp(e.path_position, 0.0, len);
                    break;
                case PathEnd::reverse:
                    e.path_position = e.path_position > len ? 2 * len - e.path_position : -e.path_position;
                    e.path_speed = -e.path_speed;
                    break;
                case PathEnd::restart:
                    e.path_position = len > 0 ? std::fmod(std::fmod(e.path_position, len) + len, len) : 0;
                    break;
                }
            }
            const auto [px, py] = p.at(e.path_position);
            e.x = px + e.path_dx_;
            e.y = py + e.path_dy_;
            if (e.path_end_ == PathEnd::stop && (e.path_position <= 0 || e.path_position >= len) && e.path_speed != 0 &&
                ((e.path_speed > 0) == (e.path_position >= len)))
                e.path_ = nullptr;
        }
    });

    std::vector<Entity*>& around = around_;
    each_active([&](Entity& e) {
        const auto& touches = types_.info(e.type_).touches;
        if (touches.empty()) return;
        around.clear();
        each_candidate(e.bbox(), [&](Entity* o) {
            if (o != &e) around.push_back(o);
        });
        std::sort(around.begin(), around.end(), [](Entity* a, Entity* b) { return a->id_ < b->id_; });
        for (Entity* o : around) {
            if (!e.active()) return;
            if (!o->active() || !e.shapes_overlap_at(e.x, e.y, *o)) continue;
            for (TypeId c : touches)
                if (types_.is_a(o->type_, c)) {
                    invoke(e, [&] { e.on_touch(*o, c); });
                    break;
                }
        }
    });

    each_active([&](Entity& e) { invoke(e, [&] { e.on_end_step(); }); });

    each_active([&](Entity& e) {
        const int n = e.frame_count();
        if (n == 0 || e.image_speed == 0) return;
        e.image_index += e.image_speed;
        bool ended = false;
        if (e.image_index >= n) {
            e.image_index = std::fmod(e.image_index, n);
            ended = true;
        } else if (e.image_index < 0) {
            e.image_index = std::fmod(e.image_index, n) + n;
            ended = true;
        }
        if (ended) invoke(e, [&] { e.on_animation_end(); });
    });

    update_view();
    draw_frame();

    const Op op = op_;
    op_ = Op::none;
    switch (op) {
    case Op::none:
        break;
    case Op::go:
        load(op_scene_, false);
        break;
    case Op::restart:
        load(scene_, true);
        break;
    case Op::restart_game:
        for (auto& e : entities_) e->alive_ = false;
        host_.on_game_restart();
        load(0, false);
        break;
    case Op::end:
        ended_ = true;
        break;
    }
    compact();
}

// The view follows its entity steadily and keeps to whole pixels. Horizontally its middle lies a
// little ahead of the entity, the way it faces; on a turn the look-ahead eases across. Vertically
// it moves only when the entity stands on a new height, easing its feet to the rest line, or when
// its feet leave the dead zone, which pushes the view along at least as fast as they go; a jump
// inside the zone leaves it still. The entity's box never leaves the view.
void Runtime::update_view() {
    const double w = view_.width, h = view_.height;
    const double max_x = std::max(0.0, static_cast<double>(scene_width_ - view_.width));
    const double max_y = std::max(0.0, static_cast<double>(scene_height_ - view_.height));
    if (Entity* t = view_.follow != no_type ? first(view_.follow) : nullptr) {
        // Look-ahead: the way the entity faces, or else the way it last moved
        int facing = t->camera_facing();
        if (facing == 0 && t->x != t->xprevious) facing = t->x > t->xprevious ? 1 : -1;
        if (facing != 0) view_.facing = facing;
        const double lead = view_.facing * look_ahead * w, turn = look_ahead_max_speed * w;
        view_.lead += view_.placed ? std::clamp((lead - view_.lead) * look_ahead_ease, -turn, turn) : lead - view_.lead;
        view_.x = std::floor(t->x + view_.lead - w / 2);

        // The height aimed at: standing, the feet on the rest line; in the air, where the view is;
        // either way with the feet inside the dead zone. In whole pixels, so a landing a fraction
        // of a pixel off the last one does not count.
        const double feet = std::floor(t->y);
        const double still = !view_.placed || t->camera_grounded() ? feet - std::floor(rest_line * h) : view_.y;
        const double zone = std::clamp(still, feet - std::floor(zone_bottom * h), feet - std::floor(zone_top * h));
        const double aim = std::clamp(zone, 0.0, max_y);

        // Easing there, at least one pixel a frame; feet beyond the dead zone and moving further
        // out push the view as far as they moved
        if (view_.placed) {
            double step = std::trunc((aim - view_.y) * height_ease);
            if (step == 0 && aim != view_.y) step = aim > view_.y ? 1 : -1;
            const double on_screen = t->y - view_.y, moved = t->y - t->yprevious;
            if (on_screen < zone_top * h && moved < 0) step = std::min(step, std::floor(moved));
            if (on_screen > zone_bottom * h && moved > 0) step = std::max(step, std::ceil(moved));
            const double top_speed = std::floor(height_max_speed * h);
            view_.y += std::clamp(step, -top_speed, top_speed);
        } else {
            view_.y = aim;
        }

        // Never out of sight
        const IRect box = t->bbox();
        if (!box.empty() && box.height() <= view_.height)
            view_.y = std::clamp(view_.y, static_cast<double>(box.bottom - view_.height), static_cast<double>(box.top));
        view_.placed = true;
    }
    view_.x = std::clamp(view_.x, 0.0, max_x);
    view_.y = std::clamp(view_.y, 0.0, max_y);
}

void Runtime::draw_frame() {
    Canvas& canvas = platform_.canvas();
    const SceneData* s = scene_ >= 0 ? current_.get() : nullptr;
    canvas.begin_frame(view_.width, view_.height, s ? s->background : black);
    draw_.set_view(view_.x, view_.y, view_.width, view_.height);

    if (s && !s->backdrop.empty()) {
        const SpriteId b = sprites_.find(s->backdrop);
        // A backdrop made for a small view is enlarged to fill a taller one.
        if (b != no_sprite) {
            const int h = sprites_.get(b).frame_height;
            const double scale = h > 0 ? std::max(1.0, std::floor(static_cast<double>(view_.height) / h)) : 1;
            draw_.tiled_view(b, 0, s->backdrop_parallax, 0, 0, 0, scale);
        }
    }

    // Larger depth first; at one depth tile layers in file order, then entities in creation order.
    auto& items = draw_items_;
    items.clear();
    for (auto& e : entities_)
        if (e->active() && e->visible) items.push_back({e->depth, e->id_, 0, e.get(), nullptr});
    if (s)
        for (size_t i = 0; i < s->layers.size(); ++i) items.push_back({s->layers[i].depth, 0, static_cast<int>(i), nullptr, &s->layers[i]});
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.order != b.order) return a.order < b.order;
        return a.layer_index < b.layer_index;
    });

    draw_.begin_overlay();
    for (const DrawItem& it : items) {
        if (it.entity) {
            Entity& e = *it.entity;
            if (e.active()) invoke(e, [&] { e.on_draw(); });
            continue;
        }
        const TileLayer& l = *it.layer;
        const double ox = view_.x * (1 - l.parallax_x), oy = view_.y * (1 - l.parallax_y);
        const int tw = s->tile_width, th = s->tile_height;
        const int c0 = std::max(0, static_cast<int>(std::floor((view_.x - ox) / tw)) - 1);
        const int r0 = std::max(0, static_cast<int>(std::floor((view_.y - oy) / th)) - 1);
        const int c1 = std::min(l.width, static_cast<int>((view_.x - ox + view_.width) / tw) + 2);
        const int r1 = std::min(l.height, static_cast<int>((view_.y - oy + view_.height) / th) + 2);
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) {
                const std::uint32_t raw = l.gids[static_cast<size_t>(r) * l.width + c];
                const std::uint32_t gid = raw & 0x1FFFFFFFu;
                if (gid == 0) continue;
                for (size_t k = s->tilesets.size(); k-- > 0;) {
                    const Tileset& ts = s->tilesets[k];
                    if (gid < ts.first_gid) continue;
                    const int local = static_cast<int>(gid - ts.first_gid);
                    TextureRegion tile = tileset_images_[k];
                    const long long tx = tile.src.left + static_cast<long long>(local % ts.columns) * ts.tile_width;
                    const long long ty = tile.src.top + static_cast<long long>(local / ts.columns) * ts.tile_height;
                    tile.src = {tx, ty, tx + ts.tile_width, ty + ts.tile_height};
                    // Tiles taller than the grid stand on their cell's bottom, as in the editor.
                    draw_.region(tile, static_cast<double>(c) * tw + ox, static_cast<double>(r + 1) * th - ts.tile_height + oy,
                                 raw & 0x80000000u, raw & 0x40000000u);
                    break;
                }
            }
    }
    draw_.end_overlay();
    canvas.end_frame();
}

bool Runtime::window_to_scene(int wx, int wy, double& sx, double& sy) const {
    const Letterbox lb = Letterbox::fit(platform_.window_width(), platform_.window_height(), view_.width, view_.height);
    double vx = 0, vy = 0;
    if (!lb.to_view(wx, wy, vx, vy)) return false;
    sx = vx + view_.x;
    sy = vy + view_.y;
    return true;
}

void Runtime::trace(TraceWriter& out) const {
    out.begin_object();
    out.field("frame", static_cast<double>(frame_number_));
    out.field("scene", scene_name());
    out.field("view_x", view_.x);
    out.field("view_y", view_.y);
    out.begin_object("state");
    host_.trace_state(out);
    out.end_object();
    out.begin_array("entities");
    for (const auto& e : entities_) {
        if (!e->alive_ || !e->traced()) continue;
        out.begin_object();
        out.field("id", static_cast<double>(e->id_));
        out.field("type", types_.name(e->type_));
        out.field("x", e->x.get());
        out.field("y", e->y.get());
        out.field("hspeed", e->hspeed);
        out.field("vspeed", e->vspeed);
        static const std::string no_image;
        out.field("image", e->sprite_ != no_sprite ? sprites_.get(e->sprite_).name : no_image);
        out.field("image_index", e->image_index);
        out.field("image_speed", e->image_speed);
        out.field("image_xscale", e->image_xscale);
        out.field("image_alpha", e->image_alpha);
        if (!e->active_) out.field("inactive", 1);
        e->trace(out);
        out.end_object();
    }
    out.end_array();
    out.end_object();
}

} // namespace rt
