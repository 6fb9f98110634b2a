/*
 * Holds the parts of an entity that need the runtime: reporting moves, changing sprite or mask,
 * timers, paths and collision queries. Assigning a new value to x or y goes through Coord::change,
 * which saves the old position once per frame and marks the entity dirty in the runtime. Sprite
 * and mask changes report in the same way when they can alter the collision box. Queries by type
 * are passed to the runtime, while the geometry they rest on, boxes and pixel shapes at a trial
 * position, is worked out here.
 */
#include "entity.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "runtime.hpp"

namespace rt {

// The order matters: keep_previous copies x and y as they stand, so it must run before the value
// is overwritten, and moved must come after it so that the entity is reported with its new
// position.
void Coord::change(double v) {
    Entity* e = owner();
    e->keep_previous();
    value_ = v;
    e->moved();
}

// Before its first move in a frame the entity is still where the frame found it. Between frames
// the mark is still that of the frame just run, where an entity that had not moved yet was where
// it is.
void Entity::keep_previous() {
    if (!rt_) return;
    Runtime::SlotFlags& f = rt_->slot_flags_[slot_];
    if (f & Runtime::kept_previous) return;
    f |= Runtime::kept_previous;
    // The first change of either coordinate saves both. If x moves first and y later in the same
    // frame, the second change finds the mark set and leaves the saved pair alone.
    xprevious_ = x;
    yprevious_ = y;
}

// Without a runtime there is no mark to consult, so the stored fields count as kept.
bool Entity::kept_previous() const { return !rt_ || (rt_->slot_flags_[slot_] & Runtime::kept_previous); }

double Entity::xprevious() const { return kept_previous() ? xprevious_ : x.get(); }

double Entity::yprevious() const { return kept_previous() ? yprevious_ : y.get(); }

void Entity::moved() {
    if (rt_) rt_->mark_dirty(*this);
}

double Path::length() const {
    double len = 0;
    for (size_t i = 1; i < points.size(); ++i)
        len += std::hypot(points[i].first - points[i - 1].first, points[i].second - points[i - 1].second);
    return len;
}

// Walks the segments, taking each length off d until the rest falls inside one. For (0,0), (10,0),
// (10,10) and d = 14, the first segment leaves 4, so t is 0.4 and the point is (10, 4). Repeated
// points form segments of length 0 and are passed over; a path without points gives (0, 0).
std::pair<double, double> Path::at(double d) const {
    if (points.empty()) return {0, 0};
    if (d <= 0) return points.front();
    for (size_t i = 1; i < points.size(); ++i) {
        const double seg = std::hypot(points[i].first - points[i - 1].first, points[i].second - points[i - 1].second);
        if (d <= seg && seg > 0) {
            const double t = d / seg;
            return {points[i - 1].first + (points[i].first - points[i - 1].first) * t,
                    points[i - 1].second + (points[i].second - points[i - 1].second) * t};
        }
        d -= seg;
    }
    return points.back();
}

void Entity::move_towards(double tx, double ty, double speed) {
    const double dx = tx - x, dy = ty - y, d = std::hypot(dx, dy);
    // At the target there is no direction to divide out, so the entity stops. Otherwise the offset
    // is scaled to the wanted speed: (3, 4) at speed 10 gives (6, 8). The speeds stay set
    // afterwards, so arriving does not end the motion.
    if (d == 0) {
        hspeed = vspeed = 0;
        return;
    }
    hspeed = dx / d * speed;
    vspeed = dy / d * speed;
}

void Entity::set_sprite(SpriteId s) {
    if (s == sprite_) return;
    // A large picture is read the first time an entity shows it.
    if (s != no_sprite && rt_->sprites().get(s).frames.empty()) rt_->sprites().prepare(rt_->platform(), s);
    sprite_ = s;
    if (rt_) {
        rt_->note(*this, Runtime::has_sprite, s != no_sprite);
        rt_->note_shape(*this);
    }
    // The sprite serves as the mask only when neither a mask nor a rectangle is set; in the other
    // cases the collision box is unchanged and needs no refiling.
    if (mask_ == no_sprite && !has_own_rect_) moved();
}

void Entity::set_sprite(std::string_view name) { set_sprite(rt_->sprites().id(name)); }

// Drops a rectangle set earlier, which would otherwise keep winning in bbox_at. Passing no_sprite
// makes the entity collide with its current sprite again.
void Entity::set_mask(SpriteId s) {
    mask_ = s;
    has_own_rect_ = false;
    if (rt_) rt_->note_shape(*this);
    moved();
}

void Entity::set_mask(std::string_view name) { set_mask(rt_->sprites().id(name)); }

void Entity::set_mask_rect(IRect r) {
    has_own_rect_ = true;
    // Values beyond 32 bits are held at the limit, since plain narrowing could turn a huge edge
    // into one on the other side of the entity.
    auto small = [](long long v) {
        return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    };
    own_rect_ = {small(r.left), small(r.top), small(r.right), small(r.bottom)};
    if (rt_) rt_->note_shape(*this);
    moved();
}

int Entity::frame_count() const { return sprite_ == no_sprite ? 0 : rt_->sprites().get(sprite_).frame_count(); }

void Entity::on_draw() { draw_self(); }

void Entity::draw_self() {
    if (sprite_ == no_sprite) return;
    rt_->draw().sprite(sprite_, image_index, x, y, {image_xscale, image_yscale, image_angle, image_alpha, image_blend});
}

void Entity::set_timer(int id, int frames) {
    // Stores the frame number at which the timer is due, so nothing has to count down: 5 frames
    // set in frame 100 store 105, and timer() answers 2 in frame 103. An id outside the array
    // makes at() throw.
    timers_.at(static_cast<size_t>(id)) = frames > 0 ? rt_->frame_number() + frames : -1;
    if (frames > 0) rt_->note(*this, Runtime::has_timers, true);
}

int Entity::timer(int id) const {
    const long long due = timers_.at(static_cast<size_t>(id));
    return due < 0 ? -1 : static_cast<int>(due - rt_->frame_number());
}

void Entity::start_path(const Path* path, double speed, PathEnd end, bool relative) {
    path_ = path;
    if (rt_ && path) rt_->note(*this, Runtime::has_path, true);
    path_speed = speed;
    path_end_ = end;
    // Moving backwards starts from the far end of the path.
    path_position = speed < 0 && path ? path->length() : 0;
    path_dx_ = path_dy_ = 0;
    if (relative && path && !path->points.empty()) {
        const auto [px, py] = path->at(path_position);
        // The offset shifts the path so that its starting point falls on the entity: standing at
        // (100, 50) with a path that starts at (10, 20) gives (90, 30).
        path_dx_ = x - px;
        path_dy_ = y - py;
    }
}

void Entity::start_timeline(const Timeline* timeline, bool loop) {
    timeline_ = timeline;
    if (rt_ && timeline) rt_->note(*this, Runtime::has_timeline, true);
    timeline_loop_ = loop;
    timeline_position_ = 0;
}

void Entity::destroy() { rt_->request_destroy(*this); }

const std::string& Entity::type_name() const { return rt_->types().name(type_); }

bool Entity::is(TypeId t) const { return rt_->types().is_a(type_, t); }

bool Entity::is(std::string_view name) const { return is(rt_->types().id(name)); }

// Positions are floored, so -0.5 belongs to pixel -1, not 0. An own rectangle comes before any
// sprite mask. The image's scale and angle play no part: mirroring or turning the picture leaves
// the box as it is.
IRect Entity::bbox_at(double px, double py) const {
    const long long fx = static_cast<long long>(std::floor(px)), fy = static_cast<long long>(std::floor(py));
    if (has_own_rect_) return IRect{own_rect_.left, own_rect_.top, own_rect_.right, own_rect_.bottom}.moved(fx, fy);
    const SpriteId m = mask();
    if (m == no_sprite) return {};
    const Sprite& s = rt_->sprites().get(m);
    return s.mask.box.moved(fx - s.origin_x, fy - s.origin_y);
}

bool Entity::shape_contains(double px, double py) const {
    return contains_at(x, y, static_cast<long long>(std::floor(px)), static_cast<long long>(std::floor(py)));
}

bool Entity::contains_at(double ex, double ey, long long qx, long long qy) const {
    if (!bbox_at(ex, ey).contains(qx, qy)) return false;
    if (has_own_rect_) return true;
    const Sprite& s = rt_->sprites().get(mask());
    const long long fx = static_cast<long long>(std::floor(ex)), fy = static_cast<long long>(std::floor(ey));
    // Undoes the shift made in bbox_at to get back to the mask's own pixels: with the entity at 10
    // and the origin at 8, scene column 4 is mask column 4 - 10 + 8 = 2.
    return s.mask.contains(qx - fx + s.origin_x, qy - fy + s.origin_y);
}

// An own rectangle hides the pixels of a mask sprite that is still set, matching the order of
// choice in bbox_at.
bool Entity::has_exact_shape() const {
    if (has_own_rect_) return false;
    const SpriteId m = mask();
    return m != no_sprite && !rt_->sprites().get(m).mask.pixels.empty();
}

// Boxes first, which settles nearly every pair; only where one of the two has an exact shape are
// the pixels of the boxes' common part compared.
bool Entity::shapes_overlap_at(double px, double py, const Entity& other) const {
    const IRect a = bbox_at(px, py), b = other.bbox();
    if (!a.overlaps(b)) return false;
    if (!has_exact_shape() && !other.has_exact_shape()) return true;
    const IRect common{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
    // Right and bottom edges are exclusive. The cost grows with the common area, and the first
    // shared pixel ends the search.
    for (long long qy = common.top; qy < common.bottom; ++qy)
        for (long long qx = common.left; qx < common.right; ++qx)
            if (contains_at(px, py, qx, qy) && other.contains_at(other.x, other.y, qx, qy)) return true;
    return false;
}

bool Entity::overlaps_at(double px, double py, TypeId t) const { return rt_->overlaps(*this, px, py, t); }

bool Entity::overlaps_at(double px, double py, std::string_view t) const {
    return overlaps_at(px, py, rt_->types().id(t));
}

Entity* Entity::entity_at(double px, double py, TypeId t) const { return rt_->first_overlapping(*this, px, py, t); }

Entity* Entity::entity_at(double px, double py, std::string_view t) const { return entity_at(px, py, rt_->types().id(t)); }

double Entity::distance_to(TypeId t) const {
    const IRect a = bbox();
    double best = -1;
    // Straight through the type lists: walkers ask this every frame, so nothing is gathered.
    for (TypeId k : rt_->types_.kinds_of(t))
        for (const Entity* o : rt_->by_type_[static_cast<size_t>(k)]) {
            if (o == this || !o->active()) continue;
            const IRect b = o->bbox();
            // The gap along one axis, 0 where the boxes overlap on it: right edge 20 against left
            // edge 30 gives 10. Boxes that merely touch are therefore also at distance 0, and
            // exact pixel shapes are not considered.
            const double dx = static_cast<double>(std::max({0LL, b.left - a.right, a.left - b.right}));
            const double dy = static_cast<double>(std::max({0LL, b.top - a.bottom, a.top - b.bottom}));
            const double d = std::hypot(dx, dy);
            if (best < 0 || d < best) best = d;
        }
    return best;
}

double Entity::distance_to(std::string_view t) const { return distance_to(rt_->types().id(t)); }

// Tests the next place before moving there, so the entity never steps into an overlap, and a
// blocked first step returns 0. Each step goes through Coord, so the runtime hears of it.
// Fractions are kept: 10.5 steps to 11.5. A diagonal (1, 1) counts as one step, and (0, 0) in a
// free place counts up to the limit without moving.
int Entity::step_until_contact(int dx, int dy, TypeId t, int limit) {
    int moved = 0;
    while (moved < limit && !overlaps_at(x + dx, y + dy, t)) {
        x += dx;
        y += dy;
        ++moved;
    }
    return moved;
}

} // namespace rt
