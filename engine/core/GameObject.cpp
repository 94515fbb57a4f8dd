/*
 * Builds a scene object around its Transform and keeps its active state in step with the
 * hierarchy. A change to the object's own flag goes through refreshActivity, which works out the
 * effective state from the parent, updates the components when the scene is live and then descends
 * to the children. Adding components is handed to the scene, while look-ups walk the object's own
 * list and skip components whose destruction is pending.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Tags.h"

namespace sb {

namespace {
const ComponentClass* transformClass() {
    static const ComponentClass* t = ComponentClasses::find(std::type_index(typeid(Transform)));
    return t;
}
}  // namespace

struct ComponentAccess {
    static void attach(Component* c, GameObject* o, const ComponentClass* t) {
        c->object_ = o;
        c->class_ = t;
    }
};

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    ComponentAccess::attach(t.get(), this, transformClass());
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::setTag(std::string_view tag) {
    if (!Tags::isKnown(tag)) {
        Log::error("unknown tag \"" + std::string(tag) + "\" for '" + path() + "'");
        return;
    }
    tag_ = std::string(tag);
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer >= Layers::kCount) {
        Log::error("layer " + std::to_string(layer) + " out of range for '" + path() + "'");
        return;
    }
    layer_ = layer;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActivity();
}

// An object counts as active when its own flag is set, no destruction is pending and its parent,
// if it has one, is active. activeInHierarchy_ is written before the recursion because the
// children read it from here. Without force an unchanged result ends the descent: switching off a
// child of an inactive parent goes from false to false and returns.
void GameObject::refreshActivity(bool force) {
    Transform* parent = transform_->parent();
    bool now = activeSelf_ && !destroyPending_ && (!parent || parent->gameObject()->activeInHierarchy_);
    bool changed = now != activeInHierarchy_;
    if (!changed && !force) return;
    activeInHierarchy_ = now;
    if (scene_->isLive()) {
        for (Component* c : componentList()) {
            c->refreshWorldState();
            // A forced pass over an object that was already inactive leaves its routines and calls
            // alone.
            if (!now && changed) {
                scene_->routines().stopAll(c);
                scene_->routines().cancelDelayedCalls(c, nullptr);
            }
        }
    }
    std::vector<Transform*> children = transform_->children();
    for (Transform* child : children) child->gameObject()->refreshActivity(force);
}

std::string GameObject::path() const {
    std::string p = name_;
    // For Lamp under Hall under House, p grows from "Lamp" to "Hall/Lamp" to "House/Hall/Lamp".
    for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
    return p;
}

Component* GameObject::addComponent(const ComponentClass& type) { return scene_->addComponentTo(this, type, true); }

Component* GameObject::addComponentOnly(const ComponentClass& type) { return scene_->addComponentTo(this, type, false); }

void GameObject::addMissingRequirements() {
    // The types are gathered first because addComponent can grow components_, which would
    // invalidate a loop over it.
    std::vector<const ComponentClass*> types;
    for (auto& c : components_)
        if (c->componentClass()) types.push_back(c->componentClass());
    for (const ComponentClass* t : types)
        for (auto& name : t->required)
            if (const ComponentClass* req = ComponentClasses::find(name); req && !getComponent(*req)) addComponent(*req);
}

std::vector<Component*> GameObject::componentList() const {
    std::vector<Component*> list;
    list.reserve(components_.size());
    for (auto& c : components_) list.push_back(c.get());
    return list;
}

Component* GameObject::getComponent(const ComponentClass& type) const {
    for (auto& c : components_)
        if (!c->destroyPending_ && type.isInstance && type.isInstance(c.get())) return c.get();
    return nullptr;
}

}  // namespace sb
