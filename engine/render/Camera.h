#pragma once
// A camera: a perspective view from its object, looking along the object's forward axis.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

class Camera : public Behaviour {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 200;
    // Of the enabled cameras, the one of highest depth draws the 3D view.
    float depth = 0;

    // The first enabled camera, in scene order, on an active object tagged "MainCamera".
    static Camera* main();

    // World to view, with the view looking down -Z as GL expects.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;

    void OnEnable() override;
    void OnDisable() override;
    static void describe(TypeBuilder<Camera>& t);
};

}  // namespace sb
