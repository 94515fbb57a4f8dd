/*
 * Publishes the mesh, material and shadow fields of a renderer and lists it with its scene while
 * it is enabled. It does no drawing: the list is how a renderer's fields are reached. OnDisable
 * has to undo OnEnable, because the list keeps a plain pointer to the component.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderScene.h"

namespace sb {

static ComponentType<MeshRenderer> registration("MeshRenderer");

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh);
    t.field("color", &MeshRenderer::color);
    t.field("emission", &MeshRenderer::emission).tooltip("Glows with this colour whatever the light");
    t.field("texture", &MeshRenderer::texture).tooltip("An image under content/, multiplied by the colour");
    t.field("normalMap", &MeshRenderer::normalMap).tooltip("An image of the surface's slopes (RGB = normal * 0.5 + 0.5)");
    t.field("tileSize", &MeshRenderer::tileSize).tooltip("Metres one repeat of the textures covers; 0 stretches them over each face");
    t.field("castShadows", &MeshRenderer::castShadows);
}

void MeshRenderer::OnEnable() { RenderScene::add(renderSceneOf(*this).meshes_, this); }
void MeshRenderer::OnDisable() { RenderScene::remove(renderSceneOf(*this).meshes_, this); }

}  // namespace sb
