/*
 * Takes a scene's objects from creation through activation, Start and the per-frame steps to
 * destruction and unloading. The scene owns its objects and systems, while the step lists and the
 * Start queue hold raw pointers into them, so a component has to leave those before it is freed.
 * The destroy calls only mark and queue, and processDestroys frees later, which lets hooks and
 * steps destroy things while the scene is walking over them.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"

namespace sb {

namespace {
std::vector<SceneSystemKind>& systemKinds() {
    // Built on first use, so kinds can register from static initialisers in any source file,
    // whatever order those run in.
    static std::vector<SceneSystemKind> kinds;
    return kinds;
}
}  // namespace

void registerSceneSystem(SceneSystemKind kind) {
    auto& kinds = systemKinds();
    kinds.push_back(kind);
    // Stable, so equal orders keep their registration order: 10, 5, 10 becomes 5, the first 10,
    // the second 10.
    std::stable_sort(kinds.begin(), kinds.end(), [](auto& a, auto& b) { return a.order < b.order; });
}

Scene::Scene(std::string name) : name_(std::move(name)) {
    for (auto& kind : systemKinds()) {
        auto s = kind.create();
        s->scene_ = this;
        systems_.push_back(std::move(s));
    }
}

Scene::~Scene() {
    if (live_) unload();
    // Objects go before systems, so a component's destructor still runs while the systems exist.
    routines_.clear();
    objects_.clear();
    systems_.clear();
}

SceneSystem* Scene::systemByType(std::type_index type) const {
    for (auto& s : systems_) {
        SceneSystem& system = *s;
        // The match is on the exact dynamic type, so asking for a base class of a registered
        // system finds nothing. The abort below lets system() dereference the result untested.
        if (std::type_index(typeid(system)) == type) return s.get();
    }
    Log::error(std::string("scene system not registered: ") + type.name());
    std::abort();
}

GameObject* Scene::createObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(this, std::move(name));
    GameObject* o = object.get();
    objects_.push_back(std::move(object));
    // setParent ends in its own refreshActivity, so only a root needs the call made here.
    if (parent) o->transform()->setParent(parent, false);
    else o->refreshActivity(true);
    return o;
}

Component* Scene::addComponentTo(GameObject* object, const ComponentClass& type, bool addRequired) {
    if (!type.create) {
        Log::error("cannot add " + type.name + " to '" + object->path() + "': it is not a concrete component type");
        return nullptr;
    }
    if (addRequired) {
        // Required components go in first, along with their own requirements. Ones already on the
        // object are not doubled, and a name without a registered class is skipped.
        for (auto& name : type.required) {
            const ComponentClass* req = ComponentClasses::find(name);
            if (req && !object->getComponent(*req)) addComponentTo(object, *req, true);
        }
    }
    auto component = type.create();
    Component* c = component.get();
    c->object_ = object;
    c->class_ = &type;
    object->components_.push_back(std::move(component));
    if (c->isScript()) registerScript(static_cast<Script*>(c));
    if (live_ && object->activeInHierarchy()) c->refreshWorldState();
    return c;
}

namespace {
void enlist(std::vector<Script*>& list, int& slot, Script* s) {
    slot = int(list.size());
    list.push_back(s);
}
void delist(std::vector<Script*>& list, int& slot, Script* s) {
    // The entry is nulled, not erased, so the other slots and the index of a running step stay
    // right: removing b from [a, b, c] leaves [a, null, c].
    if (slot >= 0 && size_t(slot) < list.size() && list[size_t(slot)] == s) list[size_t(slot)] = nullptr;
    slot = -1;
}
void compactList(std::vector<Script*>& list, int Script::*slot) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    // Erasing shifts later scripts down, so slots are rewritten: with [a, null, c], c goes from 2
    // to 1.
    for (size_t i = 0; i < list.size(); ++i) list[i]->*slot = int(i);
}
}  // namespace

void Scene::registerScript(Script* s) {
    if (s->updates_) enlist(updateList_, s->updateSlot_, s);
    if (s->fixedUpdates_) enlist(fixedList_, s->fixedSlot_, s);
}

void Scene::unregisterScript(Script* s) {
    delist(updateList_, s->updateSlot_, s);
    delist(fixedList_, s->fixedSlot_, s);
    updateListDirty_ = true;
}

void Scene::queueStart(Component* c) {
    c->startQueued_ = true;
    pendingStarts_.push_back(c);
}

void Scene::destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    // The whole subtree is marked at once, so destroying a child after its parent returns early
    // and only the top object is queued.
    for (GameObject* o : subtree) {
        o->destroyPending_ = true;
        for (auto& c : o->components_) c->destroyPending_ = true;
    }
    pendingObjectDestroys_.emplace_back(object);
}

void Scene::destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::error("a Transform cannot be destroyed; destroy its object instead");
        return;
    }
    component->destroyPending_ = true;
    pendingComponentDestroys_.emplace_back(component);
}

void Scene::collectSubtree(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (Transform* child : o->transform()->children()) collectSubtree(child->gameObject(), out);
}

void Scene::destroyComponentNow(Component* c) {
    if (c->inWorld_) {
        c->inWorld_ = false;
        runGuarded(*c, "OnDisable", [&] { c->OnDisable(); });
    }
    routines_.stopAll(c);
    routines_.cancelDelayedCalls(c, nullptr);
    if (c->awoken_) runGuarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    if (c->isScript()) unregisterScript(static_cast<Script*>(c));
    // The scene's own raw pointers to the component must be gone before the erase below frees it.
    pendingStarts_.erase(std::remove(pendingStarts_.begin(), pendingStarts_.end(), c), pendingStarts_.end());
    auto& list = c->object_->components_;
    list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
}

void Scene::destroyNow(GameObject* object) {
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    // The OnDisable calls for the collected subtree come before its first OnDestroy, so an
    // OnDestroy finds its neighbours disabled but still allocated.
    for (GameObject* o : subtree) {
        o->activeInHierarchy_ = false;
        for (Component* c : o->componentList()) {
            if (c->inWorld_) {
                c->inWorld_ = false;
                runGuarded(*c, "OnDisable", [&] { c->OnDisable(); });
            }
            routines_.stopAll(c);
            routines_.cancelDelayedCalls(c, nullptr);
        }
    }
    for (GameObject* o : subtree)
        for (Component* c : o->componentList())
            if (c->awoken_) runGuarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    std::unordered_set<const Component*> dying;
    for (GameObject* o : subtree)
        for (auto& c : o->components_) {
            dying.insert(c.get());
            if (c->isScript()) unregisterScript(static_cast<Script*>(c.get()));
        }
    pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(),
                                        [&](Component* c) { return dying.count(c) > 0; }),
                         pendingStarts_.end());
    // Only the top object is linked from outside the subtree; without this the surviving parent
    // would keep a dangling child.
    if (Transform* parent = object->transform()->parent()) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object->transform()), siblings.end());
        object->transform()->parent_ = nullptr;
    }
    std::unordered_set<const GameObject*> gone(subtree.begin(), subtree.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [&](auto& o) { return gone.count(o.get()) > 0; }),
                   objects_.end());
}

void Scene::processDestroys() {
    // OnDestroy may destroy more; keep going until nothing is pending.
    for (int round = 0; round < 64 && (!pendingComponentDestroys_.empty() || !pendingObjectDestroys_.empty()); ++round) {
        // Taking the batch out leaves an empty queue for hooks to fill, and the next round picks
        // that up. After 64 rounds the rest waits for the next call, so hooks that keep destroying
        // new things cannot hang the frame.
        auto components = std::exchange(pendingComponentDestroys_, {});
        for (auto& r : components)
            if (Component* c = r.get(); c && !c->gameObject()->isDestroyPending()) destroyComponentNow(c);
        auto objects = std::exchange(pendingObjectDestroys_, {});
        for (auto& r : objects)
            if (GameObject* o = r.get()) destroyNow(o);
    }
    if (updateListDirty_) {
        compactList(updateList_, &Script::updateSlot_);
        compactList(fixedList_, &Script::fixedSlot_);
        updateListDirty_ = false;
    }
}

GameObject* Scene::find(std::string_view path) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    GameObject* current = nullptr;
    for (auto& o : objects_)
        if (!o->transform()->parent() && o->name() == head) {
            current = o.get();
            break;
        }
    // For "Hall/Door" the head is "Hall", then "Door", and slash is then npos. The walk does not
    // go back: if the first root named Hall has no Door, the result is null even when a second
    // Hall has one.
    while (current && slash != std::string_view::npos) {
        path = path.substr(slash + 1);
        slash = path.find('/');
        head = path.substr(0, slash);
        Transform* child = current->transform()->find(head);
        current = child ? child->gameObject() : nullptr;
    }
    return current;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy() && o->compareTag(tag)) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->activeInHierarchy() && o->compareTag(tag)) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform()->parent()) out.push_back(o.get());
    return out;
}

void Scene::activate() {
    if (live_) return;
    // Set before the walk, so that addComponentTo already treats the scene as live when a hook
    // adds components during it.
    live_ = true;
    for (GameObject* root : roots()) root->refreshActivity(true);
}

void Scene::runPendingStarts() {
    while (!pendingStarts_.empty()) {
        // A Start may queue more components; they land in the emptied queue and are handled by the
        // next pass, in the same call.
        auto batch = std::exchange(pendingStarts_, {});
        for (Component* c : batch) {
            c->startQueued_ = false;
            if (c->started_ || !c->inWorld_) continue;
            c->started_ = true;
            runGuarded(*c, "Start", [&] { c->Start(); });
        }
    }
}

// One step of every script on the list, added ones included; one that throws is reported and
// the rest go on. The handler stands outside the loop, so a step costs its call and two tests.
template <void (Script::*Step)()>
void Scene::runStep(const std::vector<Script*>& list, const char* name) {
    // Kept outside the try, so after a throw the loop resumes with the next script. An index
    // survives the list growing in mid-step; an added script is reached but skipped until started_
    // is set.
    size_t i = 0;
    for (;;) {
        Script* s = nullptr;
        try {
            for (; i < list.size(); ++i) {
                s = list[i];
                if (s && s->inWorld_ && s->started_) (s->*Step)();
            }
            return;
        } catch (const std::exception& e) {
            reportFailedStep(*s, name, e.what());
            ++i;
        } catch (...) {
            reportFailedStep(*s, name, "an unknown error");
            ++i;
        }
    }
}

void Scene::fixedUpdate() { runStep<&Script::FixedUpdate>(fixedList_, "FixedUpdate"); }

void Scene::update() { runStep<&Script::Update>(updateList_, "Update"); }

void Scene::unload() {
    if (!live_) return;
    unloading_ = true;
    for (auto& s : systems_) s->sceneUnloading();
    routines_.clear();
    // Copies: OnDisable and OnDestroy may add objects and components.
    std::vector<GameObject*> all;
    for (auto& o : objects_) all.push_back(o.get());
    for (GameObject* o : all)
        for (Component* c : o->componentList())
            if (c->inWorld_) {
                c->inWorld_ = false;
                runGuarded(*c, "OnDisable", [&] { c->OnDisable(); });
            }
    for (GameObject* o : all)
        for (Component* c : o->componentList())
            if (c->awoken_) runGuarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    routines_.clear();  // and whatever OnDisable or OnDestroy started
    // The objects stay allocated in objects_ until the destructor clears them; with live_ false it
    // does not unload again.
    live_ = false;
}

}  // namespace sb
