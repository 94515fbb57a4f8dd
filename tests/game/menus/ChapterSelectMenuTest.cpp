/*
 * Shows the chapter list, presses its buttons and finds out which scene each press asked for. Most
 * requests name scenes that cannot load, so the menu stays up and the log serves as the record;
 * "Plain" is a scene that does load and replaces the menu. The buttons are bound when the list is
 * shown, and the entry is read only when the button is pressed. Malformed entries are tried apart,
 * in small scenes given as text.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "game/menus/ChapterSelectMenu.h"
#include "tests/game/menus/MenuScene.h"

using namespace sb;
using game::ChapterSelectMenu;
using game::test::MenuScene;

namespace {
// A click loads through the scene service; the test's chapters name scenes that the build does
// not hold, so each load shows as the one error line that names its scene.
int loadsOf(MenuScene& m, const std::string& scene) {
    // The quotes are part of the search, so a scene whose name merely contains this one is not
    // counted.
    return m.h->log().count("scene \"" + scene + "\" is not in the build list");
}
}  // namespace

TEST(ChapterSelectMenu, EachButtonLoadsItsEntrysSceneOnceHoweverOftenTheListWasShown) {
    MenuScene m;
    m.h->step(2);
    GameObject* panel = m.h->find("Canvas/Chapters");
    for (int shown = 1; shown <= 3; ++shown) {
        SCOPED_TRACE(shown);
        panel->setActive(true);
        m.h->step();  // the first time, its start binds again
        for (const char* button : {"One", "Two", "Three"}) {
            auto* b = m.h->get<Button>(std::string("Canvas/Chapters/") + button);
            EXPECT_TRUE(b->interactable) << button << ": made interactable";
            // Showing the list and its start both bind, so the count would grow with each round if
            // old handlers were not replaced.
            EXPECT_EQ(b->onClick.listenerCount(), 1u) << button;
        }
        // Cleared each round so that the counts below are those of this round's clicks, not a
        // running total.
        m.h->log().clear();
        m.h->play("0 click Canvas/Chapters/Two\n0 click Canvas/Chapters/Three\n");
        m.h->step();
        EXPECT_EQ(loadsOf(m, "Chapter two"), 1);
        EXPECT_EQ(loadsOf(m, "Later"), 1) << "two entries on one button: the later one wins";
        EXPECT_EQ(loadsOf(m, "Earlier"), 0);
        panel->setActive(false);
        // While hidden, something else takes a button's handlers and switches it off; showing
        // the list binds it afresh.
        auto* two = m.h->get<Button>("Canvas/Chapters/Two");
        two->interactable = false;
        // If showing the list did not bind again, the next round would find 0 listeners here and a
        // button that cannot be pressed.
        two->onClick.removeAllListeners();
    }
}

TEST(ChapterSelectMenu, AChapterReplacesTheMenuKeepsTheButtonsOwnBindingAndTheTimeScale) {
    MenuScene m;
    m.h->step(2);
    m.h->find("Canvas/Chapters")->setActive(true);
    m.h->step();
    // A scale other than 1, so that a load which reset it would be noticed.
    Time::setTimeScale(0.5f);
    m.h->play("0 click Canvas/Chapters/One\n");
    m.h->step();
    EXPECT_EQ(SceneManager::activeSceneName(), "Plain");
    // The scene's binding is held apart from the listeners that listenerCount() reports: the test
    // above counts just one on this button too.
    EXPECT_TRUE(m.h->log().contains("Abrindo Youtube...")) << "the scene's own binding still runs";
    EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST(ChapterSelectMenu, TheClickReadsTheEntryAsItIsAtTheClick) {
    MenuScene m;
    m.h->step(2);
    m.h->find("Canvas/Chapters")->setActive(true);
    m.h->step();
    // The name changes after the buttons were bound. A handler that had kept its own copy of the
    // name would still ask for "Chapter two".
    m.h->get<ChapterSelectMenu>("Canvas/Chapters")->chapters[2].sceneToLoad = "Renamed";
    m.h->get<Button>("Canvas/Chapters/Two")->press();
    EXPECT_EQ(loadsOf(m, "Renamed"), 1);
    EXPECT_EQ(loadsOf(m, "Chapter two"), 0);
}

TEST(ChapterSelectMenu, ABadEntryRefusesTheFileNamingTheField) {
    struct Case {
        const char* entry;
        const char* error;
    } cases[] = {
        {R"({ "chapterName": "A", "sceneToLod": "Plain" })", "field 'chapters.sceneToLod': unknown field"},
        {R"({ "sceneToLoad": 3 })", "field 'chapters.sceneToLoad': expected a string"},
        {R"({ "buttonReference": "Nowhere" })", "field 'chapters.buttonReference'"},
        {R"("Plain")", "field 'chapters': expected an object"},
    };
    for (const Case& c : cases) {
        test::Harness h;
        std::string error = h.loadSceneText(std::string(R"({ "objects": [ { "name": "List", "components": [
            { "type": "ChapterSelectMenu", "chapters": [ )") + c.entry + " ] } ] } ] }");
        // Searched for as a part of the message, so text around it is allowed; the case with the
        // unknown button relies on this and gives only the field's name.
        EXPECT_NE(error.find("object 'List', component 'ChapterSelectMenu', " + std::string(c.error)), std::string::npos)
            << error;
    }
}
