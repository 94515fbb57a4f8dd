// The main menu as shipped: the demo's run through its panels (the first-run language choice by
// keyboard, the chapters by pad, the settings by mouse and keyboard, the language switch, a
// chapter), every panel legible at two screen sizes in both languages, touch, the links and quit.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/locale/LocalizationService.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/PostProcess.h"
#include "engine/render/RenderScene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menus/ApplyGameSettings.h"
#include "game/menus/InitialLanguageSelector.h"
#include "tests/support/Harness.h"
#include "tests/support/LinkRecorder.h"
#include "tests/support/UiChecks.h"

using namespace sb;
using sb::test::Harness;

namespace {

// The panels of which one at a time should show. The helpers below and the legibility test walk
// this list, so a panel left out of it would go unnoticed by all of them.
constexpr const char* kPanels[] = {"Canvas/LanguagePanel", "Canvas/MainPanel", "Canvas/ChaptersPanel",
                                   "Canvas/SettingsPanel"};

// The menu scene in a harness, with time counted from the moment it was loaded. No frame is
// stepped in the constructor, so a test can still set preferences or the start of a script before
// the menu first runs.
struct Menu {
    Harness h;
    Menu() {
        h.loadScene("MainMenu");
        start_ = h.engine().clock().unscaledTime;
    }
    // The argument is a point in time since loading, not a duration: until(0.5) and then
    // until(1.2) runs 0.7 s more, and a time already past steps nothing. The small tolerance keeps
    // rounding in the summed frame times from costing an extra frame.
    void until(double seconds) {
        while (h.engine().clock().unscaledTime - start_ < seconds - 1e-6) h.step();
    }
    // The one panel shown, or "" (none or several).
    std::string shownPanel() {
        // The first active panel stores its path and any further one turns it into "several",
        // which no later panel can undo. That way two overlapping panels fail a comparison just as
        // none does.
        std::string shown;
        for (const char* p : kPanels)
            if (h.find(p)->activeInHierarchy()) shown = shown.empty() ? p : "several";
        return shown == "several" ? "" : shown;
    }
    // A selection on a hidden object counts as none, since the player could neither see nor press
    // it.
    std::string selected() {
        GameObject* o = EventSystem::current() ? EventSystem::current()->selected() : nullptr;
        return o && o->activeInHierarchy() ? o->path() : "";
    }
    std::string text(const std::string& path) { return h.get<Text>(path)->text; }
    // The resolved exposure is a multiplier; the logarithm turns it into stops, so 0.8 here means
    // about 1.74 times the light.
    float exposure() { return std::log2(resolvePostProcess(h.scene().system<RenderScene>()).exposure); }
    float masterVolume() {
        // Starts far from any volume the tests expect, so a parameter that getFloat leaves unset
        // fails the comparison.
        float dB = 1000;
        h.get<game::ApplyGameSettings>("AppliedSettings")->mainMixer->getFloat(AudioMixer::kMasterVolume, dB);
        return dB;
    }
    // Shows one panel as its buttons would.
    void show(const char* panel) {
        // Sets every panel, not just the wanted one, so the result is the same whichever was open
        // before.
        for (const char* p : kPanels) h.find(p)->setActive(std::string(p) == panel);
        h.step(2);
    }

private:
    double start_ = 0;
};

}  // namespace

