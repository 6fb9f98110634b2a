#pragma once
// The runtime: one scene at a time, its entities, the frame loop, collision queries, the camera
// view and the scene operations. It knows nothing of the game; the game plugs in through Host.
//
// One frame, in this order (Runtime::frame):
//   1. every entity's position at this point is its previous position for the frame (an entity
//      keeps it itself when it first moves, see Entity::xprevious)
//   2. begin-step handlers
//   3. timers that run out now, then timeline moments
//   4. key handlers, then tap and hold handlers
//   5. step handlers
//   6. built-in motion (gravity into vspeed, then the move by hspeed and vspeed) and path following
//   7. touch handlers, once per overlapping pair and side
//   8. end-step handlers
//   9. animation: frames advance by their speed; animation-end handlers
//  10. the camera view follows its entity (Runtime::update_view) and stays inside the scene
//  11. draw handlers, larger depth first, then what they drew in view pixels over all of it (see
//      draw.hpp), then the finished frame is shown
//  12. a scene operation asked for during the frame takes effect
// Deactivated entities take part in none of it and are invisible to queries.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets.hpp"
#include "draw.hpp"
#include "entity.hpp"
#include "input.hpp"
#include "platform.hpp"
#include "rng.hpp"
#include "scene_data.hpp"
#include "trace.hpp"
#include "types.hpp"

namespace rt {

// What the host keeps of its own beside the scene (the game-wide record), as a snapshot holds it.
class HostState {
public:
    virtual ~HostState() = default;
};

// The game behind the runtime.
class Host {
public:
    virtual ~Host() = default;
    // The scene's start code, before any of its entities is made: what their creation handlers
    // must already know of the scene they are made in.
    virtual void on_scene_loading(const std::string& /*code*/) {}
    // The scene's start code, after every placed entity's creation handler ran.
    virtual void on_scene_start(const std::string& code) = 0;
    // Restarting the game clears all game-wide state before the first scene starts again.
    virtual void on_game_restart() = 0;
    virtual void trace_state(TraceWriter&) const {}
    // The host's own state for a snapshot, and putting back what it gave (Runtime::restore); a
    // host that keeps nothing of its own gives nothing.
    virtual std::unique_ptr<HostState> save_state() const { return {}; }
    virtual void restore_state(const HostState*) {}
};

// Terrain made from the tiles of a scene: no code, just a shape that blocks.
// It has no image, so it draws nothing and the frame leaves it out of the drawing.
class Terrain : public Entity {
public:
    // The tile layers show it; out of the drawing order it costs nothing a frame.
    Terrain() { visible = false; }
    void apply_properties(const Properties& p) override;
    bool traced() const override { return false; }
};

// The camera: the part of the scene on show and what it keeps to follow an entity steadily (see
// Runtime::update_view). Loading a scene resets it, so a scene start places the view at once.
struct View {
    double x = 0, y = 0;  // top-left corner, whole scene pixels
    int width = 400, height = 240;
    TypeId follow = no_type;
    bool placed = false;  // put on its entity once since the scene started
    int facing = 1;       // the way the look-ahead points: 1 right, -1 left
    double lead = 0;      // the look-ahead now, pixels; eases toward facing * its full length
};

// The whole state of a running game at the end of a frame: every entity with all its fields, the
// per-type lists, the collision grid, pending destroys and scene operations, the random
// generator, the input of the frame (which the next one tells presses from), the view, the scene
// and the host's own state. Restoring it makes the runtime run on exactly as it did from that
// frame; a snapshot can be restored any number of times. Copies share one unchangeable state.
// Not kept: what the platform holds (sounds playing, the storage file, the window).
class Snapshot {
public:
    bool empty() const { return !data_; }
    long long frame_number() const;

private:
    friend class Runtime;
    struct Data;
    std::shared_ptr<const Data> data_;
};

class Runtime {
public:
    Runtime(TypeRegistry& types, Platform& platform, SpriteBank& sprites, Host& host, std::uint64_t seed = 1);
    ~Runtime();

    // --- scenes -------------------------------------------------------------------------------
    // The scene order, by name; a scene's data is asked of `load` when the scene is entered (a
    // restart reuses what was loaded). `load` throws SceneError for a bad scene; the scene on show
    // then stays as it was, and the error leaves the frame that asked for the change.
    using SceneLoader = std::function<SceneData(int number)>;
    void set_scenes(std::vector<std::string> names, SceneLoader load);
    // Scenes made in code.
    void set_scenes(std::vector<SceneData> scenes);
    int scene_count() const { return static_cast<int>(scene_names_.size()); }
    int scene_number(const std::string& name) const;  // -1 when unknown
    const std::string& scene_name() const;
    int scene_number() const { return scene_; }
    int scene_width() const { return scene_width_; }
    int scene_height() const { return scene_height_; }
    const SceneData& current_scene() const { return *current_; }
    // Starts a scene at once (start-up and tests); handlers use the deferred operations below.
    void start(int number);

