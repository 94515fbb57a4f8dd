#pragma once
// A light: point (all around, up to its range), spot (a cone along the object's forward axis)
// or directional (along the forward axis, everywhere). Switching the component off puts it out.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

enum class LightType { Point, Spot, Directional };
SB_ENUM_NAMES(LightType, "Point", "Spot", "Directional")

class Light : public Behaviour {
public:
    LightType lightType = LightType::Point;  // "type" names the component in scene files
    Color color = Color::white();
    float intensity = 1;
    float range = 10;      // metres; point and spot light fades to nothing there
    float spotAngle = 30;  // degrees, the whole cone
    bool castShadows = false;  // what the renderer's shadow budget allows: the key light always casts

    void OnEnable() override;
    void OnDisable() override;
    static void describe(TypeBuilder<Light>& t);
};

}  // namespace sb
