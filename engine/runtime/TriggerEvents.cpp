/*
 * Passes a collider's entry on to the bindings of a scene event, after a tag check on the object
 * that owns the collider.
 */
#include "engine/runtime/TriggerEvents.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace sb {

void TriggerEvents::OnTriggerEnter(Collider& other) {
    // An empty filter ends the test before compareTag is called.
    if (!tagFilter.empty() && !other.gameObject()->compareTag(tagFilter)) return;
    onTriggerEnter.invoke();
}

void TriggerEvents::describe(TypeBuilder<TriggerEvents>& t) {
    t.field("tagFilter", &TriggerEvents::tagFilter).tooltip("only colliders of objects with this tag (empty: any)");
    t.field("onTriggerEnter", &TriggerEvents::onTriggerEnter);
}

static ComponentType<TriggerEvents> registration("TriggerEvents");

}  // namespace sb
