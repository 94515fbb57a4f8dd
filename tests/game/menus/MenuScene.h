#pragma once
// The menu tests' scene (tests/data/scenes/MenuTest.json) in the harness, on a preference file
// that a test may fill before the engine starts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/locale/LocalizationService.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/PostProcess.h"
#include "tests/support/Harness.h"

namespace game::test {

struct MenuScene {
    sb::test::TempDir dir;
    std::string prefsFile = dir.file("prefs.json");
    std::optional<sb::test::Harness> h;

    // `storedPrefs`: the preference file's text when the game starts (none: a first run).
    explicit MenuScene(const char* storedPrefs = nullptr, const char* scene = "MenuTest") {
        if (storedPrefs) std::ofstream(prefsFile) << storedPrefs;
        sb::test::HarnessOptions o;
        o.contentDir = STILLBREATH_TEST_DATA;
        o.prefsFile = prefsFile;
        h.emplace(o);
        h->loadScene(scene);
    }

    bool active(const char* path) { return h->find(path)->activeSelf(); }
    static sb::LocalizationService& locales() { return *sb::LocalizationService::get(); }
    // What the file holds now (the store's explicit saves).
    sb::Preferences saved() const { return sb::Preferences(prefsFile); }

    static float masterVolume(const sb::Asset<sb::AudioMixer>& mixer) {
        float dB = 1000;
        EXPECT_TRUE(mixer->getFloat(sb::AudioMixer::kMasterVolume, dB));
        return dB;
    }
    float postExposure(const char* volumePath = "Look") {
        return h->get<sb::PostProcessVolume>(volumePath)->profile()->colorAdjustments()->postExposure;
    }
};

}  // namespace game::test
