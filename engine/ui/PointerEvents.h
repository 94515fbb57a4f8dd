#pragma once
// Pointer events: a component (a Script or an engine control) implements the handlers it
// wants. An event goes to the topmost active raycast target under the pointer and up its
// parents to the first object with a component that handles it. The mouse (while the pointer is
// not locked) and each finger are separate pointers; the up goes to the object that got the down.
#include "engine/core/Math.h"

namespace sb {

struct PointerEvent {
    int pointerId = -1;          // -1 the mouse, otherwise the touch's finger id
    Vec2 position{0};            // screen pixels from the bottom-left, y up
    Vec2 delta{0};               // movement since the last event of this pointer
    Vec2 pressPosition{0};       // where the pointer went down
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};

// Down and up on the same object.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

// Movement of a pointer that went down on this object, until it goes up.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEvent& e) = 0;
};

}  // namespace sb
