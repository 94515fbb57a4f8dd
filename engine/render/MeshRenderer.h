#pragma once
// Draws one of the primitive meshes with a simple material: a colour (times the texture when
// there is one), lit by the scene's lights, plus an emission that glows regardless of light.
// Textures repeat at the world size of the object (tileSize metres a repeat), so a long wall
// tiles instead of stretching; a normal map gives the surface its relief under the lights.
// The meshes are unit sized about the object's origin: a 1 m box, a 1 m square plane facing up,
// a sphere of diameter 1, and a capsule and cylinder 2 m tall and 1 m across, along Y.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Texture.h"

namespace sb {

enum class PrimitiveMesh { Box, Plane, Sphere, Capsule, Cylinder };
SB_ENUM_NAMES(PrimitiveMesh, "Box", "Plane", "Sphere", "Capsule", "Cylinder")

class MeshRenderer : public Behaviour {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    Color color = Color::white();
    Color emission = Color::black();
    Asset<Texture> texture;
    Asset<Texture> normalMap;   // the surface's relief, lit per pixel
    float tileSize = 1;         // metres one repeat of the textures covers; 0 stretches them over each face
    bool castShadows = true;

    void OnEnable() override;
    void OnDisable() override;
    static void describe(TypeBuilder<MeshRenderer>& t);
};

}  // namespace sb
