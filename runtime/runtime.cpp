#include "runtime.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <span>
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
// so a query looks only at the entities near the box it asks about. A cell keeps the handle and
// type of what it holds, so a query passes over its neighbours without reaching into them.
struct Runtime::Grid {
    static constexpr int cell_shift = 6;
    static constexpr long long cell = 1LL << cell_shift;  // pixels
    static constexpr long long margin = 8;  // cells beyond each edge of the scene
    struct Entry {
        std::uint32_t handle;  // the entity's, into the filed boxes
        TypeId type;
    };
    // A cell's entries: up to three in place, so that a query reads nearly every cell where it
    // finds their neighbours in the row, two cells to a cache line; more in a block of the grid's
    // pool. A cell whose entries fit in its place again goes back there (see remove).
    struct alignas(32) Cell {
        static constexpr std::uint32_t in_place = 3;
        std::uint32_t size = 0, capacity = in_place;
        union {
            Entry local[in_place];
            std::uint32_t offset;  // into the pool, once it holds more
        };
    };

    long long min_cx = 0, min_cy = 0;
    int cols = 0, rows = 0;
    std::vector<Cell> cells;
    // Blocks of the cells that outgrew their place, and those they left behind, by capacity (a
    // power of two). Restarting a scene of the same size keeps them all, so that its frames do not
    // allocate while cells fill again.
    std::vector<Entry> pool;
    std::array<std::vector<std::uint32_t>, 32> free_blocks;

    void reset(int scene_w, int scene_h) {
        min_cx = -margin;
        min_cy = -margin;
        const int c = static_cast<int>((std::max(scene_w, 1) + cell - 1) / cell + 2 * margin);
        const int r = static_cast<int>((std::max(scene_h, 1) + cell - 1) / cell + 2 * margin);
        if (c == cols && r == rows) {
            for (Cell& k : cells) k.size = 0;
            return;
        }
        cols = c;
        rows = r;
        cells.assign(static_cast<size_t>(cols) * rows, Cell{});
        pool.clear();
        for (auto& f : free_blocks) f.clear();
    }
    std::span<const Entry> entries(const Cell& k) const {
        return {k.capacity > Cell::in_place ? pool.data() + k.offset : k.local, k.size};
    }
    std::span<Entry> entries(Cell& k) { return {k.capacity > Cell::in_place ? pool.data() + k.offset : k.local, k.size}; }
    void add(Cell& k, const Entry& en) {
        if (k.size == k.capacity) {
            const std::uint32_t grown = std::bit_ceil(k.capacity + 1);
            std::uint32_t at;
            if (auto& free = free_blocks[static_cast<size_t>(std::countr_zero(grown))]; !free.empty()) {
                at = free.back();
                free.pop_back();
            } else {
                at = static_cast<std::uint32_t>(pool.size());
                pool.resize(pool.size() + grown);
            }
            const std::span<const Entry> old = entries(k);
            std::copy(old.begin(), old.end(), pool.begin() + at);
            if (k.capacity > Cell::in_place) free_blocks[static_cast<size_t>(std::countr_zero(k.capacity))].push_back(k.offset);
            k.offset = at;
            k.capacity = grown;
        }
        (k.capacity > Cell::in_place ? pool.data() + k.offset : k.local)[k.size++] = en;
    }
    // Order within a cell does not matter: the last entry takes the place of the one removed. A
    // cell whose entries fit in its place again moves back there and frees its block: otherwise
    // every cell that a crowd once passed through would cost each query a read of the pool for as
    // long as the scene runs.
    void remove(Cell& k, std::uint32_t handle) {
        const std::span<Entry> all = entries(k);
        for (Entry& en : all)
            if (en.handle == handle) {
                en = all.back();
                --k.size;
                if (k.capacity > Cell::in_place && k.size <= Cell::in_place) {
                    const std::uint32_t at = k.offset;
                    free_blocks[static_cast<size_t>(std::countr_zero(k.capacity))].push_back(at);
                    std::copy_n(pool.begin() + at, k.size, k.local);
                    k.capacity = Cell::in_place;
                }
                return;
            }
    }
    // Shifting rounds toward minus infinity, as a cell index must.
    IRect range(const IRect& box) const {
        auto cx = [&](long long px) { return std::clamp((px >> cell_shift) - min_cx, 0LL, static_cast<long long>(cols - 1)); };
        auto cy = [&](long long py) { return std::clamp((py >> cell_shift) - min_cy, 0LL, static_cast<long long>(rows - 1)); };
        return {cx(box.left), cy(box.top), cx(box.right - 1) + 1, cy(box.bottom - 1) + 1};
    }
    Cell& at(long long c, long long r) { return cells[static_cast<size_t>(r * cols + c)]; }
    const Cell& at(long long c, long long r) const { return cells[static_cast<size_t>(r * cols + c)]; }
};

