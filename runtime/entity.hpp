#pragma once
// An entity is one thing that acts in a scene: the hero, a walker, a brick, the level controller.
// Each entity type is a subclass that overrides the handlers it needs; every handler has an empty
// default. When each handler runs within a frame (see Runtime::frame for the whole order):
//
//   on_create        at once, inside spawn(); the spawner goes on afterwards and may overwrite fields
//   apply_properties right after on_create, for entities placed by a scene file (designer's values)
//   on_begin_step    first handler of the frame; xprevious()/yprevious() give the position here
//   on_timer(id)     the frame in which timer `id` runs out, before any step handler
//   timeline moments right after the timers
//   on_key(k)        once for every key (or touch-key) pressed this frame
//   on_tap / on_hold a pointer went down / is down over the entity's mask this frame
//   on_step          the main per-frame handler
//   (built-in motion and path following move the entity here)
//   on_touch(o, c)   once per frame per overlapping entity `o` of a type the entity declared with
//                    touches(); `c` is the declared category that matched
//   on_end_step      after every step handler and every touch handler of the frame
//   on_animation_end when the animation frame passed the last frame this frame
//   on_draw          last; the default draws the entity's own image
//
// destroy() takes effect when the current handler ends: the rest of the handler still runs, and the
// entity is gone from queries and later handlers once it returns.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets.hpp"
#include "geometry.hpp"
#include "types.hpp"

namespace rt {

class Runtime;
class Entity;
class TraceWriter;

// A position coordinate that tells the collision grid when it changes, so queries always see
// where every entity is without rescanning the scene. It finds its entity by its own distance from
// it, so the coordinate of a copied entity (a snapshot's) reports to the copy.
class Coord {
public:
    explicit Coord(Entity* owner)
        : offset_(reinterpret_cast<const char*>(this) - reinterpret_cast<const char*>(owner)) {}
    Coord& operator=(const Coord& other) { return *this = other.value_; }
    Coord& operator=(double v) {
        if (v != value_) change(v);
        return *this;
    }
    Coord& operator+=(double d) { return *this = value_ + d; }
    Coord& operator-=(double d) { return *this = value_ - d; }
    operator double() const { return value_; }
    double get() const { return value_; }

private:
    friend class Entity;
    // Only as part of a whole entity's copy, where it lies as far from the copy as this one from its own.
    Coord(const Coord&) = default;
    Entity* owner() { return reinterpret_cast<Entity*>(reinterpret_cast<char*>(this) - offset_); }
    void change(double v);
    double value_ = 0;
    std::ptrdiff_t offset_;  // bytes from the entity to this coordinate
};

// A path: points in scene pixels, followed at a speed, reversing at the ends when asked.
struct Path {
    std::vector<std::pair<double, double>> points;
    double length() const;
    // The point at distance `d` along the path (clamped to its ends).
    std::pair<double, double> at(double d) const;
};

enum class PathEnd { stop, reverse, restart };

// A timeline: moments at frame offsets, each a call on the entity.
struct Timeline {
    struct Moment {
        int frame = 0;
        void (*run)(Entity&) = nullptr;
    };
    std::vector<Moment> moments;  // in frame order
    int length() const { return moments.empty() ? 0 : moments.back().frame + 1; }
};

using EntityId = std::uint64_t;

class Entity {
public:
    static constexpr int timer_count = 12;

    Entity() = default;
    Entity& operator=(const Entity&) = delete;
    virtual ~Entity() = default;

    // --- handlers -------------------------------------------------------------------------------
    virtual void on_create() {}
    virtual void apply_properties(const struct Properties&) {}
    virtual void on_begin_step() {}
    virtual void on_timer(int /*id*/) {}
    virtual void on_key(int /*key*/) {}
    virtual void on_tap() {}
    virtual void on_hold() {}
    virtual void on_step() {}
    virtual void on_touch(Entity& /*other*/, TypeId /*category*/) {}
    virtual void on_end_step() {}
    virtual void on_animation_end() {}
    virtual void on_draw();
    // Fields this type shows in a replay trace and mixes into the state hash.
    virtual void trace(TraceWriter&) const {}
    // Static scenery stays out of the trace.
    virtual bool traced() const { return true; }
    // What the camera asks of the entity it follows. The way it faces, for the look-ahead: 1 right,
    // -1 left, 0 for the way it last moved.
    virtual int camera_facing() const { return 0; }
    // Whether it stands on something: the view's height follows it to each height it stands on,
    // and in the air only once it leaves the dead zone around the view's middle.
    virtual bool camera_grounded() const { return true; }

    // --- position and built-in motion (scene pixels, pixels per frame) ---------------------------
    Coord x{this}, y{this};
    // Where the entity was at the start of this frame, before any of its handlers ran (between
    // frames: of the frame just run).
    double xprevious() const;
    double yprevious() const;
    double hspeed = 0, vspeed = 0;  // built-in speeds, applied after the step handlers
    double gravity = 0;             // added to vspeed before the built-in move

private:
    // What the runtime reads with the position in every frame, beside it in memory, so that the
    // frame's passes reach into few cache lines of each entity.
    friend class Runtime;
    friend class Coord;
    Runtime* rt_ = nullptr;
    TypeId type_ = no_type;
    std::uint32_t slot_ = 0;    // its place in the runtime's list of entities
    std::uint32_t handle_ = 0;  // its place in the runtime's table of filed boxes, for as long as it lives
    bool alive_ = true;
    bool active_ = true;
    bool in_grid_ = false;
    bool has_own_rect_ = false;
    struct {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    } own_rect_;  // in 32 bits, so it shares the line; no mask is two billion pixels across
    SpriteId sprite_ = no_sprite;
    SpriteId mask_ = no_sprite;
    // The previous position is kept only by an entity that moves: the first change of a coordinate
    // in a frame keeps where it was (a mark beside it in the runtime says so), and until then it is
    // where it is. No pass of the frame has to visit every entity for it.
    double xprevious_ = 0, yprevious_ = 0;

public:
    double xstart = 0, ystart = 0;  // where it was created
    void move_towards(double tx, double ty, double speed);  // sets the built-in speeds

