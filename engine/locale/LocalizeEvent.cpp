#include "engine/locale/LocalizeEvent.h"

#include "engine/locale/LocalizationService.h"

namespace sb {

void LocalizeEvent::setReference(const LocalizedString& reference) {
    reference_ = reference;
    refresh();
}

void LocalizeEvent::refresh() {
    // Before the scene is live (the file setting the field) or while switched off, the
    // enabling looks it up.
    if (!isActiveAndEnabled()) return;
    LocalizationService* service = LocalizationService::get();
    if (!service || reference_.isEmpty()) return;
    startRoutine(fetch(service->getLocalizedStringAsync(reference_), ++generation_));
}

Routine LocalizeEvent::fetch(AsyncResult<std::string> lookup, int generation) {
    co_await lookup;
    if (generation == generation_) apply(lookup.result());
}

void LocalizeEvent::OnEnable() {
    if (LocalizationService* service = LocalizationService::get())
        listener_ = service->addLocaleChangedListener([this] { refresh(); });
    refresh();
}

void LocalizeEvent::OnDisable() {
    if (LocalizationService* service = LocalizationService::get()) service->removeLocaleChangedListener(listener_);
    listener_ = 0;
}

}  // namespace sb
