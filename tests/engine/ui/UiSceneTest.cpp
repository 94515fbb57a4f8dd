/*
 * Plays a whole menu from a scene file in one go and checks after each stretch that the controls
 * changed and the status text followed. A single script is queued at the start, and the runs stop
 * at 0.15, 0.27, 0.37, 0.47 and 0.57 seconds, each just after the events it checks. Changing a
 * run's length therefore shifts all later checks. At the end the language is switched while the
 * scene is running.
 */
#include <gtest/gtest.h>

#include "engine/locale/LocalizationService.h"
#include "engine/render/Overlay.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/OnScreenStick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/Harness.h"

using namespace sb;
using sb::test::Harness;

// The menu of tests/data/ui/UiTest.json, played headless with scripted clicks and touches.
TEST(UiScene, MenuRespondsToClicksAndTouches) {
    Harness h;
    h.loadSceneFile(STILLBREATH_TEST_DATA "/ui/UiTest.json");
    // Stops here if the file didn't load, as the lookups below need its objects.
    ASSERT_NE(h.engine().scene(), nullptr);
    // Looks the text up on each call, so every check sees the current status.
    auto status = [&] { return h.get<Text>("Canvas/Panel/Status")->text; };
    h.play(
        "0.1 click Canvas/Panel/Play\n"
        "0.2 touch 1 down 660.25 420\n"  // a quarter of the volume slider's travel
        "0.25 touch 1 up\n"
        "0.3 touch 2 down 700 340\n"   // opens the language list
        "0.35 touch 2 up\n"
        "0.4 touch 2 down 700 250\n"   // its second item
        "0.45 touch 2 up\n"
        "0.5 touch 3 down 150 150\n"   // the stick, pushed right
        "0.55 touch 3 move 300 150\n");
    h.run(0.15);
    EXPECT_EQ(status(), "Play pressed");
    EXPECT_EQ(h.get<Text>("Canvas/Panel/Play/Label")->text, "Play");
    EXPECT_EQ(h.get<Text>("Canvas/Panel/Title")->text, "Settings");
    h.run(0.12);
    EXPECT_FLOAT_EQ(h.get<Slider>("Canvas/Panel/Volume")->value(), 0.25f);
    // The slider's value reaches the status as text, and so does the dropdown's index below.
    EXPECT_EQ(status(), "0.25");
    h.run(0.1);
    EXPECT_TRUE(h.get<Dropdown>("Canvas/Panel/Language")->isExpanded());
    h.run(0.1);
    EXPECT_EQ(h.get<Dropdown>("Canvas/Panel/Language")->value(), 1);
    EXPECT_EQ(status(), "1");
    h.run(0.1);
    EXPECT_FLOAT_EQ(h.get<OnScreenStick>("Canvas/Stick")->horizontal(), 1);
    // Touching the stick did not take the selection away from the dropdown used before it.
    EXPECT_EQ(EventSystem::current()->selected(), h.find("Canvas/Panel/Language"));

    // The same labels read in English above must change without a reload; two steps give them time
    // to update.
    LocalizationService::get()->selectLocale(1);
    h.step(2);
    EXPECT_EQ(h.get<Text>("Canvas/Panel/Title")->text, "Configurações");
    EXPECT_EQ(h.get<Text>("Canvas/Panel/LanguageLabel")->text, "Idioma");
    EXPECT_GT(Overlay::frame().quads().size(), 40u) << "the panel, the controls and their labels are drawn";
    EXPECT_EQ(h.log().errorCount(), 0);
}
