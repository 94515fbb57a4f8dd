/*
 * Awake publishes the display through Instance, where the audio logs find it, and hides it until
 * the first ShowSubtitle.
 */
#include "game/ambience/SubtitleUIManager.h"

#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/locale/LocalizeStringEvent.h"
#include "engine/ui/Text.h"

using namespace sb;

namespace game {

void SubtitleUIManager::describe(TypeBuilder<SubtitleUIManager>& t) {
    t.heading("UI References");
    t.field("subtitlePanel", &SubtitleUIManager::subtitlePanel);
    t.field("subtitleText", &SubtitleUIManager::subtitleText);
    t.field("localizeEvent", &SubtitleUIManager::localizeEvent);
    t.method("HideSubtitle", &SubtitleUIManager::HideSubtitle);
}

static ComponentType<SubtitleUIManager> registration("SubtitleUIManager");

void SubtitleUIManager::Awake() {
    Instance = this;
    HideSubtitle();
}

// Passes on the key rather than finished text. Each reference may be unset and is then skipped.
void SubtitleUIManager::ShowSubtitle(LocalizedString key) {
    if (subtitlePanel) subtitlePanel->setActive(true);
    if (subtitleText) subtitleText->gameObject()->setActive(true);
    if (localizeEvent) localizeEvent->setStringReference(key);
}

// Only switches the objects off. The string reference stays as it was until the next ShowSubtitle
// replaces it.
void SubtitleUIManager::HideSubtitle() {
    if (subtitlePanel) subtitlePanel->setActive(false);
    if (subtitleText) subtitleText->gameObject()->setActive(false);
}

}  // namespace game