// Follows one script from the first run to a level, then starts a second run on the preferences
// the first one left. The order matters: the later checks rest on the settings and language chosen
// earlier.
TEST(MainMenu, TheDemoRunsThroughEveryPanelOnAFirstRun) {
    Menu m;
    // The times given to until below are seconds into this script, so moving an event in the
    // script means moving its checks too.
    m.h.play(test::inputScriptWithoutScreenshots(STILLBREATH_CONTENT_DIR "/demo/MainMenu.txt"));
    m.until(0.5);
    EXPECT_EQ(m.shownPanel(), "Canvas/LanguagePanel");
    EXPECT_EQ(m.selected(), "Canvas/LanguagePanel/English") << "a selection to see and press";
    m.until(1.2);
    EXPECT_EQ(m.shownPanel(), "Canvas/MainPanel");
    EXPECT_EQ(m.selected(), "Canvas/MainPanel/Play");
    // Opens the preferences file anew, so the choice must have reached the disk and not just the
    // running game's memory.
    EXPECT_EQ(Preferences(m.h.prefsFile()).getInt(game::InitialLanguageSelector::FirstTimeKey), 1);
    EXPECT_EQ(m.text("Canvas/MainPanel/Play/Label"), "Play");
    m.until(1.8);
    EXPECT_EQ(m.shownPanel(), "Canvas/ChaptersPanel");
    EXPECT_EQ(m.text("Canvas/ChaptersPanel/Chapter1/Label"), "Chapter 1: The Facility");
    EXPECT_EQ(m.text("Canvas/ChaptersPanel/Chapter2/Label"), "Chapter 2: The Archive");
    m.until(3.6);
    EXPECT_EQ(m.shownPanel(), "Canvas/SettingsPanel");
    EXPECT_NEAR(Prefs::getFloat("Brightness"), 0.4f, 1e-5);
    // The stored brightness and the exposure are on different scales: 0.4 on the slider gives 0.8
    // stops.
    EXPECT_NEAR(m.exposure(), 0.8f, 1e-4);
    EXPECT_NEAR(Prefs::getFloat("Volume"), 0.8f, 1e-5);
    // The slider is linear and the mixer works in decibels: 0.8 becomes about -1.94 dB.
    EXPECT_NEAR(m.masterVolume(), 20 * std::log10(0.8f), 1e-3);
    m.until(4.0);
    EXPECT_TRUE(m.h.get<Dropdown>("Canvas/SettingsPanel/Language")->isExpanded());
    m.until(4.6);
    EXPECT_EQ(LocalizationService::get()->selectedIndex(), 1);
    EXPECT_EQ(m.text("Canvas/SettingsPanel/Back/Label"), "Voltar");
    EXPECT_EQ(m.text("Canvas/SettingsPanel/BrightnessLabel"), "Brilho");
    m.until(5.1);
    EXPECT_EQ(m.shownPanel(), "Canvas/MainPanel");
    EXPECT_EQ(m.text("Canvas/MainPanel/Play/Label"), "Jogar");
    EXPECT_EQ(m.text("Canvas/Subtitle"), "Prenda a respiração. Ele ouve você.");
    m.until(6.5);
    // The assertion stops the test here if the level didn't load, as the same values read from the
    // menu would prove nothing about the level.
    ASSERT_EQ(SceneManager::activeSceneName(), "Level_02");
    EXPECT_NEAR(m.exposure(), 0.8f, 1e-4) << "the level applies what the menu stored";
    EXPECT_NEAR(m.masterVolume(), 20 * std::log10(0.8f), 1e-3);

    // The next run goes straight to the main menu, with the settings as they were left.
    m.h.restart();
    // start_ still holds the first run's time, so from here on the test steps by frames and leaves
    // until alone.
    m.h.loadScene("MainMenu");
    m.h.step(3);
    EXPECT_EQ(m.shownPanel(), "Canvas/MainPanel");
    m.show("Canvas/SettingsPanel");
    EXPECT_NEAR(m.h.get<Slider>("Canvas/SettingsPanel/Brightness")->value(), 0.4f, 1e-5);
    EXPECT_NEAR(m.h.get<Slider>("Canvas/SettingsPanel/Volume")->value(), 0.8f, 1e-5);
}

// Builds a new menu for each of the 16 combinations of two sizes, two languages and four panels,
// so no layout or language carries over.
TEST(MainMenu, EveryPanelIsLegibleAtBothScreenSizesInBothLanguages) {
    struct Screen {
        int width, height;
    } screens[] = {{1280, 720}, {960, 540}};
    for (Screen screen : screens)
        for (int locale : {0, 1})
            for (const char* panel : kPanels) {
                SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + " locale " +
                             std::to_string(locale) + " " + panel);
                Menu m;
                m.h.input().setScreenSize(screen.width, screen.height);
                m.h.step(2);
                // The language is chosen before the panel is shown and stepped, so the labels
                // measured are the translated ones.
                LocalizationService::get()->selectLocale(locale);
                m.show(panel);
                float scale = m.h.get<Canvas>("Canvas")->scaleFactor();
                test::expectLegibleLabels(m.h.find("Canvas"), scale);
                std::vector<GameObject*> controls;
                for (Selectable* s : m.h.find("Canvas")->getComponentsInChildren<Selectable>())
                    controls.push_back(s->gameObject());
                test::expectApartOnScreen(controls, Rect{{0, 0}, {float(screen.width), float(screen.height)}});
                // With no controls found, the check that they lie apart would have nothing to
                // compare and would pass.
                EXPECT_FALSE(controls.empty());
            }
}

