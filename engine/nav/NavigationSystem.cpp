/*
 * Bakes the scene's static collider triangles into a navigation mesh when the scene has loaded,
 * places the waiting agents on it, and from then on moves the active ones after each update.
 * Agents that register before the load only join agents_; loaded_ makes later ones take their
 * place at once.
 */
#include "engine/nav/NavigationSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/SceneFile.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"

namespace sb {

static SceneSystemType<NavigationSystem> registration(200);
static sceneio::SettingDeclaration navigationSetting("navigation", [](const Json& block) {
    NavMeshSettings settings;
    return settings.read(block);
});

NavigationSystem::NavigationSystem() = default;
NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::collectGeometry(std::vector<Vec3>& vertices, std::vector<int>& triangles) const {
    for (Collider* c : scene().findAll<Collider>()) {
        // attachedRigidbody also looks up the parents, so a collider below an active body is left
        // out too.
        if (!c->isActiveAndEnabled() || c->isTrigger() || c->attachedRigidbody()) continue;
        // An agent's own collider moves with it: it is no obstacle to itself.
        if (c->gameObject()->getComponentInParent<NavMeshAgent>()) continue;
        c->appendTriangles(vertices, triangles);
    }
}

void NavigationSystem::sceneLoaded() {
    const Json& all = sceneio::settings(scene());
    settings_ = NavMeshSettings{};
    if (all.is_object() && all.contains("navigation")) {
        if (auto error = settings_.read(all["navigation"]); !error.empty()) {
            std::string file = scene().file().empty() ? scene().name() : scene().file();
            Log::error(file + ": settings: " + error + "; baking with the defaults");
            // Nothing from a failed read may stay behind, so the bake starts from untouched
            // defaults.
            settings_ = NavMeshSettings{};
        }
    }
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    collectGeometry(vertices, triangles);
    if (!triangles.empty()) {
        std::string error;
        mesh_ = NavMesh::bake(vertices, triangles, settings_, error);
        // A failed bake is worth a warning only when some agent is waiting for the mesh.
        if (!mesh_ && !agents_.empty())
            Log::warning("navigation mesh of scene \"" + scene().name() + "\" not baked: " + error);
    }
    loaded_ = true;
    // The loop runs over a copy, so a change to agents_ while an agent is placed cannot invalidate
    // it.
    auto agents = agents_;
    for (NavMeshAgent* a : agents) a->place();
}

void NavigationSystem::afterUpdate(float dt) {
    // Going by index with the size read afresh stays valid if a push_back reallocates the list
    // during a move.
    for (size_t i = 0; i < agents_.size(); ++i)
        if (agents_[i]->isActiveAndEnabled()) agents_[i]->move(dt);
}

void NavigationSystem::sceneUnloading() {
    agents_.clear();
    loaded_ = false;
}

void NavigationSystem::agentEnabled(NavMeshAgent* agent) {
    agents_.push_back(agent);
    if (loaded_) agent->place();
}

void NavigationSystem::agentDisabled(NavMeshAgent* agent) {
    agents_.erase(std::remove(agents_.begin(), agents_.end(), agent), agents_.end());
}

}  // namespace sb
