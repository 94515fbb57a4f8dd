/*
 * Switches a whole menu branch through its root object's active flag, since UiSystem's tree walk
 * neither draws nor hits an inactive subtree.
 */
#include "engine/ui/Panel.h"

#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

void Panel::Show() { gameObject()->setActive(true); }

void Panel::Hide() { gameObject()->setActive(false); }

void Panel::describe(TypeBuilder<Panel>& t) {
    t.method("Show", &Panel::Show);
    t.method("Hide", &Panel::Hide);
}

static ComponentType<Panel> registration("Panel");

}  // namespace sb
