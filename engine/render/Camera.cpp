/*
 * Publishes a camera's fields and turns them into view and projection matrices. While enabled, a
 * camera stands in its scene's camera list, from which RenderScene::viewCamera picks the one to
 * draw with.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/EngineCore.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderScene.h"

namespace sb {

static ComponentType<Camera> registration("Camera");

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView).tooltip("Vertical field of view in degrees").range(1, 179);
    t.field("nearClip", &Camera::nearClip).range(0.001f, 1e4f);
    t.field("farClip", &Camera::farClip).range(0.01f, 1e6f);
    t.field("depth", &Camera::depth).tooltip("Of the enabled cameras, the one of highest depth draws the view");
}

// Goes by scene order and tag, not by depth, so this can be another camera than
// RenderScene::viewCamera returns.
Camera* Camera::main() {
    EngineCore* engine = EngineCore::currentOrNull();
    Scene* scene = engine ? engine->scene() : nullptr;
    if (!scene) return nullptr;
    for (auto& o : scene->objects()) {
        if (!o->activeInHierarchy() || o->isDestroyPending() || !o->compareTag("MainCamera")) continue;
        for (Camera* c : o->getComponents<Camera>())
            if (c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

Mat4 Camera::viewMatrix() const {
    // Our view space has +Z forward; GL's looks down -Z.
    Mat4 world = glm::translate(Mat4(1), transform()->position()) * glm::mat4_cast(transform()->rotation());
    // The object's scale is left out. A point 5 m ahead is at z = 5 after the inverse and at z =
    // -5 after the flip.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    float n = std::max(nearClip, 0.001f);
    // Keeps far beyond near, or the projection would divide by zero: near 10 with far 5 gives far
    // 10.01.
    float f = std::max(farClip, n * 1.001f);
    return glm::perspective(fov * math::kDegToRad, std::max(aspect, 0.01f), n, f);
}

void Camera::OnEnable() { RenderScene::add(renderSceneOf(*this).cameras_, this); }
void Camera::OnDisable() { RenderScene::remove(renderSceneOf(*this).cameras_, this); }

}  // namespace sb
