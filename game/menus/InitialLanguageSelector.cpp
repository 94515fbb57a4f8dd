/*
 * Chooses between the language panel and the main menu by a stored flag, once the localisation
 * service is ready. Each language button selects a locale by index and, only if that succeeds,
 * stores the flag and moves on to the menu.
 */
#include "game/menus/InitialLanguageSelector.h"

#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/locale/LocalizationService.h"
#include "engine/prefs/Preferences.h"

using namespace sb;

namespace game {

void InitialLanguageSelector::describe(TypeBuilder<InitialLanguageSelector>& t) {
    t.heading("Grupos da UI");
    t.field("languagePanel", &InitialLanguageSelector::languagePanel);
    t.field("mainMenuPanel", &InitialLanguageSelector::mainMenuPanel);
    t.method("SelectEnglish", &InitialLanguageSelector::SelectEnglish);
    t.method("SelectPortuguese", &InitialLanguageSelector::SelectPortuguese);
}

static ComponentType<InitialLanguageSelector> registration("InitialLanguageSelector");

void InitialLanguageSelector::Start() { startRoutine(ShowFirstPanel()); }

Routine InitialLanguageSelector::ShowFirstPanel() {
    // Until the languages are known, the panels stay as the scene set them.
    if (LocalizationService* service = LocalizationService::get()) co_await service->initialization();
    // With nothing stored this reads 0, which leads to the language panel. Without a localisation
    // service the wait is skipped and the flag alone decides.
    if (Prefs::getInt(FirstTimeKey, 0) == 1) {
        showMainMenu();
    } else {
        if (languagePanel) languagePanel->setActive(true);
        if (mainMenuPanel) mainMenuPanel->setActive(false);
    }
}

// The index is a position in the service's locale list, so English has to stay at 0 and Portuguese
// at 1.
void InitialLanguageSelector::SelectEnglish() { startRoutine(SetLocaleAndShowMenu(0)); }

void InitialLanguageSelector::SelectPortuguese() { startRoutine(SetLocaleAndShowMenu(1)); }

Routine InitialLanguageSelector::SetLocaleAndShowMenu(int localeID) {
    // The list as it is now: before the languages have loaded it is empty and nothing happens.
    LocalizationService* service = LocalizationService::get();
    if (!service || !service->selectLocale(localeID)) co_return;
    // Written only after the locale was accepted, so a failed choice leaves the panel up and the
    // question is asked again at the next start.
    Prefs::setInt(FirstTimeKey, 1);
    Prefs::save();
    co_await nextFrame();
    showMainMenu();
}

void InitialLanguageSelector::showMainMenu() {
    if (languagePanel) languagePanel->setActive(false);
    if (mainMenuPanel) mainMenuPanel->setActive(true);
}

}  // namespace game
