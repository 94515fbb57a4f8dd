/*
 * Runs the first-run language question from start to answer: the selector waits for the languages
 * to load, reads the stored flag, then shows either the language panel or the main menu. A
 * language button selects the locale and saves the flag at once, and the panels change one frame
 * later. The tests count frames exactly, because this order is what they check.
 */
#include <gtest/gtest.h>

#include "game/menus/InitialLanguageSelector.h"
#include "tests/game/menus/MenuScene.h"

using game::InitialLanguageSelector;
using game::test::MenuScene;

// Only an integer 1 skips the question. Other integers, a 1 stored as a float and an unreadable
// file are treated like a first run.
TEST(InitialLanguageSelector, WaitsForTheLanguagesThenAsksUnlessTheStoredFlagIsExactlyOne) {
    struct Case {
        const char* stored;  // the preference file at start; null: a first run
        bool asks;
    } cases[] = {
        {nullptr, true},
        {R"({"int": {"HasChosenInitialLanguage": 1}})", false},
        {R"({"int": {"HasChosenInitialLanguage": 2}})", true},
        {R"({"int": {"HasChosenInitialLanguage": 0}})", true},
        {R"({"int": {"HasChosenInitialLanguage": -1}})", true},
        {R"({"float": {"HasChosenInitialLanguage": 1.0}})", true},
        {"garbage", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "first run");
        MenuScene m(c.stored);
        // The first frame loads the languages; until the frame after, the panels stay as placed.
        m.h->step();
        EXPECT_FALSE(m.active("Canvas/Language"));
        EXPECT_TRUE(m.active("Canvas/Main"));
        m.h->step();
        EXPECT_EQ(m.active("Canvas/Language"), c.asks);
        // One panel is always the opposite of the other, so neither both nor none may show.
        EXPECT_EQ(m.active("Canvas/Main"), !c.asks);
        // Nothing is written by showing a panel.
        EXPECT_EQ(m.saved().hasKey(InitialLanguageSelector::FirstTimeKey), c.stored && std::string(c.stored) != "garbage");
    }
}

TEST(InitialLanguageSelector, ALanguageButtonSelectsAndStoresAtOnceAndShowsTheMenuOneFrameLater) {
    struct Case {
        const char* button;
        int locale;
    } cases[] = {{"Canvas/Language/English", 0}, {"Canvas/Language/Portuguese", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        MenuScene m;
        m.h->step(2);
        ASSERT_TRUE(m.active("Canvas/Language"));
        // Starts from the other language (1 - 0 = 1, 1 - 1 = 0), so the click has to change the
        // selection to pass, even for the default one.
        m.locales().selectLocale(1 - c.locale);
        m.h->play(std::string("0 click ") + c.button + "\n");
        m.h->step();  // the click's frame
        EXPECT_EQ(m.locales().selectedIndex(), c.locale);
        EXPECT_EQ(m.saved().getInt(InitialLanguageSelector::FirstTimeKey), 1) << "saved in the click's frame";
        EXPECT_TRUE(m.active("Canvas/Language")) << "still showing until the next frame";
        EXPECT_FALSE(m.active("Canvas/Main"));
        m.h->step();
        EXPECT_FALSE(m.active("Canvas/Language"));
        EXPECT_TRUE(m.active("Canvas/Main"));

        // The next run goes straight to the menu.
        m.h->restart();
        // The same scene again after a restart; the only thing that can spare the question now is
        // the flag saved by the click.
        m.h->loadScene("MenuTest");
        m.h->step(2);
        EXPECT_FALSE(m.active("Canvas/Language"));
        EXPECT_TRUE(m.active("Canvas/Main"));
    }
}

TEST(InitialLanguageSelector, APressBeforeTheLanguagesHaveLoadedDoesNothing) {
    MenuScene m;
    auto* selector = m.h->get<InitialLanguageSelector>("Menu");
    // Called before a single frame has run, so no language exists yet to select.
    selector->SelectPortuguese();
    // Two frames load the languages and choose the panel; the third would reveal a press that was
    // put off instead of dropped.
    m.h->step(3);
    EXPECT_FALSE(m.saved().hasKey(InitialLanguageSelector::FirstTimeKey));
    // Portuguese is index 1, so 0 shows that the early press was not applied afterwards.
    EXPECT_EQ(m.locales().selectedIndex(), 0);
    EXPECT_TRUE(m.active("Canvas/Language")) << "asked as on any first run";
    EXPECT_FALSE(m.active("Canvas/Main"));
}
