// A level put into touch play on a touch screen, and left as it was made elsewhere.
#include <gtest/gtest.h>

#include "game/interaction/PlayerInspector.h"
#include "game/interaction/SimpleInventory.h"
#include "game/player/PlayerMovement.h"
#include "tests/game/player/PlayerRoom.h"
#include "tests/support/Harness.h"

using namespace game;

namespace {

// The player, the inventory and the inspector as a level holds them, in the modes it was made
// with; `refs` are the selector's fields.
std::string level(const std::string& refs) {
    return R"({"objects": [
      {"name": "Player", "components": [{"type": "PlayerMovement", "controlType": "Gamepad"}],
       "children": [{"name": "Eye", "components": [{"type": "PlayerInspector"}]}]},
      {"name": "Controls"},
      {"name": "Systems", "components": [{"type": "SimpleInventory", "mobileButton": "Controls"},
        {"type": "TouchModeSelector")" + refs + R"(}]}]})";
}

const char* kAllRefs = R"(, "player": "Player", "inventory": "Systems", "inspector": "Player/Eye")";

}  // namespace

TEST(TouchModeSelector, DesignerSeesItsReferences) {
    test::expectDesignerView("TouchModeSelector", {{"player", "Jogo por Toque", nullptr},
                                                   {"inventory", "Jogo por Toque", nullptr},
                                                   {"inspector", "Jogo por Toque", nullptr}});
}

TEST(TouchModeSelector, ATouchScreenPutsTheLevelIntoTouchPlayBeforeAnythingStarts) {
    struct Case {
        bool touch;
        const char* refs;
        ControlType scheme;
        InputMode inventoryMode, inspectorMode;
    } cases[] = {
        {true, kAllRefs, ControlType::Touchscreen, InputMode::Mobile, InputMode::Mobile},
        {false, kAllRefs, ControlType::Gamepad, InputMode::PC, InputMode::PC},
        // What is not named is left alone.
        {true, R"(, "inventory": "Systems")", ControlType::Gamepad, InputMode::Mobile, InputMode::PC},
        {true, "", ControlType::Gamepad, InputMode::PC, InputMode::PC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.touch ? "touch " : "desktop ") + c.refs);
        sb::test::HarnessOptions options;
        options.touch = c.touch;
        sb::test::Harness h(options);
        ASSERT_EQ(h.loadSceneText(level(c.refs)), "");
        auto* inventory = h.get<SimpleInventory>("Systems");
        EXPECT_EQ(h.get<PlayerMovement>("Player")->controlType, c.scheme);
        EXPECT_EQ(inventory->currentInputMode, c.inventoryMode);
        EXPECT_EQ(h.get<PlayerInspector>("Player/Eye")->currentInputMode, c.inspectorMode);
        // Set at load, so the inventory's start already shows its on-screen controls.
        h.step();
        EXPECT_EQ(h.find("Controls")->activeSelf(), c.inventoryMode == InputMode::Mobile);
    }
}
