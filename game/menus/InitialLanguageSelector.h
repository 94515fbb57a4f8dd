#pragma once
#include "engine/core/Component.h"

namespace game {

// Asks for a language the first time the game runs on this device, then shows the main menu.
class InitialLanguageSelector : public sb::Script {
public:
    static constexpr const char* FirstTimeKey = "HasChosenInitialLanguage";

    sb::Ref<sb::GameObject> languagePanel;
    sb::Ref<sb::GameObject> mainMenuPanel;

    void Start() override;

    void SelectEnglish();
    void SelectPortuguese();

    static void describe(sb::TypeBuilder<InitialLanguageSelector>& t);

private:
    sb::Routine ShowFirstPanel();
    sb::Routine SetLocaleAndShowMenu(int localeID);
    void showMainMenu();
};

}  // namespace game
