/*
 * Pins down how two components, one for inspectable items and one for the player who reads them,
 * appear in the registry's designer view. Each expected row gives a field name, the heading it
 * stands under and its default, with nullptr for a reference nobody has set.
 */
#include <gtest/gtest.h>

#include "tests/support/Registry.h"

using sb::test::expectDesignerView;
using sb::Json;

TEST(InspectorFields, DesignerSeesFieldsDefaultsAndHeadings) {
    // A text field left unset is an object with two empty strings, not null.
    const Json noText = {{"table", ""}, {"entry", ""}};
    expectDesignerView("InspectableItem", {{"noteImage", "UI a ser Mostrada", nullptr},
                                           {"noteText", "Texto para Tradução (Opcional)", noText}});
    const char* letters = "Referências de UI (Inspeção Visual - Cartas)";
    const char* prompts = "Referências de UI (Avisos)";
    expectDesignerView("PlayerInspector", {{"currentInputMode", "Configuração de Teste", "PC"},
                                           {"inspectDistance", "Configurações de Inspeção", 2.5},
                                           {"inspectKey", "Configurações de Inspeção", "E"},
                                           {"inspectionCanvas", letters, nullptr},
                                           {"noteDisplayImage", letters, nullptr},
                                           {"letterDimColor", letters, Json::array({0.3, 0.3, 0.3, 1.0})},
                                           {"noteText_TMP", letters, nullptr},
                                           {"promptTextPC", prompts, nullptr},
                                           {"promptImageMobile", prompts, nullptr}});
    // Found by its string name, so renaming the method still compiles and fails here at run time.
    EXPECT_NE(sb::TypeRegistry::find("PlayerInspector")->method("DoInspectAction"), nullptr);
}
