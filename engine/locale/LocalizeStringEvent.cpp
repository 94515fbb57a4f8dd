/*
 * Shows the looked-up text in the target label, if there is one, and registers the component type
 * with its reference and target.
 */
#include "engine/locale/LocalizeStringEvent.h"

namespace sb {

void LocalizeStringEvent::apply(const std::string& text) {
    if (target) target->text = text;
}

void LocalizeStringEvent::describe(TypeBuilder<LocalizeStringEvent>& t) {
    // The setter refreshes the look-up, which writing a plain field would not do.
    t.property("stringReference", &LocalizeStringEvent::stringReference, &LocalizeStringEvent::setStringReference);
    t.field("target", &LocalizeStringEvent::target).tooltip("the text label that shows the string");
}

static ComponentType<LocalizeStringEvent> registration("LocalizeStringEvent");

}  // namespace sb