TEST(MainMenu, TouchMovesThroughTheMenuAndDragsASlider) {
    Menu m;
    // Marks the language as already chosen. It has to come before the first step, or the menu
    // would open on the language panel.
    m.h.engine().prefs().setInt(game::InitialLanguageSelector::FirstTimeKey, 1);
    m.h.step(3);
    auto tap = [&](const std::string& path) {
        Vec2 c = ui::screenRectOf(m.h.find(path)).center();
        m.h.play("0 touch 1 down " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n0.05 touch 1 up\n");
        // The steps have to run past the 0.05 s at which the finger lifts, as a tap isn't complete
        // until the release.
        m.h.step(6);
    };
    tap("Canvas/MainPanel/Settings");
    ASSERT_EQ(m.shownPanel(), "Canvas/SettingsPanel");
    Rect track = ui::screenRectOf(m.h.find("Canvas/SettingsPanel/Volume"));
    float y = track.center().y;
    // Both ends lie 2 pixels inside the slider's rectangle, so the press lands on it. The value
    // must still come out as exactly 0, although the finger stops just short of the edge.
    m.h.play("0 touch 2 down " + std::to_string(track.max.x - 2) + " " + std::to_string(y) + "\n0.05 touch 2 move " +
             std::to_string(track.min.x + 2) + " " + std::to_string(y) + "\n0.1 touch 2 up\n");
    m.h.step(10);
    EXPECT_EQ(Prefs::getFloat("Volume"), 0) << "dragged all the way down";
    // The decibel formula has no finite value at 0, so silence is expected at a floor of -80 dB.
    EXPECT_NEAR(m.masterVolume(), -80, 1e-3);
    tap("Canvas/SettingsPanel/Back");
    EXPECT_EQ(m.shownPanel(), "Canvas/MainPanel");
    tap("Canvas/MainPanel/Chapters");
    tap("Canvas/ChaptersPanel/Chapter1");
    EXPECT_EQ(SceneManager::activeSceneName(), "Level_01");
}

TEST(MainMenu, TheLinkButtonsOpenTheGamesProfilesAndQuitEndsTheRun) {
    struct Case {
        const char* button;
        const char* address;
        const char* line;
    } cases[] = {
        {"Canvas/MainPanel/Youtube", "https://example.com/stillbreath/youtube", "Abrindo Youtube..."},
        {"Canvas/MainPanel/Tiktok", "https://example.com/stillbreath/tiktok", "Abrindo TikTok..."},
        {"Canvas/MainPanel/Instagram", "https://example.com/stillbreath/instagram", "Abrindo Instagram..."},
    };
    Menu m;
    m.h.engine().prefs().setInt(game::InitialLanguageSelector::FirstTimeKey, 1);
    m.h.step(3);
    // Has to exist before the first click, since take reads what that click opened.
    test::LinkRecorder opener;
    for (const Case& c : cases) {
        m.h.play(std::string("0 click ") + c.button + "\n");
        m.h.step();
        EXPECT_EQ(opener.take(), std::string("1|") + c.address) << c.button;
        EXPECT_TRUE(m.h.log().contains(c.line)) << c.button;
    }
    EXPECT_TRUE(m.h.find("Canvas/MainPanel/Quit")->activeSelf()) << "a desktop game can be quit";
    // Checked before the click, so that the same flag being set below can only come from the quit
    // button.
    EXPECT_FALSE(m.h.engine().quitRequested());
    m.h.play("0 click Canvas/MainPanel/Quit\n");
    m.h.step();
    EXPECT_TRUE(m.h.engine().quitRequested());
}