void Terrain::apply_properties(const Properties& p) {
    if (p.width > 0 && p.height > 0)
        set_mask_rect({0, 0, static_cast<long long>(std::lround(p.width)), static_cast<long long>(std::lround(p.height))});
}

Runtime::Runtime(TypeRegistry& types, Platform& platform, SpriteBank& sprites, Host& host, std::uint64_t seed)
    : types_(types), platform_(platform), sprites_(sprites), host_(host), rng_(seed), draw_(platform.canvas(), sprites),
      current_(std::make_shared<const SceneData>()), grid_(std::make_unique<Grid>()) {
    grid_->reset(1, 1);
}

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
        else kill(*e);
    }
    pending_.clear();
    for (std::uint32_t h : dirty_) dirty_marks_[h] = unlisted;
    dirty_.clear();
    if (!restart) input_.clear_virtual_keys();

    scene_ = number;
    const SceneData& s = *current_;
    scene_width_ = s.width;
    scene_height_ = s.height;
    grid_->reset(scene_width_, scene_height_);
    by_type_.assign(static_cast<size_t>(types_.size()), {});
    for (Entity* e : survivors) {
        e->in_grid_ = false;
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

    host_.on_scene_loading(s.start_code);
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
    if (free_handles_.empty()) {
        e->handle_ = static_cast<std::uint32_t>(filed_entities_.size());
        filed_entities_.push_back(e);
        filed_boxes_.push_back({});
        filed_cells_.push_back({});
        filed_flags_.push_back(filed_active);
        dirty_marks_.push_back(unlisted);
    } else {
        e->handle_ = free_handles_.back();
        free_handles_.pop_back();
        filed_entities_[e->handle_] = e;
        filed_flags_[e->handle_] = filed_active;
    }
    // Placed before it belongs to the runtime, which files it below.
    e->x = x;
    e->y = y;
    e->rt_ = this;
    e->type_ = type;
    e->id_ = next_id_++;
    e->xstart = x;
    e->ystart = y;
    // Its previous position is where it is created, until the next frame starts.
    e->xprevious_ = x;
    e->yprevious_ = y;
    const Handlers& h = info.handlers;
    const SlotFlags flags = is_alive | is_active | kept_previous | (h.begin_step ? runs_begin_step : 0) |
                            (h.step ? runs_step : 0) | (h.end_step ? runs_end_step : 0) | (h.draw ? runs_draw : 0) |
                            (e->sprite_ != no_sprite ? has_sprite : 0);
    e->slot_ = static_cast<std::uint32_t>(slot_flags_.size());
    slot_flags_.push_back(flags);
    slot_entities_.push_back(e);
    slot_types_.push_back(type);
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

// One pass: what is due goes, the rest keeps its order.
void Runtime::apply_destroys(int depth) {
    if (pending_.empty()) return;
    std::erase_if(pending_, [&](const PendingDestroy& p) {
        if (p.depth < depth) return false;
        kill(*p.entity);
        unfile(*p.entity);
        return true;
    });
}

// Only after a frame in which something died. The lists of plain pointers read each entity's
// flag, so they let go of the dead before the owners free them.
void Runtime::compact() {
    if (!died_) return;
    died_ = false;
    for (auto& list : by_type_) std::erase_if(list, [](Entity* e) { return !e->alive_; });
    size_t kept = 0;
    for (size_t i = 0; i < slot_flags_.size(); ++i) {
        Entity* e = slot_entities_[i];
        if (!has(slot_flags_[i], is_alive)) {
            const std::uint32_t h = e->handle_;
            filed_entities_[h] = nullptr;
            dirty_marks_[h] = unlisted;
            free_handles_.push_back(h);
            continue;
        }
        slot_flags_[kept] = slot_flags_[i];
        slot_entities_[kept] = e;
        slot_types_[kept] = slot_types_[i];
        e->slot_ = static_cast<std::uint32_t>(kept++);
    }
    slot_flags_.resize(kept);
    slot_entities_.resize(kept);
    slot_types_.resize(kept);
    // The dead leave the dirty list too, so that it never holds more than the living.
    std::erase_if(dirty_, [&](std::uint32_t h) { return filed_entities_[h] == nullptr; });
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
        if (e.get() != &keep) set_active(*e, false);
}

void Runtime::reactivate_all() {
    for (auto& e : entities_) set_active(*e, true);
}

// --- the collision grid --------------------------------------------------------------------------

void Runtime::mark_dirty(Entity& e) {
    std::uint8_t& mark = dirty_marks_[e.handle_];
    if (mark == dirty || !e.alive_) return;
    if (mark == unlisted) dirty_.push_back(e.handle_);
    mark = dirty;
}

// Filing an entity the moment it has moved, while it is in the cache, leaves sync() nothing to do
// for it; the grid is only ever read after sync(), so it is the same either way. It stays in the
// list, once, until sync() empties it.
void Runtime::file_if_dirty(Entity& e) {
    std::uint8_t& mark = dirty_marks_[e.handle_];
    if (mark != dirty) return;
    mark = filed;
    file(e);
}

void Runtime::unfile(Entity& e) {
    if (!e.in_grid_) return;
    const FiledBox& r = filed_cells_[e.handle_];
    for (long long row = r.top; row < r.bottom; ++row)
        for (long long col = r.left; col < r.right; ++col) {
            grid_->remove(grid_->at(col, row), e.handle_);
        }
    e.in_grid_ = false;
}

// Kept in 32 bits. Beyond about a billion pixels every box is squeezed onto the same edge, left and
// top edges one pixel short of right and bottom ones, so two boxes that meet still meet; a few that
// do not may seem to, and every query tests the true shapes of what it meets anyway.
static constexpr long long filed_far = 1LL << 30;

Runtime::FiledBox Runtime::filed_box(const IRect& r) {
    auto low = [](long long v) { return static_cast<std::int32_t>(std::clamp(v, -filed_far - 1, filed_far)); };
    auto high = [](long long v) { return static_cast<std::int32_t>(std::clamp(v, -filed_far, filed_far + 1)); };
    return {low(r.left), low(r.top), high(r.right), high(r.bottom)};
}

bool Runtime::fits(const IRect& r) {
    auto low = [](long long v) { return v >= -filed_far - 1 && v <= filed_far; };
    auto high = [](long long v) { return v >= -filed_far && v <= filed_far + 1; };
    return low(r.left) && low(r.top) && high(r.right) && high(r.bottom);
}

void Runtime::file(Entity& e) {
    const IRect box = e.bbox();
    const FiledBox b = filed_box(box);
    filed_boxes_[e.handle_] = b;
    std::uint8_t& flags = filed_flags_[e.handle_];
    flags = fits(box) ? flags & ~filed_squeezed : flags | filed_squeezed;
    if (box.empty()) {
        unfile(e);
        return;
    }
    const IRect cells = grid_->range(box);
    FiledBox& filed = filed_cells_[e.handle_];
    const FiledBox now{static_cast<std::int32_t>(cells.left), static_cast<std::int32_t>(cells.top),
                       static_cast<std::int32_t>(cells.right), static_cast<std::int32_t>(cells.bottom)};
    if (e.in_grid_ && filed == now) return;
    unfile(e);
    for (long long row = cells.top; row < cells.bottom; ++row)
        for (long long col = cells.left; col < cells.right; ++col) grid_->add(grid_->at(col, row), {e.handle_, e.type_});
    filed = now;
    e.in_grid_ = true;
}

void Runtime::sync() const {
    if (dirty_.empty()) return;
    auto* self = const_cast<Runtime*>(this);
    for (std::uint32_t h : dirty_) {
        const bool moved = dirty_marks_[h] == dirty;
        dirty_marks_[h] = unlisted;
        if (Entity* e = filed_entities_[h]; moved && e && e->alive_) self->file(*e);
    }
    dirty_.clear();
}

template <class F>
bool Runtime::each_candidate(const IRect& box, TypeId type, std::uint32_t except, F&& f) const {
    if (box.empty()) return false;
    if (type != no_type && type >= types_.size()) return false;
    sync();
    const IRect cells = grid_->range(box);
    const FiledBox query = filed_box(box);
    for (long long row = cells.top; row < cells.bottom; ++row) {
        // One filed in several cells is met in the first of them that the query covers: in a cell
        // past the query's first row or column, only what does not reach into the cell before.
        const long long row_top = row > cells.top ? (row + grid_->min_cy) * Grid::cell : LLONG_MIN;
        for (long long col = cells.left; col < cells.right; ++col) {
            const long long col_left = col > cells.left ? (col + grid_->min_cx) * Grid::cell : LLONG_MIN;
            for (const Grid::Entry& en : grid_->entries(grid_->at(col, row))) {
                if (type != no_type && !types_.is_a(en.type, type)) continue;
                const FiledBox& b = filed_boxes_[en.handle];
                if (!b.overlaps(query) || b.left < col_left || b.top < row_top) continue;
                if (en.handle == except || !(filed_flags_[en.handle] & filed_active)) continue;
                if (f(en.handle)) return true;
            }
        }
    }
    return false;
}

bool Runtime::overlaps(const Entity& self, double px, double py, TypeId type) const {
    if (type == no_type) return false;
    const IRect box = self.bbox_at(px, py);
    // Between plain boxes the grid's own test of the boxes, which brought the neighbour here, is
    // the answer.
    const bool shaped = !fits(box) || (filed_flags_[self.handle_] & filed_exact);
    return each_candidate(box, type, self.handle_, [&](std::uint32_t h) {
        if (!shaped && !(filed_flags_[h] & (filed_exact | filed_squeezed))) return true;
        return self.shapes_overlap_at(px, py, *filed_entities_[h]);
    });
}

Entity* Runtime::first_overlapping(const Entity& self, double px, double py, TypeId type) const {
    if (type == no_type) return nullptr;
    Entity* best = nullptr;
    each_candidate(self.bbox_at(px, py), type, self.handle_, [&](std::uint32_t h) {
        Entity* e = filed_entities_[h];
        if ((!best || e->id_ < best->id_) && self.shapes_overlap_at(px, py, *e)) best = e;
        return false;
    });
    return best;
}

Entity* Runtime::entity_at_point(double x, double y, TypeId type) const {
    if (type == no_type) return nullptr;
    const long long px = static_cast<long long>(std::floor(x)), py = static_cast<long long>(std::floor(y));
    Entity* best = nullptr;
    each_candidate({px, py, px + 1, py + 1}, type, no_handle, [&](std::uint32_t h) {
        Entity* e = filed_entities_[h];
        if ((!best || e->id_ < best->id_) && e->shape_contains(x, y)) best = e;
        return false;
    });
    return best;
}

// --- snapshots ---------------------------------------------------------------------------------

// Lists of entities are kept by id, in the order the runtime had them, so the per-type lists run on
// in the same order. The collision grid is not kept: a restore files every living entity again at
// its box, which is where the next query would find it anyway (each query answers with the
// earliest created entity, or only whether there is one, so the order within a cell is not seen).
struct Snapshot::Data {
    const Runtime* owner = nullptr;
    std::vector<std::unique_ptr<Entity>> entities;  // creation order, as entities_
    std::vector<std::uint16_t> flags;               // each one's slot flags
    std::vector<std::vector<EntityId>> by_type;
    std::vector<std::pair<EntityId, int>> pending;  // and the handler depth
    bool died = false;
    Rng rng;
    Input input;
    View view;
    std::shared_ptr<const SceneData> scene;
    int scene_number = -1, scene_width = 0, scene_height = 0;
    std::vector<TextureRegion> tileset_images;
    EntityId next_id = 1;
    long long frame_number = 0;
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
    d->flags.reserve(slot_flags_.size());
    for (size_t i = 0; i < entities_.size(); ++i) {
        const Entity& e = *entities_[i];
        const TypeInfo& info = types_.info(e.type_);
        if (!info.copy) throw std::logic_error("a snapshot cannot copy an entity of the type " + info.name);
        d->entities.push_back(info.copy(e));
        d->flags.push_back(slot_flags_[i]);
    }
    d->by_type.resize(by_type_.size());
    for (size_t t = 0; t < by_type_.size(); ++t) {
        d->by_type[t].reserve(by_type_[t].size());
        for (const Entity* e : by_type_[t]) d->by_type[t].push_back(e->id_);
    }
    for (const auto& p : pending_) d->pending.push_back({p.entity->id_, p.depth});
    d->died = died_;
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
    // A grid of the same shape keeps its cells' blocks, so restoring allocates little.
    grid_->reset(d->scene_width, d->scene_height);
    filed_entities_.clear();
    filed_boxes_.clear();
    filed_cells_.clear();
    filed_flags_.clear();
    dirty_marks_.clear();
    free_handles_.clear();
    dirty_.clear();
    // The snapshot keeps its own copies, so it can be restored again.
    entities_.clear();
    slot_flags_.clear();
    slot_entities_.clear();
    slot_types_.clear();
    entities_.reserve(d->entities.size());
    for (size_t i = 0; i < d->entities.size(); ++i) {
        std::unique_ptr<Entity> copy = types_.info(d->entities[i]->type_).copy(*d->entities[i]);
        Entity* e = copy.get();
        e->slot_ = static_cast<std::uint32_t>(i);
        e->handle_ = static_cast<std::uint32_t>(i);
        e->in_grid_ = false;
        filed_entities_.push_back(e);
        filed_boxes_.push_back({});
        filed_cells_.push_back({});
        filed_flags_.push_back((e->active() ? filed_active : 0) | (e->has_exact_shape() ? filed_exact : 0));
        dirty_marks_.push_back(unlisted);
        slot_flags_.push_back(d->flags[i]);
        slot_entities_.push_back(e);
        slot_types_.push_back(e->type_);
        entities_.push_back(std::move(copy));
    }
    for (auto& e : entities_) mark_dirty(*e);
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
    pending_.clear();
    for (const auto& [id, depth] : d->pending) pending_.push_back({at(id), depth});
    died_ = d->died;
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
    op_ = static_cast<Op>(d->op);
    op_scene_ = d->op_scene;
    ended_ = d->ended;
    host_.restore_state(d->host.get());
}

// --- the frame ---------------------------------------------------------------------------------

// The passes walk the entities in creation order, and a large scene's do not fit in the cache: each
// step asks for the first two lines of an entity a few places ahead that the pass will reach.
void Runtime::prefetch(size_t i, SlotFlags flags) const {
#if defined(__GNUC__) || defined(__clang__)
    constexpr size_t ahead = 8;
    if (i + ahead >= slot_flags_.size() || !has(slot_flags_[i + ahead], flags)) return;
    const char* e = reinterpret_cast<const char*>(slot_entities_[i + ahead]);
    __builtin_prefetch(e);
    __builtin_prefetch(e + 64);
#else
    (void)i;
    (void)flags;
#endif
}

void Runtime::frame(const RawInput& raw) {
    ++frame_number_;
    input_.begin_frame(raw, Letterbox::fit(platform_.window_width(), platform_.window_height(), view_.width, view_.height));
    if (raw.quit) end_game();

    // Every active entity whose slot has all of `flags`, in creation order; what a handler spawns
    // joins the pass, as it is appended behind.
    auto each = [&](SlotFlags flags, auto&& handler) {
        flags |= is_alive | is_active;
        for (size_t i = 0; i < slot_flags_.size(); ++i) {
            prefetch(i, flags);
            if (has(slot_flags_[i], flags)) handler(*slot_entities_[i]);
        }
    };

    // The frame starts where every entity is: none has kept a previous position of its own.
    for (SlotFlags& f : slot_flags_) f &= static_cast<SlotFlags>(~kept_previous);

    each(runs_begin_step, [&](Entity& e) { invoke(e, [&] { e.on_begin_step(); }); });

    for (size_t i = 0; i < slot_flags_.size(); ++i) {
        if (!has(slot_flags_[i], has_timers) || has(slot_flags_[i], is_alive | is_active)) continue;
        for (auto& due : slot_entities_[i]->timers_)
            if (due >= 0) ++due;  // a deactivated entity's timers stand still
    }
    each(has_timers, [&](Entity& e) {
        bool set = false;
        for (int id = 0; id < Entity::timer_count; ++id) {
            long long& due = e.timers_[static_cast<size_t>(id)];
            if (due >= 0 && due <= frame_number_) {
                due = -1;
                invoke(e, [&] { e.on_timer(id); });
            }
        }
        for (long long due : e.timers_) set = set || due >= 0;
        if (!set && e.alive_) note(e, has_timers, false);
    });
    each(has_timeline, [&](Entity& e) {
        if (!e.timeline_) {
            note(e, has_timeline, false);
            return;
        }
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
        each(0, [&](Entity& e) {
            if (!types_.info(e.type_).keys) return;
            for (int k : pressed_) invoke(e, [&] { e.on_key(k); });
        });
    if (!input_.pointers().empty())
        each(0, [&](Entity& e) {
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

    each(runs_step, [&](Entity& e) { invoke(e, [&] { e.on_step(); }); });

    for (size_t i = 0; i < slot_flags_.size(); ++i) {
        prefetch(i, is_alive | is_active);
        const SlotFlags flags = slot_flags_[i];
        if (!has(flags, is_alive | is_active)) continue;
        Entity& e = *slot_entities_[i];
        if (e.gravity != 0) e.vspeed += e.gravity;
        if (e.hspeed != 0) e.x += e.hspeed;
        if (e.vspeed != 0) e.y += e.vspeed;
        if (!has(flags, has_path)) {
            file_if_dirty(e);
            continue;
        }
        if (!e.path_) {
            note(e, has_path, false);
            continue;
        }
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
        file_if_dirty(e);
    }

    std::vector<Entity*>& around = around_;
    for (size_t i = 0; i < slot_flags_.size(); ++i) {
        if (!has(slot_flags_[i], is_alive | is_active)) continue;
        const auto& touches = types_.info(slot_types_[i]).touches;
        if (touches.empty()) continue;
        Entity& e = *slot_entities_[i];
        around.clear();
        each_candidate(e.bbox(), no_type, e.handle_, [&](std::uint32_t h) {
            around.push_back(filed_entities_[h]);
            return false;
        });
        std::sort(around.begin(), around.end(), [](Entity* a, Entity* b) { return a->id_ < b->id_; });
        for (Entity* o : around) {
            if (!e.active()) break;
            if (!o->active() || !e.shapes_overlap_at(e.x, e.y, *o)) continue;
            for (TypeId c : touches)
                if (types_.is_a(o->type_, c)) {
                    invoke(e, [&] { e.on_touch(*o, c); });
                    break;
                }
        }
    }

    each(runs_end_step, [&](Entity& e) { invoke(e, [&] { e.on_end_step(); }); });

    each(has_sprite, [&](Entity& e) {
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
        for (auto& e : entities_)
            if (e->alive_) kill(*e);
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
        if (facing == 0 && t->x != t->xprevious()) facing = t->x > t->xprevious() ? 1 : -1;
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
            const double on_screen = t->y - view_.y, moved = t->y - t->yprevious();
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

    // Larger depth first; at one depth tile layers in file order, then entities in creation order.
    auto& items = draw_items_;
    items.clear();
    // An entity with the default draw handler and no image would draw nothing.
    for (size_t i = 0; i < slot_flags_.size(); ++i) {
        const SlotFlags flags = slot_flags_[i];
        if (!has(flags, is_alive | is_active) || !(flags & (runs_draw | has_sprite))) continue;
        Entity& e = *slot_entities_[i];
        if (e.visible) items.push_back({e.depth, e.id_, 0, &e, nullptr});
    }
    if (s)
        for (size_t i = 0; i < s->layers.size(); ++i) items.push_back({s->layers[i].depth, 0, static_cast<int>(i), nullptr, &s->layers[i]});
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.order != b.order) return a.order < b.order;
        return a.layer_index < b.layer_index;
    });

    draw_.begin_overlay();
    const bool pictures = canvas.drawing();
    for (const DrawItem& it : items) {
        if (it.entity) {
            Entity& e = *it.entity;
            if (e.active()) invoke(e, [&] { e.on_draw(); });
            continue;
        }
        if (!pictures) continue;  // tiles are only pictures; the draw handlers run either way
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
