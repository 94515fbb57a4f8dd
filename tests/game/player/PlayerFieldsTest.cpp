/*
 * Compares the player components' registered fields with the names, headings, defaults, help texts
 * and ranges a designer should see. The expected tables are written out by hand, so renaming a
 * field or changing a default in the game code has to be repeated here. Fields set by code are
 * looked up separately, because they are registered but hidden.
 */
#include <gtest/gtest.h>

#include "tests/support/Registry.h"

using sb::test::DesignerField;
using sb::test::expectDesignerView;
using sb::Json;

TEST(PlayerFields, DesignerSeesFieldsDefaultsAndHeadings) {
    const char* general = "Configurações Gerais";
    const char* breath = "Conexão com Respiração (Obrigatório)";
    const char* moving = "Movimentação Padrão";
    const char* crouch = "Configuração de Agachamento";
    const char* run = "Input de Corrida";
    const char* look = "Câmera / Visão";
    const char* death = "Morte (Ragdoll)";
    const char* bob = "Efeito Head Bob (Passos)";
    const char* steps = "Sons de Passos";
    const char* touch = "Controles de Toque (Mobile)";
    // A row holds the field's name, heading and default, then optionally a help text and a range.
    // nullptr is the default of an unset reference. footstepVolume passes an empty help text just
    // to reach its range of 0 to 1.
    expectDesignerView("PlayerMovement",
                       {{"controlType", general, "KeyboardAndMouse"},
                        {"breathController", breath, nullptr, "Arraste o script BreathController que está neste mesmo objeto"},
                        {"walkSpeed", moving, 5.0},
                        {"runSpeed", moving, 8.0},
                        {"crouchSpeed", crouch, 2.5},
                        {"crouchHeight", crouch, 1.0},
                        {"standHeight", crouch, 2.0},
                        {"crouchTransitionSpeed", crouch, 10.0},
                        {"runKey", run, "LeftShift"},
                        {"mobileRunButton", run, nullptr},
                        {"playerCamera", look, nullptr},
                        {"mouseSensitivity", look, 100.0},
                        {"gamepadSensitivity", look, 200.0},
                        {"touchSensitivity", look, 20.0},
                        {"deathSound", death, nullptr},
                        {"isDead", death, false},
                        {"bobFrequency", bob, 10.0},
                        {"bobAmplitude", bob, 0.05},
                        {"bobSmoothness", bob, 10.0},
                        {"runBobMultiplier", bob, 1.5},
                        {"footstepSounds", steps, Json::array()},
                        {"footstepVolume", steps, 0.5, "", std::pair(0.0f, 1.0f)},
                        {"virtualJoystick", touch, nullptr}});
    const char* meter = "Configuração de Fôlego";
    const char* stealth = "Configuração de Furtividade";
    const char* movement = "Configuração de Movimento";
    const char* audio = "Áudio (Novo)";
    // pcKey has the same default, LeftShift, as the player's runKey. Holding it crouches the
    // player, so the movement tests rebind runKey to R when they want a run.
    expectDesignerView(
        "BreathController",
        {{"maxBreath", meter, 10.0},
         {"recoveryRate", meter, 2.0},
         {"depletionRate", meter, 1.0},
         {"stealthDelay", stealth, 1.0, "Tempo (em segundos) segurando o botão até ficar invisível pro monstro."},
         {"playerMovement", movement, nullptr},
         {"stealthSpeed", movement, 2.0},
         {"pcKey", "Input", "LeftShift"},
         {"mobileButton", "Input", nullptr},
         {"postProcessVolume", "Efeitos Visuais", nullptr},
         {"heartbeatSource", audio, nullptr},
         {"heartbeatClip", audio, nullptr},
         {"maxHeartRate", audio, 2.5, "", std::pair(1.0f, 3.0f)}});
    // The list is empty because the button's isHeld is hidden, as checked below.
    expectDesignerView("MobileHoldButton", {});

    // Set by code: public but hidden from the designer.
    for (auto [type, field] : {std::pair{"MobileHoldButton", "isHeld"}, {"BreathController", "isHoldingBreath"}}) {
        const sb::FieldInfo* f = sb::TypeRegistry::find(type)->field(field);
        // Stops the test here if the name is not registered, since the next lines dereference the
        // pointer.
        ASSERT_NE(f, nullptr) << field;
        EXPECT_TRUE(f->hidden) << field;
        // Reads the flag from a newly created object: both start as false.
        EXPECT_EQ(f->write(*sb::TypeRegistry::find(type)->create()), false);
    }
    // The controller brings the components it needs.
    EXPECT_EQ(sb::TypeRegistry::find("PlayerMovement")->required, (std::vector<std::string>{"AudioSource", "CapsuleCollider"}));
}
