/*
 * Turns the type registry into the JSON text of a Tiled project. tiled_project walks the type ids
 * in order, passes over types whose make is empty and writes one class for each of the others,
 * pairing the type name from tiled_kind with the starting value from default_value. Those two
 * switches must agree on each kind, or a member's value would not fit its declared type.
 */
#include "tiled_export.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace game {

namespace {

const char* tiled_kind(rt::PropertySpec::Kind kind) {
    switch (kind) {
    case rt::PropertySpec::Kind::number: return "float";
    case rt::PropertySpec::Kind::text: return "string";
    case rt::PropertySpec::Kind::flag: return "bool";
    }
    return "string";
}

nlohmann::json default_value(const rt::PropertySpec& p) {
    switch (p.kind) {
    // Zero where the range allows it, otherwise the nearer end: 2 to 8 gives 2, and -5 to -1 gives
    // -1.
    case rt::PropertySpec::Kind::number: return std::clamp(0.0, p.min, p.max);
    case rt::PropertySpec::Kind::text: return "";
    case rt::PropertySpec::Kind::flag: return false;
    }
    return "";
}

} // namespace

std::string tiled_project(const rt::TypeRegistry& types) {
    nlohmann::json classes = nlohmann::json::array();
    // Counts only the classes written, so the ids run from 1 without gaps where categories are
    // skipped.
    int id = 1;
    for (rt::TypeId t = 0; t < types.size(); ++t) {
        const rt::TypeInfo& info = types.info(t);
        if (!info.make) continue;  // categories are never placed
        nlohmann::json members = nlohmann::json::array();
        for (const auto& p : info.properties)
            members.push_back({{"name", p.name}, {"type", tiled_kind(p.kind)}, {"value", default_value(p)}});
        classes.push_back({{"id", id++},
                           {"name", info.name},
                           {"type", "class"},
                           {"useAs", {"object"}},
                           {"color", "#ff3d9ee0"},
                           {"drawFill", true},
                           {"members", members}});
    }
    const nlohmann::json project = {{"automappingRulesFile", ""},
                                    {"commands", nlohmann::json::array()},
                                    {"extensionsPath", "extensions"},
                                    {"folders", {"."}},
                                    {"propertyTypes", classes}};
    return project.dump(1) + "\n";
}

} // namespace game
