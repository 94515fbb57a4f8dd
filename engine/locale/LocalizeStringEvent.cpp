#include "engine/locale/LocalizeStringEvent.h"

#include "engine/locale/LocalizationService.h"

namespace sb {

void LocalizeStringEvent::setStringReference(const LocalizedString& reference) {
    reference_ = reference;
    refresh();
}

void LocalizeStringEvent::refresh() {
    // Before the scene is live (the file setting the field) or while switched off, the
    // enabling looks it up.
    if (!isActiveAndEnabled()) return;
    LocalizationService* service = LocalizationService::get();
    if (!service || reference_.isEmpty()) return;
    startRoutine(fetch(service->getLocalizedStringAsync(reference_), ++generation_));
}

Routine LocalizeStringEvent::fetch(AsyncResult<std::string> lookup, int generation) {
    co_await lookup;
    // Only the latest look-up writes: an older one may finish after a newer locale was chosen.
    if (generation == generation_ && target) target->text = lookup.result();
}

void LocalizeStringEvent::OnEnable() {
    if (LocalizationService* service = LocalizationService::get())
        listener_ = service->addLocaleChangedListener([this] { refresh(); });
    refresh();
}

void LocalizeStringEvent::OnDisable() {
    if (LocalizationService* service = LocalizationService::get()) service->removeLocaleChangedListener(listener_);
    listener_ = 0;
}

void LocalizeStringEvent::describe(TypeBuilder<LocalizeStringEvent>& t) {
    t.property("stringReference", &LocalizeStringEvent::stringReference, &LocalizeStringEvent::setStringReference);
    t.field("target", &LocalizeStringEvent::target).tooltip("the text label that shows the string");
}

static ComponentType<LocalizeStringEvent> registration("LocalizeStringEvent");

}  // namespace sb
