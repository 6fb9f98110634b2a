#pragma once
// Trap checks on a level: places where the game's rules catch the hero in a way no player could
// see coming, or that no jump can get past. Each is a fault of the level, not of the player:
//   oneway_on_ground  a one-way piece where a hero standing on the ground would be inside it,
//                     which stops his landing, so he sinks into the ground; or one sunk into
//                     terrain (terrain right above it)
//   vertical_edge     a vertical_192 rising while a hero stands on its edge, where the carry's
//                     probe below his feet misses the platform but its mask blocks him
//                     (the slow lift movingp carries by the hero's whole mask: it never rises
//                     through him)
//   spawn_in_terrain  the hero starts inside terrain
//   uncrossable_gap   from where the hero can get, no jump of the level's hero reaches the next
//                     ground on the way to the level's end
#include <string>
#include <vector>

namespace levels {

struct Trap {
    std::string kind;
    double x = 0, y = 0;  // scene pixels
    std::string what;
};

class JumpReach;

// Checks `scene` on the game of `asset_dir`.
std::vector<Trap> check_level(const std::string& asset_dir, const std::string& scene);
// The same with the hero's reach worked out once for many levels.
std::vector<Trap> check_level(const std::string& asset_dir, const std::string& scene, const JumpReach& jump,
                              const JumpReach& spring);

// How far the level's hero flies: the largest horizontal distance between where a running jump
// leaves the ground and where it comes down through a height `rise` pixels above the take-off
// (negative: below), with the best-timed air jump. From the real game's physics, in a room.
class JumpReach {
public:
    JumpReach(const std::string& asset_dir, bool from_spring);
    double at(double rise) const;  // -1 when no jump gets that high
    double highest() const { return highest_; }

private:
    std::vector<double> reach_;  // by rise, in steps of `step` from `lowest`
    double highest_ = 0;
    static constexpr double step = 8, lowest = -2000;
};

} // namespace levels
