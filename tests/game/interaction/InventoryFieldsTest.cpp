/*
 * Pins down the designer view of the inventory, the collectable item and the interaction probe:
 * field names, headings, defaults, tooltips and one value range. It also checks that the methods
 * called by name are registered. No scene is loaded; everything is read from the type registry.
 */
#include <gtest/gtest.h>

#include "tests/support/Registry.h"

using sb::test::expectDesignerView;

TEST(InventoryFields, DesignerSeesFieldsDefaultsAndHeadings) {
    const char* input = "Configuração de Input";
    const char* ui = "UI do Inventário";
    expectDesignerView("SimpleInventory", {{"currentInputMode", input, "PC"},
                                           {"pcInventoryKey", input, "Q"},
                                           {"joystickInventoryButton", input, "GamepadButton3"},
                                           {"inventoryPanel", ui, nullptr},
                                           {"mobileButton", ui, nullptr},
                                           {"itemsGrid", ui, nullptr},
                                           {"itemSlotPrefab", ui, nullptr}});
    // A row may go on with a tooltip and then a range. The volume has no tooltip, so an empty
    // string holds that place to let the range 0 to 1 follow.
    expectDesignerView("CollectableItem",
                       {{"itemName", "Dados do Item", "Nome do Item"},
                        {"itemIcon", "Dados do Item", nullptr, "A imagem que aparecerá no inventário"},
                        {"collectSound", "Áudio", nullptr},
                        {"volume", "Áudio", 1.0, "", std::pair(0.0f, 1.0f)}});
    // The method name is added to the message because both lookups share this one line.
    for (const char* op : {"ToggleInventory", "CloseInventoryUI"})
        EXPECT_NE(sb::TypeRegistry::find("SimpleInventory")->method(op), nullptr) << op;
    EXPECT_NE(sb::TypeRegistry::find("CollectableItem")->method("Collect"), nullptr);
}

// The probe tests set neither the distance nor the radius in their scenes, so their reach cases
// rest on the 2.5 and 0.3 expected here. The default layer list is empty, which is why those
// scenes name their layers.
TEST(InteractionProbeFields, DesignerSeesFieldsDefaultsAndHeadings) {
    const char* probe = "Configuração de Interação";
    const char* prompts = "UI Avisos (Prompts)";
    expectDesignerView("PlayerCollector",
                       {{"interactDistance", probe, 2.5, "Distância máxima para alcançar objetos."},
                        {"sphereCastRadius", probe, 0.3, "Espessura do raio (ajuda a pegar itens pequenos no mobile)."},
                        {"interactLayer", probe, sb::Json::array(), "Quais layers o raio pode acertar (ex: Default, Interactable)."},
                        {"interactKey", probe, "E", "Tecla de interação no PC."},
                        {"promptPC", prompts, nullptr, "Texto 'Pressione E' para PC."},
                        {"promptMobile", prompts, nullptr, "Ícone de Mãozinha para Mobile."}});
    EXPECT_NE(sb::TypeRegistry::find("PlayerCollector")->method("DoCollectAction"), nullptr);
}
