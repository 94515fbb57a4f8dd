// What the designer sees of the furniture: fields in declared order under their headings, with
// their defaults and tooltips; and the audio source a hiding spot brings along.
#include <gtest/gtest.h>

#include "tests/support/Registry.h"

using sb::test::DesignerField;
using sb::test::expectDesignerView;
using sb::Json;

namespace {

// The door fields that the cabinet and the wardrobe share (each with its own axis tooltip), then
// the piece's own.
std::vector<DesignerField> doorsThen(const char* axisTooltip, const std::vector<DesignerField>& own) {
    // Compared as text with the heading the designer shows, so a changed accent or capital fails
    // the test.
    const char* doors = "Configuração das Portas";
    // References have no default and are listed with nullptr; numbers and vectors carry theirs.
    // The order here is the order expected in the designer.
    std::vector<DesignerField> fields = {{"leftDoor", doors, nullptr},
                                         {"rightDoor", doors, nullptr},
                                         {"doorOpenAngle", doors, 120.0},
                                         {"doorSpeed", doors, 2.0},
                                         {"rotationAxis", doors, Json::array({0, 1, 0}), axisTooltip}};
    // Appended after the five shared fields, so a piece that declares its own fields before the
    // doors fails.
    fields.insert(fields.end(), own.begin(), own.end());
    return fields;
}

}  // namespace

TEST(FurnitureFields, DesignerSeesFieldsDefaultsAndHeadings) {
    // Five shared fields and one of its own: six in all.
    expectDesignerView("SimpleContainer",
                       doorsThen("Eixo de rotação: (0,1,0) é Y, (0,0,1) é Z", {{"doorSound", "Áudio", nullptr}}));
    const char* corpse = "O Cadáver";
    // Five shared and six own fields make eleven. The pushDirection entry also checks a tooltip,
    // as its fourth value.
    expectDesignerView("WardrobeTrap",
                       doorsThen("Em qual eixo a porta gira? (0,1,0) é Y, (0,0,1) é Z.",
                                 {{"corpseRootObject", corpse, nullptr},
                                  {"corpsePelvisBone", corpse, nullptr},
                                  {"corpseAnimator", corpse, nullptr},
                                  {"ejectionForce", corpse, 200.0},
                                  {"pushDirection", corpse, Json::array({0, 0, 1}), "Para onde o corpo deve ser empurrado?"},
                                  {"scareSoundSource", "Efeitos", nullptr}}));
    const char* places = "Posições";
    const char* leaves = "Portas";
    const char* sound = "Áudio (Novo)";
    // Written out in full because doorsThen does not fit: two positions come before the doors, the
    // heading is shorter and the axis has no tooltip listed.
    expectDesignerView("HidingSpot", {{"insidePosition", places, nullptr},
                                      {"exitPosition", places, nullptr},
                                      {"leftDoor", leaves, nullptr},
                                      {"rightDoor", leaves, nullptr},
                                      {"doorOpenAngle", leaves, 120.0},
                                      {"doorSpeed", leaves, 2.0},
                                      {"rotationAxis", leaves, Json::array({0, 1, 0})},
                                      {"playerTag", "Configuração do Jogador", "Player"},
                                      {"openSound", sound, nullptr},
                                      {"closeSound", sound, nullptr}});
    // Compares the whole list, so a further required component fails as surely as a missing
    // AudioSource.
    EXPECT_EQ(sb::TypeRegistry::find("HidingSpot")->required, std::vector<std::string>{"AudioSource"});
}
