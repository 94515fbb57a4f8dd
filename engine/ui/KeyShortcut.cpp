/*
 * Presses the Button on the same object when one of its keys goes down, and is listed with the
 * scene's UiSystem while enabled.
 */
#include "engine/ui/KeyShortcut.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

namespace sb {

bool KeyShortcut::process(const InputState& in) {
    Button* button = getComponent<Button>();
    // Checked before the keys, so a key whose button cannot be pressed is not reported as used.
    if (!button || !button->isInteractable()) return false;
    if (std::none_of(keys.begin(), keys.end(), [&](KeyCode k) { return in.keyDown(k); })) return false;
    button->press();
    return true;
}

void KeyShortcut::OnEnable() { scene()->system<UiSystem>().addShortcut(this); }
void KeyShortcut::OnDisable() { scene()->system<UiSystem>().removeShortcut(this); }

void KeyShortcut::describe(TypeBuilder<KeyShortcut>& t) {
    t.field("keys", &KeyShortcut::keys).tooltip("pressing any of them presses this object's button");
}

static ComponentType<KeyShortcut> registration("KeyShortcut");

}  // namespace sb
