/*
 * Carries a component through its life and logs what goes wrong on the way. The enabled flag and
 * the object's activity meet in refreshWorldState, which compares the wanted state with inWorld_
 * and runs the lifecycle steps that close the gap. Routines and delayed calls are handed to the
 * scene's routines with this component as their owner, so they need an object that is in a scene.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace sb {

Component::~Component() = default;

void reportFailedStep(const Component& c, std::string_view step, std::string_view reason) {
    std::string path = c.gameObject() ? c.gameObject()->path() : std::string("?");
    Log::error(std::string(step) + " of " + std::string(c.typeName()) + " on '" + path + "' failed: " + std::string(reason));
}

Transform* Component::transform() const { return object_ ? object_->transform() : nullptr; }

Scene* Component::scene() const { return object_ ? object_->scene() : nullptr; }

std::string_view Component::typeName() const { return class_ ? std::string_view(class_->name) : "Component"; }

// The flag belongs to the component, not to the message, so after the first warning a different
// one is dropped too.
bool Component::warnOnce(std::string_view message) {
    if (warned_) return false;
    warned_ = true;
    Log::warning(std::string(typeName()) + " on '" + (object_ ? object_->path() : std::string("?")) + "': " +
                 std::string(message) + " (said once)");
    return false;
}

void Component::refreshWorldState() {
    Scene* s = scene();
    bool live = s && s->isLive() && !destroyPending_;
    bool objectActive = object_ && object_->activeInHierarchy();
    if (live && objectActive && !awoken_) {
        // Set before the call, so that a refresh from inside Awake cannot run Awake again.
        awoken_ = true;
        runGuarded(*this, "Awake", [&] { Awake(); });
    }
    // Read after Awake, so a behaviour that disables itself there gets no OnEnable.
    bool enabled = !isBehaviour() || static_cast<Behaviour*>(this)->enabled();
    bool should = live && objectActive && enabled;
    if (should == inWorld_) return;
    // Stored before the callback: if OnEnable calls setEnabled(false), the nested refresh sees
    // true here, runs OnDisable and leaves false, and the check below then queues no Start.
    inWorld_ = should;
    if (should) {
        runGuarded(*this, "OnEnable", [&] { OnEnable(); });
        if (!started_ && !startQueued_ && inWorld_) s->queueStart(this);
    } else {
        runGuarded(*this, "OnDisable", [&] { OnDisable(); });
    }
}

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    refreshWorldState();
}

RoutineHandle Component::startRoutine(Routine routine) {
    Scene* s = scene();
    // Only the object's activity counts here; a disabled behaviour on an active object can still
    // start routines.
    if (!s || !object_->activeInHierarchy() || destroyPending_) {
        Log::error(std::string("cannot start a routine on ") + std::string(typeName()) + " of '" +
                   (object_ ? object_->path() : std::string("?")) + "': its object is inactive");
        return {};
    }
    return s->routines().start(this, std::move(routine));
}

void Component::stopRoutine(const RoutineHandle& handle) {
    if (handle.state() && handle.state()->owner == this && scene()) scene()->routines().stop(handle.state());
}

void Component::stopAllRoutines() {
    if (scene()) scene()->routines().stopAll(this);
}

void Component::invoke(const std::string& name, float seconds) {
    // Looked up now, so an unknown name is logged at the call and not when the time is up.
    auto operation = class_ ? class_->operation(name) : std::function<void(Component&)>();
    if (!operation) {
        Log::error("invoke: " + std::string(typeName()) + " has no operation \"" + name + "\" without arguments");
        return;
    }
    invoke(name, seconds, [this, operation] { operation(*this); });
}

void Component::invoke(const std::string& name, float seconds, std::function<void()> call) {
    Scene* s = scene();
    if (!s) return;
    DelayedCall c;
    c.owner = Ref<Component>(this);
    c.ownerId = this;
    c.name = name;
    c.due = Time::time() + seconds;
    c.frame = Time::frameCount();
    c.call = std::move(call);
    s->routines().addDelayedCall(std::move(c));
}

void Component::cancelInvoke(const std::string& name) {
    if (scene()) scene()->routines().cancelDelayedCalls(this, &name);
}

void Component::cancelInvoke() {
    if (scene()) scene()->routines().cancelDelayedCalls(this, nullptr);
}

bool Component::isInvoking(const std::string& name) const {
    return scene() && scene()->routines().hasDelayedCall(this, name);
}

}  // namespace sb
