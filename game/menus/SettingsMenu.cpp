/*
 * Connects the settings controls to brightness, volume and language. Start puts the stored
 * brightness and volume on their sliders and applies them; from then on SetBrightness and
 * SetVolume apply a new value and store it. The language takes another path: SetLanguage hands an
 * index to the localisation service, and enabling the menu sets the dropdown from the locale
 * selected there.
 */
#include "game/menus/SettingsMenu.h"

#include "engine/data/TypeRegistry.h"
#include "engine/locale/LocalizationService.h"
#include "engine/prefs/Preferences.h"

using namespace sb;

namespace game {

void SettingsMenu::describe(TypeBuilder<SettingsMenu>& t) {
    t.heading("Áudio");
    t.field("mainMixer", &SettingsMenu::mainMixer);
    t.field("volumeSlider", &SettingsMenu::volumeSlider);
    t.heading("Vídeo / Brilho");
    t.field("globalVolume", &SettingsMenu::globalVolume);
    t.field("brightnessSlider", &SettingsMenu::brightnessSlider);
    t.state("colorAdjustments", &SettingsMenu::hasColorAdjustments_);
    t.heading("Idioma");
    t.field("languageDropdown", &SettingsMenu::languageDropdown);
    t.method("SetBrightness", &SettingsMenu::SetBrightness);
    t.method("SetVolume", &SettingsMenu::SetVolume);
    t.method("SetLanguage", &SettingsMenu::SetLanguage);
}

static ComponentType<SettingsMenu> registration("SettingsMenu");

void SettingsMenu::OnEnable() { startRoutine(SyncDropdownWithCurrentLanguage()); }

void SettingsMenu::Start() {
    // Until this is set, colorAdjustments() returns null, so a SetBrightness call before Start, or
    // with a profile that has no adjustments, stores the value without applying it.
    hasColorAdjustments_ = globalVolume && globalVolume->profile()->colorAdjustments();
    // Setting a slider notifies its handlers as a player's change would; the direct call after
    // it makes the stored value the one applied and written last.
    float brightness = Prefs::getFloat(BrightnessKey, 0);
    if (brightnessSlider) {
        brightnessSlider->setValue(brightness);
        SetBrightness(brightness);
    }
    float volume = Prefs::getFloat(VolumeKey, 1);
    if (volumeSlider) {
        volumeSlider->setValue(volume);
        SetVolume(volume);
    }
}

ColorAdjustments* SettingsMenu::colorAdjustments() const {
    if (!hasColorAdjustments_ || !globalVolume) return nullptr;
    // Looked up at each call and not kept, so no pointer into the profile is held between calls.
    return globalVolume->profile()->colorAdjustments();
}

void SettingsMenu::SetBrightness(float value) {
    if (ColorAdjustments* adjustments = colorAdjustments()) adjustments->postExposure = postExposureFor(value);
    Prefs::setFloat(BrightnessKey, value);
}

void SettingsMenu::SetVolume(float value) {
    if (mainMixer) mainMixer->setFloat(AudioMixer::kMasterVolume, AudioMixer::volumeToDecibels(value));
    Prefs::setFloat(VolumeKey, value);  // as set: a volume above 1 plays at 0 dB but is kept
}

void SettingsMenu::SetLanguage(int localeID) {
    LocalizationService* service = LocalizationService::get();
    // A change before the languages have loaded is dropped.
    if (!service || !service->isInitialized()) return;
    startRoutine(ChangeLocaleRoutine(localeID));
}

Routine SettingsMenu::ChangeLocaleRoutine(int localeID) {
    LocalizationService* service = LocalizationService::get();
    co_await service->initialization();
    service->selectLocale(localeID);  // an index outside the list changes nothing
}

Routine SettingsMenu::SyncDropdownWithCurrentLanguage() {
    LocalizationService* service = LocalizationService::get();
    if (!service) co_return;
    co_await service->initialization();
    // Tested after the wait, since the menu's controls may have gone by the time the languages are
    // ready.
    if (!languageDropdown) co_return;
    const Locale* selected = service->selectedLocale();
    const auto& locales = service->availableLocales();
    // Dropdown entries must be in the order of availableLocales: if the selected locale is third
    // in the list, the dropdown is set to 2. With no selected locale the loop does not run and the
    // dropdown keeps its value.
    for (size_t i = 0; selected && i < locales.size(); ++i)
        if (locales[i] == *selected) {
            // A notifying set would run the dropdown's change handlers, and with SetLanguage among
            // them it would select again the locale that is already in use.
            languageDropdown->setValueWithoutNotify(int(i));
            co_return;
        }
}

}  // namespace game
