#pragma once
// One value of each type, made when first asked for and destroyed with the map, newest first.
// The engine and each scene keep the state of higher modules in one (the input state, the
// preference store, a scene's settings), so that none of it is shared by two engines.
#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace sb {

class TypeMap {
public:
    TypeMap() = default;
    TypeMap(const TypeMap&) = delete;
    TypeMap& operator=(const TypeMap&) = delete;
    ~TypeMap() { clear(); }

    // The value of type T, default-made on first use.
    template <class T>
    T& get() {
        if (T* v = find<T>()) return *v;
        return emplace<T>();
    }
    // The value of type T, or null when there is none yet.
    template <class T>
    T* find() const {
        size_t i = indexOf<T>();
        return i < slots_.size() && slots_[i] ? &static_cast<Holder<T>&>(*slots_[i]).value : nullptr;
    }
    // Makes the value of type T (replacing one that is there).
    template <class T, class... Args>
    T& emplace(Args&&... args) {
        size_t i = indexOf<T>();
        if (slots_.size() <= i) slots_.resize(i + 1);
        if (slots_[i]) std::erase(order_, i);
        slots_[i] = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
        order_.push_back(i);
        return static_cast<Holder<T>&>(*slots_[i]).value;
    }
    // Destroys every value, the newest first.
    void clear() {
        while (!order_.empty()) {
            size_t i = order_.back();
            order_.pop_back();
            slots_[i].reset();
        }
        slots_.clear();
    }

private:
    struct Slot {
        virtual ~Slot() = default;
    };
    template <class T>
    struct Holder : Slot {
        template <class... Args>
        explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
        T value;
    };
    // Each type gets a small index once per process, so a look-up is one vector access.
    static size_t nextIndex() {
        static std::atomic<size_t> next{0};
        return next++;
    }
    template <class T>
    static size_t indexOf() {
        static const size_t index = nextIndex();
        return index;
    }

    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<size_t> order_;
};

}  // namespace sb
