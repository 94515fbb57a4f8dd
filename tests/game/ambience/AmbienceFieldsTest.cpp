/*
 * Checks how five component types appear in the TypeRegistry: their fields with headings,
 * defaults, tooltips and ranges, the components they require and the methods found by name. The
 * literals here are the expected view, so a change to a heading or default in the game needs the
 * same change in this test.
 */
#include <gtest/gtest.h>

#include "tests/support/Registry.h"

using sb::test::expectDesignerView;
using sb::Json;

TEST(AmbienceFields, DesignerSeesFieldsDefaultsAndHeadings) {
    // A subtitle key is an object with a table and an entry, unlike the clip beside it, whose
    // default is null.
    const Json noText = {{"table", ""}, {"entry", ""}};
    const std::pair<float, float> unit(0.0f, 1.0f);
    expectDesignerView("AudioLogItem", {{"voiceClip", "Dados do Gravador", nullptr},
                                        {"subtitleKey", "Dados do Gravador", noText}});
    expectDesignerView("SubtitleUIManager", {{"subtitlePanel", "UI References", nullptr},
                                             {"subtitleText", "UI References", nullptr},
                                             {"localizeEvent", "UI References", nullptr}});
    const char* flicker = "Configurações do Flicker";
    const char* hum = "Áudio (Use um som de Zumbido/Hum)";
    // Each row reads field, heading, default, then, where given, the tooltip and the allowed
    // range.
    expectDesignerView("FlickerLight", {{"minOnTime", flicker, 0.05},
                                        {"maxOnTime", flicker, 0.75},
                                        {"minOffTime", flicker, 0.1},
                                        {"maxOffTime", flicker, 1.0},
                                        {"electricHumClip", hum, nullptr},
                                        {"volume", hum, 0.5, "", unit}});
    const char* timing = "Temporização (Segundos)";
    expectDesignerView("TimedEnvironmentEffect",
                       {{"visualEffect", "Efeitos Visuais", nullptr},
                        {"soundEffect", "Efeitos Sonoros", nullptr},
                        {"volume", "Efeitos Sonoros", 1.0, "", unit},
                        {"minTime", timing, 2.0, "Tempo MÍNIMO entre uma ativação e outra"},
                        {"maxTime", timing, 5.0, "Tempo MÁXIMO entre uma ativação e outra"},
                        {"startRandomly", timing, true, "Começar a contagem aleatória no início? (Se falso, toca logo de cara)"}});
    const char* settings = "Configurações";
    expectDesignerView("TriggerEffect",
                       {{"particleEffect", settings, nullptr, "Arraste o sistema de partículas aqui"},
                        {"soundEffect", settings, nullptr, "Arraste o som que vai tocar (Ex: zap elétrico)"},
                        {"volume", settings, 1.0, "Volume do som", unit},
                        {"triggerOnce", settings, true, "Se marcado, acontece apenas uma vez e nunca mais."}});

    // What each one brings along on its object.
    struct Needs {
        const char* type;
        std::vector<std::string> required;
    } needs[] = {{"AudioLogItem", {"AudioSource"}},
                 {"SubtitleUIManager", {}},
                 {"FlickerLight", {"Light", "AudioSource"}},
                 {"TimedEnvironmentEffect", {"AudioSource"}},
                 {"TriggerEffect", {}}};
    // The lists are compared as vectors, so order counts: FlickerLight must name Light before
    // AudioSource. An empty list demands that the type requires nothing.
    for (auto& n : needs) EXPECT_EQ(sb::TypeRegistry::find(n.type)->required, n.required) << n.type;
    // Methods are looked up by string, so the compiler would not notice a renamed or unregistered
    // one; this check does.
    EXPECT_NE(sb::TypeRegistry::find("AudioLogItem")->method("Interact"), nullptr);
    EXPECT_NE(sb::TypeRegistry::find("SubtitleUIManager")->method("HideSubtitle"), nullptr);
}
