#pragma once
// Names of a PhysicsWorld's bodies and shapes. A name goes stale when its body or shape is removed
// (its slot's generation moves on), so a stale name simply finds nothing, even once the slot is
// reused.
#include <compare>
#include <cstdint>

namespace Engine {

struct ShapeId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no shape
    explicit operator bool() const { return generation != 0; }
    auto operator<=>(const ShapeId&) const = default;
};

struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no body
    explicit operator bool() const { return generation != 0; }
    auto operator<=>(const BodyId&) const = default;
};

}  // namespace Engine
