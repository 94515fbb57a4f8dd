/*
 * A click and a submit both end in press, which invokes onClick only while the control is
 * interactable; an Image is required alongside.
 */
#include "engine/ui/Button.h"

#include "engine/data/TypeRegistry.h"

namespace sb {

void Button::press() {
    if (!isInteractable()) return;
    onClick.invoke();
}

void Button::OnPointerClick(const PointerEvent&) { press(); }

void Button::describe(TypeBuilder<Button>& t) {
    t.field("onClick", &Button::onClick);
    t.require("Image");
}

static ComponentType<Button> registration("Button", "Selectable");

}  // namespace sb
