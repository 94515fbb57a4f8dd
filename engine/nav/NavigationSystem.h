#pragma once
// The navigation of one scene: the mesh baked from its static colliders when it loads, and the
// agents that move at frame step 7.
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"

namespace sb {

class NavMeshAgent;

class NavigationSystem : public SceneSystem {
public:
    NavigationSystem();
    ~NavigationSystem() override;

    void sceneLoaded() override;
    void afterUpdate(float dt) override;
    void sceneUnloading() override;

    // Null until the scene has loaded, or when nothing walkable was found.
    const NavMesh* mesh() const { return mesh_.get(); }
    const NavMeshSettings& settings() const { return settings_; }

    // The static, solid colliders' triangles, as the bake sees them: colliders without a body,
    // not triggers, and not on an agent's object or below one.
    void collectGeometry(std::vector<Vec3>& vertices, std::vector<int>& triangles) const;

    void agentEnabled(NavMeshAgent* agent);
    void agentDisabled(NavMeshAgent* agent);

private:
    std::unique_ptr<NavMesh> mesh_;
    NavMeshSettings settings_;
    std::vector<NavMeshAgent*> agents_;
    bool loaded_ = false;
};

}  // namespace sb
