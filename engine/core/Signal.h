#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Velm {

// A list of callbacks that one object raises and others connect to, so that objects react to
// each other without reaching across. Emitting while a slot connects or disconnects is safe.
template <typename... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    int Connect(Slot slot) {
        const int id = nextId_++;
        slots_.emplace_back(id, std::move(slot));
        return id;
    }

    void Disconnect(int id) {
        for (auto& entry : slots_)
            if (entry.first == id) entry.second = nullptr;
        if (emitting_ == 0) Compact();
    }

    void DisconnectAll() {
        for (auto& entry : slots_) entry.second = nullptr;
        if (emitting_ == 0) slots_.clear();
    }

    void Emit(Args... args) {
        ++emitting_;
        // Slots connected during the emit wait for the next one.
        const std::size_t count = slots_.size();
        for (std::size_t i = 0; i < count; ++i)
            if (slots_[i].second) slots_[i].second(args...);
        if (--emitting_ == 0) Compact();
    }

    bool Empty() const {
        for (const auto& entry : slots_)
            if (entry.second) return false;
        return true;
    }

private:
    void Compact() {
        std::erase_if(slots_, [](const auto& entry) { return !entry.second; });
    }

    std::vector<std::pair<int, Slot>> slots_;
    int nextId_ = 1;
    int emitting_ = 0;
};

}  // namespace Velm
