#pragma once
// The table of entity types. Every type the game knows is registered once, by name, with the types
// it is a kind of (`falcino` is a `player`; `oneway` and `block` are `solid`). A category is simply a
// type with no code of its own; queries on it find all of its kinds.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace rt {

class Entity;
using TypeId = int;
inline constexpr TypeId no_type = -1;

// A custom property that a level designer may (or must) give a placed object.
struct PropertySpec {
    enum class Kind { number, text, flag };
    std::string name;
    Kind kind = Kind::number;
    bool required = false;
    double min = -1e300, max = 1e300;  // numbers only
};

// Which of the handlers that a frame runs on every entity a type has code of its own for; the
// frame passes over the rest. A type made by a bare factory counts as having them all.
struct Handlers {
    bool begin_step = true, step = true, end_step = true;
    bool draw = true;  // without it, an entity with no image draws nothing
};

struct TypeInfo {
    std::string name;
    std::vector<TypeId> parents;
    std::function<std::unique_ptr<Entity>()> make;  // empty for pure categories
    // A copy of an entity of this type, every field as it is (Runtime::snapshot); empty for a
    // type that cannot be copied.
    std::function<std::unique_ptr<Entity>(const Entity&)> copy;
    std::vector<PropertySpec> properties;
    bool sized = false;             // takes its collision rectangle from the placed object's width and height
    std::vector<TypeId> touches;    // categories whose overlap runs on_touch
    bool keys = false;              // runs on_key
    bool pointer = false;           // runs on_tap and on_hold
    Handlers handlers;
};

class TypeRegistry;

// Returned by TypeRegistry::add so a registration reads as one line:
//   types.add<Coin>("coin").touches({"player"});
class TypeBuilder {
public:
    TypeBuilder(TypeRegistry& registry, TypeId id) : registry_(registry), id_(id) {}
    TypeBuilder& touches(const std::vector<std::string>& categories);
    TypeBuilder& keys();
    TypeBuilder& pointer();
    TypeBuilder& sized();
    TypeBuilder& properties(std::vector<PropertySpec> specs);
    operator TypeId() const { return id_; }
    TypeId id() const { return id_; }

private:
    TypeRegistry& registry_;
    TypeId id_;
};

class TypeRegistry {
public:
    // Registers a type; parents must be registered first. Re-registering a name is an error.
    TypeBuilder add(std::string name, std::vector<std::string> parents = {},
                    std::function<std::unique_ptr<Entity>()> make = {});

    template <class T>
    TypeBuilder add(std::string name, std::vector<std::string> parents = {}) {
        TypeBuilder b = with_handlers<T>(add(std::move(name), std::move(parents), [] { return std::make_unique<T>(); }));
        edit(b.id()).copy = copier<T>();
        return b;
    }

    // A type of a family whose types differ only in data: its settings row carries the type's
    // name in `.type`, and every entity made of it is given the row. The row must outlive the
    // registry (the families keep theirs in constexpr tables).
    template <class T, class Row>
    TypeBuilder add_row(const Row& row, std::vector<std::string> parents = {}) {
        TypeBuilder b =
            with_handlers<T>(add(std::string(row.type), std::move(parents), [&row] { return std::make_unique<T>(row); }));
        edit(b.id()).copy = copier<T>();
        return b;
    }

    TypeInfo& edit(TypeId id) { return types_.at(id); }

    TypeId find(std::string_view name) const;  // no_type when unknown
    TypeId id(std::string_view name) const;    // throws std::out_of_range naming the type when unknown
    const TypeInfo& info(TypeId id) const { return types_.at(id); }
    const std::string& name(TypeId id) const { return types_.at(id).name; }
    int size() const { return static_cast<int>(types_.size()); }

    // Is `type` the type `ancestor` or a kind of it?
    bool is_a(TypeId type, TypeId ancestor) const {
        if (type < 0 || ancestor < 0) return false;
        return kinds_[type][ancestor];
    }
    // Every type that is a kind of `ancestor`, itself included.
    const std::vector<TypeId>& kinds_of(TypeId ancestor) const { return descendants_.at(ancestor); }

private:
    // A handler is T's own unless the member it names is the entity's empty one; one that T
    // declares out of reach counts as its own.
    template <class T>
    TypeBuilder with_handlers(TypeBuilder b) {
        Handlers& h = edit(b.id()).handlers;
        h.begin_step = !requires { requires std::is_same_v<decltype(&T::on_begin_step), void (Entity::*)()>; };
        h.step = !requires { requires std::is_same_v<decltype(&T::on_step), void (Entity::*)()>; };
        h.end_step = !requires { requires std::is_same_v<decltype(&T::on_end_step), void (Entity::*)()>; };
        h.draw = !requires { requires std::is_same_v<decltype(&T::on_draw), void (Entity::*)()>; };
        return b;
    }

    // The copy an entity type's own copy constructor makes; none for a type that has none.
    template <class T>
    static std::function<std::unique_ptr<Entity>(const Entity&)> copier() {
        if constexpr (std::is_copy_constructible_v<T>)
            return [](const Entity& e) -> std::unique_ptr<Entity> { return std::make_unique<T>(static_cast<const T&>(e)); };
        else
            return {};
    }

    std::vector<TypeInfo> types_;
    std::vector<std::vector<std::uint8_t>> kinds_;  // kinds_[t][a]: t is a kind of a (bytes: every query asks)
    std::vector<std::vector<TypeId>> descendants_;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, TypeId, NameHash, std::equal_to<>> by_name_;
};

} // namespace rt
