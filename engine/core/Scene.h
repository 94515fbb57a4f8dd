#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeMap.h"

namespace sb {

class Scene;

// A per-scene part of an engine module (the physics world, the navigation mesh, the UI tree).
// The scene creates one of each registered kind and calls it at its moments of the frame.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    Scene& scene() const { return *scene_; }

    // After the loaded scene's Awake/OnEnable calls, before any Start.
    virtual void sceneLoaded() {}
    // Frame step 5, before every Update: the UI's pointer, key and pad events. It runs after the
    // time step, so whatever a handler starts counts its waits from this frame.
    virtual void beforeUpdate() {}
    // Frame step 4, once per fixed step after every FixedUpdate.
    virtual void physicsStep(float /*dt*/) {}
    // Frame step 7: agents move, animations apply, sounds follow their objects.
    virtual void afterUpdate(float /*dt*/) {}
    // Frame step 8.
    virtual void render() {}
    // Before the scene's objects are destroyed.
    virtual void sceneUnloading() {}

private:
    friend class Scene;
    Scene* scene_ = nullptr;
};

struct SceneSystemKind {
    std::type_index type;
    int order;  // lower runs first at each moment
    std::unique_ptr<SceneSystem> (*create)();
};

void registerSceneSystem(SceneSystemKind kind);

// Registers a scene system type at static-initialisation time.
template <class S>
struct SceneSystemType {
    explicit SceneSystemType(int order) {
        registerSceneSystem({typeid(S), order, [] { return std::unique_ptr<SceneSystem>(new S()); }});
    }
};

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // The file it was read from, if any.
    const std::string& file() const { return file_; }
    void setFile(std::string file) { file_ = std::move(file); }

    GameObject* createObject(std::string name, Transform* parent = nullptr);
    // Adds a component of a registered type; with addRequired, also the components it requires.
    Component* addComponentTo(GameObject* object, const ComponentClass& type, bool addRequired);
    // Deferred: takes effect at the end of the frame.
    void destroy(GameObject* object);
    void destroy(Component* component);

    // The object at a path of names joined by '/', active or not.
    GameObject* find(std::string_view path) const;
    GameObject* findWithTag(std::string_view tag) const;  // active objects only
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    std::vector<GameObject*> roots() const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // Every component of a type on active objects, in object order.
    template <class T>
    std::vector<T*> findAll() const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (!o->activeInHierarchy() || o->isDestroyPending()) continue;
            for (auto* c : o->getComponents<T>()) out.push_back(c);
        }
        return out;
    }

    template <class S>
    S& system() const {
        return static_cast<S&>(*systemByType(typeid(S)));
    }
    const std::vector<std::unique_ptr<SceneSystem>>& systems() const { return systems_; }

    RoutineScheduler& routines() { return routines_; }

    // What higher modules keep per scene (the file's settings block).
    TypeMap& parts() { return parts_; }
    const TypeMap& parts() const { return parts_; }

    // Runs the creation steps of every active object; afterwards the scene is live.
    void activate();
    bool isLive() const { return live_; }

    // Frame steps driven by the engine.
    void runPendingStarts();
    void fixedUpdate();
    void update();
    void processDestroys();
    // Destroys every object, calling OnDisable and OnDestroy.
    void unload();


private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;

    SceneSystem* systemByType(std::type_index type) const;
    void awakeComponent(Component* c);
    template <void (Script::*Step)()>
    void runStep(const std::vector<Script*>& list, const char* name);
    void registerScript(Script* s);
    void unregisterScript(Script* s);
    void queueStart(Component* c);
    void destroyNow(GameObject* object);
    void destroyComponentNow(Component* c);
    void collectSubtree(GameObject* o, std::vector<GameObject*>& out);

    std::string name_;
    std::string file_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    std::vector<Script*> updateList_;  // scripts with an Update of their own, in the order added
    std::vector<Script*> fixedList_;   // and with a FixedUpdate
    std::vector<Component*> pendingStarts_;
    std::vector<Ref<GameObject>> pendingObjectDestroys_;
    std::vector<Ref<Component>> pendingComponentDestroys_;
    RoutineScheduler routines_;
    TypeMap parts_;
    bool live_ = false;
    bool updateListDirty_ = false;
    bool unloading_ = false;
};

}  // namespace sb
