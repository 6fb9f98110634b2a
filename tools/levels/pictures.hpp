#pragma once
// Pictures of levels for the designers, made on demand and never committed: the whole level
// scaled down in one image (its terrain, every entity, the turn markers the game hides, the
// level's end, and the hero's way through it from the stored replay), and a contact sheet of
// several levels one under another.
#include <string>
#include <utility>
#include <vector>

#include "runtime/platform.hpp"

namespace levels {

using HeroPath = std::vector<std::pair<double, double>>;

// `scale` scene pixels make one picture pixel.
rt::Image overview(const std::string& asset_dir, const std::string& scene, int scale, const HeroPath& path);

struct Labelled {
    std::string label;
    rt::Image picture;
};
// The pictures one under another with their labels; a picture wider than `width` is cut into
// strips of that width.
rt::Image contact_sheet(const std::string& asset_dir, const std::vector<Labelled>& pictures, int width);

// Throws std::runtime_error when the file cannot be written.
void write_png(const rt::Image& image, const std::string& path);

} // namespace levels
