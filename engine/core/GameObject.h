#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace sb {

class Scene;

class GameObject : public Object {
public:
    GameObject(Scene* scene, std::string name);
    ~GameObject() override;

    Scene* scene() const { return scene_; }
    Transform* transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    // Unknown tags are refused with an error line.
    void setTag(std::string_view tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // The scene path: names from the root joined by '/'.
    std::string path() const;

    // Adds a component of the registered type, and the components it requires that are missing.
    template <class T>
    T* addComponent() {
        return static_cast<T*>(addComponent(ComponentClasses::of<T>()));
    }
    Component* addComponent(const ComponentClass& type);
    // Without the required components (the scene reader adds those after the listed ones).
    Component* addComponentOnly(const ComponentClass& type);
    void addMissingRequirements();

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
        return out;
    }
    // This object first, then its parents.
    template <class T>
    T* getComponentInParent() const {
        // Activity is not looked at here, so a component on an inactive parent is found too.
        for (Transform* t = transform_; t; t = t->parent())
            if (auto* c = t->gameObject()->getComponent<T>()) return c;
        return nullptr;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        // An inactive object cuts off its whole subtree, because activity below it needs active
        // parents. With children B and C under A, and D under B, the order searched is A, B, D, C.
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* c = getComponent<T>()) return c;
        for (Transform* child : transform_->children())
            if (auto* c = child->gameObject()->getComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        // One vector is passed down the recursion, so the results come in depth-first order with
        // no merging.
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // A copy of the list, to walk while calling code that may add or remove components (a
    // component switched off runs OnDisable).
    std::vector<Component*> componentList() const;
    // The first component of a registered type (or of a type derived from it); like the typed
    // look-ups, it no longer sees a component whose destruction is pending.
    Component* getComponent(const ComponentClass& type) const;

    bool isDestroyPending() const { return destroyPending_; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
        for (Transform* child : transform_->children())
            child->gameObject()->collectInChildren<T>(out, includeInactive);
    }
    // Re-evaluates activeInHierarchy for this subtree and runs the lifecycle it implies.
    void refreshActivity(bool force = false);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    // Starts false although activeSelf_ is true, so the first refreshActivity counts as a change
    // and activates an object that has no inactive parent.
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    // Not owning: points to the Transform that components_ holds from the constructor on.
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// Defined here because it needs the complete GameObject; a component not yet attached gets null.
template <class T>
T* Component::getComponent() const {
    return object_ ? object_->getComponent<T>() : nullptr;
}

}  // namespace sb