    // Scene operations take effect at the end of the frame; the asking handler runs on. A later
    // request in the same frame replaces an earlier one, except that restarting the game and
    // ending it are never replaced by a plain change of scene.
    void goto_scene(int number);
    void goto_scene(const std::string& name);
    void next_scene();
    void restart_scene();
    void restart_game();
    void end_game();
    bool ended() const { return ended_; }
    // A scene operation has been asked for and takes effect at the end of this frame.
    bool scene_change_pending() const { return op_ != Op::none; }

    // --- the frame ----------------------------------------------------------------------------
    void frame(const RawInput& input);
    long long frame_number() const { return frame_number_; }

    // --- snapshots (between frames) -------------------------------------------------------------
    // Throws std::logic_error naming an entity type that cannot be copied.
    Snapshot snapshot() const;
    // Only a snapshot of this runtime; throws std::logic_error for another's. The entities are new
    // copies afterwards: a pointer to one from before is gone (its id finds the copy).
    void restore(const Snapshot& snapshot);

    // --- entities -----------------------------------------------------------------------------
    // Creates an entity and runs its creation handler at once.
    Entity* spawn(double x, double y, TypeId type);
    Entity* spawn(double x, double y, std::string_view type);
    template <class T>
    T* spawn_as(double x, double y, std::string_view type) {
        return static_cast<T*>(spawn(x, y, type));
    }
    Entity* first(TypeId type) const;  // the earliest created active one, or nullptr
    Entity* first(std::string_view type) const { return first(types_.id(type)); }
    int count(TypeId type) const;
    int count(std::string_view type) const { return count(types_.id(type)); }
    std::vector<Entity*> all(TypeId type) const;  // active ones, in creation order
    Entity* find(EntityId id) const;
    size_t entity_count() const;  // alive entities, active or not

    void deactivate_all_except(const Entity& keep);
    void reactivate_all();

    // --- queries ------------------------------------------------------------------------------
    // Would `self`'s mask placed at (px, py) overlap an entity of `type` (not itself)?
    bool overlaps(const Entity& self, double px, double py, TypeId type) const;
    Entity* first_overlapping(const Entity& self, double px, double py, TypeId type) const;
    // An entity of `type` whose exact shape contains the scene point.
    Entity* entity_at_point(double x, double y, TypeId type) const;
    Entity* entity_at_point(double x, double y, std::string_view type) const {
        return entity_at_point(x, y, types_.id(type));
    }

