#pragma once
// Class-wide state that game code declares as a static member, kept by the running engine or by
// its active scene rather than by the process, so that two engines (or two scenes) share none.
//
//   class GameManager : public Script {
//   public:
//       static inline sb::SceneInstance<GameManager> Instance;  // set in Awake: `Instance = this;`
//   };
//   class PauseController : public Script {
//   public:
//       static inline sb::EngineWide<bool> isPaused{false};      // outlives scenes, not the engine
//   };
#include <memory>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/EngineCore.h"
#include "engine/core/Ref.h"

namespace sb {

// A class's singleton: the one that last made itself its scene's `Instance`. Read, it is the
// active scene's (null when there is none, or it was destroyed).
template <class T>
class SceneInstance {
public:
    SceneInstance& operator=(T* instance) {
        Scene* scene = instance ? instance->scene() : activeScene();
        if (scene) scene->parts().template get<Slot>().ref = Ref<T>(instance);
        return *this;
    }
    SceneInstance& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }

    T* get() const {
        Scene* scene = activeScene();
        const Slot* slot = scene ? scene->parts().template find<Slot>() : nullptr;
        return slot ? slot->ref.get() : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator Ref<T>() const { return Ref<T>(get()); }

private:
    struct Slot {
        Ref<T> ref;
    };
    static Scene* activeScene() {
        EngineCore* engine = EngineCore::currentOrNull();
        return engine ? engine->scene() : nullptr;
    }
};

// A class-wide value that lives as long as the engine: every engine starts from `initial`.
template <class T>
class EngineWide {
public:
    explicit EngineWide(T initial = T{}) : initial_(initial), outside_(initial) {}
    EngineWide(const EngineWide&) = delete;
    EngineWide& operator=(const EngineWide&) = delete;

    EngineWide& operator=(T value) {
        slot() = std::move(value);
        return *this;
    }
    operator T() const { return slot(); }
    const T& get() const { return slot(); }

private:
    struct Values {
        std::unordered_map<const void*, std::shared_ptr<void>> byOwner;
    };
    T& slot() const {
        EngineCore* engine = EngineCore::currentOrNull();
        if (!engine) return outside_;
        auto& values = engine->parts().get<Values>().byOwner;
        auto it = values.find(this);
        if (it == values.end()) it = values.emplace(this, std::make_shared<T>(initial_)).first;
        return *static_cast<T*>(it->second.get());
    }

    T initial_;
    mutable T outside_;  // with no engine running (a type's defaults read in a test)
};

}  // namespace sb
