/*
 * Builds the entity type table: a registration takes the next index as its id and extends the type
 * list, name map and kind tables in step. The returned builder then sets options on that entry by
 * id. Parents and touch categories are looked up by name, so they must already be registered.
 */
#include "types.hpp"

#include <stdexcept>

namespace rt {

TypeBuilder& TypeBuilder::touches(const std::vector<std::string>& categories) {
    // Repeated calls add up, whereas properties() replaces its list.
    for (const auto& c : categories) registry_.edit(id_).touches.push_back(registry_.id(c));
    return *this;
}
TypeBuilder& TypeBuilder::keys() {
    registry_.edit(id_).keys = true;
    return *this;
}
TypeBuilder& TypeBuilder::pointer() {
    registry_.edit(id_).pointer = true;
    return *this;
}
TypeBuilder& TypeBuilder::sized() {
    registry_.edit(id_).sized = true;
    return *this;
}
TypeBuilder& TypeBuilder::properties(std::vector<PropertySpec> specs) {
    registry_.edit(id_).properties = std::move(specs);
    return *this;
}

TypeBuilder TypeRegistry::add(std::string name, std::vector<std::string> parents,
                              std::function<std::unique_ptr<Entity>()> make) {
    if (by_name_.count(name)) throw std::logic_error("entity type registered twice: " + name);
    const TypeId id = size();
    TypeInfo info;
    info.name = name;
    info.make = std::move(make);
    // An unknown parent, or the type itself, throws here before any table has changed.
    for (const auto& p : parents) info.parents.push_back(this->id(p));
    types_.push_back(std::move(info));
    by_name_.emplace(name, id);

    for (auto& row : kinds_) row.push_back(0);
    kinds_.emplace_back(static_cast<size_t>(id) + 1, std::uint8_t{0});
    kinds_[id][id] = 1;
    descendants_.push_back({id});
    // Parents' rows are already complete, so merging them brings in all ancestors: with player 0
    // and falcino 1, descendants_[0] becomes {0, 1}. An ancestor shared by two parents is listed
    // once.
    for (TypeId p : types_[id].parents)
        for (TypeId a = 0; a < id; ++a)
            if (kinds_[p][a] && !kinds_[id][a]) {
                kinds_[id][a] = 1;
                descendants_[a].push_back(id);
            }
    return TypeBuilder(*this, id);
}

TypeId TypeRegistry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? no_type : it->second;
}

TypeId TypeRegistry::id(std::string_view name) const {
    const TypeId t = find(name);
    if (t == no_type) throw std::out_of_range("unknown entity type: " + std::string(name));
    return t;
}

} // namespace rt
