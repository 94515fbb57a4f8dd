#pragma once
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/render/PostProcess.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"

namespace game {

// The settings panel: brightness and volume sliders applied at once and stored, and the language
// dropdown, which follows the selected language each time the panel is shown.
class SettingsMenu : public sb::Script {
public:
    static constexpr const char* BrightnessKey = "Brightness";
    static constexpr const char* VolumeKey = "Volume";

    sb::Asset<sb::AudioMixer> mainMixer;
    sb::Ref<sb::Slider> volumeSlider;
    sb::Ref<sb::PostProcessVolume> globalVolume;
    sb::Ref<sb::Slider> brightnessSlider;
    sb::Ref<sb::Dropdown> languageDropdown;

    void OnEnable() override;
    void Start() override;

    void SetBrightness(float value);
    void SetVolume(float value);
    void SetLanguage(int localeID);

    // The post-exposure, in stops, that a brightness setting gives.
    static float postExposureFor(float brightness) { return brightness + brightness; }

    static void describe(sb::TypeBuilder<SettingsMenu>& t);

private:
    sb::Routine SyncDropdownWithCurrentLanguage();
    sb::Routine ChangeLocaleRoutine(int localeID);
    sb::ColorAdjustments* colorAdjustments() const;

    // The colour adjustment found in globalVolume's profile when the scene started. It lives in
    // the volume's own profile, so it is reached through the volume and goes with it.
    bool hasColorAdjustments_ = false;
};

}  // namespace game
