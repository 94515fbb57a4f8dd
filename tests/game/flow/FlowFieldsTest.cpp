/*
 * Checks the designer's view of the game-flow components, one call per component type, so a
 * changed field name, heading or default must be changed here too.
 */
#include <gtest/gtest.h>

#include "tests/support/Registry.h"

using sb::test::expectDesignerView;

TEST(FlowFields, DesignerSeesFieldsDefaultsAndHeadings) {
    // Each row gives field, heading, default and, optionally, a tooltip.
    expectDesignerView("GameManager",
                       {{"gameOverPanel", "UI Game Over", nullptr}, {"mainMenuSceneName", "Cena do Menu", "MainMenu"}});
    // "mainMenuSceneName" has its own default here and in GameManager; both rows expect
    // "MainMenu".
    expectDesignerView("PauseController",
                       {{"pausePanel", "UI", nullptr, "Arraste o Painel de Pause (aquele que tem os botões) aqui."},
                        {"mainMenuSceneName", "Configuração", "MainMenu", "Nome da cena do Menu Principal"}});
    expectDesignerView(
        "SceneLoader",
        {{"sceneName", "Configuração de Cena", "",
          "O nome exato da cena que você quer carregar (ex: 'Fase_1' ou 'Nave_Corredor_Principal')."}});
    // Entries are positional: without the blank heading, "Level_02" would land in the heading's
    // place.
    expectDesignerView("LevelExit", {{"nextSceneName", "", "Level_02"}});
    // The ending only frees the pointer: nothing for a designer to set.
    expectDesignerView("EndingScreen", {});
}
