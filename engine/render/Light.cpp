/*
 * Publishes a light's fields and keeps the light in its scene's light list from OnEnable to
 * OnDisable. The two calls must stay paired, since the list holds plain pointers: an entry left
 * behind would outlive the light it points to.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderScene.h"

namespace sb {

static ComponentType<Light> registration("Light");

void Light::describe(TypeBuilder<Light>& t) {
    t.field("lightType", &Light::lightType);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity).range(0, 8);
    t.field("range", &Light::range).tooltip("Metres; the light fades to nothing there").range(0, 1e4f);
    t.field("spotAngle", &Light::spotAngle).tooltip("The whole cone of a spot light, in degrees").range(1, 179);
    t.field("castShadows", &Light::castShadows)
        .tooltip("Shadows of the meshes in its reach, as the shadow quality allows (spot lights first)");
}

void Light::OnEnable() { RenderScene::add(renderSceneOf(*this).lights_, this); }
void Light::OnDisable() { RenderScene::remove(renderSceneOf(*this).lights_, this); }

}  // namespace sb
