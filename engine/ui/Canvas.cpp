/*
 * Works out the size of a canvas unit on the current screen, and lists the canvas with the scene's
 * UiSystem while it is enabled. The screen size is read anew on each call, so nothing here goes
 * stale after a resize. rect() divides by what scaleFactor() returns.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/EngineCore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace sb {

float Canvas::scaleFactor() const {
    EngineCore* e = EngineCore::currentOrNull();
    if (!e || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float sx = float(InputState::of(*e).screenWidth()) / referenceResolution.x;
    float sy = float(InputState::of(*e).screenHeight()) / referenceResolution.y;
    // A 1920x1440 screen over 1280x720 gives ratios 1.5 and 2, so the scale is 1.5 and rect() is
    // 1280x960. The 0.01 floor keeps rect() from dividing by zero.
    return std::max(0.01f, std::min(sx, sy));
}

Rect Canvas::rect() const {
    EngineCore* e = EngineCore::currentOrNull();
    if (!e) return {{0, 0}, referenceResolution};
    float s = scaleFactor();
    return {{0, 0}, {float(InputState::of(*e).screenWidth()) / s, float(InputState::of(*e).screenHeight()) / s}};
}

void Canvas::OnEnable() { scene()->system<UiSystem>().addCanvas(this); }
void Canvas::OnDisable() { scene()->system<UiSystem>().removeCanvas(this); }

void Canvas::describe(TypeBuilder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution).tooltip("the screen size the layout is made for");
    t.field("sortOrder", &Canvas::sortOrder).tooltip("canvases with a higher order draw on top");
    t.require("RectTransform");
}

static ComponentType<Canvas> registration("Canvas");

}  // namespace sb
