#pragma once
// MemberList: pointers kept in the order they joined, each member holding its own place in the
// list (the `Place` field), so leaving is O(1) without reordering the others: the place becomes a
// hole, and the holes are closed up once they outnumber the members. Iterate with ForEach, which
// skips holes. Members are never owned.
#include <cstddef>
#include <utility>
#include <vector>

namespace Engine {

template <class T, int T::*Place>
class MemberList {
public:
    void Add(T* member) {
        member->*Place = static_cast<int>(items_.size());
        items_.push_back(member);
    }
    void Remove(T* member) {
        const int place = member->*Place;
        if (place < 0 || place >= static_cast<int>(items_.size()) || items_[place] != member) return;
        items_[place] = nullptr;
        member->*Place = -1;
        ++holes_;
        if (walks_ == 0 && holes_ * 2 > items_.size()) Compact();
    }
    bool empty() const { return items_.size() == holes_; }
    size_t size() const { return items_.size() - holes_; }

    /// Calls f(T*) for every member, in order. Members may leave (or join) during the walk.
    template <class F>
    void ForEach(F&& f) {
        ++walks_;
        for (size_t i = 0; i < items_.size(); ++i)
            if (T* m = items_[i]) f(m);
        if (--walks_ == 0 && holes_ * 2 > items_.size()) Compact();
    }

private:
    void Compact() {
        size_t out = 0;
        for (T* m : items_)
            if (m) {
                m->*Place = static_cast<int>(out);
                items_[out++] = m;
            }
        items_.resize(out);
        holes_ = 0;
    }

    std::vector<T*> items_;
    size_t holes_ = 0;
    int walks_ = 0;  // no closing up while a walk is under way
};

}  // namespace Engine
