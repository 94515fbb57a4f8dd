/*
 * Reads the values saved by SettingsMenu once, in Start, and applies them through the same keys
 * and conversions as that menu.
 */
#include "game/menus/ApplyGameSettings.h"

#include "engine/data/TypeRegistry.h"
#include "engine/prefs/Preferences.h"
#include "game/menus/SettingsMenu.h"

using namespace sb;

namespace game {

void ApplyGameSettings::describe(TypeBuilder<ApplyGameSettings>& t) {
    t.heading("Referências da Cena");
    t.field("globalVolume", &ApplyGameSettings::globalVolume);
    t.field("mainMixer", &ApplyGameSettings::mainMixer);
}

static ComponentType<ApplyGameSettings> registration("ApplyGameSettings");

void ApplyGameSettings::Start() {
    // The fallbacks, 0 for brightness and 1 for volume, are the same as in SettingsMenu::Start and
    // should change together with them; nothing is written back here.
    float brightness = Prefs::getFloat(SettingsMenu::BrightnessKey, 0);
    if (globalVolume)
        if (ColorAdjustments* adjustments = globalVolume->profile()->colorAdjustments())
            adjustments->postExposure = SettingsMenu::postExposureFor(brightness);
    float volume = Prefs::getFloat(SettingsMenu::VolumeKey, 1);
    if (mainMixer) mainMixer->setFloat(AudioMixer::kMasterVolume, AudioMixer::volumeToDecibels(volume));
}

}  // namespace game
