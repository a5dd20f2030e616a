#pragma once
// SlotMap<T>: the one allocator behind objects, components and Routines. A slot is named by
// {index, generation}; freeing a slot bumps its generation, so every name handed out before reads
// as stale from then on, and the index is reused by a later Insert.
#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

struct SlotId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live slot
};

template <class T>
class SlotMap {
public:
    /// Stores `value` in a free slot (the most recently freed first) and names it.
    SlotId Insert(T value) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[index];
        s.value = std::move(value);
        s.state = State::Live;
        return {index, s.generation};
    }

    /// Makes every name of the slot stale at once; the value stays until Free.
    void Retire(uint32_t index) {
        Slot& s = slots_[index];
        if (s.state != State::Live) return;
        s.state = State::Retired;
        ++s.generation;
    }
    /// Retires the slot (if it is still live) and gives its index back; the value is moved out.
    T Free(uint32_t index) {
        Retire(index);
        Slot& s = slots_[index];
        T out = std::move(s.value);
        s.value = T{};
        if (s.state != State::Free) free_.push_back(index);
        s.state = State::Free;
        return out;
    }

    /// The value a live name points at, or nullptr.
    T* Find(SlotId id) {
        if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
        Slot& s = slots_[id.index];
        return s.state == State::Live && s.generation == id.generation ? &s.value : nullptr;
    }
    const T* Find(SlotId id) const { return const_cast<SlotMap*>(this)->Find(id); }
    /// The value at an index whatever its state (retired values stay until Free).
    T& At(uint32_t index) { return slots_[index].value; }
    const T& At(uint32_t index) const { return slots_[index].value; }
    bool Live(uint32_t index) const { return index < slots_.size() && slots_[index].state == State::Live; }
    size_t Capacity() const { return slots_.size(); }

    /// Drops every value; names handed out before stay stale.
    void Clear() {
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].state != State::Free) Free(i);
    }

private:
    enum class State : uint8_t { Free, Live, Retired };
    struct Slot {
        T value{};
        uint32_t generation = 1;
        State state = State::Free;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

}  // namespace Engine