    // --- view and services ----------------------------------------------------------------------
    View& view() { return view_; }
    const View& view() const { return view_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Draw& draw() { return draw_; }
    Rng& rng() { return rng_; }
    Platform& platform() { return platform_; }
    Audio& audio() { return platform_.audio(); }
    SpriteBank& sprites() { return sprites_; }
    const SpriteBank& sprites() const { return sprites_; }
    TypeRegistry& types() { return types_; }
    const TypeRegistry& types() const { return types_; }
    Host& host() { return host_; }
    // Window pixels to scene pixels, through the letterbox and the view.
    bool window_to_scene(int wx, int wy, double& sx, double& sy) const;

    // The whole state in one pass: scene, game state, every entity with its traced fields.
    void trace(TraceWriter& out) const;

private:
    friend class Entity;
    friend class Coord;
    struct Grid;
    enum class Op { none, go, restart, restart_game, end };

    // Beside each entity, in creation order: what the frame's passes ask before they reach the
    // entity itself, so that a pass with nothing to do for most entities does not walk through all
    // of their memory. The entity's own fields stay the truth; these only say where to look.
    using SlotFlags = std::uint16_t;
    static constexpr SlotFlags is_alive = 1u << 0, is_active = 1u << 1;
    // The type's own handlers (TypeInfo::handlers).
    static constexpr SlotFlags runs_begin_step = 1u << 2, runs_step = 1u << 3, runs_end_step = 1u << 4,
                               runs_draw = 1u << 5;
    static constexpr SlotFlags has_sprite = 1u << 6;
    // May have a timer set, a timeline, a path; cleared by the pass that finds it has none.
    static constexpr SlotFlags has_timers = 1u << 7, has_timeline = 1u << 8, has_path = 1u << 9;
    // Moved in this frame, and so keeps its previous position itself (Entity::keep_previous).
    static constexpr SlotFlags kept_previous = 1u << 10;
    static bool has(SlotFlags flags, SlotFlags f) { return (flags & f) == f; }
    void note(Entity& e, SlotFlags flag, bool on) {
        SlotFlags& f = slot_flags_[e.slot_];
        f = on ? f | flag : f & ~flag;
    }
    void kill(Entity& e) {
        e.alive_ = false;
        note(e, is_alive, false);
        filed_flags_[e.handle_] &= ~filed_active;
        died_ = true;
    }
    void note_shape(Entity& e) {
        std::uint8_t& f = filed_flags_[e.handle_];
        f = e.has_exact_shape() ? f | filed_exact : f & ~filed_exact;
    }
    void set_active(Entity& e, bool on) {
        e.active_ = on;
        note(e, is_active, on);
        std::uint8_t& f = filed_flags_[e.handle_];
        f = on && e.alive_ ? f | filed_active : f & ~filed_active;
    }

    template <class F>
    void invoke(Entity& e, F&& handler);
    void request_destroy(Entity& e);
    void apply_destroys(int depth);
    void file(Entity& e);
    void unfile(Entity& e);
    void mark_dirty(Entity& e);
    void file_if_dirty(Entity& e);
    void sync() const;
    void load(int number, bool restart);
    void update_view();
    void draw_frame();
    void prefetch(size_t slot, SlotFlags flags) const;
    void compact();
    const std::vector<Entity*>& of_type(TypeId type) const;  // empty for a type with no list yet
    // Calls f with the handle of every active entity of `type` (any type for no_type) whose box
    // meets `box`, once each, in no set order, until f returns true; says whether it did. The
    // entity with the handle `except` (the asker) is passed over.
    static constexpr std::uint32_t no_handle = UINT32_MAX;
    template <class F>
    bool each_candidate(const IRect& box, TypeId type, std::uint32_t except, F&& f) const;

    TypeRegistry& types_;
    Platform& platform_;
    SpriteBank& sprites_;
    Host& host_;
    Rng rng_;
    Input input_;
    Draw draw_;
    View view_;

    std::vector<std::string> scene_names_;
    SceneLoader loader_;
    std::shared_ptr<const SceneData> current_;  // shared with the snapshots taken in it
    int scene_ = -1;
    int scene_width_ = 0, scene_height_ = 0;
    std::vector<TextureRegion> tileset_images_;

    std::vector<std::unique_ptr<Entity>> entities_;  // creation order
    // One of each for each of entities_, in the same order, in arrays of their own so that a pass
    // that only asks the flags reads two bytes an entity.
    std::vector<SlotFlags> slot_flags_;
    std::vector<Entity*> slot_entities_;
    std::vector<TypeId> slot_types_;
    bool died_ = false;  // since the last compact()
    std::vector<std::vector<Entity*>> by_type_;
    std::unique_ptr<Grid> grid_;
    // By each entity's handle: its box as the grid last filed it, and the entity. Queries read the
    // boxes of their neighbours here, in a table small enough to stay in the cache, and reach an
    // entity only when its box meets theirs.
    struct FiledBox {
        std::int32_t left, top, right, bottom;
        bool overlaps(const FiledBox& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
        friend bool operator==(const FiledBox&, const FiledBox&) = default;
    };
    static FiledBox filed_box(const IRect& r);
    static bool fits(const IRect& r);  // filed_box keeps it as it is
    std::vector<FiledBox> filed_boxes_;
    std::vector<FiledBox> filed_cells_;  // the range of cells it is filed under, while it is in the grid
    std::vector<Entity*> filed_entities_;
    // What a query asks of a neighbour whose box meets its own, so that it reaches the neighbour
    // itself only for an exact shape: whether it is active (alive and not deactivated), and whether
    // its shape is more than its filed box: an exact mask (noted when the mask changes), or a box
    // too far out for 32 bits (noted when it is filed).
    static constexpr std::uint8_t filed_active = 1, filed_exact = 2, filed_squeezed = 4;
    std::vector<std::uint8_t> filed_flags_;
    std::vector<std::uint32_t> free_handles_;
    // What moved since it was last filed, by handle: a mark each, and the list sync() files, which
    // holds each handle once whatever its mark says.
    static constexpr std::uint8_t unlisted = 0, dirty = 1, filed = 2;  // filed: listed, filed since
    mutable std::vector<std::uint8_t> dirty_marks_;
    mutable std::vector<std::uint32_t> dirty_;
    struct PendingDestroy {
        Entity* entity;
        int depth;
    };
    std::vector<PendingDestroy> pending_;
    int depth_ = 0;
    EntityId next_id_ = 1;
    long long frame_number_ = 0;

    // Kept from frame to frame so that a steady frame allocates nothing.
    struct DrawItem {
        double depth;
        EntityId order;
        int layer_index;
        Entity* entity;
        const TileLayer* layer;
    };
    std::vector<DrawItem> draw_items_;
    std::vector<Entity*> restore_table_;  // entity by id, while a snapshot is restored
    std::vector<Entity*> around_;
    std::vector<int> pressed_;

    Op op_ = Op::none;
    int op_scene_ = -1;
    bool ended_ = false;
};

} // namespace rt
