#pragma once
// The root of a UI tree: a screen overlay whose canvas units are scaled from a reference
// resolution, so a layout made for 1280x720 keeps its proportions on any screen. Canvases draw
// in sortOrder (higher on top), then in scene order.
#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace sb {

class Canvas : public Behaviour {
public:
    Vec2 referenceResolution{1280, 720};
    int sortOrder = 0;

    // Screen pixels per canvas unit: the smaller of the two axis ratios, so the reference
    // rectangle always fits the screen.
    float scaleFactor() const;
    // The whole screen in canvas units.
    Rect rect() const;

    void OnEnable() override;
    void OnDisable() override;
    static void describe(TypeBuilder<Canvas>& t);
};

}  // namespace sb
