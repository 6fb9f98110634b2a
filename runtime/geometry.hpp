#pragma once
// Small value types shared by the runtime and the platforms.
#include <algorithm>
#include <cstdint>

namespace rt {

// The pixel a scene coordinate lies in, its floor, without a call into the maths library: the
// queries ask it several times for every entity in every frame.
inline long long pixel_of(double v) {
    const long long i = static_cast<long long>(v);
    return i - (static_cast<double>(i) > v);
}

// Integer pixel rectangle, right and bottom exclusive.
struct IRect {
    long long left = 0, top = 0, right = 0, bottom = 0;

    long long width() const { return right - left; }
    long long height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool overlaps(const IRect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool contains(long long x, long long y) const { return x >= left && x < right && y >= top && y < bottom; }
    IRect moved(long long dx, long long dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

struct FRect {
    double x = 0, y = 0, w = 0, h = 0;
};

struct Color {
    std::uint8_t r = 255, g = 255, b = 255;
    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color white{255, 255, 255};
inline constexpr Color black{0, 0, 0};

} // namespace rt
