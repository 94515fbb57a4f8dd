/*
 * Checks that a volume, brightness or language choice reaches the control on screen, the engine
 * and the stored preferences. SettingsPanel writes the preference file, starts the engine and
 * opens the panel, so the stored values are in place before the menu's start reads them. Tests
 * that must alter the scene or act before the first frame build a plain MenuScene and open the
 * panel themselves. The last test loads a level scene instead, where ApplyGameSettings applies the
 * same stored values without a menu.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/Assets.h"

#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "game/menus/ApplyGameSettings.h"
#include "game/menus/InitialLanguageSelector.h"
#include "game/menus/SettingsMenu.h"
#include "tests/game/menus/MenuScene.h"
#include "tests/game/player/PlayerRoom.h"

using namespace sb;
using game::ApplyGameSettings;
using game::SettingsMenu;
using game::test::MenuScene;
using game::test::state;

namespace {
struct SettingsPanel : MenuScene {
    explicit SettingsPanel(const char* storedPrefs = nullptr) : MenuScene(storedPrefs) {
        // Two frames are enough for the languages to load; with the panel open earlier, a dropdown
        // choice would be dropped.
        h->step(2);
        h->find("Canvas/Settings")->setActive(true);
        h->step();  // its start
    }
    SettingsMenu* menu() { return h->get<SettingsMenu>("Canvas/Settings"); }
    Slider* slider(const char* name) { return h->get<Slider>(std::string("Canvas/Settings/") + name); }
    Dropdown* dropdown() { return h->get<Dropdown>("Canvas/Settings/Language"); }
    float dB() { return masterVolume(menu()->mainMixer); }
};

// to_string writes six decimals, so 0.0001 becomes 0.000100 and still reads back as the same
// float. A case with finer digits would fail the exact comparisons with the stored value.
std::string stored(const char* key, float value) {
    return std::string(R"({"float": {")") + key + "\": " + std::to_string(value) + "}}";
}
}  // namespace

TEST(SettingsMenu, AFirstRunShowsAndAppliesFullVolumeAndNoExtraBrightness) {
    SettingsPanel s;
    EXPECT_EQ(s.slider("Brightness")->value(), 0);
    EXPECT_EQ(s.slider("Volume")->value(), 1);
    EXPECT_EQ(s.postExposure(), 0) << "the profile's own 0.5 is replaced";
    EXPECT_EQ(s.dB(), 0);
    EXPECT_EQ(state(s.menu(), "colorAdjustments"), true);
}

TEST(SettingsMenu, VolumeGoesToTheMixerInDecibelsAndIsStoredAsSet) {
    struct Case {
        // Expected decibels are 20 × log10(volume): 0.1 gives -20 and 0.0001 gives -80. Zero has
        // no logarithm and shares the -80 floor, while 1.5 is held at 0 dB instead of about +3.5.
        float volume;
        float dB;
        float slider;  // the slider runs from 0 to 1
    } cases[] = {{1, 0, 1}, {0.5f, -6.0206f, 0.5f}, {0.1f, -20, 0.1f}, {0.0001f, -80, 0.0001f}, {0, -80, 0}, {1.5f, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        // Stored by an earlier run, it is loaded and applied when the menu starts...
        SettingsPanel s(stored("Volume", c.volume).c_str());
        EXPECT_FLOAT_EQ(s.slider("Volume")->value(), c.slider);
        EXPECT_NEAR(s.dB(), c.dB, 1e-4);
        EXPECT_EQ(Prefs::getFloat("Volume"), c.volume) << "kept as it was, above 1 too";
        // ...and the slider's change applies and stores at once.
        s.slider("Volume")->setValue(0.25f);
        // No case has 0.25 as its slider value, so this second call is a real change each time.
        // For the stored 1.5 it replaces the preference with 1.
        s.slider("Volume")->setValue(c.slider);
        EXPECT_NEAR(s.dB(), AudioMixer::volumeToDecibels(c.slider), 1e-4);
        EXPECT_EQ(Prefs::getFloat("Volume"), c.slider);
    }
}

TEST(SettingsMenu, BrightnessIsTwiceThePostExposureWithoutAClamp) {
    struct Case {
        float brightness;
        float slider;  // the slider runs from -1 to 1
    } cases[] = {{0.5f, 0.5f}, {-1, -1}, {0.25f, 0.25f}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        SettingsPanel s(stored("Brightness", c.brightness).c_str());
        EXPECT_FLOAT_EQ(s.slider("Brightness")->value(), c.slider);
        // A stored 3 gives an exposure of 6 although the slider stops at 1, so the exposure has to
        // come from the stored number and not be read back from the slider.
        EXPECT_FLOAT_EQ(s.postExposure(), 2 * c.brightness);
        EXPECT_EQ(Prefs::getFloat("Brightness"), c.brightness);
        s.slider("Brightness")->setValue(-0.75f);
        EXPECT_FLOAT_EQ(s.postExposure(), -1.5f);
        EXPECT_EQ(Prefs::getFloat("Brightness"), -0.75f);
        // The volume's own copy changes; the shared profile stays as the file has it.
        EXPECT_FLOAT_EQ(s.h->get<PostProcessVolume>("Look")->sharedProfile->colorAdjustments()->postExposure, 0.5f);
    }
}

TEST(SettingsMenu, WithoutAColourAdjustmentBrightnessIsStillStored) {
    MenuScene m;
    // The profile is swapped before the first frame, so the menu already meets it when it starts
    // and looks for the colour adjustment.
    m.h->find("Look")->getComponent<PostProcessVolume>()->sharedProfile =
        Assets::load<PostProcessProfile>("profiles/VignetteOnly.json");
    m.h->step(2);
    m.h->find("Canvas/Settings")->setActive(true);
    m.h->step();
    auto* menu = m.h->get<SettingsMenu>("Canvas/Settings");
    EXPECT_EQ(state(menu, "colorAdjustments"), false);
    menu->SetBrightness(0.4f);
    EXPECT_EQ(Prefs::getFloat("Brightness"), 0.4f);
    EXPECT_EQ(m.h->get<PostProcessVolume>("Look")->profile()->colorAdjustments(), nullptr);
}

TEST(SettingsMenu, TheDropdownFollowsTheLanguageEachTimeItIsShownWithoutCallingBack) {
    SettingsPanel s;
    int notified = 0;
    s.dropdown()->onValueChanged.addListener([&](int) { ++notified; });
    EXPECT_EQ(s.dropdown()->value(), 0);
    // The dropdown starts at 0, so the order 1, 0, 1 makes each pass a real change of language.
    for (int locale : {1, 0, 1}) {
        s.h->find("Canvas/Settings")->setActive(false);
        s.locales().selectLocale(locale);  // changed elsewhere, say on the language panel
        s.h->find("Canvas/Settings")->setActive(true);
        s.h->step();
        EXPECT_EQ(s.dropdown()->value(), locale);
    }
    EXPECT_EQ(notified, 0);

    // The player's choice selects the language; one outside the list changes nothing.
    s.dropdown()->setValue(0);
    EXPECT_EQ(s.locales().selectedIndex(), 0);
    s.menu()->SetLanguage(2);
    s.menu()->SetLanguage(-1);
    EXPECT_EQ(s.locales().selectedIndex(), 0);
    // A choice made in this menu leaves the first-run selector's key unwritten.
    EXPECT_FALSE(Prefs::hasKey(game::InitialLanguageSelector::FirstTimeKey));
}

TEST(SettingsMenu, AChoiceBeforeTheLanguagesHaveLoadedIsDroppedAndTheDropdownSetBack) {
    MenuScene m;
    m.h->find("Canvas/Settings")->setActive(true);  // before the first frame
    auto* dropdown = m.h->get<Dropdown>("Canvas/Settings/Language");
    dropdown->setValue(1);
    EXPECT_EQ(m.locales().selectedIndex(), -1);
    // Once loaded, the languages settle on index 0, and the dropdown must return from 1 to 0 or it
    // would show a language that is not selected.
    m.h->step(2);
    EXPECT_EQ(m.locales().selectedIndex(), 0);
    EXPECT_EQ(dropdown->value(), 0);
}

TEST(ApplyGameSettings, ALevelAppliesTheStoredSettingsWhenItStartsAndWritesNothing) {
    struct Case {
        const char* stored;
        bool withVolume;  // the level's post-processing volume is set
        float exposure, dB;
    } cases[] = {
        {nullptr, true, 0, 0},
        {R"({"float": {"Brightness": 0.25, "Volume": 0.5}})", true, 0.5f, -6.0206f},
        {R"({"float": {"Brightness": -1, "Volume": 0}})", true, -2, -80},
        {R"({"float": {"Brightness": 0.25, "Volume": 2}})", false, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
        MenuScene m(c.stored, "LevelSettingsTest");
        auto* settings = m.h->get<ApplyGameSettings>("Settings");
        // The reference is cleared before the first step because the settings are applied at the
        // start. The mixer must still get its volume without it.
        if (!c.withVolume) settings->globalVolume.reset();
        m.h->step();
        EXPECT_NEAR(MenuScene::masterVolume(settings->mainMixer), c.dB, 1e-4);
        EXPECT_FLOAT_EQ(m.postExposure("PostProcess"), c.withVolume ? c.exposure : 0.5f);
        // Saving first puts into the file whatever the level may have set, so a missing key in the
        // freshly read copy means that the defaults were applied without being stored.
        m.h->engine().prefs().save();
        EXPECT_EQ(m.saved().hasKey("Brightness"), c.stored != nullptr);
        EXPECT_EQ(m.saved().hasKey("Volume"), c.stored != nullptr);
    }
}