    // --- appearance -----------------------------------------------------------------------------
    SpriteId sprite() const { return sprite_; }
    void set_sprite(SpriteId s);
    void set_sprite(std::string_view name);
    SpriteId mask() const { return mask_ != no_sprite ? mask_ : sprite_; }
    void set_mask(SpriteId s);
    void set_mask(std::string_view name);
    // A rectangle of its own instead of a sprite's mask (terrain runs, sized objects), relative to
    // the position.
    void set_mask_rect(IRect r);
    double image_index = 0;   // animation frame, fractional
    double image_speed = 1;   // frames of animation per game frame
    double image_xscale = 1;  // -1 mirrors the image
    double image_yscale = 1;
    double image_angle = 0;   // degrees, counter-clockwise
    double image_alpha = 1;   // opacity, 0 to 1
    Color image_blend = white;
    double depth = 0;         // larger is drawn earlier (further back)
    bool visible = true;
    void draw_self();
    int frame_count() const;

    // --- timers, paths, timelines ---------------------------------------------------------------
    // Runs on_timer(id) in the frame `frames` frames after this one, whichever handler sets it;
    // <= 0 cancels. Frames spent deactivated do not count.
    void set_timer(int id, int frames);
    int timer(int id) const;  // frames left, or -1 when not set
    void start_path(const Path* path, double speed, PathEnd end, bool relative);
    void end_path() { path_ = nullptr; }
    double path_position = 0;  // distance along the path
    double path_speed = 0;     // negative moves backwards
    void start_timeline(const Timeline* timeline, bool loop);
    void stop_timeline() { timeline_ = nullptr; }

    // --- life -----------------------------------------------------------------------------------
    void destroy();
    bool alive() const { return alive_; }
    bool active() const { return active_ && alive_; }
    // Survives a restart of its own scene (the level controller).
    bool persistent_on_restart = false;
    TypeId type() const { return type_; }
    const std::string& type_name() const;
    bool is(TypeId t) const;
    bool is(std::string_view type_name) const;
    EntityId id() const { return id_; }
    Runtime& runtime() const { return *rt_; }

    // --- queries (all go through the collision grid) ---------------------------------------------
    // Would my mask, placed at (px, py), overlap any entity of type or category t? Masks are
    // compared by their exact shapes where the art has them.
    bool overlaps_at(double px, double py, TypeId t) const;
    bool overlaps_at(double px, double py, std::string_view t) const;
    // The first such entity (in creation order), or nullptr.
    Entity* entity_at(double px, double py, TypeId t) const;
    Entity* entity_at(double px, double py, std::string_view t) const;
    // Distance from my bounding box to the nearest entity of t (0 when overlapping), or -1 if none.
    double distance_to(TypeId t) const;
    double distance_to(std::string_view t) const;
    // The mask's rectangle in scene pixels at a trial position; empty without a mask.
    IRect bbox_at(double px, double py) const;
    IRect bbox() const { return bbox_at(x, y); }
    // Pixel stepping: moves one pixel at a time by (dx, dy) while the next pixel is free of t.
    // Ends flush against t. Moves at most `limit` pixels; returns the pixels moved.
    int step_until_contact(int dx, int dy, TypeId t, int limit = 1 << 20);

    // Does the mask's exact shape contain the scene point?
    bool shape_contains(double px, double py) const;
    // Would my mask placed at (px, py) share a pixel with the other's mask where it stands? Exact
    // shapes count where the art declares them.
    bool shapes_overlap_at(double px, double py, const Entity& other) const;

protected:
    // Snapshots copy entities whole (TypeRegistry::add registers each type's copy): every field
    // as it is, the bookkeeping of the collision grid included. An entity therefore keeps no
    // pointer to another entity (it keeps its EntityId), and its paths and timelines are shared
    // data that outlive it.
    Entity(const Entity&) = default;

private:
    void keep_previous();
    bool kept_previous() const;
    void moved();
    bool contains_at(double ex, double ey, long long qx, long long qy) const;
    bool has_exact_shape() const;

    EntityId id_ = 0;
    bool destroy_requested_ = false;
    std::array<long long, timer_count> timers_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // frame due
    const Path* path_ = nullptr;
    PathEnd path_end_ = PathEnd::stop;
    double path_dx_ = 0, path_dy_ = 0;
    const Timeline* timeline_ = nullptr;
    bool timeline_loop_ = false;
    int timeline_position_ = 0;
};

// Values a level designer set on a placed object.
struct Properties {
    struct Value {
        std::string name;
        double number = 0;
        std::string text;
    };
    std::vector<Value> values;
    double width = 0, height = 0;  // the object's size in the editor (0 for points)
    const Value* find(std::string_view name) const {
        for (const auto& v : values)
            if (v.name == name) return &v;
        return nullptr;
    }
    double number(std::string_view name, double fallback = 0) const {
        const Value* v = find(name);
        return v ? v->number : fallback;
    }
    std::string text(std::string_view name, std::string fallback = {}) const {
        const Value* v = find(name);
        return v ? v->text : fallback;
    }
};

} // namespace rt
