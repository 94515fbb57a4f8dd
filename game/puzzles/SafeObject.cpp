/*
 * Shows the keypad panel and frees the pointer when the safe is used, so that the panel can be
 * clicked.
 */
#include "game/puzzles/SafeObject.h"

#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"

using namespace sb;

namespace game {

void SafeObject::describe(TypeBuilder<SafeObject>& t) {
    t.heading("Conexão com a UI");
    t.field("keypadPanelUI", &SafeObject::keypadPanelUI);
    t.method("Interact", &SafeObject::Interact);
}

static ComponentType<SafeObject> registration("SafeObject");

void SafeObject::Interact() {
    // With no panel assigned, the pointer stays as it was.
    if (!keypadPanelUI) return;
    keypadPanelUI->setActive(true);
    Input::freePointer();
}

}  // namespace game
