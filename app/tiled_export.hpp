#pragma once
// The entity types as a project file of the Tiled editor: one custom class per type that a level
// may place, with the properties it takes, so a designer picks types from a list instead of
// typing their names. Generated from the registry by `--export-tiled`.
#include <string>

#include "../runtime/types.hpp"

namespace game {

std::string tiled_project(const rt::TypeRegistry& types);

} // namespace game
