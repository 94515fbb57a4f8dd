#pragma once
// Component: anything attached to a GameObject. Behaviour adds an enabled flag; Script is the
// base of every game component and the only kind that gets per-frame and physics steps.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ComponentClass.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace sb {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;
template <class T>
class TypeBuilder;  // every component type declares `static void describe(TypeBuilder<T>&)`

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return object_; }
    Transform* transform() const;
    Scene* scene() const;
    const ComponentClass* componentClass() const { return class_; }
    // The registry's record of the type, with its fields and operations (engine/data).
    const TypeInfo* typeInfo() const { return class_ ? class_->info() : nullptr; }
    // The registered type name ("PlayerMovement").
    std::string_view typeName() const;

    // The object is active in the hierarchy and, for a behaviour, the behaviour is enabled.
    bool isActiveAndEnabled() const { return inWorld_; }

    template <class T>
    T* getComponent() const;

    // Routines and delayed calls belong to this component.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& handle);
    void stopAllRoutines();
    // Calls the registered operation `name` (no arguments) after `seconds` of scaled time.
    void invoke(const std::string& name, float seconds);
    void invoke(const std::string& name, float seconds, std::function<void()> call);
    void cancelInvoke(const std::string& name);
    void cancelInvoke();
    bool isInvoking(const std::string& name) const;

    // Lifecycle, called by the scene.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual bool isBehaviour() const { return false; }
    virtual bool isScript() const { return false; }

    // A warning about this component, logged once in its life however often it happens (code
    // handing it a value it refuses, say). Returns false, for `return refused(...)`.
    bool warnOnce(std::string_view message);

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    friend struct ComponentAccess;
    friend class Behaviour;

    // Brings OnEnable/OnDisable in line with the object's activity and the enabled flag.
    void refreshWorldState();

    GameObject* object_ = nullptr;
    const ComponentClass* class_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool inWorld_ = false;
    bool destroyPending_ = false;
    bool startQueued_ = false;
    bool warned_ = false;
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isBehaviour() const override { return true; }

private:
    bool enabled_ = true;
};

class Script : public Behaviour {
public:
    bool isScript() const override { return true; }

    virtual void Update() {}
    virtual void FixedUpdate() {}

    // Physics events for the colliders of this script's object.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}

private:
    friend class Scene;
    template <class>
    friend struct ComponentType;
    // Whether the type has steps of its own: the scene calls only those that do.
    bool updates_ = true;
    bool fixedUpdates_ = true;
    int updateSlot_ = -1;
    int fixedSlot_ = -1;
};

// Game code must not take the frame loop down. Every caller of a lifecycle step (Awake,
// OnEnable, Start, Update, FixedUpdate, a contact callback, OnDisable, OnDestroy) runs it
// through runGuarded: a step that throws is reported as "<step> of <type> on '<path>' failed:
// <reason>", and the rest go on.
void reportFailedStep(const Component& component, std::string_view step, std::string_view reason);

template <class F>
void runGuarded(const Component& component, std::string_view step, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        reportFailedStep(component, step, e.what());
    } catch (...) {
        reportFailedStep(component, step, "an unknown error");
    }
}

}  // namespace sb
