/*
 * Pins how the inventory types appear in the type registry: their fields with heading and default,
 * and the methods that can be found by name.
 */
#include <gtest/gtest.h>

#include "tests/game/player/PlayerRoom.h"

using game::test::expectDesignerView;

TEST(InventoryFields, DesignerSeesFieldsDefaultsAndHeadings) {
    const char* input = "Configuração de Input";
    const char* ui = "UI do Inventário";
    // Each row gives field, heading and default, then optionally a tooltip and a range. A nullptr
    // default stands for a reference that starts out empty.
    expectDesignerView("SimpleInventory", {{"currentInputMode", input, "PC"},
                                           {"pcInventoryKey", input, "Q"},
                                           {"joystickInventoryButton", input, "GamepadButton3"},
                                           {"inventoryPanel", ui, nullptr},
                                           {"mobileButton", ui, nullptr},
                                           {"itemsGrid", ui, nullptr},
                                           {"itemSlotPrefab", ui, nullptr}});
    expectDesignerView("CollectableItem",
                       {{"itemName", "Dados do Item", "Nome do Item"},
                        {"itemIcon", "Dados do Item", nullptr, "A imagem que aparecerá no inventário"},
                        {"collectSound", "Áudio", nullptr},
                        {"volume", "Áudio", 1.0, "", std::pair(0.0f, 1.0f)}});
    // These are looked up by string, so renaming one breaks such callers without a compile error.
    for (const char* op : {"ToggleInventory", "CloseInventoryUI"})
        EXPECT_NE(sb::TypeRegistry::find("SimpleInventory")->method(op), nullptr) << op;
    EXPECT_NE(sb::TypeRegistry::find("CollectableItem")->method("Collect"), nullptr);
}
